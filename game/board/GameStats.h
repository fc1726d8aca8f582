#pragma once

#include <algorithm>

// What a level, or a whole game, counts for the level-complete and game-over screens.
struct GameStats {
    int ticks = 0;         // ticks played
    int atoms = 0;         // atoms taken off the grid in molecules
    int molecules = 0;     // molecules made
    int biggestCombo = 0;  // the highest combo reached
    int bonusMade = 0;     // bonus molecules made
    int bonusUpgraded = 0; // bonus molecules upgraded

    // Adds another count: the sums, and the larger of the biggest combos.
    void Add(const GameStats& other) {
        ticks += other.ticks;
        atoms += other.atoms;
        molecules += other.molecules;
        biggestCombo = std::max(biggestCombo, other.biggestCombo);
        bonusMade += other.bonusMade;
        bonusUpgraded += other.bonusUpgraded;
    }
};
