#pragma once

#include "game/board/Coordinates.h"

#include <array>

class PlayField;

// A bright dot that runs along the grid lines in legs of 50 pixels, never turning back
// horizontally. Sparks of the level start light the cells they cross.
class GridSpark {
public:
    static constexpr int TAIL = 20;

    // Starts at a corner (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right) of a cell.
    GridSpark(PlayField& field, int cellX, int cellY, int corner, int alpha, int fade, bool lightsCells);

    // One tick; false when the spark has ended.
    bool Update(PlayField& field);

    int x = 0, y = 0;
    int alpha = 175;
    int fade = 1;
    bool lightsCells = true;
    // The last tailCount positions in play-field pixels, newest at tailHead - 1 (wrapping).
    std::array<FieldPoint, TAIL> tail{};
    int tailHead = 0;
    int tailCount = 0;

private:
    // False when the spark has left the field and ends.
    bool ChooseLeg(PlayField& field);

    bool down = false;
    int speed = 2;
    int steps = 51;
    int dx = 0, dy = 0;
    int lastDx = 0;
    bool ended = false;
};
