#pragma once

#include "AppDriver.h"

#include <SDL.h>

namespace Kivo::Testing {

// A game controller plugged in through SDL's virtual joystick while the driven game runs; the
// test sets its buttons and left stick, each change followed by two of the game's ticks so that
// the game has seen it. Unplugged when it goes.
class VirtualPad {
public:
    explicit VirtualPad(AppDriver& driver);
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;
    ~VirtualPad();

    // False when SDL could not make the controller (SDL_GetError says why).
    [[nodiscard]] bool Plugged() const { return joystick != nullptr; }
    void Hold(SDL_GameControllerButton button, bool down);
    // Down, then up again.
    void Press(SDL_GameControllerButton button);
    // Moves the left stick's axis to `value` (-32768..32767, 0 the centre).
    void Stick(SDL_GameControllerAxis axis, int value);

private:
    AppDriver& driver;
    int index = -1;
    SDL_Joystick* joystick = nullptr;
};

} // namespace Kivo::Testing
