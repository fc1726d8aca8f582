// Feeds arbitrary bytes to the replay reader: a file it refuses says why, and one it accepts holds
// only values within the replay's limits and writes again to the very same bytes. Each input is
// read a second time with its checksum made right, so the fields behind the checksum get fuzzed.
#include "game/replay/ReplayFile.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

void Check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

bool InFrame(const ReplayEvent& event) {
    return event.x >= 0 && event.x < REPLAY_FRAME_WIDTH && event.y >= 0 && event.y < REPLAY_FRAME_HEIGHT;
}

// Whether the event's value is one its kind may have, apart from the reader's own checks.
bool ValueFits(const ReplayEvent& event) {
    const int32_t value = event.value;
    switch (event.kind) {
    case ReplayEventKind::MouseMove:
        return value == 0;
    case ReplayEventKind::MouseDown:
        return value % 256 >= 1 && value % 256 <= 3 && value / 256 >= 1 && value / 256 <= 3;
    case ReplayEventKind::MouseUp:
        return value >= 1 && value <= 3;
    case ReplayEventKind::KeyDown:
    case ReplayEventKind::KeyUp:
    case ReplayEventKind::Action:
        return value >= 0 && value <= 255;
    case ReplayEventKind::Character:
        return value >= 1 && value <= 255;
    case ReplayEventKind::PauseCount:
        return value >= 0 && value <= REPLAY_PAUSE_COUNT_MAX;
    }
    return false;
}

void CheckLimits(const Replay& replay) {
    Check(replay.programVersion.size() <= REPLAY_PROGRAM_VERSION_MAX);
    for (char c : replay.programVersion) {
        Check(c >= 0x20 && c <= 0x7e);
    }
    Check(replay.start.gameType == 0 || replay.start.gameType == 1);
    Check(replay.start.level >= 1 && replay.start.level <= REPLAY_DESIGNED_LEVELS);
    Check(replay.outcome.score >= 0 && replay.outcome.level >= 0);
    uint32_t previous = 0;
    for (const ReplayEvent& event : replay.events) {
        Check(event.tick >= previous && event.tick <= replay.outcome.ticks);
        Check(InFrame(event) && ValueFits(event));
        previous = event.tick;
    }
    previous = 0;
    for (const ReplaySnapshot& snapshot : replay.snapshots) {
        Check(snapshot.tick >= previous && snapshot.tick <= replay.outcome.ticks);
        Check(snapshot.bytes.size() <= REPLAY_SNAPSHOT_MAX_BYTES);
        previous = snapshot.tick;
    }
}

void Read(std::span<const uint8_t> bytes) {
    const ReplayReadResult read = DecodeReplay(bytes);
    Check(read.replay.has_value() == read.error.empty());
    if (!read.replay) {
        return;
    }
    CheckLimits(*read.replay);
    const std::vector<uint8_t> again = EncodeReplay(*read.replay);
    Check(std::equal(again.begin(), again.end(), bytes.begin(), bytes.end()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Read(std::span(data, size));
    if (size >= 4) {
        std::vector<uint8_t> sealed(data, data + size);
        const auto checksum = static_cast<uint32_t>(crc32_z(0, sealed.data(), size - 4));
        for (size_t byte = 0; byte < 4; ++byte) {
            sealed[size - 4 + byte] = static_cast<uint8_t>(checksum >> (8 * byte));
        }
        Read(sealed);
    }
    return 0;
}
