#pragma once

#include "framework/widgets/Widget.h"

#include <string>

class MoltrixApp;

// A replay's state over its board, small at the foot of the screen in the board's tooltip style:
// the speed or PAUSED with the replay's keys, and at the end whether the game came out as recorded.
// Takes no mouse.
class ReplayOverlay : public Kivo::Widget {
public:
    explicit ReplayOverlay(MoltrixApp& app);

    void Update() override;
    void Draw(Kivo::Graphics& g) override;
    // The line shown now.
    [[nodiscard]] std::string Text() const;

private:
    MoltrixApp& app;
};
