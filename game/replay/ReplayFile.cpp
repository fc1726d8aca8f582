// The replay file, in file order: the magic (8 bytes), the format version (16 bits), the program
// version (a length byte and its characters), the start, the outcome, the event count and the
// events, the snapshot count and the snapshots, then the CRC-32 of every byte before it. An event
// keeps only the fields its kind uses. Every later format keeps the magic, the version after it
// and the checksum at the end, so a damaged file is told apart from a newer one.
#include "game/replay/ReplayFile.h"

#include "framework/core/FileSystem.h"
#include "game/board/SaveFile.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <system_error>

namespace {

constexpr std::array<uint8_t, 8> MAGIC = {'M', 'O', 'L', 'T', 'R', 'I', 'X', 'R'};
constexpr std::size_t VERSION_SIZE = 2;
constexpr std::size_t CHECKSUM_SIZE = 4;
// This is the size of a MouseMove or a key event; MouseDown and MouseUp hold both a position and a
// value and take 13 bytes. ReadCount divides by it, so it must not exceed the smallest event the
// writer can produce.
constexpr std::size_t SMALLEST_EVENT = 4 + 1 + 4;       // tick, kind and a value or a position
constexpr std::size_t SMALLEST_SNAPSHOT = 4 + 4;        // tick and length
// ReadReplayFile compares the size on disk with this before it loads anything into memory.
constexpr uintmax_t FILE_SIZE_MAX = uintmax_t(1) << 30; // far beyond any game's recording

// Far beyond any game, as the saved game keeps them.
constexpr int32_t SCORE_MAX = 1'000'000'000;
constexpr int32_t LEVEL_MAX = 1'000'000;

constexpr int32_t BUTTON_MAX = 3;
constexpr int32_t CLICKS_MAX = 3;

bool HasPosition(ReplayEventKind kind) {
    return kind == ReplayEventKind::MouseMove || kind == ReplayEventKind::MouseDown ||
           kind == ReplayEventKind::MouseUp;
}

// Must agree with ReadValue, which consumes no bytes for MouseMove; otherwise the writer and the
// reader would fall out of step from that event on.
bool HasValue(ReplayEventKind kind) {
    return kind != ReplayEventKind::MouseMove;
}

uint32_t Checksum(std::span<const uint8_t> bytes) {
    return static_cast<uint32_t>(crc32_z(0, bytes.data(), bytes.size()));
}

// The reader's 32-bit fields come back signed. The conversion keeps the bits, so a stored FF FF FF
// FF, read as -1, becomes 4294967295, and ticks and seeds can use the full unsigned range.
uint32_t Unsigned(int32_t value) {
    return static_cast<uint32_t>(value);
}

ReplayReadResult Refused(std::string why) {
    return {std::nullopt, std::move(why)};
}

// The value an event of `kind` may hold, read after its tick and kind.
int32_t ReadValue(SaveReader& file, ReplayEventKind kind) {
    switch (kind) {
    case ReplayEventKind::MouseDown: {
        const std::size_t at = file.Offset();
        // The range 257 to 771 bounds the click count, but still lets through impossible buttons,
        // which the remainder catches. A left double click is 2 * 256 + 1 = 513 and passes; 512
        // gives button 0 and 260 gives button 4, and both are refused.
        const int32_t value = file.Int32("mouse button", 256 + 1, 256 * CLICKS_MAX + BUTTON_MAX);
        if (const int32_t button = value % 256; button < 1 || button > BUTTON_MAX) {
            file.Fail("its mouse button at byte " + std::to_string(at) + " is " + std::to_string(value) +
                      ", which no game has");
        }
        return value;
    }
    case ReplayEventKind::MouseUp:
        return file.Int32("mouse button", 1, BUTTON_MAX);
    case ReplayEventKind::KeyDown:
    case ReplayEventKind::KeyUp:
        return file.Int32("key code", 0, 255);
    case ReplayEventKind::Character:
        return file.Int32("character", 1, 255);
    case ReplayEventKind::PauseCount:
        return file.Int32("pause count", 0, REPLAY_PAUSE_COUNT_MAX);
    case ReplayEventKind::Action:
        return file.Int32("action", 0, 255);
    // A move stores no value, so nothing is read and the event's value stays 0.
    case ReplayEventKind::MouseMove:
        break;
    }
    return 0;
}

// One event, after the one at `previous` tick, no later than the recording's end.
ReplayEvent ReadEvent(SaveReader& file, std::size_t index, uint32_t previous, uint32_t end) {
    ReplayEvent event;
    event.tick = Unsigned(file.Int32("event's tick"));
    // Equal ticks are allowed, since several events can reach the board on one tick. A failure
    // here does not return at once; ReadEvents stops its loop after this event.
    if (event.tick < previous) {
        file.Fail("its event " + std::to_string(index) + " goes back from tick " + std::to_string(previous) +
                  " to tick " + std::to_string(event.tick));
    } else if (event.tick > end) {
        file.Fail("its event " + std::to_string(index) + " at tick " + std::to_string(event.tick) +
                  " comes after the recording's end at tick " + std::to_string(end));
    }
    const std::size_t at = file.Offset();
    const uint8_t kind = file.Byte("event kind");
    // The kind is checked before it becomes a ReplayEventKind, and an unknown one ends the event
    // here, because the kind decides which fields follow.
    if (kind < uint8_t(ReplayEventKind::MouseMove) || kind > uint8_t(ReplayEventKind::Action)) {
        file.Fail("its event kind at byte " + std::to_string(at) + " is " + std::to_string(kind) +
                  ", which no game has");
        return event;
    }
    event.kind = ReplayEventKind(kind);
    if (HasPosition(event.kind)) {
        event.x = file.Int16("mouse x", 0, REPLAY_FRAME_WIDTH - 1);
        event.y = file.Int16("mouse y", 0, REPLAY_FRAME_HEIGHT - 1);
    }
    event.value = ReadValue(file, event.kind);
    return event;
}

// A count of entries of at least `entrySize` bytes each, refused when the bytes left cannot hold them.
uint32_t ReadCount(SaveReader& file, std::string_view what, std::size_t entrySize) {
    const uint32_t count = Unsigned(file.Int32(std::string(what) + " count"));
    // Dividing the bytes left avoids the overflow that multiplying an untested count could cause.
    // With 90 bytes left, 10 events of 9 bytes are accepted and 11 refused. The callers can
    // therefore reserve memory for the count without a damaged number asking for more entries than
    // the file could hold.
    if (!file.Failed() && count > file.Remaining() / entrySize) {
        file.Fail("it counts " + std::to_string(count) + " " + std::string(what) + "s, more than its " +
                  std::to_string(file.Remaining()) + " bytes left can hold");
    }
    // A reader that failed before gives the lowest value, which as a count is no small one.
    return file.Failed() ? 0 : count;
}

void ReadEvents(SaveReader& file, Replay& replay) {
    const uint32_t count = ReadCount(file, "event", SMALLEST_EVENT);
    replay.events.reserve(count);
    uint32_t previous = 0;
    // `previous` starts at 0, so the first event may have any tick up to the recording's end. The
    // loop ends at the first failure, and DecodeReplay then drops the whole replay, including the
    // events already added.
    for (uint32_t index = 0; index < count && !file.Failed(); ++index) {
        replay.events.push_back(ReadEvent(file, index, previous, replay.outcome.ticks));
        previous = replay.events.back().tick;
    }
}

void ReadSnapshots(SaveReader& file, Replay& replay) {
    const uint32_t count = ReadCount(file, "snapshot", SMALLEST_SNAPSHOT);
    replay.snapshots.reserve(count);
    uint32_t previous = 0;
    for (uint32_t index = 0; index < count && !file.Failed(); ++index) {
        ReplaySnapshot snapshot;
        snapshot.tick = Unsigned(file.Int32("snapshot's tick"));
        if (snapshot.tick < previous) {
            file.Fail("its snapshot " + std::to_string(index) + " goes back from tick " +
                      std::to_string(previous) + " to tick " + std::to_string(snapshot.tick));
        } else if (snapshot.tick > replay.outcome.ticks) {
            file.Fail("its snapshot " + std::to_string(index) + " at tick " + std::to_string(snapshot.tick) +
                      " comes after the recording's end at tick " + std::to_string(replay.outcome.ticks));
        }
        const auto size = static_cast<std::size_t>(
            file.Int32("snapshot's length", 0, static_cast<int32_t>(REPLAY_SNAPSHOT_MAX_BYTES)));
        // A length can keep within the 1 MiB limit and still run past the end of the file, so it
        // is also held against the bytes left.
        if (!file.Failed() && size > file.Remaining()) {
            file.Fail("its snapshot " + std::to_string(index) + " of " + std::to_string(size) +
                      " bytes is longer than the " + std::to_string(file.Remaining()) + " bytes left");
        }
        // Leaving here covers a bad tick as well as a bad length, and comes before the resize, so
        // no memory is set aside for a snapshot that was refused.
        if (file.Failed()) {
            break;
        }
        snapshot.bytes.resize(size);
        file.Bytes("snapshot", snapshot.bytes);
        previous = snapshot.tick;
        replay.snapshots.push_back(std::move(snapshot));
    }
}

void ReadProgramVersion(SaveReader& file, Replay& replay) {
    // The second argument is the highest length accepted, so the string is never resized beyond 64
    // characters.
    const uint8_t length = file.Byte("program version's length", uint8_t(REPLAY_PROGRAM_VERSION_MAX));
    replay.programVersion.resize(length);
    file.Bytes("program version",
               std::span(reinterpret_cast<uint8_t*>(replay.programVersion.data()), length));
    // The writer's own cleaning serves as the test: text it would leave unchanged is valid. A '?'
    // already in the file passes, while a control character would be replaced and so makes the two
    // differ.
    if (ReplayProgramVersion(replay.programVersion) != replay.programVersion) {
        file.Fail("its program version holds characters that are not printable");
    }
}

// Everything after the format version, each value checked before it is kept.
void ReadBody(SaveReader& file, Replay& replay) {
    // The calls follow the file's order and cannot be rearranged. The tick count in particular has
    // to be known before the events and snapshots, as both are checked against it.
    ReadProgramVersion(file, replay);
    replay.start.gameType = file.Int32("game type", 0, 1);
    replay.start.expert = file.Byte("expert flag", 1) != 0;
    replay.start.level = file.Int32("starting level", 1, REPLAY_DESIGNED_LEVELS);
    replay.start.seed = Unsigned(file.Int32("seed"));
    replay.outcome.ticks = Unsigned(file.Int32("tick count"));
    replay.outcome.score = file.Int32("score", 0, SCORE_MAX);
    replay.outcome.level = file.Int32("level reached", 0, LEVEL_MAX);
    replay.outcome.ended = file.Byte("ended flag", 1) != 0;
    ReadEvents(file, replay);
    ReadSnapshots(file, replay);
    // The reader was given the file without its checksum, so a well-formed replay ends exactly at
    // its last snapshot.
    if (!file.Failed() && file.Remaining() > 0) {
        file.Fail("it has " + std::to_string(file.Remaining()) + " bytes after its last snapshot");
    }
}

void WriteEvent(SaveWriter& file, const ReplayEvent& event) {
    file.Int32(static_cast<int32_t>(event.tick));
    file.Byte(uint8_t(event.kind));
    // Position comes before value, under the same conditions ReadEvent uses, so both sides agree
    // on an event's length without storing it.
    if (HasPosition(event.kind)) {
        file.Int16(event.x);
        file.Int16(event.y);
    }
    if (HasValue(event.kind)) {
        file.Int32(event.value);
    }
}

} // namespace

std::string ReplayProgramVersion(std::string_view version) {
    std::string kept(version.substr(0, REPLAY_PROGRAM_VERSION_MAX));
    std::replace_if(
        kept.begin(), kept.end(), [](char c) { return c < 0x20 || c > 0x7e; }, '?');
    return kept;
}

std::vector<uint8_t> EncodeReplay(const Replay& replay) {
    SaveWriter file;
    file.Bytes(MAGIC);
    file.Int16(static_cast<int16_t>(REPLAY_FORMAT_VERSION));
    // Only the program version is made to fit here. The other values go out as they are, and
    // WriteReplayFile finds those outside their limits by decoding the result.
    const std::string version = ReplayProgramVersion(replay.programVersion);
    file.Byte(static_cast<uint8_t>(version.size()));
    file.Bytes(std::span(reinterpret_cast<const uint8_t*>(version.data()), version.size()));
    file.Int32(replay.start.gameType);
    file.Bool(replay.start.expert);
    file.Int32(replay.start.level);
    file.Int32(static_cast<int32_t>(replay.start.seed));
    file.Int32(static_cast<int32_t>(replay.outcome.ticks));
    file.Int32(replay.outcome.score);
    file.Int32(replay.outcome.level);
    file.Bool(replay.outcome.ended);
    file.Int32(static_cast<int32_t>(replay.events.size()));
    for (const ReplayEvent& event : replay.events) {
        WriteEvent(file, event);
    }
    file.Int32(static_cast<int32_t>(replay.snapshots.size()));
    for (const ReplaySnapshot& snapshot : replay.snapshots) {
        file.Int32(static_cast<int32_t>(snapshot.tick));
        file.Int32(static_cast<int32_t>(snapshot.bytes.size()));
        file.Bytes(snapshot.bytes);
    }
    // The checksum is taken over the finished bytes and then appended lowest byte first, as
    // DecodeReplay puts it together: 0x12345678 becomes 78 56 34 12.
    std::vector<uint8_t> bytes = file.Data();
    const uint32_t checksum = Checksum(bytes);
    for (int byte = 0; byte < 4; ++byte) {
        bytes.push_back(static_cast<uint8_t>(checksum >> (8 * byte)));
    }
    return bytes;
}

ReplayReadResult DecodeReplay(std::span<const uint8_t> bytes) {
    // Only as many bytes as the input has are compared, so a file that stops inside the magic, or
    // an empty one, gets past this test and is reported below as cut short, not as something other
    // than a replay.
    if (!std::equal(bytes.begin(), bytes.begin() + std::min(bytes.size(), MAGIC.size()), MAGIC.begin())) {
        return Refused("it is not a Moltrix replay");
    }
    // At least 8 + 2 + 4 = 14 bytes are needed; with fewer, the subtraction below could wrap
    // around or leave no room for the version.
    if (bytes.size() < MAGIC.size() + VERSION_SIZE + CHECKSUM_SIZE) {
        return Refused("the replay file is cut short: it has only " + std::to_string(bytes.size()) +
                       " bytes");
    }
    const std::span<const uint8_t> body = bytes.first(bytes.size() - CHECKSUM_SIZE);
    const uint8_t* stored = bytes.data() + body.size();
    // Each byte is widened to 32 unsigned bits before its shift, as the top one moved up by 24
    // could overflow a signed int.
    const uint32_t checksum = uint32_t(stored[0]) | uint32_t(stored[1]) << 8 | uint32_t(stored[2]) << 16 |
                              uint32_t(stored[3]) << 24;
    // This comes before the version is looked at, so a damaged version number is reported as
    // damage and not as a newer format.
    if (checksum != Checksum(body)) {
        return Refused("the replay file is damaged or cut short: its checksum does not match");
    }
    SaveReader file(body);
    std::array<uint8_t, MAGIC.size()> magic;
    // The magic was compared above; it is read again only to move the reader on to the version.
    file.Bytes("magic", magic);
    // Taken as unsigned, a version with its top bit set, such as 0x8000, counts as 32768 and is
    // refused as newer instead of passing as a negative number.
    const auto version = static_cast<uint16_t>(file.Int16("format version"));
    if (version == 0) {
        return Refused("it is not a Moltrix replay: its format version is 0");
    }
    if (version > REPLAY_FORMAT_VERSION) {
        return Refused("the replay was made by a newer version of Moltrix (its format is " +
                       std::to_string(version) + ", this version reads up to " +
                       std::to_string(REPLAY_FORMAT_VERSION) + ")");
    }
    Replay replay;
    ReadBody(file, replay);
    // ReadBody returns nothing, so this one test covers every field, and a partly filled replay
    // never reaches the caller.
    if (file.Failed()) {
        return Refused("the replay cannot be used: " + file.Error());
    }
    return {std::move(replay), ""};
}

ReplayReadResult ReadReplayFile(const std::filesystem::path& file) {
    std::error_code failure;
    // With an error code passed in, a missing or unreadable file leads to a refusal with the
    // system's message instead of an exception.
    const uintmax_t size = std::filesystem::file_size(file, failure);
    if (failure) {
        return Refused("the replay " + file.string() + " cannot be read: " + failure.message());
    }
    if (size > FILE_SIZE_MAX) {
        return Refused("the replay " + file.string() + " is too large (" + std::to_string(size) + " bytes)");
    }
    const std::optional<std::vector<uint8_t>> bytes = Kivo::ReadFileBytes(file);
    if (!bytes) {
        return Refused("the replay " + file.string() + " cannot be read");
    }
    return DecodeReplay(*bytes);
}

bool WriteReplayFile(const std::filesystem::path& file, const Replay& replay, std::string& error) {
    const std::vector<uint8_t> bytes = EncodeReplay(replay);
    // The bytes are decoded before the disk is touched, so a replay the reader would refuse, such
    // as one with starting level 0 or ticks that go backwards, leaves any existing file alone.
    if (ReplayReadResult check = DecodeReplay(bytes); !check.replay) {
        error = "the replay was not written to " + file.string() + ", as it could not be read back (" +
                check.error + ")";
        return false;
    }
    const Kivo::FileResult written = Kivo::WriteFileAtomically(file, bytes);
    if (!written) {
        error = "the replay could not be written to " + file.string() + ": " + written.error;
        return false;
    }
    return true;
}
