/*
 * Lets a test play an application: scripted inputs wait in a map keyed by tick, become SDL events
 * when due, and frames come back as pixels or PNG. Step is the core, pushing the due inputs and
 * then running one pass of the application's loop; RunTicks and RunUntil repeat it. Ticks are
 * computed from the application's clock, which in virtual mode advances as the application sleeps.
 * Construct the driver before Init runs and call Start before stepping, since the loops do nothing
 * until the run has started.
 */
#include "AppDriver.h"

#include "framework/graphics/DDInterface.h"
#include "framework/graphics/ImageFile.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace Kivo::Testing {

uint32_t Frame::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return 0;
    }
    return pixels[size_t(y) * size_t(width) + size_t(x)];
}

int Frame::CountDifferences(const Frame& other, const Rect& area) const {
    int count = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            // Pixel gives 0 outside a frame, so two outside pixels would compare equal without
            // this test. An area of 10 by 10 that hangs 2 columns over the right edge of two equal
            // frames counts 20.
            const bool inside =
                x >= 0 && y >= 0 && x < std::min(width, other.width) && y < std::min(height, other.height);
            count += !inside || Pixel(x, y) != other.Pixel(x, y) ? 1 : 0;
        }
    }
    return count;
}

AppDriver::AppDriver(KivoApp& application, ClockMode clockMode) : app(application), mode(clockMode) {
    // SDL reads these when its video and audio start, so they must be set before Init; the 1
    // replaces a value already in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const char* captures = std::getenv("MOLTRIX_CAPTURES");
    // A variable that is set but empty counts as unset.
    captureFolder = captures != nullptr && *captures != 0 ? std::filesystem::path(captures)
                                                          : std::filesystem::current_path() / "captures";
    if (mode == ClockMode::Virtual) {
        // Both callbacks capture this driver and are valid only while it lives.
        app.SetClock([this] { return virtualNow.load(); },
                     [this](uint32_t ms) {
                         virtualNow += ms;
                         // Loading runs on its own thread in real time: give it the real time the
                         // ticks stand for, as the real program would.
                         if (app.loadingStarted && !app.loadingDone) {
                             std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                         }
                     });
    }
}

AppDriver::~AppDriver() {
    if (started) {
        app.EndRun();
    }
}

bool AppDriver::Start() {
    app.Init();
    if (app.isShutDown) {
        return false;
    }
    // Read after Init, so time spent there does not count as ticks.
    startTime = app.Now();
    started = app.BeginRun();
    return started;
}

int AppDriver::Tick() const {
    // With an interval of 10 ms, a start at 1000 and a clock at 1250 this is tick 25. The unsigned
    // subtraction stays right when the clock wraps, and the lower bound of 1 avoids a division by
    // zero.
    return int((app.Now() - startTime) / uint32_t(std::max(app.updateInterval, 1)));
}

void AppDriver::Step() {
    PlayDueInputs();
    (void)app.RunPass();
}

void AppDriver::RunTicks(int n) {
    // The target is a tick and not a number of passes, as a pass need not last exactly one tick.
    const int target = Tick() + n;
    while (started && !app.isShutDown && Tick() < target) {
        Step();
    }
}

bool AppDriver::RunUntil(const std::function<bool()>& condition, int tickLimit) {
    const int limit = Tick() + tickLimit;
    while (started && !app.isShutDown) {
        // Checked ahead of the limit, so a condition that comes true on the last tick still
        // counts, and a limit of 0 still gets one check.
        if (condition()) {
            return true;
        }
        if (Tick() >= limit) {
            return false;
        }
        Step();
    }
    return false;
}

bool AppDriver::RunUntilLoaded(int tickLimit) {
    return RunUntil([this] { return app.loaded.load(); }, tickLimit);
}

void AppDriver::Schedule(int tick, const Input& input) {
    // A multimap puts a new entry behind those with the same key, which keeps the inputs of one
    // tick in the order they were scheduled.
    script.emplace(tick, input);
}

void AppDriver::MoveMouse(int x, int y) {
    Schedule(Tick(), Input::MouseMove(x, y));
}

void AppDriver::Press(int x, int y, MouseButton button) {
    Schedule(Tick(), Input::MouseDown(x, y, button));
}

void AppDriver::Release(int x, int y, MouseButton button) {
    Schedule(Tick(), Input::MouseUp(x, y, button));
}

void AppDriver::Click(int x, int y, MouseButton button) {
    // Two calls with no RunTicks between them start on the same tick: both presses are played
    // first, both releases a tick later.
    const int now = Tick();
    Schedule(now, Input::MouseMove(x, y));
    Schedule(now, Input::MouseDown(x, y, button));
    Schedule(now + 1, Input::MouseUp(x, y, button));
}

void AppDriver::DoubleClick(int x, int y, MouseButton button) {
    const int now = Tick();
    Schedule(now, Input::MouseMove(x, y));
    Schedule(now, Input::MouseDown(x, y, button));
    Schedule(now + 1, Input::MouseUp(x, y, button));
    Schedule(now + 2, Input::MouseDown(x, y, button, 2));
    Schedule(now + 3, Input::MouseUp(x, y, button));
}

void AppDriver::PressKey(int32_t key, uint16_t modifiers) {
    const int now = Tick();
    Schedule(now, Input::KeyDown(key, modifiers));
    Schedule(now + 1, Input::KeyUp(key, modifiers));
}

void AppDriver::TypeText(const std::string& text) {
    const int now = Tick();
    for (char c : text) {
        // std::tolower and std::isupper are undefined for negative values, which a plain char can
        // hold.
        const auto u = static_cast<unsigned char>(c);
        // SDL names a printable key by its unshifted character.
        const int32_t key = std::tolower(u);
        const uint16_t modifiers = std::isupper(u) ? KMOD_LSHIFT : KMOD_NONE;
        Schedule(now, Input::KeyDown(key, modifiers));
        Schedule(now, Input::Text(std::string(1, c)));
        Schedule(now, Input::KeyUp(key, modifiers));
    }
}

void AppDriver::PlayDueInputs() {
    const int now = Tick();
    while (!script.empty() && script.begin()->first <= now) {
        // Push reads the input by reference, so the entry may be erased only afterwards.
        Push(script.begin()->second);
        script.erase(script.begin());
    }
}

void AppDriver::FrameToWindow(int fx, int fy, int& wx, int& wy) const {
    int windowWidth = app.width;
    int windowHeight = app.height;
    if (app.mainWindow != nullptr) {
        SDL_GetWindowSize(app.mainWindow, &windowWidth, &windowHeight);
    }
    if (app.display == nullptr) {
        wx = fx;
        wy = fy;
        return;
    }
    // The middle of the window pixels that show frame pixel (fx, fy); the application maps them back.
    const DDInterface::Viewport v = app.display->ComputeViewport(windowWidth, windowHeight);
    // Scales the middle of the pixel and rounds down. With 640 frame pixels shown on 1440 from
    // origin 240, pixel 100 gives 144720 / 640 = 226, so 466. Plain division rounds towards zero
    // and would put pixel -1 at 0, inside the picture; the other branch keeps it at -1, on which
    // LeaveWindow relies.
    auto toWindow = [](int f, int origin, int shown, int size) {
        const int64_t scaled = int64_t(f) * shown + shown / 2;
        return origin + int(scaled >= 0 ? scaled / size : (scaled - size + 1) / size);
    };
    wx = toWindow(fx, v.x, v.width, app.width);
    wy = toWindow(fy, v.y, v.height, app.height);
}

void AppDriver::Push(const Input& input) {
    SDL_Event event{};
    const Uint32 windowId = app.mainWindow != nullptr ? SDL_GetWindowID(app.mainWindow) : 0;
    const Uint8 sdlButton = input.button == MouseButton::Left ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
    switch (input.kind) {
    case Input::Kind::MouseMove: {
        int wx = 0;
        int wy = 0;
        FrameToWindow(input.x, input.y, wx, wy);
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = windowId;
        event.motion.state = heldButtons;
        event.motion.x = wx;
        event.motion.y = wy;
        // The relative motion is measured from the last scripted position, so mouseX and mouseY
        // must be updated after it.
        event.motion.xrel = wx - mouseX;
        event.motion.yrel = wy - mouseY;
        mouseX = wx;
        mouseY = wy;
        break;
    }
    case Input::Kind::MouseDown:
    case Input::Kind::MouseUp: {
        const bool down = input.kind == Input::Kind::MouseDown;
        FrameToWindow(input.x, input.y, mouseX, mouseY);
        // SDL's mask has 1 for left and 4 for right: with both held it is 5, and releasing left
        // leaves 4. Later moves carry this mask, which marks them as drags.
        if (down) {
            heldButtons |= SDL_BUTTON(sdlButton);
        } else {
            heldButtons &= ~uint32_t(SDL_BUTTON(sdlButton));
        }
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = windowId;
        event.button.button = sdlButton;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        // SDL keeps the count in one byte; without the clamp 256 would become 0.
        event.button.clicks = Uint8(std::clamp(input.clicks, 1, 255));
        event.button.x = mouseX;
        event.button.y = mouseY;
        break;
    }
    case Input::Kind::KeyDown:
    case Input::Kind::KeyUp: {
        const bool down = input.kind == Input::Kind::KeyDown;
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = windowId;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = input.key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(input.key);
        event.key.keysym.mod = input.modifiers;
        break;
    }
    case Input::Kind::Text:
        event.type = SDL_TEXTINPUT;
        event.text.windowID = windowId;
        // Text longer than SDL's fixed buffer is cut, leaving out its last byte for the closing
        // zero.
        std::strncpy(event.text.text, input.text.c_str(), sizeof event.text.text - 1);
        break;
    }
    // A failed push loses this input but lets the run go on, so the message on stderr is the hint
    // to look for when a test misses an event.
    if (SDL_PushEvent(&event) < 0) {
        std::fprintf(stderr, "AppDriver: an input could not be queued: %s\n", SDL_GetError());
    }
}

Frame AppDriver::Capture() const {
    Frame frame;
    if (app.display == nullptr) {
        return frame;
    }
    frame.pixels = app.display->CopyFramePixels();
    // Without pixels the size stays 0 by 0, so Pixel answers 0 and does not index an empty vector.
    if (!frame.pixels.empty()) {
        frame.width = app.display->GetWidth();
        frame.height = app.display->GetHeight();
    }
    return frame;
}

Frame AppDriver::Capture(const std::filesystem::path& pngName) const {
    Frame frame = Capture();
    const std::filesystem::path path = pngName.is_absolute() ? pngName : captureFolder / pngName;
    std::error_code error;
    // The error code keeps a failure from throwing; a folder that could not be made shows up as a
    // failed write below.
    std::filesystem::create_directories(path.parent_path(), error);
    if (frame.Empty()) {
        std::fprintf(stderr, "AppDriver: no frame to write to %s\n", path.string().c_str());
        return frame;
    }
    const FileResult written = WritePNG(path, frame.pixels, frame.width, frame.height);
    if (!written) {
        std::fprintf(stderr, "AppDriver: could not write %s: %s\n", path.string().c_str(),
                     written.error.c_str());
        return frame;
    }
    frame.file = path;
    return frame;
}

} // namespace Kivo::Testing
