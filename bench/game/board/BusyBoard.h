#pragma once

// The busy real-time board the rules' tick benchmarks run on.
#include "game/board/Board.h"
#include "game/board/RandomSource.h"

#include <memory>

namespace BoardBench {

class BenchHost : public GameHost {
public:
    RandomSource& Random() override { return random; }
    int GameType() const override { return GAMETYPE_ACTION; }
    bool ExpertMode() const override { return false; }
    RandomSource random{7};
};

// A real-time board with the timer running: 56 real atoms in a pattern without molecules, eight
// previews, and two molecules dissolving.
inline std::unique_ptr<Board> BusyBoard(BenchHost& host) {
    auto board = std::make_unique<Board>(host);
    board->flow.levelStartCountdown = -1;
    board->flow.levelIntroTimer = 0;
    board->progress.reverse = true;
    board->progress.capacity = 150;
    board->progress.value = 20;
    PlayField& field = board->Field();
    field.SetAllLights(LIGHT_FULL);
    field.gridLit = true;
    field.colorCount = 6;
    field.atomsPerTurn = 3;
    field.meterRate = 0.04f;
    field.dropTimer = 10000;
    for (int index = 0; index < GRID_CELLS; ++index) {
        int x = index / GRID_ROWS;
        int y = index % GRID_ROWS;
        Atom* atom = field.CreateAtom((x < 2 && y < 2) || (x > 6 && y > 5) ? 5 : (x + 2 * y) % 3, true);
        atom->PlaceAt(x, y, true);
        atom->arriving = index % 9 == 4;
        atom->releaseEarly = false;
        atom->arrivalSize = 0;
    }
    (void)field.CheckMolecules();
    return board;
}

} // namespace BoardBench
