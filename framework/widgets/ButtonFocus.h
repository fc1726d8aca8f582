#pragma once

#include <vector>

namespace Kivo {

class ButtonWidget;

// Keyboard and controller use of one group of buttons (a dialog's, a menu's): Tab and Shift+Tab,
// or the arrows (left and up go back), move a focus mark through the visible, enabled buttons in
// their order, Enter presses the marked one as a click would, Escape presses the group's cancel
// button. No button is marked until the first move, so a mouse player sees nothing new. The
// buttons must outlive the group or be replaced first.
class ButtonFocus {
public:
    // The buttons in Tab order, and the one Escape presses (none: Escape does nothing). A marked
    // button that is no longer among them loses its mark. `afterField`: the buttons follow a text
    // field that keeps the keyboard, and the moves pass through it (no button marked) after the
    // last button and before the first.
    void SetButtons(std::vector<ButtonWidget*> group, ButtonWidget* cancelButton, bool afterField = false);
    // Handles Tab, the arrows, Enter and Escape; false for any other key, or when there was
    // nothing to do.
    [[nodiscard]] bool OnKeyDown(int key, bool shift);
    // The marked button; none before the first Tab or once it became hidden or disabled.
    [[nodiscard]] ButtonWidget* Focused() const;

private:
    void Mark(ButtonWidget* button);
    // Moves the mark one usable stop on, or back; false when there is none.
    bool Step(bool back);
    [[nodiscard]] static bool Usable(const ButtonWidget* button);

    std::vector<ButtonWidget*> buttons;
    ButtonWidget* cancel = nullptr;
    ButtonWidget* focused = nullptr;
    bool fieldStop = false;
};

} // namespace Kivo
