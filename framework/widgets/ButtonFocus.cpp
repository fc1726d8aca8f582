/*
 * Moves a single focus mark through a group of widgets by keyboard. OnKeyDown offers each key to
 * the marked widget first, then steps the mark or presses the cancel button. Changes of the marked
 * widget go through Mark, which keeps the widgets' own flags in step with it.
 */
#include "framework/widgets/ButtonFocus.h"

#include "framework/widgets/ButtonWidget.h"

#include <algorithm>

namespace Kivo {

namespace {
constexpr int KEY_TAB = 9;
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_LEFT = 37;
constexpr int KEY_UP = 38;
constexpr int KEY_RIGHT = 39;
constexpr int KEY_DOWN = 40;
} // namespace

void ButtonFocus::SetButtons(std::vector<Widget*> group, ButtonWidget* cancelButton, bool afterField) {
    stops = std::move(group);
    cancel = cancelButton;
    fieldStop = afterField;
    // The old marked widget must still exist here, since Mark writes to it while clearing the
    // mark.
    if (focused != nullptr && std::find(stops.begin(), stops.end(), focused) == stops.end()) {
        Mark(nullptr);
    }
}

bool ButtonFocus::Usable(const Widget* widget) {
    return widget != nullptr && widget->isVisible && !widget->isDisabled;
}

Widget* ButtonFocus::Focused() const {
    return Usable(focused) ? focused : nullptr;
}

void ButtonFocus::Mark(Widget* widget) {
    if (focused != nullptr) {
        focused->focusMarked = false;
        focused->MarkDirty();
    }
    focused = widget;
    if (focused != nullptr) {
        focused->focusMarked = true;
        focused->MarkDirty();
    }
}

bool ButtonFocus::Step(bool back) {
    const int count = static_cast<int>(stops.size());
    const auto at = std::find(stops.begin(), stops.end(), focused);
    // Index `count` stands for the field, or for no mark yet.
    int index = at != stops.end() ? static_cast<int>(at - stops.begin()) : count;
    for (int step = 0; step <= count; ++step) {
        // Adding count steps back by one modulo count + 1: with three stops and no mark, forward
        // gives (3 + 1) % 4 = 0 and back gives (3 + 3) % 4 = 2.
        index = (index + (back ? count : 1)) % (count + 1);
        if (index == count ? fieldStop : Usable(stops[size_t(index)])) {
            Mark(index == count ? nullptr : stops[size_t(index)]);
            return true;
        }
    }
    return false;
}

bool ButtonFocus::OnKeyDown(int key, bool shift) {
    if (Focused() != nullptr && focused->OnMarkKey(key)) {
        return true;
    }
    switch (key) {
    case KEY_TAB:
    case KEY_LEFT:
    case KEY_UP:
    case KEY_RIGHT:
    case KEY_DOWN:
        return Step(key == KEY_TAB ? shift : key == KEY_LEFT || key == KEY_UP);
    case KEY_ESCAPE:
        // Press does not check for a disabled button itself, so it is checked here.
        if (!Usable(cancel)) {
            return false;
        }
        cancel->Press();
        return true;
    default:
        return false;
    }
}

} // namespace Kivo
