#pragma once

#include <cstdint>

// The staging the full-screen menus share: two doors slide shut over whatever is on screen, then a
// panel drops from the top while its contents fade in; on leaving, the contents fade out, the panel
// rises out of sight and the doors slide open again. One step per update tick; the screen draws from
// the offsets and plays its sounds and changes screens at the moments a step reports.
class MenuStage {
public:
    static constexpr int32_t DOORS_START = 303; // each door starts this far out of the screen
    static constexpr int32_t DOORS_OPEN = 330;  // fully open again
    static constexpr int32_t PANEL_TOP = 10;    // the landed panel's top edge
    static constexpr int32_t FALLEN = -480;     // a falling panel below this is off the bottom

    // What happened during one step.
    struct Moments {
        bool doorsClosed = false;  // the doors met for the first time
        bool panelLanded = false;  // the panel landed for the first time
        bool doorsOpening = false; // the panel is out of sight and the doors start opening (first time)
        bool doorsOpen = false;    // the doors are fully open (every step from then on)
        bool panelFallen = false;  // the falling panel left the screen and hangs above it again, unseen
    };

    // `panelHeight` is the panel picture's height (0 without one).
    explicit MenuStage(int32_t panelHeight);

    // The doors close; `closedDelay` ticks after they first met, the panel drops and its contents
    // fade in.
    Moments Arrive(int32_t closedDelay);
    // The contents fade out, the panel rises out of sight, then the doors open.
    Moments Leave();
    // The contents fade out while the panel falls off the bottom; once it is gone it hangs above the
    // screen again, transparent, ready to drop in.
    Moments FallAway();

    // The offset at which the panel is wholly above the screen.
    [[nodiscard]] int32_t RaisedOffset() const { return panelHeight + 10; }
    // The panel's top edge on the screen.
    [[nodiscard]] int32_t PanelY() const { return PANEL_TOP - panelOffset; }
    // Open doors leave a gap through which the screen below shows.
    [[nodiscard]] bool ShowsBeneath() const { return doorOffset != 0; }

    int32_t doorOffset = DOORS_START; // how far each door has slid out of the screen; 0 = closed
    int32_t panelOffset;              // how far the panel is raised above PANEL_TOP
    int32_t alpha = 0;                // 0..255, the contents' opacity; their backgrounds use half
    int32_t delay = 0;                // ticks still to wait after the doors closed
    bool doorsClosedOnce = false;
    bool doorOpenSoundPlayed = false;
    bool panelLandedSoundPlayed = false;

private:
    int32_t panelHeight;
};
