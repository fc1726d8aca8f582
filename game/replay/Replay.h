#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The limits a replay's values keep; the reader refuses a file with anything outside them.
inline constexpr int16_t REPLAY_FRAME_WIDTH = 640;
inline constexpr int16_t REPLAY_FRAME_HEIGHT = 480;
inline constexpr std::size_t REPLAY_PROGRAM_VERSION_MAX = 64;
inline constexpr std::size_t REPLAY_SNAPSHOT_MAX_BYTES = 1 << 20;
inline constexpr int32_t REPLAY_DESIGNED_LEVELS = 41;
inline constexpr int32_t REPLAY_PAUSE_COUNT_MAX = 1000;

// What reached the board, one step of the player's input or of the game's own flow.
enum class ReplayEventKind : uint8_t {
    MouseMove = 1,  // x, y: frame coordinates 0..639, 0..479
    MouseDown = 2,  // x, y; value: button (1 left, 2 middle, 3 right) + 256 * click count (1..3)
    MouseUp = 3,    // x, y; value: button
    KeyDown = 4,    // value: the framework's key code (0..255)
    KeyUp = 5,      // value: key code
    Character = 6,  // value: character code 1..255
    PauseCount = 7, // value: the board's pause count after the change (0..1000)
    Action = 8,     // value: an application step the game defines (0..255), e.g. "next level begun"
};

struct ReplayEvent {
    uint32_t tick = 0; // the board tick it reached the board on
    ReplayEventKind kind = ReplayEventKind::MouseMove;
    int16_t x = 0;
    int16_t y = 0;
    int32_t value = 0;

    bool operator==(const ReplayEvent&) const = default;
};

struct ReplayStart {
    int32_t gameType = 0; // 0 strategy, 1 action
    bool expert = false;
    int32_t level = 1; // 1..41
    uint32_t seed = 0; // the random source is seeded with it when the game begins

    bool operator==(const ReplayStart&) const = default;
};

// A state the game resumed from (a continued saved game): the bytes the game needs to restore it.
struct ReplaySnapshot {
    uint32_t tick = 0;
    std::vector<uint8_t> bytes; // at most 1 MiB

    bool operator==(const ReplaySnapshot&) const = default;
};

struct ReplayOutcome {
    uint32_t ticks = 0; // board ticks recorded
    int32_t score = 0;
    int32_t level = 0;
    bool ended = false; // false: the game was still running when the replay was written

    bool operator==(const ReplayOutcome&) const = default;
};

// A whole game: how it began, what reached the board and when, and how it ended.
struct Replay {
    std::string programVersion; // at most 64 printable ASCII characters
    ReplayStart start;
    std::vector<ReplayEvent> events;       // tick order, ticks never decrease
    std::vector<ReplaySnapshot> snapshots; // tick order
    ReplayOutcome outcome;                 // every event's tick <= outcome.ticks

    bool operator==(const Replay&) const = default;
};
