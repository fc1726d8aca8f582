#include "game/replay/ReplayRecorder.h"

#include "game/replay/ReplayFile.h"

#include <utility>

void ReplayRecorder::Begin(const ReplayStart& start, std::string programVersion) {
    replay = Replay{};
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
