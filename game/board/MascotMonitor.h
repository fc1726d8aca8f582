#pragma once

#include "framework/graphics/Rect.h"
#include "game/board/BoardHooks.h"

class MoltrixApp;

namespace Kivo {
class Graphics;
}

// The mascot on the monitor at the lower left: a queue of voice lines played with lip-sync, head
// turns, nods and the monitor's flicker.
class MascotMonitor {
public:
    explicit MascotMonitor(MoltrixApp& app);
    MascotMonitor(const MascotMonitor&) = delete;
    MascotMonitor& operator=(const MascotMonitor&) = delete;

    // Queues a voice line.
    void Say(MascotLine line);
    // The reaction to the combo of a molecule check.
    void OnCombo(int combo);
    void Update();
    // Draws the monitor's picture with its top-left corner at `at`.
    void Draw(Kivo::Graphics& g, Kivo::Point at);

    MoltrixApp& app; // its images and sounds
};
