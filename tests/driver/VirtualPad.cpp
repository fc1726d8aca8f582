/*
 * Attaches a virtual SDL joystick, sets its buttons and axes through the handle opened on it, and
 * closes that handle before detaching the device; Hold and Stick run the ticks themselves, so
 * callers need not.
 */
#include "VirtualPad.h"

#include <cstdint>

namespace Kivo::Testing {

VirtualPad::VirtualPad(AppDriver& gameDriver) : driver(gameDriver) {
    // The dummy driver's window never has the keyboard focus that controller events wait for.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                      SDL_CONTROLLER_BUTTON_MAX, 0);
    // A failed attach leaves index negative and a failed open leaves joystick null, so the
    // destructor undoes only the steps that succeeded.
    if (index >= 0) {
        joystick = SDL_JoystickOpen(index);
    }
    driver.RunTicks(2);
}

VirtualPad::~VirtualPad() {
    if (joystick != nullptr) {
        SDL_JoystickClose(joystick);
    }
    if (index >= 0) {
        SDL_JoystickDetachVirtual(index);
    }
}

void VirtualPad::Hold(SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
    driver.RunTicks(2);
}

void VirtualPad::Press(SDL_GameControllerButton button) {
    Hold(button, true);
    Hold(button, false);
}

void VirtualPad::Stick(SDL_GameControllerAxis axis, int value) {
    SDL_JoystickSetVirtualAxis(joystick, axis, int16_t(value));
    driver.RunTicks(2);
}

} // namespace Kivo::Testing
