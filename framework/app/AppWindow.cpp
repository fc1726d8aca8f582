// The platform side of the application: the main window and its display, SDL events turned into
// the application's messages (the only place that reads SDL events), the cursor, focus and the
// small desktop services.
#include "framework/app/KivoApp.h"

#include "framework/audio/SoundManager.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Kivo {

namespace {

// Drivers that show nothing: a message box there would only wait for a click nobody can give.
bool IsHeadlessDriver(const char* driver) {
    // A null name counts as headless too; SDL_GetCurrentVideoDriver returns null while no video
    // driver is running.
    return driver == nullptr || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
}

// Once video is up, the running driver decides. Before that only the environment can tell: a
// headless SDL_VIDEODRIVER rules a box out, and otherwise an X11 or Wayland display has to be
// announced.
bool CanShowMessageBox(bool videoUp) {
    if (videoUp) {
        return !IsHeadlessDriver(SDL_GetCurrentVideoDriver());
    }
    const char* wanted = std::getenv("SDL_VIDEODRIVER");
    if (wanted != nullptr && IsHeadlessDriver(wanted)) {
        return false;
    }
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

// The fatal error's text names only the result; SDL's own reason goes to the standard error.
void LogSdlFailure(const char* step) {
    // SDL_GetError gives the latest message SDL has set, so call this straight after the failed
    // step, before another SDL call can replace the text.
    std::fprintf(stderr, "%s failed: %s\n", step, SDL_GetError());
}

// The 8-bit program text is Latin-1; the desktop clipboard speaks UTF-8.
std::string Latin1ToUtf8(const std::string& text) {
    std::string out;
    // The unsigned type matters: as a signed char, a byte from 0x80 up would be negative and pass
    // the ASCII test below.
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += char(c);
        } else {
            // The top two bits go into the lead byte and the low six into the continuation byte:
            // 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The reverse of Latin1ToUtf8, with '?' for what has no 8-bit form. The text must be non-null and
// zero-terminated; looking ahead at p[1] stays within it, because the terminator fails the
// continuation test and ends the sequence there.
std::string Utf8ToLatin1(const char* text) {
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0;) {
        if (*p < 0x80) {
            out += char(*p++);
        } else if ((*p & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80) {
            // 0xC3 0xA9 gives 3 << 6 | 0x29 = 0xE9, which fits. Two-byte sequences reach up to
            // 0x7FF, so 0xC4 0x80, which is 0x100, already becomes '?'.
            const unsigned code = unsigned(*p & 0x1F) << 6 | (p[1] & 0x3F);
            out += code < 0x100 ? char(code) : '?';
            p += 2;
        } else {
            // Longer sequences have no 8-bit form; skip their continuation bytes.
            out += '?';
            // A stray continuation byte or a lead byte without its partner also lands here.
            // Stepping once before the loop guarantees progress, and the loop stops at the
            // terminator, so a three-byte character costs a single '?'.
            ++p;
            while ((*p & 0xC0) == 0x80) {
                ++p;
            }
        }
    }
    return out;
}

// The largest whole multiple of the frame that fits the desktop, at least 1.
int WindowScale(int frameWidth, int frameHeight) {
    // Only display 0 is measured. For an 800 by 600 frame on a usable 2560 by 1400, the integer
    // divisions give 3 and 2, so the scale is 2. A frame larger than the desktop gives 0, which is
    // raised to 1. Both frame sizes must be nonzero.
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        return 1;
    }
    return std::max(1, std::min(usable.w / frameWidth, usable.h / frameHeight));
}

// The image's pixels as an SDL surface (framework pixels are red, green, blue, alpha bytes), or none.
SDL_Surface* SurfaceFromImage(Image* image) {
    // The cast turns a null image, or one that is not a MemoryImage, into null, and callers take
    // that as nothing to do. A surface that is returned belongs to the caller, who must free it.
    auto* memory = dynamic_cast<MemoryImage*>(image);
    if (memory == nullptr || memory->GetWidth() < 1 || memory->GetHeight() < 1) {
        return nullptr;
    }
    // The format names the 32-bit value from its high byte down, so on a little-endian machine the
    // bytes lie in memory as red, green, blue, alpha.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, memory->GetWidth(), memory->GetHeight(), 32,
                                                          SDL_PIXELFORMAT_ABGR8888);
    if (surface == nullptr) {
        return nullptr;
    }
    for (int y = 0; y < memory->GetHeight(); ++y) {
        // The pitch is counted in bytes and may be more than four times the width, so each row is
        // located in bytes before it is treated as 32-bit pixels.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < memory->GetWidth(); ++x) {
            row[x] = memory->GetPixel(x, y);
        }
    }
    return surface;
}

} // namespace

// Letters and digits become their upper-case character codes, so SDLK_d gives 'A' + 3 = 68. Left
// and right modifiers fall together into one key. Keypad digits have no entry and give -1, so
// callers must test the result before posting it.
int VirtualKeyFromSdl(int32_t sdlKey) {
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z) {
        return 'A' + (sdlKey - SDLK_a);
    }
    if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9) {
        return '0' + (sdlKey - SDLK_0);
    }
    // SDL numbers F1 to F12 consecutively, so the offset carries over: F5 gives 112 + 4 = 116.
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12) {
        return VirtualKey::F1 + (sdlKey - SDLK_F1);
    }
    switch (sdlKey) {
    case SDLK_BACKSPACE:
        return VirtualKey::BACK;
    case SDLK_TAB:
        return VirtualKey::TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VirtualKey::RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VirtualKey::SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VirtualKey::CONTROL;
    case SDLK_PAUSE:
        return VirtualKey::PAUSE;
    case SDLK_ESCAPE:
        return VirtualKey::ESCAPE;
    case SDLK_SPACE:
        return VirtualKey::SPACE;
    case SDLK_PAGEUP:
        return VirtualKey::PRIOR;
    case SDLK_PAGEDOWN:
        return VirtualKey::NEXT;
    case SDLK_END:
        return VirtualKey::END;
    case SDLK_HOME:
        return VirtualKey::HOME;
    case SDLK_LEFT:
        return VirtualKey::LEFT;
    case SDLK_UP:
        return VirtualKey::UP;
    case SDLK_RIGHT:
        return VirtualKey::RIGHT;
    case SDLK_DOWN:
        return VirtualKey::DOWN;
    case SDLK_INSERT:
        return VirtualKey::INSERT;
    case SDLK_DELETE:
        return VirtualKey::DELETE_KEY;
    default:
        return -1;
    }
}

// The pad is translated into keys so that its presses travel as ordinary KeyDown and KeyUp
// messages. Buttons without an entry, such as the shoulder buttons, give -1 and are dropped by
// HandleControllerButton.
int VirtualKeyFromController(int button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return VirtualKey::LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return VirtualKey::RIGHT;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return VirtualKey::UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return VirtualKey::DOWN;
    case SDL_CONTROLLER_BUTTON_A:
        return VirtualKey::RETURN;
    case SDL_CONTROLLER_BUTTON_B:
        return VirtualKey::ESCAPE;
    case SDL_CONTROLLER_BUTTON_X:
        return 'B';
    case SDL_CONTROLLER_BUTTON_Y:
        return 'R';
    case SDL_CONTROLLER_BUTTON_START:
        return VirtualKey::SPACE;
    case SDL_CONTROLLER_BUTTON_BACK:
        return 'O'; // B already takes the way out; Back opens the options, as on most consoles
    default:
        return -1;
    }
}

const char* KivoApp::ResultName(int code) {
    return DDInterface::ResultName(code);
}

// Runs at the first creation and again for a change of screen mode. The SDL subsystems, the window
// and the display object are made once and kept; the mode, the scaling settings and the device are
// set up each time. If one mode fails, it may call SetWindowed for the other, which calls back
// here, so a return does not mean that the mode first asked for is in use.
void KivoApp::CreateMainWindow() {
    if (!sdlVideo) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            LogSdlFailure("Starting the video subsystem");
            ShowFatalError(std::string("Failed to initialize DirectDraw: ") +
                           ResultName(DDInterface::RESULT_DD_CREATE_FAIL));
            ExitProcess(1);
            return;
        }
        sdlVideo = true;
        // Without the controller layer the game is played with the mouse and keyboard alone.
        sdlControllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        // IsMouseInsideFrame depends on this flag, since a headless driver reports no mouse focus.
        headlessVideo = IsHeadlessDriver(SDL_GetCurrentVideoDriver());
        KeepDriverName(videoDriverName, SDL_GetCurrentVideoDriver());
        arrowCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        handCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
        dragCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZEALL);
        textCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_IBEAM);
    }
    // The widget manager lets go of the screen image while the display is set up again; it gets
    // the image back at the end, once the device has been initialised.
    widgetManager->SetScreenImage(nullptr);
    const int scale = WindowScale(width, height);
    if (mainWindow == nullptr) {
        // The window starts hidden and is not shown by this method; SetWindowed shows it after a
        // change of mode.
        const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
        mainWindow = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      width * scale, height * scale, flags);
        if (mainWindow == nullptr) {
            LogSdlFailure("Creating the main window");
            ShowFatalError(std::string("Failed to initialize DirectDraw: ") +
                           ResultName(DDInterface::RESULT_DD_CREATE_FAIL));
            ExitProcess(1);
            return;
        }
    }
    int result = DDInterface::RESULT_OK;
    if (windowed) {
        // Full screen is left first, so that the size and position that follow apply to an
        // ordinary window.
        SDL_SetWindowFullscreen(mainWindow, 0);
        SDL_SetWindowSize(mainWindow, width * scale, height * scale);
        SDL_SetWindowPosition(mainWindow, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    } else if (SDL_SetWindowFullscreen(mainWindow, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        result = DDInterface::RESULT_EXCLUSIVE_FAIL;
    }
    // The desktop may grant another size than the one asked for, so the real one is read back.
    // Mouse positions are converted with these two fields, and SIZE_CHANGED events keep them
    // current.
    SDL_GetWindowSize(mainWindow, &windowWidth, &windowHeight);
    if (display == nullptr) {
        display = std::make_unique<DDInterface>(width, height);
    }
    display->SetColorDepth(colorDepth);
    display->SetSmoothScaling(smoothScaling);
    // A failed switch to full screen skips the device and goes straight to the fallback below with
    // its own result code.
    if (result == DDInterface::RESULT_OK) {
        result = display->InitDevice(mainWindow, windowed);
    }
    // The two force flags keep the fallbacks from looping. Windowed with the wrong colour depth
    // sets forceFullscreen and tries full screen; if that fails too, forceWindowed is set and
    // windowed is tried again; a second colour depth failure then finds forceWindowed set and ends
    // the program.
    if (windowed && result == DDInterface::RESULT_INVALID_COLORDEPTH) {
        if (forceWindowed) {
            ShowFatalError("Please set your desktop color depth to 16 bit.");
            ExitProcess(1);
            return;
        }
        forceFullscreen = true;
        SetWindowed(false);
        return;
    }
    // The nested SetWindowed call does the whole setup again in a window, so this outer pass must
    // return without touching the screen image or the timer.
    if (!windowed &&
        (result == DDInterface::RESULT_EXCLUSIVE_FAIL || result == DDInterface::RESULT_DISPCHANGE_FAIL)) {
        forceWindowed = true;
        SetWindowed(true);
        return;
    }
    if (result != DDInterface::RESULT_OK) {
        ShowFatalError(std::string("Failed to initialize DirectDraw: ") + ResultName(result));
        ExitProcess(1);
        return;
    }
    widgetManager->SetScreenImage(display->GetScreenImage());
    widgetManager->MarkAllDirty();
    // PumpEvents posts no Timer message until a setup has got this far.
    timerRunning = true;
}

// The new mode is stored before CreateMainWindow, which reads it to choose its path. When that
// mode fails, CreateMainWindow calls back here with the other one, so windowed may end up as the
// opposite of the argument, and the steps after the call run once for the inner call and again for
// the outer.
void KivoApp::SetWindowed(bool newWindowed) {
    if (newWindowed == windowed) {
        return;
    }
    windowed = newWindowed;
    CreateMainWindow();
    if (mainWindow != nullptr) {
        SDL_ShowWindow(mainWindow);
        SDL_RaiseWindow(mainWindow);
    }
    if (soundManager != nullptr) {
        soundManager->SetCooperativeWindow(mainWindow);
    }
    PurgeImageCaches();
    updateTime = Now();
}

// Before a display exists there is no scaling to undo, so the position passes through unchanged.
void KivoApp::WindowToFrame(int wx, int wy, int& fx, int& fy) const {
    if (display == nullptr) {
        fx = wx;
        fy = wy;
        return;
    }
    display->WindowToFrame(windowWidth, windowHeight, wx, wy, fx, fy);
}

// Messages posted here keep fromController false; a pad's keys go through PostControllerKey
// instead.
void KivoApp::Post(MessageType type, int32_t wParam, int32_t x, int32_t y) {
    messageQueue.push_back(AppMessage{type, wParam, x, y});
}

// Empties SDL's event queue into the application's own, then adds at most one Timer message. The
// messages wait there for ProcessMessages, though a few events take effect at once inside
// HandleEvent.
void KivoApp::PumpEvents() {
    if (sdlVideo) {
        SDL_Event event;
        while (!isShutDown && SDL_PollEvent(&event)) {
            HandleEvent(event);
        }
    }
    const uint32_t now = Now();
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32. As
    // lastTimerPost jumps to the present, intervals missed during a long frame are not made up.
    if (timerRunning && now - lastTimerPost >= uint32_t(updateInterval)) {
        lastTimerPost = now;
        Post(MessageType::Timer);
    }
}

// Input and focus changes are queued as messages. Window size changes, repaints, screen mode keys,
// controllers coming and going and render resets are dealt with on the spot.
void KivoApp::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        Post(MessageType::Close);
        break;
    case SDL_WINDOWEVENT:
        HandleWindowEvent(event);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        HandleKey(event, event.type == SDL_KEYDOWN);
        break;
    case SDL_TEXTINPUT:
        if ((SDL_GetModState() & KMOD_ALT) == 0) {
            for (const char* p = event.text.text; *p != 0; ++p) {
                // Only printable ASCII becomes a Char message. The bytes of a longer UTF-8
                // character fail this test whether char is signed or not, so typing such a
                // character posts nothing. Control characters come from HandleKey.
                if (*p >= 32 && *p <= 126) {
                    Post(MessageType::Char, *p);
                }
            }
        }
        break;
    case SDL_MOUSEMOTION: {
        int fx = 0;
        int fy = 0;
        WindowToFrame(event.motion.x, event.motion.y, fx, fy);
        NotePointer(fx, fy);
        // ProcessMessage uses these bits to tell a drag from a plain move.
        const int32_t held = ((event.motion.state & SDL_BUTTON_LMASK) != 0 ? MK_LBUTTON : 0) |
                             ((event.motion.state & SDL_BUTTON_RMASK) != 0 ? MK_RBUTTON : 0);
        Post(MessageType::MouseMove, held, fx, fy);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        HandleMouseButton(event, event.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_CONTROLLERDEVICEADDED:
        OpenController(event.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        CloseController(event.cdevice.which);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        HandleControllerButton(event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
        break;
    case SDL_CONTROLLERAXISMOTION:
        HandleControllerAxis(event.caxis.axis, event.caxis.value);
        break;
    // SDL sends these when textures or render targets have lost their contents, so the display has
    // to be told before it draws from them again.
    case SDL_RENDER_DEVICE_RESET:
    case SDL_RENDER_TARGETS_RESET:
        if (display != nullptr) {
            display->OnDeviceLost();
        }
        break;
    default:
        break;
    }
}

void KivoApp::HandleWindowEvent(const SDL_Event& event) {
    switch (event.window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // The flag changes now, but widgets hear of it only when the queued message reaches
        // UpdateFocus. If focus is lost and regained within one pump, both messages find active
        // true and no change is reported.
        active = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        Post(MessageType::ActivateApp, active ? 1 : 0);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        Post(MessageType::Size, SIZE_MINIMIZED);
        break;
    case SDL_WINDOWEVENT_RESTORED:
    // Maximizing counts as restoring, because the handler only asks whether the window is
    // minimized.
    case SDL_WINDOWEVENT_MAXIMIZED:
        Post(MessageType::Size, SIZE_RESTORED);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // Updated at once instead of queued, so that mouse events later in the same pump are
        // converted with the new size.
        windowWidth = event.window.data1;
        windowHeight = event.window.data2;
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        // The finished screen is shown again directly, without waiting for the queue, but not
        // before initialisation or while the window is hidden.
        if (initialised && !windowHidden && running) {
            PresentScreen();
        }
        break;
    // When the last window closes, SDL also sends SDL_QUIT, so Close can be queued twice and
    // Shutdown has to bear a repeated call.
    case SDL_WINDOWEVENT_CLOSE:
        Post(MessageType::Close);
        break;
    default:
        break;
    }
}

// After a fallback has forced one mode, the key cannot lead back to the mode that failed. It also
// does nothing until loading is done.
void KivoApp::ToggleScreenModeKey() {
    if (!forceFullscreen && !forceWindowed && loaded) {
        SetWindowed(!windowed);
    }
}

// One press can post two messages: Ctrl+C gives KeyDown 67 and then Char 3. Auto-repeated presses
// are passed on to widgets, but the screen mode keys ignore them, or holding one would flip the
// mode again and again.
void KivoApp::HandleKey(const SDL_Event& event, bool down) {
    const SDL_Keycode sym = event.key.keysym.sym;
    const Uint16 mod = event.key.keysym.mod;
    // Keys pressed with Alt are system keys: only Alt+Enter does something, none reaches a widget.
    if ((mod & KMOD_ALT) != 0 || sym == SDLK_LALT || sym == SDLK_RALT) {
        if (down && event.key.repeat == 0 && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)) {
            ToggleScreenModeKey();
        }
        return;
    }
    if (sym == SDLK_F11) {
        if (down && event.key.repeat == 0) {
            ToggleScreenModeKey();
        }
        return;
    }
    const int vk = VirtualKeyFromSdl(sym);
    if (vk >= 0) {
        Post(down ? MessageType::KeyDown : MessageType::KeyUp, vk);
    }
    if (!down) {
        return;
    }
    // The control characters a keyboard delivers besides the key itself.
    int c = -1;
    if ((mod & KMOD_CTRL) != 0) {
        // The codes are the letters' places in the alphabet: C is 3, V is 22, X is 24 and Z is 26.
        c = sym == SDLK_c ? 3 : sym == SDLK_v ? 22 : sym == SDLK_x ? 24 : sym == SDLK_z ? 26 : -1;
    }
    // SDL's text input does not deliver these keys as characters, so they are made here; they also
    // replace whatever the Ctrl test chose.
    if (sym == SDLK_BACKSPACE) {
        c = 8;
    } else if (sym == SDLK_TAB) {
        c = 9;
    } else if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) {
        c = 13;
    }
    if (c >= 0) {
        Post(MessageType::Char, c);
    }
}

// SDL announces a new controller by device index but its removal by instance id, so the id is what
// gets remembered.
void KivoApp::OpenController(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) {
        std::fprintf(stderr, "Game controller %d could not be opened: %s\n", deviceIndex, SDL_GetError());
        return;
    }
    const int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (std::find(controllerIds.begin(), controllerIds.end(), id) == controllerIds.end()) {
        controllerIds.push_back(id);
    } else {
        // Opened twice (listed at start and announced): SDL counts the opens.
        SDL_GameControllerClose(controller);
    }
}

// An id that was not recorded, such as that of a controller that failed to open, is ignored.
void KivoApp::CloseController(int32_t instanceId) {
    const auto at = std::find(controllerIds.begin(), controllerIds.end(), instanceId);
    if (at == controllerIds.end()) {
        return;
    }
    controllerIds.erase(at);
    SDL_GameControllerClose(SDL_GameControllerFromInstanceID(instanceId));
    // A direction held on the unplugged controller never sees its release.
    heldDirection = -1;
    // With both axes back at rest, the next push of a stick counts as a change and posts its
    // press.
    stickDirection = {};
}

void KivoApp::HandleControllerButton(int button, bool down) {
    const int vk = VirtualKeyFromController(button);
    if (vk >= 0) {
        PostControllerKey(vk, down);
    }
}

// Posts the key and keeps track of which direction repeats. The latest direction pressed wins:
// hold Left, add Up, then let go of Left, and Up goes on repeating because the released key is not
// heldDirection.
void KivoApp::PostControllerKey(int vk, bool down) {
    messageQueue.push_back(
        {.type = down ? MessageType::KeyDown : MessageType::KeyUp, .wParam = vk, .fromController = true});
    const bool direction =
        vk == VirtualKey::LEFT || vk == VirtualKey::RIGHT || vk == VirtualKey::UP || vk == VirtualKey::DOWN;
    if (!direction) {
        return;
    }
    if (down) {
        heldDirection = vk;
        repeatTicks = CONTROLLER_REPEAT_DELAY;
    } else if (vk == heldDirection) {
        heldDirection = -1;
    }
}

// Controllers have no key repeat of their own: the last direction still held is pressed again,
// counted in update ticks so that it goes with the game and not with the wall clock.
void KivoApp::RepeatHeldDirection() {
    // The first test spares the counter while nothing is held. A count of 3 passes two ticks in
    // silence and presses on the third. Repeats are further KeyDown messages without a KeyUp
    // between them.
    if (heldDirection < 0 || --repeatTicks > 0) {
        return;
    }
    messageQueue.push_back({.type = MessageType::KeyDown, .wParam = heldDirection, .fromController = true});
    repeatTicks = CONTROLLER_REPEAT_INTERVAL;
}

// The stick goes over to a direction past half way and back to none under a quarter, so that a
// thumb resting near the threshold does not chatter.
void KivoApp::HandleControllerAxis(int axis, int value) {
    constexpr int PRESS = 16384;
    constexpr int RELEASE = 8192;
    if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) {
        return;
    }
    const bool horizontal = axis == SDL_CONTROLLER_AXIS_LEFTX;
    // Each axis keeps its own state of -1, 0 or 1, so a diagonal push holds two directions at
    // once. The reference lets the last line store the new state.
    int& direction = stickDirection[horizontal ? 0 : 1];
    // Values between the two thresholds match no branch and keep the old state. From rest, 12000
    // does nothing; 17000 presses; falling back to 12000 still holds; 8000 releases.
    int now = direction;
    if (value >= PRESS) {
        now = 1;
    } else if (value <= -PRESS) {
        now = -1;
    } else if (std::abs(value) < RELEASE) {
        now = 0;
    }
    if (now == direction) {
        return;
    }
    // SDL's vertical axis grows downwards, so a negative value means up.
    auto keyOf = [horizontal](int d) {
        return horizontal ? (d < 0 ? VirtualKey::LEFT : VirtualKey::RIGHT)
                          : (d < 0 ? VirtualKey::UP : VirtualKey::DOWN);
    };
    // The release goes first. A stick thrown from right to left in one event posts KeyUp for Right
    // and then KeyDown for Left, so widgets do not see both held.
    if (direction != 0) {
        PostControllerKey(keyOf(direction), false);
    }
    if (now != 0) {
        PostControllerKey(keyOf(now), true);
    }
    direction = now;
}

// Clicks 1, 2, 3, 4 arrive as single, double, single, double. The count matters only for presses;
// a release has one form. Other buttons update the pointer position but post nothing.
void KivoApp::HandleMouseButton(const SDL_Event& event, bool down) {
    int fx = 0;
    int fy = 0;
    WindowToFrame(event.button.x, event.button.y, fx, fy);
    NotePointer(fx, fy);
    // SDL counts clicks on; the desktop convention alternates single and double.
    const bool dbl = event.button.clicks % 2 == 0;
    if (event.button.button == SDL_BUTTON_LEFT) {
        Post(!down ? MessageType::LButtonUp
             : dbl ? MessageType::LButtonDblClk
                   : MessageType::LButtonDown,
             0, fx, fy);
    } else if (event.button.button == SDL_BUTTON_RIGHT) {
        Post(!down ? MessageType::RButtonUp
             : dbl ? MessageType::RButtonDblClk
                   : MessageType::RButtonDown,
             0, fx, fy);
    }
}

void KivoApp::ProcessMessages() {
    while (!messageQueue.empty()) {
        // The message is copied and removed before it is handled, so a handler may post more.
        // Those are handled in this same loop, which ends when the queue is empty.
        const AppMessage m = messageQueue.front();
        messageQueue.pop_front();
        ProcessMessage(m);
    }
}

namespace {

// The player's own keys and mouse (key presses go to HandleProgramKey first).
bool IsPlayerInput(MessageType type) {
    switch (type) {
    case MessageType::KeyUp:
    case MessageType::Char:
    case MessageType::MouseMove:
    case MessageType::LButtonDown:
    case MessageType::LButtonDblClk:
    case MessageType::LButtonUp:
    case MessageType::RButtonDown:
    case MessageType::RButtonDblClk:
    case MessageType::RButtonUp:
        return true;
    // ActivateApp, Size, Close and Timer still get through while input is blocked, so the window
    // can be closed and focus stays right. KeyDown is checked separately in ProcessMessage.
    default:
        return false;
    }
}

} // namespace

// Takes one message to the widgets or to the application's own state. Capturing the mouse from
// press to release lets a drag that leaves the window still deliver its moves and its release.
void KivoApp::ProcessMessage(const AppMessage& m) {
    auto capture = [this](bool on) {
        if (sdlVideo) {
            SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
        }
    };
    WidgetManager& wm = *widgetManager;
    if (InputBlocked() && IsPlayerInput(m.type)) {
        return;
    }
    switch (m.type) {
    case MessageType::ActivateApp:
        if (!windowHidden && !isShutDown) {
            UpdateFocus();
            if (active && !windowed) {
                wm.MarkAllDirty();
            }
            // Losing focus while a page is being opened is taken as the sign that the browser has
            // come up; this may shut the program down.
            if (urlOpenPending && !active) {
                OnUrlOpened(pendingUrl);
            }
        }
        break;
    case MessageType::Close:
        Shutdown();
        break;
    case MessageType::Size: {
        const bool nowMinimized = m.wParam == SIZE_MINIMIZED;
        // Acting only on a real change keeps Mute and Unmute paired when the same Size message
        // arrives twice, for instance for restored and then maximized.
        if (nowMinimized != minimized) {
            minimized = nowMinimized;
            if (minimized) {
                Mute();
            } else {
                Unmute();
            }
        }
        UpdateFocus();
        break;
    }
    case MessageType::KeyDown:
        // Program keys are tried even while input is blocked. InputBlocked is asked afterwards, so
        // it reflects anything the key itself has changed.
        if (!HandleProgramKey(m.wParam) && !InputBlocked()) {
            wm.KeyDown(m.wParam, m.fromController);
        }
        break;
    case MessageType::KeyUp:
        wm.KeyUp(m.wParam);
        break;
    case MessageType::Char:
        wm.KeyChar(char(m.wParam));
        break;
    case MessageType::Timer:
        HandleTimer();
        break;
    case MessageType::MouseMove:
        if (windowHidden) {
            break;
        }
        if ((m.wParam & (MK_LBUTTON | MK_RBUTTON)) != 0) {
            wm.MouseDrag(m.x, m.y);
        } else {
            wm.MouseMove(m.x, m.y);
        }
        // Entering the frame is noticed here at the first move; leaving it is noticed by
        // HandleTimer.
        if (!mouseInWindow) {
            mouseInWindow = true;
            ApplyCursor();
        }
        break;
    case MessageType::LButtonDown:
        // The sign of the last argument tells the button and its size the click count: 1 and 2 for
        // left, -1 and -2 for right.
        wm.MouseDown(m.x, m.y, 1);
        capture(true);
        break;
    case MessageType::LButtonDblClk:
        wm.MouseDown(m.x, m.y, 2);
        capture(true);
        break;
    case MessageType::RButtonDown:
        wm.MouseDown(m.x, m.y, -1);
        capture(true);
        break;
    case MessageType::RButtonDblClk:
        wm.MouseDown(m.x, m.y, -2);
        capture(true);
        break;
    case MessageType::LButtonUp:
        wm.MouseUp(m.x, m.y, 1);
        capture(false);
        break;
    case MessageType::RButtonUp:
        wm.MouseUp(m.x, m.y, -1);
        capture(false);
        break;
    }
}

void KivoApp::HandleTimer() {
    if (windowHidden || !running) {
        return;
    }
    const uint32_t t = Now();
    // A gap of more than half a second between ticks means the program was held up, and the time
    // of its return is noted for the test below.
    if (t - lastTimerTick > 500) {
        timerResumeTick = t;
    }
    lastTimerTick = t;
    // The wait must also include five seconds since the last hold-up. If a page is opened at 0 and
    // the program stalls from 1000 to 9000, the eight seconds are over at 9000, but the request is
    // given up only after 14000, which leaves time for a focus change to be handled.
    if (urlOpenPending && t - urlOpenTick > 8000 && t - timerResumeTick > 5000) {
        CancelUrlOpen(pendingUrl);
    }
    // A pointer that leaves the window sends no further moves, so its place is polled. While input
    // is blocked the widgets are not told, but the flag and the cursor still follow.
    const bool inside = IsMouseInsideFrame();
    if (inside != mouseInWindow) {
        if (!inside && !InputBlocked()) {
            widgetManager->MouseExit();
        }
        mouseInWindow = inside;
        ApplyCursor();
    }
}

void KivoApp::NotePointer(int fx, int fy) {
    pointerSeen = true;
    pointerX = fx;
    pointerY = fy;
}

// With a real driver the mouse is asked for its present place instead of relying on the last
// event, which may be old once the pointer has left.
bool KivoApp::IsMouseInsideFrame() {
    if (mainWindow == nullptr) {
        return false;
    }
    int fx = pointerX;
    int fy = pointerY;
    if (headlessVideo) {
        // Such a driver never gives the window the mouse focus, so only the events tell.
        if (!pointerSeen) {
            return false;
        }
    } else {
        if (SDL_GetMouseFocus() != mainWindow) {
            return false;
        }
        int wx = 0;
        int wy = 0;
        SDL_GetMouseState(&wx, &wy);
        WindowToFrame(wx, wy, fx, fy);
    }
    // The far edges are excluded: a frame 800 wide takes x from 0 to 799.
    return fx >= 0 && fx < width && fy >= 0 && fy < height;
}

// Minimizing often brings both a Size and an ActivateApp message; comparing with hasFocus reports
// the change once. The field is set before the callbacks, so a nested call finds nothing left to
// do.
void KivoApp::UpdateFocus() {
    const bool focus = active && !minimized;
    if (focus == hasFocus) {
        return;
    }
    hasFocus = focus;
    if (focus) {
        widgetManager->GotFocus();
        OnGotFocus();
    } else {
        widgetManager->LostFocus();
        OnLostFocus();
    }
}

void KivoApp::SetCursorMode(int mode) {
    cursorMode = mode;
    ApplyCursor();
}

void KivoApp::SetProgramCursors(Image* hand, Image* drag) {
    if (!sdlVideo) {
        return;
    }
    // The old cursor is freed only once the new one exists, so a missing image or a failed
    // creation leaves the present cursor in use. The hot spot is the middle of the image.
    auto replace = [](SDL_Cursor*& cursor, Image* image) {
        SDL_Surface* surface = SurfaceFromImage(image);
        if (surface == nullptr) {
            return;
        }
        SDL_Cursor* made = SDL_CreateColorCursor(surface, surface->w / 2, surface->h / 2);
        SDL_FreeSurface(surface);
        if (made != nullptr) {
            if (cursor != nullptr) {
                SDL_FreeCursor(cursor);
            }
            cursor = made;
        }
    };
    replace(handCursor, hand);
    replace(dragCursor, drag);
    // Freeing the cursor in use makes SDL fall back to its default, so the right one has to be
    // chosen again.
    ApplyCursor();
}

void KivoApp::SetWindowIcon(Image* icon) {
    if (mainWindow == nullptr) {
        return;
    }
    SDL_Surface* surface = SurfaceFromImage(icon);
    if (surface != nullptr) {
        SDL_SetWindowIcon(mainWindow, surface);
        // SDL keeps its own copy of the icon, so the surface can go at once.
        SDL_FreeSurface(surface);
    }
}

// Outside the frame the system arrow is shown. Inside it, a custom image for the current mode is
// drawn by the widget manager with the system cursor hidden; without one, the matching system
// cursor is used. It has to be called again whenever the mode, the images or mouseInWindow change.
void KivoApp::ApplyCursor() {
    if (widgetManager == nullptr) {
        return;
    }
    SDL_Cursor* cursor = arrowCursor;
    bool showSystem = true;
    // A mode outside the list gives no image; the test for negatives must come before the
    // conversion to size_t.
    Image* custom = cursorMode >= 0 && cursorMode < int(customCursorImages.size())
                        ? customCursorImages[size_t(cursorMode)]
                        : nullptr;
    if (!mouseInWindow) {
        widgetManager->SetCursorImage(nullptr);
    } else if (customCursors && custom != nullptr) {
        widgetManager->SetCursorImage(custom);
        showSystem = false;
    } else {
        // Any mode other than pointer, hand and text gets the drag cursor.
        cursor = cursorMode == CURSOR_POINTER ? arrowCursor
                 : cursorMode == CURSOR_HAND  ? handCursor
                 : cursorMode == CURSOR_TEXT  ? textCursor
                                              : dragCursor;
        widgetManager->SetCursorImage(nullptr);
    }
    if (sdlVideo && cursor != nullptr && showSystem) {
        SDL_SetCursor(cursor);
    }
    if (showSystem != systemCursorShown) {
        systemCursorShown = showSystem;
        if (sdlVideo) {
            SDL_ShowCursor(showSystem ? SDL_ENABLE : SDL_DISABLE);
        }
    }
}

// Success here means only that the request was handed over. The end comes later: a loss of focus
// leads to OnUrlOpened, and a timeout in HandleTimer to CancelUrlOpen. Asking again for the
// address still pending starts no second browser, while a different address replaces the pending
// one.
bool KivoApp::OpenWebPage(const std::string& url, bool shutdownAfterOpen) {
    if (urlOpenPending && pendingUrl == url) {
        return true;
    }
    shutdownAfterUrlOpen = shutdownAfterOpen;
    urlOpenPending = true;
    pendingUrl = url;
    urlOpenTick = Now();
    if (ShellOpen(url)) {
        return true;
    }
    CancelUrlOpen(url);
    return false;
}

bool KivoApp::ShellOpen(const std::string& url) {
    // Only web addresses: anything else handed to the desktop opener could start a local program.
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        return false;
    }
    return SDL_OpenURL(url.c_str()) == 0;
}

void KivoApp::CancelUrlOpen(const std::string&) {
    urlOpenPending = false;
}

void KivoApp::OnUrlOpened(const std::string&) {
    // Cleared before Shutdown, so that a later loss of focus does not count as the page opening
    // once more.
    urlOpenPending = false;
    if (shutdownAfterUrlOpen) {
        Shutdown();
    }
}

void KivoApp::CopyToClipboard(const std::string& text) {
    // The copy lets GetClipboard work when no video is running. With video up, the desktop's text
    // is read instead, which another program may have changed.
    fallbackClipboard = text;
    if (sdlVideo) {
        SDL_SetClipboardText(Latin1ToUtf8(text).c_str());
    }
}

std::string KivoApp::GetClipboard() {
    if (!sdlVideo) {
        return fallbackClipboard;
    }
    char* text = SDL_GetClipboardText();
    if (text == nullptr) {
        return {};
    }
    std::string result = Utf8ToLatin1(text);
    // SDL allocated this text, so it must go back through SDL_free and not through delete or free.
    SDL_free(text);
    return result;
}

void KivoApp::ShowFatalError(const std::string& text) {
    // The flag and the line on the standard error come first, so the text is kept even when no box
    // can be shown or the program is already shut down.
    fatalErrorShown = true;
    std::fprintf(stderr, "FATAL ERROR: %s\n", text.c_str());
    if (isShutDown || !CanShowMessageBox(sdlVideo)) {
        return;
    }
    // Only the main thread may own a box with the main window as parent.
    SDL_Window* parent = uint32_t(SDL_ThreadID()) == primaryThreadId ? mainWindow : nullptr;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "FATAL ERROR", text.c_str(), parent);
}

void KivoApp::HideWindow() {
    if (mainWindow != nullptr) {
        SDL_HideWindow(mainWindow);
    }
    // Set even without a window; from here on HandleTimer, mouse moves and repaints do nothing.
    windowHidden = true;
}

void KivoApp::ExitProcess(int code) {
    // Static objects are destroyed and exit handlers run, but the stack is not unwound, so the
    // destructors of callers' local objects do not run.
    std::exit(code);
}

} // namespace Kivo
