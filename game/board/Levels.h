#pragma once

// Special rules of a turn-based level.
enum LevelSpecial {
    LEVEL_PLAIN,
    LEVEL_FIXED,     // fixed start positions (levels 1-4 and 19)
    LEVEL_RADIATION, // clear the grid, no arrivals
    LEVEL_MAGNET,    // atoms drift one way
    LEVEL_CONTAMINATION,
    LEVEL_HOTSPOT, // only molecules wholly on hotspot squares count
};

// One row of the turn-based level table.
struct LevelRow {
    int level = 0;
    int colors = 0;
    int perTurn = 0;
    int capacity = 0;
    int startAtoms = 0;
    int startReleased = 0;
    float setUpChromium = 0, setUpBiohazard = 0;
    float playChromium = 0, playBiohazard = 0;
    LevelSpecial special = LEVEL_PLAIN;
    int magnetDx = 0, magnetDy = 0;
};

constexpr int DESIGNED_LEVELS = 41;

// The level's name ("QUICK-N-EASY!" ...); levels past the table reuse names as their rows do.
[[nodiscard]] const char* LevelName(int level);
// The row a turn-based level plays by. Levels above 41 cycle rows 32..41 with more colours, a
// larger capacity and more biohazards on every pass.
[[nodiscard]] LevelRow LevelRowFor(int level);
