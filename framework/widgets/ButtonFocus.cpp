#include "framework/widgets/ButtonFocus.h"

#include "framework/widgets/ButtonWidget.h"

#include <algorithm>

namespace Kivo {

namespace {
constexpr int KEY_TAB = 9;
constexpr int KEY_RETURN = 13;
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_LEFT = 37;
constexpr int KEY_UP = 38;
constexpr int KEY_RIGHT = 39;
constexpr int KEY_DOWN = 40;

void Press(ButtonWidget& button) {
    if (button.listener != nullptr) {
        button.listener->OnButtonPressed(button.id, 1);
        button.listener->OnButtonClicked(button.id);
    }
}
} // namespace

void ButtonFocus::SetButtons(std::vector<ButtonWidget*> group, ButtonWidget* cancelButton, bool afterField) {
    buttons = std::move(group);
    cancel = cancelButton;
    fieldStop = afterField;
    if (focused != nullptr && std::find(buttons.begin(), buttons.end(), focused) == buttons.end()) {
        Mark(nullptr);
    }
}

bool ButtonFocus::Usable(const ButtonWidget* button) {
    return button != nullptr && button->isVisible && !button->isDisabled;
}

ButtonWidget* ButtonFocus::Focused() const {
    return Usable(focused) ? focused : nullptr;
}

void ButtonFocus::Mark(ButtonWidget* button) {
    if (focused != nullptr) {
        focused->focusMarked = false;
        focused->MarkDirty();
    }
    focused = button;
    if (focused != nullptr) {
        focused->focusMarked = true;
        focused->MarkDirty();
    }
}

bool ButtonFocus::Step(bool back) {
    const int count = static_cast<int>(buttons.size());
    const auto at = std::find(buttons.begin(), buttons.end(), focused);
    // Index `count` stands for the field, or for no mark yet.
    int index = at != buttons.end() ? static_cast<int>(at - buttons.begin()) : count;
    for (int step = 0; step <= count; ++step) {
        index = (index + (back ? count : 1)) % (count + 1);
        if (index == count ? fieldStop : Usable(buttons[size_t(index)])) {
            Mark(index == count ? nullptr : buttons[size_t(index)]);
            return true;
        }
    }
    return false;
}

bool ButtonFocus::OnKeyDown(int key, bool shift) {
    switch (key) {
    case KEY_TAB:
    case KEY_LEFT:
    case KEY_UP:
    case KEY_RIGHT:
    case KEY_DOWN:
        return Step(key == KEY_TAB ? shift : key == KEY_LEFT || key == KEY_UP);
    case KEY_RETURN:
        if (Focused() == nullptr) {
            return false;
        }
        Press(*focused);
        return true;
    case KEY_ESCAPE:
        if (!Usable(cancel)) {
            return false;
        }
        Press(*cancel);
        return true;
    default:
        return false;
    }
}

} // namespace Kivo
