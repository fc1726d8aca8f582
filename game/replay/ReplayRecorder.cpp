#include "game/replay/ReplayRecorder.h"

#include "game/replay/ReplayFile.h"

#include <utility>
#include <vector>

void ReplayRecorder::Begin(const ReplayStart& start, std::string programVersion) {
    // The events are cleared, not replaced: a new game appends into the room the last one grew.
    std::vector<ReplayEvent> events = std::move(replay.events);
    events.clear();
    replay = Replay{};
    replay.events = std::move(events);
    replay.start = start;
    replay.programVersion = ReplayProgramVersion(programVersion);
    recording = true;
}

void ReplayRecorder::AddSnapshot(ReplaySnapshot snapshot) {
    if (recording) {
        replay.snapshots.push_back(std::move(snapshot));
    }
}

void ReplayRecorder::Finish(const ReplayOutcome& outcome) {
    replay.outcome = outcome;
    recording = false;
}

void ReplayRecorder::Resume(Replay earlier) {
    replay = std::move(earlier);
    replay.outcome.ended = false;
    recording = true;
}
