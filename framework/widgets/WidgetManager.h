#pragma once

#include "framework/widgets/CursorWidget.h"
#include "framework/widgets/WidgetHost.h"

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>

namespace Kivo {

class Image;
class Widget;

// One input the widget manager was given from outside, as it was given: frame pixels for the mouse,
// the virtual key or character for the keyboard. Released: a modal widget cut off what lay below it.
struct ManagerInput {
    enum class Kind { MouseMove, MouseDrag, MouseDown, MouseUp, MouseExit, KeyDown, KeyUp, Char, Released };
    Kind kind = Kind::MouseMove;
    int x = 0;
    int y = 0;
    int value = 0; // MouseDown/MouseUp: the click count (negative for the right button); keys: the code
};

// Keeps the screen's widgets in one flat list (first = bottom, last = top), dispatches the
// application's input to them, keeps focus, hover, press and the modal barrier, runs the update
// tick and repaints what changed. It does not own the widgets, only the software cursor.
class WidgetManager {
public:
    // The host takes the widgets' cursor and clipboard requests; it may be none.
    explicit WidgetManager(WidgetHost* host);
    WidgetManager(const WidgetManager&) = delete;
    WidgetManager& operator=(const WidgetManager&) = delete;
    // Leaves the widgets alone: they may already be gone.
    ~WidgetManager();

    // Adds w on top (once; a second add changes nothing but the cursor order).
    void AddWidget(Widget* w);
    // Takes w out of the list, repainting what it covered and releasing hover, press and focus.
    void RemoveWidget(Widget* w);
    void BringToFront(Widget* w);
    void SendToBack(Widget* w);
    // Cuts off mouse input below m and releases whatever below m had hover, press or focus.
    void SetModalWidget(Widget* m);
    void SetFocus(Widget* w);
    void Resize(int newWidth, int newHeight);
    [[nodiscard]] bool HasWidget(const Widget* w) const;
    // The topmost widget taking the mouse at (x, y); none when a disabled one is hit first.
    Widget* GetWidgetAt(int px, int py);
    // Where the screen is drawn; none draws nothing.
    void SetScreenImage(Image* image) { screenImage = image; }
    Image* GetScreenImage() const { return screenImage; }

    void MarkAllDirty();
    // Repaints the dirty widgets; true when any widget was drawn.
    bool DrawScreen();
    // One update tick; true when something was marked for repaint during it.
    bool UpdateFrame();

    void MouseMove(int px, int py);
    void MouseDrag(int px, int py);
    void MouseDown(int px, int py, int clickCount);
    void MouseUp(int px, int py, int clickCount);
    void MouseExit();
    // `fromController`: a game controller's button or stick stands for the key (KeyFromController).
    void KeyDown(int key, bool fromController = false);
    void KeyUp(int key);
    void KeyChar(char c);
    void GotFocus();
    void LostFocus();
    void RefreshMouseOver();
    // Shows the software cursor with this image, or hides it with none.
    void SetCursorImage(Image* image);

    // Strips w of hover (leave), press (mouse-up) and focus, and lifts its modal barrier.
    void ReleaseWidget(Widget* w);
    // Repaint markings used by Widget::MarkDirty and Widget::Invalidate.
    void MarkUpward(Widget* w);
    void MarkFull(Widget* w);
    bool IsKeyDown(int key) const { return key >= 0 && key < KEY_COUNT && keyDown[size_t(key)]; }
    // While a key press is handed out: it comes from a game controller, not the keyboard, for the
    // few widgets that take a pad's directions in their own way.
    [[nodiscard]] bool KeyFromController() const { return controllerKey; }

    static constexpr int KEY_COUNT = 255;
    static constexpr int VK_TAB = 9;
    static constexpr int VK_SHIFT = 16;
    static constexpr int VK_CONTROL = 17;

    // Sees every input before it is dispatched (only the outermost call: a press's own move is
    // part of the press) and every modal widget's release of what lies below; a game records its
    // input here.
    std::function<void(const ManagerInput&)> inputObserver;
    int32_t updateTick = 0;
    WidgetHost* host; // the application the widgets run in; none ignores their requests
    Image* screenImage = nullptr;
    std::unique_ptr<Image> overlayCache;
    bool hadOverlay = false;
    int32_t width = 0;
    int32_t height = 0;
    std::unique_ptr<CursorWidget> cursorWidget;
    bool cursorShown = false;
    std::list<Widget*> widgets;
    bool appHasFocus = true;
    Widget* focusWidget = nullptr;
    Widget* downWidget = nullptr;
    Widget* overWidget = nullptr;
    Widget* modalWidget = nullptr;
    bool mouseIn = false;
    int32_t lastMouseX = 0;
    int32_t lastMouseY = 0;
    bool listChanged = false;
    std::list<Widget*>::iterator updateCursor;
    std::array<bool, KEY_COUNT> keyDown{};
    int32_t lastDownButton = 0;
    bool controllerKey = false;
    bool dirtyThisTick = false;

private:
    using Position = std::list<Widget*>::iterator;
    Position Find(const Widget* w);
    // Unlinks or moves the widget at `pos`, keeping the update walk on the next widget.
    void Unlink(Position pos);
    void MoveTo(Position pos, Position before);
    bool IsBelow(const Widget* w, const Widget* limit);
    void ReleaseOver();
    void ReleaseDown();
    void ReleaseFocus();
    void PlaceCursor();
    void DrawWidget(Graphics& target, Widget* w);
    Image* GetOverlayCache();
    // Around each input call: tells the observer about it unless it comes from within another one.
    class InputScope {
    public:
        InputScope(WidgetManager& manager, const ManagerInput& input);
        ~InputScope() { --manager.inputDepth; }
        InputScope(const InputScope&) = delete;
        InputScope& operator=(const InputScope&) = delete;

    private:
        WidgetManager& manager;
    };

    int inputDepth = 0; // input calls in progress
};

} // namespace Kivo
