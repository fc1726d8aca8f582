#pragma once

#include "game/replay/Replay.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace Kivo {
struct ManagerInput;
} // namespace Kivo

// The application's steps that change a game, as a replay's Action events hold them.
enum class ReplayAction : int32_t {
    NextLevel = 1,       // the level-complete screen closed: the next level begins
    EndGame = 2,         // the player ended the game for a new one
    MouseExit = 3,       // the pointer left the board
    Released = 4,        // a dialog opened over the board and took the mouse and keyboard
    Inactive = 5,        // the window lost the focus or was minimized: the board stops
    Active = 6,          // and came back
    BonusHintUnseen = 7, // the lasting flag of the bonus-molecule tip, which the rules read
    BonusHintSeen = 8,
    Drag = 9, // the next mouse move is made with a button held
};

// What a continued game began from: the seed its random source took, its type and expert mode, and
// the saved game's bytes (SAVEGAME.DAT as it was read).
struct ResumeState {
    uint32_t seed = 0;
    int32_t gameType = 0;
    bool expert = false;
    std::vector<uint8_t> savedGame;
};
[[nodiscard]] std::vector<uint8_t> EncodeResumeState(const ResumeState& state);
// None when the bytes are not a resume state this program writes (the saved game itself is checked
// by whoever loads it).
[[nodiscard]] std::optional<ResumeState> DecodeResumeState(std::span<const uint8_t> bytes);

// The replay event for an input the board was given; none for what a replay does not keep (a key
// code or character out of its range). A mouse position outside the frame is moved onto its edge.
[[nodiscard]] std::vector<ReplayEvent> EventsOf(const Kivo::ManagerInput& input, uint32_t tick);

// A replay being played back: where in its events and snapshots it is, its speed and whether the
// player paused it, and how it ended.
class ReplayPlayback {
public:
    enum class Result { Playing, Matched, Mismatched, Refused };

    explicit ReplayPlayback(Replay replay) : replay(std::move(replay)) {}

    [[nodiscard]] const Replay& Recording() const { return replay; }
    // The snapshot due at `tick`, once; none when there is none (a snapshot at the recording's last
    // tick is where a saved game stopped, and is not played).
    [[nodiscard]] const ReplaySnapshot* SnapshotDue(uint32_t tick);
    // The events due at `tick`, in order, once each.
    [[nodiscard]] std::span<const ReplayEvent> EventsDue(uint32_t tick);
    [[nodiscard]] bool AtEnd(uint32_t tick) const { return tick >= replay.outcome.ticks; }
    // Compares what the board reached with the recording's outcome; says how on stderr.
    void Finish(int32_t score, int32_t level);
    // The replay cannot be played on (a snapshot this program cannot restore); says why on stderr.
    void Refuse(std::string why);

    [[nodiscard]] Result Outcome() const { return result; }
    // What the end looks like for the player ("" while playing).
    [[nodiscard]] const std::string& Verdict() const { return verdict; }
    // With a mismatch of a replay another version made, which version that was; "" otherwise.
    [[nodiscard]] const std::string& OtherVersion() const { return otherVersion; }

    int speed = 1; // board ticks per update tick: 1, 2 or 4
    bool paused = false;
    bool active = true;         // the recording's window state
    bool bonusHintSeen = false; // the recording's lasting bonus-molecule tip flag
    bool dragNext = false;      // the next mouse move is a drag

private:
    Replay replay;
    std::size_t nextEvent = 0;
    std::size_t nextSnapshot = 0;
    Result result = Result::Playing;
    std::string verdict;
    std::string otherVersion;
};
