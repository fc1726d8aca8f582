#pragma once

#include "game/replay/Replay.h"

#include <array>
#include <filesystem>

// The name of the replay a crash leaves beside its report in the user folder.
inline constexpr const char* CRASH_REPLAY_FILE_NAME = "crash-replay.mrp";

// The replay of the game in progress, or of the one being played, written from inside a fault
// handler: there nothing may be allocated, locked or printed, so the paths live in memory reserved
// beforehand, the file is encoded in small pieces on the stack and written with plain system calls
// to a temporary that is renamed over the file. It writes the same bytes as WriteReplayFile.
class CrashReplayFile {
public:
    // Outside the handler: where the replay is to go; false (and nothing will be written) when
    // the path is too long to keep.
    bool SetPath(const std::filesystem::path& file);
    // Inside the handler: writes `replay` with `outcome` in place of its own; false when there is
    // no path or the file could not be written, which leaves any earlier file as it was.
    [[nodiscard]] bool Write(const Replay& replay, const ReplayOutcome& outcome) const;
    // The file's path; "" before SetPath.
    [[nodiscard]] const char* Path() const { return path.data(); }

private:
    std::array<char, 4096> path{};
    std::array<char, 4096> temporary{};
};
