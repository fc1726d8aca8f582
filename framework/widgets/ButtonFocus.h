#pragma once

#include <vector>

namespace Kivo {

class ButtonWidget;
class Widget;

// Keyboard and controller use of one group of buttons and sliders (a dialog's, a menu's): Tab and
// Shift+Tab, or the arrows (left and up go back), move a focus mark through the visible, enabled
// ones in their order; a marked widget takes its own keys first (Enter presses a button as a click
// would, left and right move a slider), and Escape presses the group's cancel button. Nothing is
// marked until the first move, so a mouse player sees nothing new. The widgets must outlive the
// group or be replaced first.
class ButtonFocus {
public:
    // The widgets in Tab order, and the button Escape presses (none: Escape does nothing). A marked
    // widget that is no longer among them loses its mark. `afterField`: the widgets follow a text
    // field that keeps the keyboard, and the moves pass through it (nothing marked) after the
    // last one and before the first.
    void SetButtons(std::vector<Widget*> group, ButtonWidget* cancelButton, bool afterField = false);
    // Handles Tab, the arrows, Enter and Escape; false for any other key, or when there was
    // nothing to do.
    [[nodiscard]] bool OnKeyDown(int key, bool shift);
    // The marked widget; none before the first Tab or once it became hidden or disabled.
    [[nodiscard]] Widget* Focused() const;

private:
    void Mark(Widget* widget);
    // Moves the mark one usable stop on, or back; false when there is none.
    bool Step(bool back);
    [[nodiscard]] static bool Usable(const Widget* widget);

    std::vector<Widget*> stops;
    ButtonWidget* cancel = nullptr;
    Widget* focused = nullptr;
    bool fieldStop = false;
};

} // namespace Kivo
