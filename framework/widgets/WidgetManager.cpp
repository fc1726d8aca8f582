/*
 * Routes mouse and keyboard input to a flat, ordered list of widget pointers, runs their update
 * tick and repaints what was marked. Mouse calls find their target with GetWidgetAt and turn
 * changes of hover and press into enter, leave, down and up handlers; keys go to focusWidget.
 * Handlers may add, remove or reorder widgets midway, so the Release... helpers clear their
 * pointer before calling out, and the update walk's iterator is shifted when its own entry goes.
 * MarkUpward and MarkFull spread isDirty through overlapping neighbours, DrawScreen reads those
 * flags and DrawWidget clears them.
 */
#include "framework/widgets/WidgetManager.h"

#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"

#include <algorithm>

namespace Kivo {

// Outside an update walk updateCursor rests at widgets.end(), so Unlink and MoveTo do not take a
// real entry for it. The header declares widgets before updateCursor, so the list exists when
// end() is taken.
WidgetManager::WidgetManager(WidgetHost* host)
    : host(host), cursorWidget(std::make_unique<CursorWidget>()), updateCursor(widgets.end()) {}

// Defined here because destroying unique_ptr<Image> needs the complete Image type, which the
// header only forward-declares.
WidgetManager::~WidgetManager() = default;

WidgetManager::Position WidgetManager::Find(const Widget* w) {
    return std::find(widgets.begin(), widgets.end(), w);
}

WidgetManager::InputScope::InputScope(WidgetManager& manager, const ManagerInput& input) : manager(manager) {
    // The post-increment lets the observer hear the outermost call alone: the MouseMove inside
    // MouseDown finds a depth of 1 and stays silent.
    if (manager.inputDepth++ == 0 && manager.inputObserver) {
        manager.inputObserver(input);
    }
}

bool WidgetManager::HasWidget(const Widget* w) const {
    return std::find(widgets.begin(), widgets.end(), w) != widgets.end();
}

// Walks from the bottom and lets whichever comes first decide. With the list a, m, b, a is below
// m, while b and m itself are not. The HasWidget check makes the answer false when limit is not
// listed.
bool WidgetManager::IsBelow(const Widget* w, const Widget* limit) {
    for (Widget* each : widgets) {
        if (each == limit) {
            return false;
        }
        if (each == w) {
            return HasWidget(limit);
        }
    }
    return false;
}

void WidgetManager::Unlink(Position pos) {
    // Erasing the entry being updated would leave the walk on a dead iterator, so it steps to the
    // next entry, and listChanged tells UpdateFrame not to step again.
    if (pos == updateCursor) {
        updateCursor = widgets.erase(pos);
        listChanged = true;
    } else {
        widgets.erase(pos);
    }
}

// Splicing keeps iterators valid, but the walk would follow the entry to its new place and skip or
// repeat others. It is therefore put on the old successor first.
void WidgetManager::MoveTo(Position pos, Position before) {
    if (pos == updateCursor) {
        updateCursor = std::next(pos);
        listChanged = true;
    }
    widgets.splice(before, widgets, pos);
}

void WidgetManager::AddWidget(Widget* w) {
    if (!HasWidget(w)) {
        widgets.push_back(w);
        w->OnAttach(this);
        MarkUpward(w);
    }
    // The software cursor has to stay last in the list to be drawn over the newcomer.
    if (cursorShown && w != cursorWidget.get()) {
        BringToFront(cursorWidget.get());
    }
    // The pointer may now rest on the new widget without having moved.
    RefreshMouseOver();
}

void WidgetManager::RemoveWidget(Widget* w) {
    if (!HasWidget(w)) {
        return;
    }
    // Marking comes before unlinking because MarkFull needs the widget's place in the list to find
    // its neighbours. OnDetach comes last, after the leave, mouse-up and focus-lost handlers have
    // run.
    MarkFull(w);
    Unlink(Find(w));
    ReleaseWidget(w);
    w->OnDetach(this);
}

// The pointer is cleared before the handler runs, so a handler that removes the widget does not
// cause a second leave. ReleaseDown and ReleaseFocus keep the same order.
void WidgetManager::ReleaseOver() {
    Widget* w = overWidget;
    overWidget = nullptr;
    w->OnMouseLeave();
}

void WidgetManager::ReleaseDown() {
    Widget* w = downWidget;
    downWidget = nullptr;
    // No real button event exists here, so the last mouse position and the sign of the press (1 or
    // -1) stand in for it.
    w->OnMouseUp(lastMouseX - w->x, lastMouseY - w->y, lastDownButton);
}

void WidgetManager::ReleaseFocus() {
    Widget* w = focusWidget;
    focusWidget = nullptr;
    w->OnFocusLost();
}

void WidgetManager::ReleaseWidget(Widget* w) {
    if (w == overWidget) {
        ReleaseOver();
    }
    if (w == downWidget) {
        ReleaseDown();
    }
    if (w == focusWidget) {
        ReleaseFocus();
    }
    if (w == modalWidget) {
        modalWidget = nullptr;
    }
}

void WidgetManager::BringToFront(Widget* w) {
    const Position pos = Find(w);
    if (pos == widgets.end()) {
        return;
    }
    MoveTo(pos, widgets.end());
    w->OnOrderChanged();
    if (cursorShown && w != cursorWidget.get()) {
        BringToFront(cursorWidget.get());
    }
}

void WidgetManager::SendToBack(Widget* w) {
    const Position pos = Find(w);
    if (pos == widgets.end()) {
        return;
    }
    MoveTo(pos, widgets.begin());
    w->OnOrderChanged();
}

void WidgetManager::SetModalWidget(Widget* m) {
    // Told even from within an input: the release is what the widgets below see of the modal.
    if (m != nullptr && inputObserver) {
        inputObserver({ManagerInput::Kind::Released});
    }
    // Set before the releases, so handlers that run during them already meet the new barrier in
    // GetWidgetAt.
    modalWidget = m;
    // With a null m, hover, press and focus are released from whichever listed widgets hold them.
    auto cutOff = [&](const Widget* w) { return m != nullptr ? IsBelow(w, m) : HasWidget(w); };
    if (overWidget != nullptr && cutOff(overWidget)) {
        ReleaseOver();
    }
    if (downWidget != nullptr && cutOff(downWidget)) {
        ReleaseDown();
    }
    if (focusWidget != nullptr && cutOff(focusWidget)) {
        ReleaseFocus();
    }
}

void WidgetManager::SetFocus(Widget* w) {
    if (focusWidget != nullptr) {
        focusWidget->OnFocusLost();
    }
    if (w != nullptr && HasWidget(w)) {
        focusWidget = w;
        // While the application is in the background the widget is just remembered; GotFocus tells
        // it later.
        if (appHasFocus) {
            w->OnFocusGained();
        }
    } else {
        focusWidget = nullptr;
    }
}

void WidgetManager::GotFocus() {
    if (appHasFocus) {
        return;
    }
    appHasFocus = true;
    if (focusWidget != nullptr) {
        focusWidget->OnFocusGained();
    }
}

void WidgetManager::LostFocus() {
    if (!appHasFocus) {
        return;
    }
    appHasFocus = false;
    if (focusWidget != nullptr) {
        focusWidget->OnFocusLost();
    }
}

void WidgetManager::Resize(int newWidth, int newHeight) {
    if (newWidth == width && newHeight == height) {
        return;
    }
    width = newWidth;
    height = newHeight;
    // The cache was created at the old size; GetOverlayCache builds a new one on next use.
    overlayCache.reset();
}

Widget* WidgetManager::GetWidgetAt(int px, int py) {
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
        Widget* w = *it;
        if (w->isVisible && w->acceptsMouse) {
            const Rect r = w->GetInsetRect();
            // Right and bottom edges are exclusive: x 10 with width 5 is hit from 10 to 14.
            if (px >= r.x && px < r.x + r.width && py >= r.y && py < r.y + r.height) {
                // A disabled widget still blocks the ones beneath it, so the search ends here
                // instead of going on down.
                return w->isDisabled ? nullptr : w;
            }
        }
        // Tested after the hit check, so the modal widget itself can still be hit.
        if (w == modalWidget) {
            break;
        }
    }
    return nullptr;
}

void WidgetManager::PlaceCursor() {
    // The image's hot spot must lie on the mouse position: mouse (100, 60) with hot spot (3, 2)
    // puts the widget at (97, 58).
    const Point hot = cursorWidget->GetHotSpot();
    cursorWidget->Move(lastMouseX - hot.x, lastMouseY - hot.y);
}

void WidgetManager::MouseMove(int px, int py) {
    const InputScope scope(*this, {ManagerInput::Kind::MouseMove, px, py});
    mouseIn = true;
    const bool moved = px != lastMouseX || py != lastMouseY;
    lastMouseX = px;
    lastMouseY = py;
    Widget* w = GetWidgetAt(px, py);
    if (w != overWidget) {
        if (overWidget != nullptr) {
            ReleaseOver();
        }
        overWidget = w;
        if (w != nullptr) {
            w->OnMouseEnter();
            // A newly entered widget gets its position even if the mouse stood still, as after
            // RefreshMouseOver; one already hovered gets a move only when the position changed.
            w->OnMouseMove(px - w->x, py - w->y);
        }
    } else if (w != nullptr && moved) {
        w->OnMouseMove(px - w->x, py - w->y);
    }
    if (cursorShown && moved) {
        PlaceCursor();
    }
}

// During a press the pressed widget keeps receiving the drag, even outside its bounds, where
// coordinates may be negative or exceed its size. Hover is limited to that widget and switches as
// the pointer crosses its bounds.
void WidgetManager::MouseDrag(int px, int py) {
    const InputScope scope(*this, {ManagerInput::Kind::MouseDrag, px, py});
    mouseIn = true;
    const bool moved = px != lastMouseX || py != lastMouseY;
    lastMouseX = px;
    lastMouseY = py;
    if (overWidget != nullptr && overWidget != downWidget) {
        ReleaseOver();
    }
    if (downWidget != nullptr) {
        Widget* w = downWidget;
        w->OnMouseDrag(px - w->x, py - w->y);
        const bool inside = w->Contains(px, py);
        if (inside && overWidget == nullptr) {
            overWidget = w;
            w->OnMouseEnter();
        } else if (!inside && overWidget != nullptr) {
            ReleaseOver();
        }
    }
    if (cursorShown && moved) {
        PlaceCursor();
    }
}

void WidgetManager::MouseDown(int px, int py, int clickCount) {
    const InputScope scope(*this, {ManagerInput::Kind::MouseDown, px, py, clickCount});
    // Brings hover up to date first, so the widget is entered before it is pressed.
    MouseMove(px, py);
    Widget* w = GetWidgetAt(px, py);
    if (downWidget != nullptr && downWidget != w) {
        // A press still held by another widget is ended with its own button, which is why
        // lastDownButton is overwritten only afterwards.
        downWidget->OnMouseUp(px - downWidget->x, py - downWidget->y, lastDownButton);
    }
    downWidget = w;
    lastDownButton = clickCount >= 0 ? 1 : -1;
    if (w != nullptr) {
        if (w->WantsFocus()) {
            SetFocus(w);
        }
        w->OnMouseDown(px - w->x, py - w->y, clickCount);
    }
}

void WidgetManager::MouseUp(int px, int py, int clickCount) {
    const InputScope scope(*this, {ManagerInput::Kind::MouseUp, px, py, clickCount});
    if (downWidget != nullptr) {
        Widget* w = downWidget;
        downWidget = nullptr;
        w->OnMouseUp(px - w->x, py - w->y, clickCount);
    }
    // A drag kept other widgets from being hovered, so the one now under the pointer is looked up
    // again.
    MouseMove(px, py);
}

void WidgetManager::MouseExit() {
    const InputScope scope(*this, {ManagerInput::Kind::MouseExit});
    mouseIn = false;
    if (overWidget != nullptr) {
        ReleaseOver();
    }
}

void WidgetManager::RefreshMouseOver() {
    if (mouseIn) {
        MouseMove(lastMouseX, lastMouseY);
    }
}

void WidgetManager::KeyDown(int key, bool fromController) {
    const InputScope scope(*this, {ManagerInput::Kind::KeyDown, 0, 0, key});
    // Codes outside the table are not tracked but still reach the focused widget. The state is set
    // before dispatch, so IsKeyDown already sees the key in the handler.
    if (key >= 0 && key < KEY_COUNT) {
        keyDown[size_t(key)] = true;
    }
    if (focusWidget != nullptr) {
        // Saved and restored because a handler may itself call KeyDown with another source.
        const bool outer = controllerKey;
        controllerKey = fromController;
        focusWidget->OnKeyDown(key);
        controllerKey = outer;
    }
}

void WidgetManager::KeyUp(int key) {
    const InputScope scope(*this, {ManagerInput::Kind::KeyUp, 0, 0, key});
    if (key >= 0 && key < KEY_COUNT) {
        keyDown[size_t(key)] = false;
    }
    // With Control held, the Tab release and the tab character in KeyChar are kept from the
    // focused widget.
    if (key == VK_TAB && IsKeyDown(VK_CONTROL)) {
        return;
    }
    if (focusWidget != nullptr) {
        focusWidget->OnKeyUp(key);
    }
}

void WidgetManager::KeyChar(char c) {
    // Going through unsigned char keeps codes above 127 positive: a signed char of -23 is reported
    // as 233.
    const InputScope scope(*this, {ManagerInput::Kind::Char, 0, 0, int(static_cast<unsigned char>(c))});
    if (c == '\t' && IsKeyDown(VK_CONTROL)) {
        return;
    }
    if (focusWidget != nullptr) {
        focusWidget->OnChar(c);
    }
}

void WidgetManager::SetCursorImage(Image* image) {
    const bool shown = image != nullptr;
    if (shown != cursorShown) {
        cursorShown = shown;
        if (shown) {
            AddWidget(cursorWidget.get());
        } else {
            RemoveWidget(cursorWidget.get());
            return;
        }
    }
    if (shown && cursorWidget->GetImage() != image) {
        cursorWidget->SetImage(image);
        // Placed directly: a mouse move here would re-run the hover in the middle of a drag (the
        // image changes when a hand-cursor widget is left) and enter the widget beneath.
        PlaceCursor();
    }
}

// Marks w and, recursively, the visible widgets above that overlap it, since repainting w paints
// over them. The early return on isDirty ends the recursion.
void WidgetManager::MarkUpward(Widget* w) {
    dirtyThisTick = true;
    if (w->isDirty) {
        return;
    }
    w->isDirty = true;
    // Overlays need no spreading: DrawScreen redraws everything from the first visible overlay
    // upward whenever something is dirty.
    if (w->isOverlay) {
        return;
    }
    // What lies beneath shows through an alpha widget, so it has to be repainted first, which
    // MarkFull arranges.
    if (w->hasAlpha) {
        w->isDirty = false;
        MarkFull(w);
        return;
    }
    Position pos = Find(w);
    if (pos == widgets.end()) {
        return;
    }
    for (++pos; pos != widgets.end(); ++pos) {
        Widget* above = *pos;
        if (above->isVisible && above->Intersects(w)) {
            MarkUpward(above);
        }
    }
}

// Has no early return for a dirty w: its area may have changed since it was marked, and the
// neighbours must still be told.
void WidgetManager::MarkFull(Widget* w) {
    dirtyThisTick = true;
    w->isDirty = true;
    if (w->isOverlay) {
        return;
    }
    const Position pos = Find(w);
    if (pos == widgets.end()) {
        return;
    }
    // Last pixel inside, not one past it: x 10 with width 5 gives 14.
    const int right = w->x + w->width - 1;
    const int bottom = w->y + w->height - 1;
    for (auto below = std::make_reverse_iterator(pos); below != widgets.rend(); ++below) {
        Widget* l = *below;
        if (!l->isVisible) {
            continue;
        }
        // An opaque widget holding both opposite corners covers w entirely, so nothing further
        // down can show there and the walk stops.
        if (!l->hasTransparency && !l->hasAlpha && l->Contains(w->x, w->y) && l->Contains(right, bottom)) {
            MarkUpward(l);
            break;
        }
        if (l->Intersects(w)) {
            MarkUpward(l);
        }
    }
    for (auto above = std::next(pos); above != widgets.end(); ++above) {
        Widget* l = *above;
        if (l->isVisible && l->Intersects(w)) {
            MarkUpward(l);
        }
    }
}

void WidgetManager::MarkAllDirty() {
    for (Widget* w : widgets) {
        w->isDirty = true;
    }
}

bool WidgetManager::UpdateFrame() {
    dirtyThisTick = false;
    // The tick starts at 0 and is raised first, so new widgets with stamp 0 are updated on tick 1.
    // The stamp stops a widget that brings itself to the front from being updated twice in one
    // tick.
    ++updateTick;
    updateCursor = widgets.begin();
    while (updateCursor != widgets.end()) {
        Widget* w = *updateCursor;
        listChanged = false;
        if (w->updateStamp != updateTick) {
            w->updateStamp = updateTick;
            w->Update();
        }
        if (!listChanged) {
            ++updateCursor;
        }
    }
    listChanged = false;
    return dirtyThisTick;
}

void WidgetManager::DrawWidget(Graphics& target, Widget* w) {
    // A separate Graphics keeps this widget's clip and translation from reaching the next one. The
    // clip is set before translating because x and y are in the target's coordinates.
    Graphics g(target);
    g.ClipRect(w->x, w->y, w->width, w->height);
    g.Translate(w->x, w->y);
    w->Draw(g);
    // Cleared after Draw, so a mark w puts on itself while drawing does not last.
    w->isDirty = false;
}

Image* WidgetManager::GetOverlayCache() {
    if (overlayCache == nullptr) {
        auto* screen = dynamic_cast<DDImage*>(screenImage);
        auto cache = std::make_unique<DDImage>(screen != nullptr ? screen->GetDevice() : nullptr);
        cache->Create(width, height);
        // Opaque by decree: its fresh zero pixels would otherwise earn it a colour key.
        cache->SetImageMode(false, false);
        overlayCache = std::move(cache);
    }
    return overlayCache.get();
}

bool WidgetManager::DrawScreen() {
    int dirtyCount = 0;
    bool useCache = false;
    bool overlayDirty = false;
    for (Widget* w : widgets) {
        dirtyCount += w->isDirty ? 1 : 0;
        if (w->isOverlay) {
            useCache = true;
            overlayDirty = overlayDirty || w->isDirty;
        }
    }
    // Returns with the dirty flags untouched, so the repaint happens once a screen image is set.
    if (screenImage == nullptr) {
        return false;
    }
    // A display image stays locked for the whole repaint instead of once per widget.
    auto* display = dynamic_cast<DDImage*>(screenImage);
    const bool locked = display != nullptr && display->LockSurface();
    Graphics screen(screenImage);
    // When overlays appear or vanish the base widgets change target between screen and cache, so
    // visible ones are redrawn even if not dirty.
    const bool cacheChanged = useCache != hadOverlay;
    bool drew = false;
    // Splits the list: widgets before the first visible overlay go to the base target, and the
    // rest, overlay or not, are drawn straight to the screen.
    auto firstOverlay = std::find_if(widgets.begin(), widgets.end(),
                                     [](const Widget* w) { return w->isVisible && w->isOverlay; });
    if (dirtyCount > 0 || cacheChanged) {
        Image* target = useCache ? GetOverlayCache() : screenImage;
        Graphics base(target);
        for (auto it = widgets.begin(); it != firstOverlay; ++it) {
            Widget* w = *it;
            if (w->isVisible && (w->isDirty || cacheChanged)) {
                DrawWidget(base, w);
                drew = true;
            }
        }
    }
    if (useCache && (dirtyCount > 0 || overlayDirty || !hadOverlay)) {
        // Copying the cache wipes the overlays' old pixels, so the visible widgets from
        // firstOverlay up are redrawn regardless of isDirty.
        screen.DrawImage(GetOverlayCache(), 0, 0);
        for (auto it = firstOverlay; it != widgets.end(); ++it) {
            if ((*it)->isVisible) {
                DrawWidget(screen, *it);
                drew = true;
            }
        }
    }
    hadOverlay = useCache;
    if (locked) {
        display->UnlockSurface();
    }
    return drew;
}

} // namespace Kivo
