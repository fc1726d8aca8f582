#pragma once

#include <cstdint>

namespace Kivo {

// The window messages the application queues and handles between frame steps.
enum class MessageType {
    ActivateApp, // wParam 1 active, 0 inactive
    Size,        // wParam SIZE_MINIMIZED or SIZE_RESTORED
    Close,       // the window's close button, or the desktop ending the program
    KeyDown,     // wParam the virtual key
    KeyUp,       // wParam the virtual key
    Char,        // wParam the character
    Timer,       // every update interval while the window exists
    MouseMove,   // x, y in frame pixels; wParam the held buttons (MK_LBUTTON, MK_RBUTTON)
    LButtonDown,
    LButtonDblClk,
    LButtonUp,
    RButtonDown,
    RButtonDblClk,
    RButtonUp,
};

inline constexpr int32_t SIZE_RESTORED = 0;
inline constexpr int32_t SIZE_MINIMIZED = 1;
inline constexpr int32_t MK_LBUTTON = 1;
inline constexpr int32_t MK_RBUTTON = 2;

// One queued message: its type, its parameter and, for mouse messages, the frame position.
struct AppMessage {
    MessageType type = MessageType::Timer;
    int32_t wParam = 0;
    int32_t x = 0;
    int32_t y = 0;
    bool fromController = false; // KeyDown and KeyUp: a game controller's, not the keyboard's
};

// Virtual-key numbers given to widgets.
namespace VirtualKey {
inline constexpr int BACK = 8;
inline constexpr int TAB = 9;
inline constexpr int RETURN = 13;
inline constexpr int SHIFT = 16;
inline constexpr int CONTROL = 17;
inline constexpr int MENU = 18;
inline constexpr int PAUSE = 19;
inline constexpr int ESCAPE = 27;
inline constexpr int SPACE = 32;
inline constexpr int PRIOR = 33;
inline constexpr int NEXT = 34;
inline constexpr int END = 35;
inline constexpr int HOME = 36;
inline constexpr int LEFT = 37;
inline constexpr int UP = 38;
inline constexpr int RIGHT = 39;
inline constexpr int DOWN = 40;
inline constexpr int INSERT = 45;
inline constexpr int DELETE_KEY = 46;
inline constexpr int F1 = 112;
} // namespace VirtualKey

// The virtual key of an SDL key code, or -1 when the key has none.
int VirtualKeyFromSdl(int32_t sdlKey);
// The key a game controller button stands for (the pad's arrows, A as Enter, B and Back as Escape,
// X as the bomb's B, Y as the release's R, Start as the pause's space), or -1 when it stands for none.
int VirtualKeyFromController(int button);

} // namespace Kivo
