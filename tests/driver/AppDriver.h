#pragma once

#include "framework/app/KivoApp.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "framework/widgets/WidgetManager.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Kivo::Testing {

// One captured frame: framework pixels (red in bits 0-7, alpha 255), row by row.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    // Where the frame was written as PNG; empty when it was not asked for or could not be written.
    std::filesystem::path file;

    [[nodiscard]] bool Empty() const { return pixels.empty(); }
    // The pixel at (x, y); 0 outside the frame.
    [[nodiscard]] uint32_t Pixel(int x, int y) const;
    [[nodiscard]] Color ColorAt(int x, int y) const { return Color::FromPixel(Pixel(x, y)); }
    // How many pixels of `area` differ between this frame and `other` (the part of `area` outside
    // either frame counts as different).
    [[nodiscard]] int CountDifferences(const Frame& other, const Rect& area) const;
};

enum class MouseButton { Left, Right };

// One scripted input, in frame pixels for the mouse and SDL key codes for the keyboard.
struct Input {
    enum class Kind { MouseMove, MouseDown, MouseUp, KeyDown, KeyUp, Text };
    Kind kind = Kind::MouseMove;
    int x = 0;
    int y = 0;
    MouseButton button = MouseButton::Left;
    int clicks = 1;         // 2 for the second press of a double click
    int32_t key = 0;        // SDL_Keycode
    uint16_t modifiers = 0; // SDL_Keymod bits
    std::string text;       // for Text: what SDL's text input delivers

    static Input MouseMove(int x, int y) { return Mouse(Kind::MouseMove, x, y, MouseButton::Left, 1); }
    static Input MouseDown(int x, int y, MouseButton button = MouseButton::Left, int clicks = 1) {
        return Mouse(Kind::MouseDown, x, y, button, clicks);
    }
    static Input MouseUp(int x, int y, MouseButton button = MouseButton::Left) {
        return Mouse(Kind::MouseUp, x, y, button, 1);
    }
    static Input KeyDown(int32_t key, uint16_t modifiers = 0) { return Key(Kind::KeyDown, key, modifiers); }
    static Input KeyUp(int32_t key, uint16_t modifiers = 0) { return Key(Kind::KeyUp, key, modifiers); }
    static Input Text(const std::string& text) {
        Input input;
        input.kind = Kind::Text;
        input.text = text;
        return input;
    }

private:
    static Input Mouse(Kind kind, int x, int y, MouseButton button, int clicks) {
        Input input;
        input.kind = kind;
        input.x = x;
        input.y = y;
        input.button = button;
        input.clicks = clicks;
        return input;
    }
    static Input Key(Kind kind, int32_t key, uint16_t modifiers) {
        Input input;
        input.kind = kind;
        input.key = key;
        input.modifiers = modifiers;
        return input;
    }
};

// Runs a real application headless, on SDL's dummy video and audio drivers, and plays a script of
// input into it through SDL's event queue, so every event takes the window's own path into the
// application's messages. The loop is stepped exactly as the application's own Run steps it.
//
// With the virtual clock (the default) time moves only when the application sleeps, so every run
// after loading is exactly repeatable; while the loading thread works, each sleep also waits that
// long for real so that loading proceeds at its real pace against the ticks. With the real clock
// the application keeps its own clock (benchmarks).
//
//     AppDriver driver(app);
//     ASSERT_TRUE(driver.Start());
//     ASSERT_TRUE(driver.RunUntilLoaded());
//     driver.Click(320, 440);
//     driver.RunTicks(100);
//     Frame f = driver.Capture("menu.png");
class AppDriver {
public:
    enum class ClockMode { Virtual, Real };

    // Selects the dummy drivers and installs the clock; `app` must not be initialised yet and must
    // outlive the driver.
    explicit AppDriver(KivoApp& app, ClockMode mode = ClockMode::Virtual);
    AppDriver(const AppDriver&) = delete;
    AppDriver& operator=(const AppDriver&) = delete;
    // Ends the run if it is still going: waits for the loading thread.
    ~AppDriver();

    // Init, then the start of Run (the loading thread starts). False when the application shut
    // down during Init (a fatal start-up error).
    [[nodiscard]] bool Start();
    // Update ticks since Start (each tick is the application's update interval).
    [[nodiscard]] int Tick() const;
    // Steps the loop until n more ticks have passed or the application has shut down.
    void RunTicks(int n);
    // Steps the loop until the condition holds (checked before every step); false when the tick
    // limit passed or the application shut down first.
    [[nodiscard]] bool RunUntil(const std::function<bool()>& condition, int tickLimit);
    // Until the application has acknowledged the end of loading (`loaded`).
    [[nodiscard]] bool RunUntilLoaded(int tickLimit = 6000);
    // The topmost widget of type W in the widget manager's list, or none.
    template <class W> [[nodiscard]] W* FindWidget() const;
    // Steps until a widget of type W is in the list; none when the tick limit passed first.
    template <class W> [[nodiscard]] W* RunUntilWidget(int tickLimit);

    // Plays the input when the tick comes (inputs of one tick keep their order); a tick already
    // passed means the next step.
    void Schedule(int tick, const Input& input);
    // The helpers below schedule from the current tick on; the next RunTicks plays them.
    void MoveMouse(int x, int y);
    void Press(int x, int y, MouseButton button = MouseButton::Left);
    void Release(int x, int y, MouseButton button = MouseButton::Left);
    // Move there and press now, release one tick later.
    void Click(int x, int y, MouseButton button = MouseButton::Left);
    // Two clicks on consecutive ticks, the second press counting as a double click.
    void DoubleClick(int x, int y, MouseButton button = MouseButton::Left);
    // Key down now, up one tick later.
    void PressKey(int32_t key, uint16_t modifiers = 0);
    // Each character typed as its key going down, the text input and the key going up.
    void TypeText(const std::string& text);
    // Moves the pointer off the frame (the application notices at its next timer message).
    void LeaveWindow() { MoveMouse(-1, -1); }

    // The frame as last drawn into the display's frame buffer; empty before the display exists.
    [[nodiscard]] Frame Capture() const;
    // The same, also written as PNG under CaptureFolder() (a relative name) or at the given path.
    // A frame that could not be written is reported on stderr and has no `file`.
    Frame Capture(const std::filesystem::path& pngName) const;
    // MOLTRIX_CAPTURES when set, else "captures" below the working folder.
    [[nodiscard]] const std::filesystem::path& CaptureFolder() const { return captureFolder; }
    void SetCaptureFolder(const std::filesystem::path& folder) { captureFolder = folder; }

    KivoApp& App() { return app; }
    // The clock's milliseconds (virtual or real).
    [[nodiscard]] uint32_t Now() const { return app.Now(); }

private:
    void Step();
    void PlayDueInputs();
    void Push(const Input& input);
    void FrameToWindow(int fx, int fy, int& wx, int& wy) const;

    KivoApp& app;
    ClockMode mode;
    std::atomic<uint32_t> virtualNow = 1000;
    uint32_t startTime = 0;
    bool started = false;
    std::multimap<int, Input> script;
    uint32_t heldButtons = 0; // SDL button mask of the scripted presses
    int mouseX = 0;           // where the last scripted mouse input was, in window pixels
    int mouseY = 0;
    std::filesystem::path captureFolder;
};

template <class W> W* AppDriver::FindWidget() const {
    if (app.widgetManager == nullptr) {
        return nullptr;
    }
    const auto& widgets = app.widgetManager->widgets;
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
        if (auto* w = dynamic_cast<W*>(*it)) {
            return w;
        }
    }
    return nullptr;
}

template <class W> W* AppDriver::RunUntilWidget(int tickLimit) {
    return RunUntil([this] { return FindWidget<W>() != nullptr; }, tickLimit) ? FindWidget<W>() : nullptr;
}

} // namespace Kivo::Testing
