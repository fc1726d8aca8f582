/*
 * Drives a WidgetManager with raw mouse, key, update and draw calls and checks what reaches its
 * widgets. Tests add Probe widgets, later ones lying above earlier ones, then compare the strings
 * these pushed into the fixture's log with the expected sequence. Because the probes of a test
 * share one log, the order of calls across different widgets is checked along with the calls
 * themselves. Setup also leaves entries such as Attach, so a test empties the log with Take before
 * the part it wants to observe; CleanAll does the same job for the dirty flags.
 */
#include "framework/widgets/WidgetManager.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Kivo;

namespace {

// Logs every input and draw call as "name:What(args)".
class Probe : public Widget {
public:
    // The log is held by reference, so it must outlive the probe; the fixture owns it, while the
    // probes are locals of the test bodies.
    Probe(std::string widgetName, std::vector<std::string>& sharedLog, Rect bounds)
        : name(std::move(widgetName)), log(sharedLog) {
        SetBoundsRect(bounds);
    }

    // Here and in the other overrides that call Widget, the base handler runs first, so the entry
    // is logged once the base has finished its own work.
    void OnAttach(WidgetManager* m) override {
        Widget::OnAttach(m);
        Note("Attach");
    }
    void Update() override {
        Widget::Update();
        Note("Update");
        // The hook runs after the note, so whatever it triggers is logged behind this widget's own
        // "Update". OnMouseLeave keeps the same order.
        if (onUpdate) {
            onUpdate();
        }
    }
    void Draw(Graphics&) override { Note("Draw"); }
    void OnMouseEnter() override {
        Widget::OnMouseEnter();
        Note("Enter");
    }
    void OnMouseLeave() override {
        Widget::OnMouseLeave();
        Note("Leave");
        if (onLeave) {
            onLeave();
        }
    }
    // Coordinates are logged as received, which lets the tests see whether the manager has
    // converted them to the widget's own origin.
    void OnMouseMove(int mx, int my) override { Note("Move(" + Args(mx, my) + ")"); }
    void OnMouseDrag(int mx, int my) override { Note("Drag(" + Args(mx, my) + ")"); }
    void OnMouseDown(int mx, int my, int clicks) override {
        Widget::OnMouseDown(mx, my, clicks);
        Note("Down(" + Args(mx, my) + "," + std::to_string(clicks) + ")");
    }
    using Widget::OnMouseUp;
    // Declaring this overload would hide any other OnMouseUp of the base by name, hence the
    // using-declaration above.
    void OnMouseUp(int mx, int my, int clicks) override {
        Widget::OnMouseUp(mx, my, clicks);
        Note("Up(" + Args(mx, my) + "," + std::to_string(clicks) + ")");
    }
    void OnFocusLost() override {
        Widget::OnFocusLost();
        Note("FocusLost");
    }

    std::string name;
    std::vector<std::string>& log;
    std::function<void()> onUpdate;
    std::function<void()> onLeave;

private:
    static std::string Args(int a, int b) { return std::to_string(a) + "," + std::to_string(b); }
    void Note(const std::string& what) { log.push_back(name + ":" + what); }
};

class WidgetManagerTest : public ::testing::Test {
protected:
    // The 640 x 480 size matches the full-screen probes and the screen images used in the tests.
    WidgetManagerTest() : manager(nullptr) { manager.Resize(640, 480); }

    // Swapping leaves the member log empty, so each call returns just the entries made since the
    // previous one.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
    // Marks everything clean, as after a repaint.
    void CleanAll() {
        for (Widget* w : manager.widgets) {
            w->isDirty = false;
        }
    }

    std::vector<std::string> log;
    WidgetManager manager;
};

using Log = std::vector<std::string>;

// The second AddWidget must change nothing: one list entry, one Attach. Removal also has to clear
// the widget's pointer back to the manager.
TEST_F(WidgetManagerTest, AddedTwiceIsListedAndAttachedOnce) {
    Probe a("a", log, Rect(0, 0, 10, 10));
    manager.AddWidget(&a);
    manager.AddWidget(&a);
    EXPECT_EQ(manager.widgets.size(), 1u);
    EXPECT_EQ(Take(), Log{"a:Attach"});
    EXPECT_EQ(a.manager, &manager);
    manager.RemoveWidget(&a);
    EXPECT_EQ(a.manager, nullptr);
    EXPECT_TRUE(manager.widgets.empty());
}

// The point (10,10) lies in both probes. The disabled upper one still ends the search, so the
// lookup gives null instead of falling through to the probe below; (60,60) lies outside it and
// finds that probe normally.
TEST_F(WidgetManagerTest, DisabledWidgetBlocksTheClickWithoutReceivingIt) {
    Probe below("below", log, Rect(0, 0, 100, 100));
    Probe top("top", log, Rect(0, 0, 50, 50));
    manager.AddWidget(&below);
    manager.AddWidget(&top);
    top.SetDisabled(true);
    Take();
    manager.MouseDown(10, 10, 1);
    manager.MouseUp(10, 10, 1);
    EXPECT_EQ(Take(), Log{});
    EXPECT_EQ(manager.GetWidgetAt(10, 10), nullptr);
    EXPECT_EQ(manager.GetWidgetAt(60, 60), &below);
}

// No mouse event follows the re-enabling. The manager has to remember the last position, (10,10),
// and replay it as Enter and Move; otherwise the widget would stay un-hovered until the mouse next
// moved.
TEST_F(WidgetManagerTest, EnablingUnderTheMouseEntersAtOnce) {
    Probe a("a", log, Rect(0, 0, 50, 50));
    manager.AddWidget(&a);
    manager.MouseMove(10, 10);
    a.SetDisabled(true);
    EXPECT_FALSE(a.isOver);
    Take();
    a.SetDisabled(false);
    EXPECT_EQ(Take(), (Log{"a:Enter", "a:Move(10,10)"}));
}

TEST_F(WidgetManagerTest, ModalBarrierCutsOffWidgetsBelowIt) {
    Probe below("below", log, Rect(0, 0, 640, 480));
    Probe modal("modal", log, Rect(100, 100, 100, 100));
    Probe above("above", log, Rect(300, 300, 50, 50));
    manager.AddWidget(&below);
    manager.AddWidget(&modal);
    manager.AddWidget(&above);
    manager.SetModalWidget(&modal);
    Take();

    // The modal covers only 100..199 on both axes, yet (10,10), far outside it, must not reach the
    // full-screen probe below. The barrier depends on stacking order, not on area.
    manager.MouseMove(10, 10);
    manager.MouseDown(10, 10, 1);
    manager.MouseUp(10, 10, 1);
    EXPECT_EQ(Take(), Log{});

    manager.MouseDown(150, 150, 1);
    // The mouse was last at (10,10), so the press itself must first bring Enter and Move.
    // Positions are relative to the widget: 150 - 100 = 50.
    EXPECT_EQ(Take(), (Log{"modal:Enter", "modal:Move(50,50)", "modal:Down(50,50,1)"}));
    manager.MouseUp(150, 150, 1);
    // Widgets stacked above the modal stay reachable: 310 - 300 gives the local position (10,10).
    manager.MouseMove(310, 310);
    EXPECT_EQ(Take(), (Log{"modal:Up(50,50,1)", "modal:Leave", "above:Enter", "above:Move(10,10)"}));
}

TEST_F(WidgetManagerTest, SettingTheModalReleasesWhatLiesBelow) {
    Probe below("below", log, Rect(0, 0, 100, 100));
    Probe modal("modal", log, Rect(200, 200, 100, 100));
    manager.AddWidget(&below);
    manager.AddWidget(&modal);
    // The press also makes this probe the hovered widget, so the modal has three things to undo:
    // hover, press and focus.
    manager.MouseDown(10, 10, -1);
    manager.SetFocus(&below);
    Take();
    manager.SetModalWidget(&modal);
    // A right-button press that is released by force reports -1.
    EXPECT_EQ(Take(), (Log{"below:Leave", "below:Up(10,10,-1)", "below:FocusLost"}));
    EXPECT_EQ(manager.downWidget, nullptr);
    EXPECT_EQ(manager.focusWidget, nullptr);
}

// The press carries -2, but the forced release reports -1: the sign, which tells the button, is
// kept and the click count is not. The release uses the position of the press.
TEST_F(WidgetManagerTest, RemovingThePressedWidgetReleasesItWithItsButton) {
    Probe a("a", log, Rect(0, 0, 100, 100));
    manager.AddWidget(&a);
    manager.MouseDown(20, 30, -2);
    Take();
    manager.RemoveWidget(&a);
    EXPECT_EQ(Take(), (Log{"a:Leave", "a:Up(20,30,-1)"}));
}

TEST_F(WidgetManagerTest, PressDragAndReleaseStayWithThePressedWidget) {
    Probe a("a", log, Rect(0, 0, 100, 100));
    Probe b("b", log, Rect(200, 0, 100, 100));
    manager.AddWidget(&a);
    manager.AddWidget(&b);
    manager.MouseDown(50, 50, 1);
    Take();
    // Drags go to the pressed widget wherever the mouse is, in its own coordinates, so x = 250 is
    // reported although the probe is 100 wide. Each Drag comes before the Enter or Leave it
    // causes, and a Leave is not repeated while the mouse stays outside: the drag to 260 logs no
    // second one.
    manager.MouseDrag(250, 50);
    manager.MouseDrag(260, 50);
    manager.MouseDrag(60, 50);
    manager.MouseDrag(250, 50);
    EXPECT_EQ(Take(), (Log{"a:Drag(250,50)", "a:Leave", "a:Drag(260,50)", "a:Drag(60,50)", "a:Enter",
                           "a:Drag(250,50)", "a:Leave"}));
    manager.MouseUp(250, 50, 1);
    // Only the release lets the other probe be entered, at 250 - 200 = 50. The released one gets
    // no further Leave, having had it during the drag.
    EXPECT_EQ(Take(), (Log{"a:Up(250,50,1)", "b:Enter", "b:Move(50,50)"}));
}

TEST_F(WidgetManagerTest, InsetsShrinkTheHitArea) {
    Probe a("a", log, Rect(0, 0, 100, 100));
    // With 10 on each side of a 100-wide probe the hit area runs from 10 up to but not including
    // 90, so 89 is the last pixel that hits.
    a.insets = Insets{10, 10, 10, 10};
    manager.AddWidget(&a);
    EXPECT_EQ(manager.GetWidgetAt(5, 5), nullptr);
    EXPECT_EQ(manager.GetWidgetAt(10, 10), &a);
    EXPECT_EQ(manager.GetWidgetAt(89, 89), &a);
    EXPECT_EQ(manager.GetWidgetAt(90, 90), nullptr);
    // Each edge on its own: a test that gets one axis wrong still misses the corner.
    EXPECT_EQ(manager.GetWidgetAt(90, 89), nullptr);
    EXPECT_EQ(manager.GetWidgetAt(89, 90), nullptr);
}

TEST_F(WidgetManagerTest, TabMovesFocusAndCtrlTabIsDropped) {
    Probe a("a", log, Rect(0, 0, 10, 10));
    Probe b("b", log, Rect(20, 0, 10, 10));
    manager.AddWidget(&a);
    manager.AddWidget(&b);
    a.tabNext = &b;
    b.tabPrev = &a;
    manager.SetFocus(&a);
    // Key 9 follows tabNext. While key 16 is held it follows tabPrev instead, which is how focus
    // returns to the first probe below.
    manager.KeyDown(9);
    EXPECT_EQ(manager.focusWidget, &b);
    manager.KeyDown(16);
    manager.KeyDown(9);
    EXPECT_EQ(manager.focusWidget, &a);
    manager.KeyUp(16);
    EXPECT_FALSE(manager.IsKeyDown(16));
    // Keys outside the table are passed on but not recorded.
    manager.KeyDown(300);
    EXPECT_FALSE(manager.IsKeyDown(300));
}

TEST_F(WidgetManagerTest, UpdateWalkSurvivesRemovalAndReorderingOfTheCurrentWidget) {
    Probe a("a", log, Rect(0, 0, 10, 10));
    Probe b("b", log, Rect(0, 0, 10, 10));
    Probe c("c", log, Rect(0, 0, 10, 10));
    for (Probe* p : {&a, &b, &c}) {
        manager.AddWidget(p);
    }
    Take();
    // Removing the current entry shifts the rest down: a walk by plain index would go on to index
    // 2 of a two-entry list and miss the last probe.
    b.onUpdate = [&] { manager.RemoveWidget(&b); };
    manager.UpdateFrame();
    EXPECT_EQ(Take(), (Log{"a:Update", "b:Update", "c:Update"}));

    // Re-adding appends at the top of the stack, which gives the order the next frame starts from.
    manager.AddWidget(&b);
    Take();
    // Now a, c, b: a brings itself to the front, then c sends itself to the back.
    a.onUpdate = [&] { manager.BringToFront(&a); };
    c.onUpdate = [&] { manager.SendToBack(&c); };
    // Without this the probe would remove itself again in the next frame.
    b.onUpdate = nullptr;
    manager.UpdateFrame();
    // Once the first probe has moved itself to the front the list reads c, b, a. Each probe must
    // still be updated exactly once: c must not be skipped, nor a visited again at its new place.
    // The new order shows in the following frame.
    EXPECT_EQ(Take(), (Log{"a:Update", "c:Update", "b:Update"}));
    manager.UpdateFrame();
    EXPECT_EQ(Take(), (Log{"c:Update", "b:Update", "a:Update"}));
}

TEST_F(WidgetManagerTest, HidingRepaintsWhatItCoveredShowingOnlyItAndWhatLiesAbove) {
    Probe back("back", log, Rect(0, 0, 640, 480));
    Probe mid("mid", log, Rect(100, 100, 100, 100));
    Probe over("over", log, Rect(150, 150, 100, 100));
    Probe apart("apart", log, Rect(400, 400, 10, 10));
    for (Probe* p : {&back, &mid, &over, &apart}) {
        manager.AddWidget(p);
    }
    CleanAll();
    // Hiding uncovers the probe behind, so that must repaint, and so must the one above, which
    // overlaps at 150..199 and would otherwise be painted over.
    mid.SetVisible(false);
    EXPECT_TRUE(back.isDirty);
    EXPECT_TRUE(over.isDirty);

    CleanAll();
    // Showing an opaque widget needs nothing from behind it. The probe at (400,400) overlaps
    // neither and stays clean.
    mid.SetVisible(true);
    EXPECT_FALSE(back.isDirty);
    EXPECT_TRUE(mid.isDirty);
    EXPECT_TRUE(over.isDirty);
    EXPECT_FALSE(apart.isDirty);
}

TEST_F(WidgetManagerTest, FullMarkingStopsAtAnOpaqueWidgetCoveringTheArea) {
    Probe floor("floor", log, Rect(0, 0, 640, 480));
    Probe panel("panel", log, Rect(50, 50, 300, 300));
    Probe glass("glass", log, Rect(60, 60, 200, 200));
    Probe moving("moving", log, Rect(100, 100, 20, 20));
    glass.hasTransparency = true;
    for (Probe* p : {&floor, &panel, &glass, &moving}) {
        manager.AddWidget(p);
    }
    CleanAll();
    // Marking goes down the stack from the 20 x 20 area. The transparent probe cannot hide what is
    // behind it, so marking continues to the panel, which is opaque and spans 50..349, covering
    // the area whole; the floor is therefore left alone.
    moving.Invalidate();
    EXPECT_TRUE(glass.isDirty);
    EXPECT_TRUE(panel.isDirty);
    EXPECT_FALSE(floor.isDirty);

    // A translucent widget's content change repaints what lies beneath as well.
    CleanAll();
    moving.hasAlpha = true;
    moving.MarkDirty();
    EXPECT_TRUE(glass.isDirty);
    EXPECT_TRUE(panel.isDirty);
}

// Rectangles are half-open: a width of 10 from 0 covers 0..9. A neighbour starting at 10 shares no
// pixel, while one starting at (9,9) shares exactly one.
TEST_F(WidgetManagerTest, TouchingEdgesDoNotIntersect) {
    Probe a("a", log, Rect(0, 0, 10, 10));
    Probe right("right", log, Rect(10, 0, 10, 10));
    Probe below("below", log, Rect(0, 10, 10, 10));
    Probe overlapping("overlapping", log, Rect(9, 9, 10, 10));
    EXPECT_FALSE(a.Intersects(&right));
    EXPECT_FALSE(a.Intersects(&below));
    EXPECT_TRUE(a.Intersects(&overlapping));
    EXPECT_TRUE(a.Contains(9, 9));
    EXPECT_FALSE(a.Contains(10, 9));
    EXPECT_FALSE(a.Contains(9, 10));
}

TEST_F(WidgetManagerTest, MovingMarksWidgetsOverTheNewArea) {
    Probe mover("mover", log, Rect(0, 0, 10, 10));
    Probe top("top", log, Rect(300, 300, 50, 50));
    manager.AddWidget(&mover);
    manager.AddWidget(&top);
    CleanAll();
    // The new area, 310..319, lies under the upper probe, which must be painted again after the
    // moved one to stay in front of it.
    mover.Move(310, 310);
    EXPECT_TRUE(top.isDirty);
}

TEST_F(WidgetManagerTest, DrawScreenRepaintsOnlyDirtyWidgetsAndOverlaysFromTheCache) {
    DDImage screen(nullptr);
    screen.Create(640, 480);
    manager.SetScreenImage(&screen);
    Probe back("back", log, Rect(0, 0, 640, 480));
    Probe button("button", log, Rect(10, 10, 50, 20));
    Probe pointer("pointer", log, Rect(100, 100, 16, 16));
    manager.AddWidget(&back);
    manager.AddWidget(&button);
    manager.AddWidget(&pointer);
    Take();
    // The return value tells whether anything was painted. A pass clears the dirty flags, so a
    // second one right after it has nothing to do.
    EXPECT_TRUE(manager.DrawScreen());
    EXPECT_EQ(Take(), (Log{"back:Draw", "button:Draw", "pointer:Draw"}));
    EXPECT_FALSE(manager.DrawScreen());

    button.MarkDirty();
    EXPECT_TRUE(manager.DrawScreen());
    // The opaque button needs no repaint of the background, and the pointer does not overlap it.
    EXPECT_EQ(Take(), Log{"button:Draw"});

    // Turning on the overlay redraws the scene once into the cache; afterwards moving the overlay
    // costs only its own draw.
    pointer.SetOverlay(true);
    EXPECT_TRUE(manager.DrawScreen());
    EXPECT_EQ(Take(), (Log{"back:Draw", "button:Draw", "pointer:Draw"}));
    pointer.Move(200, 200);
    EXPECT_TRUE(manager.DrawScreen());
    EXPECT_EQ(Take(), Log{"pointer:Draw"});
    EXPECT_FALSE(manager.DrawScreen());
    EXPECT_EQ(Take(), Log{});
}

TEST_F(WidgetManagerTest, SoftwareCursorFollowsTheMouseAndStaysOnTop) {
    DDImage arrow(nullptr);
    arrow.Create(16, 16);
    Probe a("a", log, Rect(0, 0, 100, 100));
    manager.AddWidget(&a);
    manager.MouseMove(50, 40);
    manager.SetCursorImage(&arrow);
    CursorWidget* cursor = manager.cursorWidget.get();
    EXPECT_EQ(manager.widgets.back(), cursor);
    // The image is centred on the mouse: 50 - 16 / 2 = 42 and 40 - 8 = 32.
    EXPECT_EQ(cursor->GetRect(), Rect(42, 32, 16, 16));
    Probe b("b", log, Rect(0, 0, 10, 10));
    manager.AddWidget(&b);
    // A widget added later still goes in below the cursor, which keeps the last place in the list.
    EXPECT_EQ(manager.widgets.back(), cursor);
    manager.MouseMove(60, 40);
    EXPECT_EQ(cursor->x, 52);
    // The cursor never takes the mouse.
    EXPECT_EQ(manager.GetWidgetAt(60, 40), &a);
    // A new image of the same size, with the mouse at rest, is still drawn.
    DDImage hand(nullptr);
    hand.Create(16, 16);
    DDImage screen(nullptr);
    screen.Create(640, 480);
    manager.SetScreenImage(&screen);
    // Drawing clears the cursor's dirty flag, so the check below can only be met by the change of
    // image.
    manager.DrawScreen();
    manager.SetCursorImage(&hand);
    EXPECT_TRUE(cursor->isDirty);
    manager.SetCursorImage(nullptr);
    EXPECT_FALSE(manager.HasWidget(cursor));
}

TEST_F(WidgetManagerTest, TheSoftwareCursorLetsNoOtherWidgetBeEnteredDuringADrag) {
    DDImage hand(nullptr);
    DDImage pointer(nullptr);
    hand.Create(16, 16);
    pointer.Create(8, 8);
    Probe a("a", log, Rect(0, 0, 100, 100));
    Probe b("b", log, Rect(200, 0, 100, 100));
    manager.AddWidget(&a);
    manager.AddWidget(&b);
    manager.SetCursorImage(&hand);
    manager.MouseDown(50, 50, 1);
    Take();
    // The cursor widget moves along with each drag, and that must not lead to a new search for the
    // widget under the mouse, which would enter the second probe in mid-press.
    manager.MouseDrag(250, 50);
    manager.MouseDrag(260, 50);
    EXPECT_EQ(Take(), (Log{"a:Drag(250,50)", "a:Leave", "a:Drag(260,50)"}));

    // As a hand-cursor widget does: leaving it switches the software cursor's image.
    manager.MouseDrag(50, 50);
    a.onLeave = [&] { manager.SetCursorImage(&pointer); };
    Take();
    manager.MouseDrag(250, 50);
    EXPECT_EQ(Take(), (Log{"a:Drag(250,50)", "a:Leave"}));
    EXPECT_EQ(manager.overWidget, nullptr);
    // The image was swapped inside the Leave handler, yet the smaller cursor is centred on the
    // current position: 250 - 4 = 246 and 50 - 4 = 46.
    EXPECT_EQ(manager.cursorWidget->GetRect(), Rect(246, 46, 8, 8));
}

} // namespace
