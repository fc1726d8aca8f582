#pragma once

#include "game/replay/Replay.h"

#include <cstdint>
#include <filesystem>
#include <string>

// The replays/ folder in the user folder: the last game played and the best game of each type.
class ReplayStore {
public:
    explicit ReplayStore(std::filesystem::path userFolder);

    [[nodiscard]] std::filesystem::path LastPath() const; // replays/last.mrp
    [[nodiscard]] std::filesystem::path
    BestPath(int32_t gameType) const; // replays/best-strategy.mrp, best-action.mrp

    // Keeps a finished game: always as the last game, and as the best of its type when its score is
    // higher than the kept best's (a kept best that cannot be read counts as none; a tie keeps the
    // older). Makes the folder when it is missing. False with `error` when a write failed; what was
    // kept before stays.
    [[nodiscard]] bool Keep(const Replay& replay, std::string& error);

private:
    std::filesystem::path folder;
};
