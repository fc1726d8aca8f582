/*
 * Feeds key codes to a ButtonFocus and checks which button it marks, which keys it takes and which
 * calls reach the listener. SetButtons hands over a group and an optional cancel button; OnKeyDown
 * then acts and returns true, or returns false to leave the key to the caller. The group is made
 * of pointers, so the buttons are declared ahead of the focus and outlive it.
 */
#include <gtest/gtest.h>

#include "framework/widgets/ButtonFocus.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/ButtonWidget.h"

#include <string>
#include <vector>

using namespace Kivo;

namespace {

constexpr int TAB = 9;
constexpr int RETURN = 13;
constexpr int ESCAPE = 27;
constexpr int LEFT = 37;
constexpr int UP = 38;
constexpr int RIGHT = 39;
constexpr int DOWN = 40;

// Press and click go into one list, so the tests check their order too. The using-declaration
// keeps any other OnButtonPressed overloads from being hidden by the override.
struct Recorder : ButtonListener {
    using ButtonListener::OnButtonPressed;
    void OnButtonPressed(int id, int clickCount) override {
        events.push_back("press " + std::to_string(id) + "x" + std::to_string(clickCount));
    }
    void OnButtonClicked(int id) override { events.push_back("click " + std::to_string(id)); }
    std::vector<std::string> events;
};

// Hidden and disabled buttons are passed over both ways, the mark follows a button that changes,
// and Escape without a cancel button is left to the caller.
TEST(ButtonFocus, TabSkipsUnusableButtonsAndEnterClicksTheMarkedOne) {
    Recorder listener;
    ButtonWidget a(0, &listener), hidden(1, &listener), b(2, &listener), off(3, &listener);
    hidden.SetVisible(false);
    off.SetDisabled(true);
    ButtonFocus focus;
    focus.SetButtons({&a, &hidden, &b, &off}, nullptr);
    // Setting the group marks nothing, so Enter has no button to press yet.
    EXPECT_FALSE(focus.OnKeyDown(ESCAPE, false));
    EXPECT_FALSE(focus.OnKeyDown(RETURN, false));

    EXPECT_TRUE(focus.OnKeyDown(TAB, false));
    EXPECT_EQ(focus.Focused(), &a);
    EXPECT_TRUE(focus.OnKeyDown(TAB, false));
    EXPECT_EQ(focus.Focused(), &b);
    EXPECT_FALSE(a.focusMarked) << "only the marked button draws the mark";
    EXPECT_TRUE(b.focusMarked);
    EXPECT_TRUE(focus.OnKeyDown(TAB, false));
    EXPECT_EQ(focus.Focused(), &a) << "round past the disabled one";
    EXPECT_TRUE(focus.OnKeyDown(TAB, true));
    EXPECT_EQ(focus.Focused(), &b) << "Shift+Tab goes back round";
    // Enter gives the listener the same pair a mouse click does, a press with count 1 and then the
    // click.
    EXPECT_TRUE(focus.OnKeyDown(RETURN, false));
    EXPECT_EQ(listener.events, (std::vector<std::string>{"press 2x1", "click 2"}));

    // The mark was on b, so disabling it leaves no focused button at all; the mark does not jump
    // to a by itself.
    b.SetDisabled(true);
    EXPECT_EQ(focus.Focused(), nullptr);
    EXPECT_FALSE(focus.OnKeyDown(RETURN, false)) << "a button disabled under the mark is not pressed";
    focus.SetButtons({&a}, &a);
    EXPECT_FALSE(b.focusMarked) << "a button that left the group loses its mark";
    // No Tab comes first: Escape goes straight to the cancel button.
    EXPECT_TRUE(focus.OnKeyDown(ESCAPE, false));
    EXPECT_EQ(listener.events.back(), "click 0");
}

// An empty group and a group of one hidden button behave alike. Being the cancel button does not
// make a hidden button answer Escape.
TEST(ButtonFocus, NothingUsableLeavesTabToTheCaller) {
    ButtonWidget hidden(0, nullptr);
    hidden.SetVisible(false);
    ButtonFocus focus;
    focus.SetButtons({}, nullptr);
    EXPECT_FALSE(focus.OnKeyDown(TAB, false));
    focus.SetButtons({&hidden}, &hidden);
    EXPECT_FALSE(focus.OnKeyDown(TAB, true));
    EXPECT_FALSE(focus.OnKeyDown(ESCAPE, false));
    EXPECT_EQ(focus.Focused(), nullptr);
}

// The arrows move as Tab does (left and up back); after a text field the moves pass through it, no
// button marked, between the last button and the first.
TEST(ButtonFocus, ArrowsMoveTheMarkAndAFieldIsAStopOfItsOwn) {
    ButtonWidget a(0, nullptr), b(1, nullptr);
    struct Case {
        const char* what;
        bool afterField;
        std::vector<int> keys;
        std::vector<const ButtonWidget*> marks; // after each key
    };
    for (const Case& c : {
             // With nothing marked, a forward key starts at the first button and a backward key at
             // the last. The third key wraps, or with a field stops there first.
             Case{"right and down go on", false, {RIGHT, DOWN, DOWN}, {&a, &b, &a}},
             Case{"left and up go back", false, {LEFT, UP, LEFT}, {&b, &a, &b}},
             Case{"Tab through the field", true, {TAB, TAB, TAB, TAB}, {&a, &b, nullptr, &a}},
             Case{"back through the field", true, {UP, UP, UP, LEFT}, {&b, &a, nullptr, &b}},
         }) {
        SCOPED_TRACE(c.what);
        ButtonFocus focus;
        focus.SetButtons({&a, &b}, nullptr, c.afterField);
        for (size_t i = 0; i < c.keys.size(); ++i) {
            // Landing on the field counts as handled although Focused is null, unlike a group with
            // nothing usable, where the key is refused.
            EXPECT_TRUE(focus.OnKeyDown(c.keys[i], false));
            EXPECT_EQ(focus.Focused(), c.marks[i]) << "after key " << i;
        }
        EXPECT_EQ(a.focusMarked, focus.Focused() == &a);
        EXPECT_EQ(b.focusMarked, focus.Focused() == &b);
        // The buttons are shared by the cases, and emptying the group takes the mark off them
        // before the next focus starts.
        focus.SetButtons({}, nullptr);
    }
}

} // namespace
