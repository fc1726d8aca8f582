#pragma once

#include "framework/graphics/Rect.h"
#include "framework/widgets/Widget.h"

#include <string>
#include <vector>

class MoltrixApp;

// Where a replay's state shows: over the options button on the left column, which a replay has no
// use for (the bonus window slides out above it).
inline constexpr Kivo::Rect REPLAY_PANEL{4, 244, 154, 54};

// A replay's state over its board, small and in the board's tooltip style: the speed or PAUSED and
// the replay's keys on the left column, and at the end, over the grid, whether the game came out as
// recorded. Takes no mouse.
class ReplayOverlay : public Kivo::Widget {
public:
    explicit ReplayOverlay(MoltrixApp& app);

    void Update() override;
    void Draw(Kivo::Graphics& g) override;
    // The panel's lines as shown now.
    [[nodiscard]] std::vector<std::string> PanelLines() const;

private:
    // A line of the end over the middle of the grid, `below` pixels lower.
    void DrawVerdict(Kivo::Graphics& g, const std::string& verdict, bool matched, int below = 0);

    MoltrixApp& app;
};
