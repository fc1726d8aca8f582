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
    EXPECT_TRUE(focus.OnKeyDown(RETURN, false));
    EXPECT_EQ(listener.events, (std::vector<std::string>{"press 2x1", "click 2"}));

    b.SetDisabled(true);
    EXPECT_EQ(focus.Focused(), nullptr);
    EXPECT_FALSE(focus.OnKeyDown(RETURN, false)) << "a button disabled under the mark is not pressed";
    focus.SetButtons({&a}, &a);
    EXPECT_FALSE(b.focusMarked) << "a button that left the group loses its mark";
    EXPECT_TRUE(focus.OnKeyDown(ESCAPE, false));
    EXPECT_EQ(listener.events.back(), "click 0");
}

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

} // namespace
