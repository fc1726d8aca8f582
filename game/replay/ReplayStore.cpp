/*
 * Builds the paths in the replays folder and files a finished game there. `Keep` writes the replay
 * as the last game, then reads the kept best of the same type to decide whether the new replay
 * takes its place.
 */
#include "game/replay/ReplayStore.h"

#include "game/replay/ReplayFile.h"

#include <system_error>
#include <utility>

ReplayStore::ReplayStore(std::filesystem::path userFolder) : folder(std::move(userFolder) / "replays") {}

std::filesystem::path ReplayStore::LastPath() const {
    return folder / "last.mrp";
}

// Type 1 is the action game; a different number gets the strategy file.
std::filesystem::path ReplayStore::BestPath(int32_t gameType) const {
    return folder / (gameType == 1 ? "best-action.mrp" : "best-strategy.mrp");
}

bool ReplayStore::Keep(const Replay& replay, std::string& error) {
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure) {
        error = "the replays folder " + folder.string() + " cannot be made: " + failure.message();
        return false;
    }
    // The best is kept even when the last cannot be; the first failure is the one told.
    bool kept = WriteReplayFile(LastPath(), replay, error);
    const std::filesystem::path best = BestPath(replay.start.gameType);
    const ReplayReadResult earlier = ReadReplayFile(best);
    if (earlier.replay && earlier.replay->outcome.score >= replay.outcome.score) {
        return kept;
    }
    // Held apart from `error`, so that a failure here cannot overwrite the one from the last game.
    std::string bestError;
    if (!WriteReplayFile(best, replay, bestError)) {
        if (kept) {
            error = bestError;
        }
        kept = false;
    }
    return kept;
}
