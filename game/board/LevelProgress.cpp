/*
 * Moves the molecule meter: credits change value at once, while Tick lets shownValue follow a rise
 * by 0.05 a tick in turn-based mode.
 */
#include "game/board/LevelProgress.h"

#include <algorithm>

void LevelProgress::Add(float amount, int combo) {
    if (complete) {
        return;
    }
    if (reverse) {
        // An amount of 4 with combo 2 knocks 40 + 20 = 60 off.
        float drop = 10 * amount + 10 * static_cast<float>(combo);
        value = std::max(0.0f, value - drop);
        shownValue = std::max(0.0f, shownValue - drop);
        return;
    }
    value += amount;
    // Reaching the capacity exactly is not enough; SetUpRadiationRound relies on this.
    if (value > capacity) {
        value = capacity;
        complete = true;
        completeTicks = 0;
    }
}

void LevelProgress::Subtract(float amount) {
    value = std::max(0.0f, value - amount);
    shownValue = std::max(0.0f, shownValue - amount);
}

void LevelProgress::Reset() {
    value = 0;
    shownValue = 0;
    complete = false;
}

void LevelProgress::ResetForNewGame() {
    level = 1;
    Reset();
    blinkCounter = 0;
    blinkCountdown = 20;
}

void LevelProgress::Tick() {
    if (shownValue < value && !reverse) {
        shownValue += 0.05f;
    } else {
        shownValue = value;
    }
    if (--blinkCountdown < 0) {
        blinkCountdown = 20;
        ++blinkCounter;
    }
    if (complete) {
        ++completeTicks;
        blinkCounter = -10;
        // A completed meter drains by 3 percent a tick.
        value *= 0.97f;
        shownValue = value;
    }
}
