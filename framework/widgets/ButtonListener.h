#pragma once

namespace Kivo {

// Receives the events of the buttons it is given to, each tagged with the button's id. A class that
// overrides only one OnButtonPressed adds `using ButtonListener::OnButtonPressed;`.
class ButtonListener {
public:
    virtual ~ButtonListener() = default;
    // A press; the click count is 1 or 2 for the left button, -1 or -2 for the right.
    virtual void OnButtonPressed(int id, int clickCount) {
        (void)clickCount;
        OnButtonPressed(id);
    }
    virtual void OnButtonPressed(int id) { (void)id; }
    // A press released over the button.
    virtual void OnButtonClicked(int id) { (void)id; }
    // Every update tick while the button is held with the mouse over it.
    virtual void OnButtonHeld(int id) { (void)id; }
};

} // namespace Kivo
