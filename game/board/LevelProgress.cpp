/*
 * Keeps the meter as two numbers: value is the real reading and shownValue is what Band draws. Add
 * and Subtract change value, Tick lets shownValue follow it, and once Add sets complete, Tick
 * drains both.
 */
#include "game/board/LevelProgress.h"

#include <algorithm>

void LevelProgress::Add(float amount, int combo) {
    if (complete) {
        return;
    }
    if (reverse) {
        float drop = 10 * amount + 10 * static_cast<float>(combo);
        value = std::max(0.0f, value - drop);
        shownValue = std::max(0.0f, shownValue - drop);
        return;
    }
    value += amount;
    // The test is strict: with capacity 8, eight credits of 1 leave the level open and the ninth
    // completes it.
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
        value *= 0.97f;
        shownValue = value;
    }
}

MeterBand LevelProgress::Band(int index) const {
    float fraction = capacity > 0 ? shownValue / capacity : 0;
    bool left = index < 2;
    // At half full the right bands are 59 wide and start at 511, since their right edge stays at
    // 570.
    int width = static_cast<int>(fraction * (left ? 112.0f : 118.0f));
    int x = left ? 217 : 570 - width;
    if (index % 2 == 0) {
        return {x, 18, width, 8, 100, 255, 100};
    }
    return {x, 26, width, 6, 150, 255, 150};
}
