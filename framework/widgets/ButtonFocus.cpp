#include "framework/widgets/ButtonFocus.h"

#include "framework/widgets/ButtonWidget.h"

#include <algorithm>

namespace Kivo {

namespace {
constexpr int KEY_TAB = 9;
constexpr int KEY_RETURN = 13;
constexpr int KEY_ESCAPE = 27;

void Press(ButtonWidget& button) {
    if (button.listener != nullptr) {
        button.listener->OnButtonPressed(button.id, 1);
        button.listener->OnButtonClicked(button.id);
    }
}
} // namespace

void ButtonFocus::SetButtons(std::vector<ButtonWidget*> group, ButtonWidget* cancelButton) {
    buttons = std::move(group);
    cancel = cancelButton;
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

bool ButtonFocus::OnKeyDown(int key, bool shift) {
    switch (key) {
    case KEY_TAB: {
        const int count = static_cast<int>(buttons.size());
        const auto at = std::find(buttons.begin(), buttons.end(), focused);
        int index = at != buttons.end() ? static_cast<int>(at - buttons.begin()) : (shift ? count : -1);
        for (int step = 0; step < count; ++step) {
            index = (index + (shift ? count - 1 : 1)) % count;
            if (Usable(buttons[size_t(index)])) {
                Mark(buttons[size_t(index)]);
                return true;
            }
        }
        return false;
    }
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
