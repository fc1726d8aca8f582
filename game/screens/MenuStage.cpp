/*
 * Moves the doors, the panel and the contents' opacity one step per call, multiplying the offsets
 * so that motion gains or loses speed with distance. The three methods share these values, so each
 * goes on from where the last call left them.
 */
#include "game/screens/MenuStage.h"

#include <algorithm>

namespace {

// Single-precision factors, multiplied in double precision and truncated toward zero, so the doors
// close from 303 in 47 ticks and open from 0 to 330 in 21.
constexpr float DOOR_CLOSING = -0.95f;
constexpr float PANEL_DROPPING = -0.9f;
constexpr float PANEL_RISING = 1.1f;
constexpr float DOOR_OPENING = 1.25f;
constexpr double PANEL_FALLING = 1.1;
constexpr int32_t ALPHA_STEP = 3;
constexpr int32_t ALPHA_MAX = 255;

int32_t Scaled(double factor, int32_t value) {
    return int32_t(factor * double(value));
}

} // namespace

MenuStage::MenuStage(int32_t pictureHeight) : panelOffset(pictureHeight + 10), panelHeight(pictureHeight) {}

MenuStage::Moments MenuStage::Arrive(int32_t closedDelay) {
    Moments moments;
    // Subtracting 1 takes the offset below zero: 303 gives 286, while 0 gives -1, so shut doors
    // enter the branch below on every tick and count the delay down.
    doorOffset = -1 - Scaled(DOOR_CLOSING, doorOffset);
    if (doorOffset < 0) {
        doorOffset = 0;
        if (!doorsClosedOnce) {
            doorsClosedOnce = true;
            delay = closedDelay;
            moments.doorsClosed = true;
        }
        delay = std::max(delay - 1, 0);
    }
    if (doorOffset == 0 && delay == 0) {
        panelOffset = -1 - Scaled(PANEL_DROPPING, panelOffset);
        if (panelOffset < 0) {
            panelOffset = 0;
            moments.panelLanded = !panelLandedSoundPlayed;
            panelLandedSoundPlayed = true;
        }
        alpha = std::min(alpha + ALPHA_STEP, ALPHA_MAX);
    }
    return moments;
}

MenuStage::Moments MenuStage::Leave() {
    Moments moments;
    alpha = std::max(alpha - ALPHA_STEP, 0);
    // The added 1 gets a landed panel moving, as 0 would stay 0. The cap lets the equality test
    // below hold.
    panelOffset = std::min(Scaled(PANEL_RISING, panelOffset + 1), RaisedOffset());
    if (panelOffset == RaisedOffset()) {
        moments.doorsOpening = !doorOpenSoundPlayed;
        doorOpenSoundPlayed = true;
        doorOffset = Scaled(DOOR_OPENING, doorOffset + 1);
        if (doorOffset >= DOORS_OPEN) {
            doorOffset = DOORS_OPEN;
            moments.doorsOpen = true;
        }
    }
    return moments;
}

MenuStage::Moments MenuStage::FallAway() {
    Moments moments;
    alpha = std::max(alpha - ALPHA_STEP, 0);
    // Expects a landed panel: 0 goes to -1, then -2. A raised offset of 100 would grow to 108
    // instead.
    panelOffset = Scaled(PANEL_FALLING, panelOffset - 1);
    if (panelOffset < FALLEN) {
        panelOffset = RaisedOffset();
        alpha = 0;
        moments.panelFallen = true;
    }
    return moments;
}
