/*
 * Moves one spark along the grid lines. The constructor fixes its vertical direction and speed and
 * picks the first leg; each Update then walks it a few pixels, chooses a new leg when the current
 * one is used up, may light the cell underneath and fades it. A false return means the spark is
 * over.
 */
#include "game/board/GridSpark.h"

#include "game/board/Board.h"
#include "game/board/PlayField.h"
#include "game/board/RandomSource.h"

GridSpark::GridSpark(PlayField& field, int cellX, int cellY, int corner, int alpha, int fade,
                     bool lightsCells)
    : x(CELL_SIZE * cellX + (corner == 1 || corner == 3 ? CELL_SIZE : 0)),
      y(CELL_SIZE * cellY + (corner >= 2 ? CELL_SIZE : 0)), alpha(alpha), fade(fade),
      lightsCells(lightsCells) {
    RandomSource& random = field.Random();
    down = random.Range(2) == 1;
    speed = random.Range(3) + 2;
    ended = !ChooseLeg(field);
}

namespace {
constexpr int SPARK_BOTTOM_LIMIT = 450;
}

bool GridSpark::ChooseLeg(PlayField& field) {
    // Update moves only while steps is at least 2, so 51 gives exactly 50 one-pixel moves.
    steps = 51;
    dx = 0;
    dy = 0;
    // Sparks run on for one cell past the top and (generously) past the bottom of the field.
    if (y <= -CELL_SIZE || y >= SPARK_BOTTOM_LIMIT) {
        return false;
    }
    RandomSource& random = field.Random();
    if (random.Range(2) == 1) {
        dx = random.Range(2) == 1 ? 1 : -1;
        // lastDx outlives vertical legs, so a turn back to the left after going right and then
        // down is refused too.
        if (lastDx != 0 && dx == -lastDx) {
            dx = lastDx;
        }
        if (x <= 0) {
            dx = 1;
        } else if (x >= FIELD_WIDTH) {
            dx = -1;
        }
        lastDx = dx;
    } else {
        dy = down ? 1 : -1;
    }
    return true;
}

bool GridSpark::Update(PlayField& field) {
    if (ended) {
        return false;
    }
    for (int k = 0; k < speed; ++k) {
        if (steps >= 2) {
            --steps;
            if (k == 0) {
                tail[static_cast<size_t>(tailHead)] = {x, y};
                tailHead = (tailHead + 1) % TAIL;
                if (tailCount < TAIL) {
                    ++tailCount;
                }
            }
            x += dx;
            y += dy;
        } else if (!ChooseLeg(field)) {
            return false;
        }
    }
    bool complete = field.GetBoard().progress.complete;
    // Integer division rounds towards zero, so a y of -10 would land in row 0 without the sign
    // test.
    if (lightsCells && !complete && x >= 0 && y >= 0) {
        int cellX = x / CELL_SIZE;
        int cellY = y / CELL_SIZE;
        if (InsideGrid(cellX, cellY) && field.Light(cellX, cellY) < -100) {
            field.SetLight(cellX, cellY, 64);
        }
    }
    alpha -= complete ? fade + 2 : fade;
    return alpha >= 0;
}
