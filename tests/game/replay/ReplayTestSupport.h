#pragma once

#include "game/replay/Replay.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace ReplayTesting {

// A folder of its own for a test, removed with everything in it afterwards.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "moltrix-replays-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() { std::filesystem::remove_all(path); }

    std::filesystem::path path;
};

// A small finished game: one event of every kind and a snapshot.
inline Replay SmallReplay() {
    Replay replay;
    replay.programVersion = "2.52";
    replay.start = {1, true, 3, 12345};
    replay.events = {
        {0, ReplayEventKind::MouseMove, 10, 20, 0}, {1, ReplayEventKind::MouseDown, 10, 20, 1 + 256},
        {1, ReplayEventKind::MouseUp, 11, 21, 1},   {2, ReplayEventKind::KeyDown, 0, 0, 32},
        {2, ReplayEventKind::KeyUp, 0, 0, 32},      {3, ReplayEventKind::Character, 0, 0, 'b'},
        {4, ReplayEventKind::PauseCount, 0, 0, 1},  {5, ReplayEventKind::Action, 0, 0, 7},
    };
    replay.snapshots = {{2, {1, 2, 3}}};
    replay.outcome = {6, 1500, 4, true};
    return replay;
}

// Every value at the edges of its range, a snapshot of the largest size and events at the last tick.
inline Replay EdgeReplay() {
    Replay replay;
    replay.programVersion = std::string(63, 'v') + "~";
    replay.start = {1, true, REPLAY_DESIGNED_LEVELS, std::numeric_limits<uint32_t>::max()};
    const uint32_t last = std::numeric_limits<uint32_t>::max();
    replay.events = {
        {0, ReplayEventKind::MouseMove, 0, 0, 0},
        {0, ReplayEventKind::MouseMove, 639, 479, 0},
        {7, ReplayEventKind::MouseDown, 0, 479, 1 + 256},
        {7, ReplayEventKind::MouseDown, 639, 0, 3 + 3 * 256},
        {8, ReplayEventKind::MouseUp, 5, 5, 1},
        {8, ReplayEventKind::MouseUp, 5, 5, 3},
        {9, ReplayEventKind::KeyDown, 0, 0, 0},
        {9, ReplayEventKind::KeyUp, 0, 0, 255},
        {9, ReplayEventKind::Character, 0, 0, 1},
        {9, ReplayEventKind::Character, 0, 0, 255},
        {10, ReplayEventKind::PauseCount, 0, 0, 0},
        {10, ReplayEventKind::PauseCount, 0, 0, 1000},
        {11, ReplayEventKind::Action, 0, 0, 0},
        {last, ReplayEventKind::Action, 0, 0, 255},
    };
    replay.snapshots = {{0, {}}, {0, std::vector<uint8_t>(REPLAY_SNAPSHOT_MAX_BYTES, 0xa5)}, {last, {0}}};
    replay.outcome = {last, 1'000'000'000, 1'000'000, false};
    return replay;
}

// A replay of `gameType` whose score is `score`; `seed` tells one apart from another.
inline Replay ScoredReplay(int32_t gameType, int32_t score, uint32_t seed = 0) {
    Replay replay = SmallReplay();
    replay.start.gameType = gameType;
    replay.start.seed = seed;
    replay.outcome.score = score;
    return replay;
}

} // namespace ReplayTesting
