#pragma once

#include "game/replay/Replay.h"

#include <string>

// The recording of the game in progress. Appending an event costs a vector push; nothing is checked
// here, the file's writer refuses a recording that holds what no replay may.
class ReplayRecorder {
public:
    // Starts a new recording of a game begun with `start`, dropping any earlier one (whose room for
    // events is kept).
    void Begin(const ReplayStart& start, std::string programVersion);
    [[nodiscard]] bool Recording() const { return recording; }
    // Appends what reached the board; ignored when not recording.
    void Add(const ReplayEvent& event) {
        if (recording) {
            replay.events.push_back(event);
        }
    }
    // Appends a state the game resumed from; ignored when not recording.
    void AddSnapshot(ReplaySnapshot snapshot);
    // Stores how the game ended; recording stops.
    void Finish(const ReplayOutcome& outcome);
    // What has been recorded so far.
    [[nodiscard]] const Replay& Current() const { return replay; }
    // Goes on recording after an earlier recording (a continued game), which counts as not ended.
    void Resume(Replay earlier);
    // Stops recording; what was recorded stays readable.
    void Stop() { recording = false; }

private:
    Replay replay;
    bool recording = false;
};
