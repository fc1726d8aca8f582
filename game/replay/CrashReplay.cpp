// The replay file's layout (see ReplayFile.cpp) once more, written without allocating; the tests
// hold the two to the same bytes.
#include "game/replay/CrashReplay.h"

#include "framework/core/FileSystem.h"
#include "game/replay/ReplayFile.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Little-endian fields through a buffer on the stack, with the running checksum of what went out.
class Sink {
public:
    explicit Sink(int fd) : fd(fd) {}

    // A full buffer is flushed before the next byte is stored, so `used` never passes the end: the
    // 4097th byte first sends out the 4096 held.
    void Byte(uint8_t value) {
        if (used == sizeof buffer) {
            Flush();
        }
        buffer[used++] = value;
    }
    void Bytes(const uint8_t* values, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            Byte(values[i]);
        }
    }
    // The value is taken as its unsigned bit pattern before it is split, so a negative one keeps
    // its two's complement form: -2 is 0xFFFE and goes out as FE, FF.
    void Int16(int16_t value) {
        const auto bits = static_cast<uint16_t>(value);
        Byte(uint8_t(bits));
        Byte(uint8_t(bits >> 8));
    }
    void Int32(uint32_t bits) {
        for (int byte = 0; byte < 4; ++byte) {
            Byte(uint8_t(bits >> (8 * byte)));
        }
    }
    // Ends the file with the checksum of every byte before it; false when any write failed.
    bool Seal() {
        // What is still buffered must go out first, as Flush is also what brings the checksum up
        // to date. The four checksum bytes then bypass the buffer, so they are not counted in
        // themselves.
        Flush();
        const auto sum = static_cast<uint32_t>(checksum);
        const uint8_t tail[4] = {uint8_t(sum), uint8_t(sum >> 8), uint8_t(sum >> 16), uint8_t(sum >> 24)};
        return ok && Kivo::WriteToDescriptor(fd, tail, sizeof tail);
    }

private:
    void Flush() {
        checksum = crc32_z(checksum, buffer, used);
        // Once a write fails, `ok` stays false and nothing more is sent. The buffer is still
        // emptied, so Byte can go on storing and Encode needs no error checks; Seal reports the
        // failure at the end.
        ok = ok && Kivo::WriteToDescriptor(fd, buffer, used);
        used = 0;
    }

    int fd;
    uint8_t buffer[4096];
    size_t used = 0;
    uLong checksum = crc32_z(0, nullptr, 0);
    bool ok = true;
};

bool HasPosition(ReplayEventKind kind) {
    return kind == ReplayEventKind::MouseMove || kind == ReplayEventKind::MouseDown ||
           kind == ReplayEventKind::MouseUp;
}

void Encode(Sink& file, const Replay& replay, const ReplayOutcome& outcome) {
    static constexpr uint8_t MAGIC[8] = {'M', 'O', 'L', 'T', 'R', 'I', 'X', 'R'};
    file.Bytes(MAGIC, sizeof MAGIC);
    file.Int16(static_cast<int16_t>(REPLAY_FORMAT_VERSION));
    // The same cut and the same '?' replacement as ReplayProgramVersion, made character by
    // character because that function builds a string, which allocates.
    const size_t length = std::min(replay.programVersion.size(), REPLAY_PROGRAM_VERSION_MAX);
    file.Byte(uint8_t(length));
    for (size_t i = 0; i < length; ++i) {
        const char c = replay.programVersion[i];
        file.Byte(c < 0x20 || c > 0x7e ? '?' : uint8_t(c));
    }
    file.Int32(uint32_t(replay.start.gameType));
    file.Byte(replay.start.expert ? 1 : 0);
    file.Int32(uint32_t(replay.start.level));
    file.Int32(replay.start.seed);
    // These four fields come from the `outcome` argument, not from `replay.outcome`.
    file.Int32(outcome.ticks);
    file.Int32(uint32_t(outcome.score));
    file.Int32(uint32_t(outcome.level));
    file.Byte(outcome.ended ? 1 : 0);
    file.Int32(uint32_t(replay.events.size()));
    for (const ReplayEvent& event : replay.events) {
        file.Int32(event.tick);
        file.Byte(uint8_t(event.kind));
        // Position and value are written only for kinds that have them: a MouseMove or a KeyDown
        // takes 9 bytes with its tick and kind, a MouseDown 13.
        if (HasPosition(event.kind)) {
            file.Int16(event.x);
            file.Int16(event.y);
        }
        if (event.kind != ReplayEventKind::MouseMove) {
            file.Int32(uint32_t(event.value));
        }
    }
    file.Int32(uint32_t(replay.snapshots.size()));
    for (const ReplaySnapshot& snapshot : replay.snapshots) {
        file.Int32(snapshot.tick);
        file.Int32(uint32_t(snapshot.bytes.size()));
        file.Bytes(snapshot.bytes.data(), snapshot.bytes.size());
    }
}

bool Keep(std::array<char, 4096>& target, const std::string& text) {
    // An equal size is refused too, since the terminating zero needs a place: 4095 characters is
    // the longest path kept.
    if (text.size() >= target.size()) {
        target[0] = 0;
        return false;
    }
    std::memcpy(target.data(), text.c_str(), text.size() + 1);
    return true;
}

} // namespace

bool CrashReplayFile::SetPath(const std::filesystem::path& file) {
    // The checksum's first use may set up its tables; that must not happen in the handler.
    (void)crc32_z(0, reinterpret_cast<const Bytef*>("x"), 1);
    // The temporary sits in the same folder as the target, because a rename cannot cross file
    // systems. For "crash-replay.mrp" it is ".crash-replay.mrp.tmp".
    const std::filesystem::path spare = file.parent_path() / ("." + file.filename().string() + ".tmp");
    if (!Keep(path, file.string()) || !Keep(temporary, spare.string())) {
        // Write looks only at `path`, so it is cleared even when just the longer temporary name
        // did not fit.
        path[0] = 0;
        return false;
    }
    return true;
}

bool CrashReplayFile::Write(const Replay& replay, const ReplayOutcome& outcome) const {
    if (path[0] == 0) {
        return false;
    }
    // O_TRUNC drops what an interrupted earlier run may have left in the temporary, and O_NOFOLLOW
    // makes the open fail if that name is a symbolic link.
    const int fd = ::open(temporary.data(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        return false;
    }
    Sink file(fd);
    Encode(file, replay, outcome);
    // The data is forced to disk before the rename, so the final name is not given to a file whose
    // contents could still be lost.
    const bool written = file.Seal() && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(temporary.data(), path.data()) != 0) {
        ::unlink(temporary.data());
        return false;
    }
    return true;
}
