/*
 * Tests how SDL events turn into application messages and widget calls. Small builders make events
 * with just the fields a test needs; Deliver passes them to HandleEvent, runs ProcessMessages and
 * returns what the probe logged. Timer messages are pushed straight onto the application's queue
 * instead. Besides the log, the tests read the application's flags and the requests that TestApp
 * records in place of switching modes or opening pages.
 */
#include "AppTestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

using namespace Kivo;
using Kivo::Testing::InputProbe;
using Kivo::Testing::TestApp;
using Log = std::vector<std::string>;

namespace {

SDL_Event Button(bool down, int button, int clicks, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = Uint8(button);
    e.button.clicks = Uint8(clicks);
    e.button.x = x;
    e.button.y = y;
    return e;
}

// `state` is the mask of buttons held during the move; 0 makes it a plain move.
SDL_Event Motion(int x, int y, Uint32 state = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = state;
    return e;
}

SDL_Event Key(bool down, SDL_Keycode sym, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event Text(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // At most size - 1 bytes are copied into a zeroed event, so the text stays terminated even
    // when it is cut short.
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    return e;
}

SDL_Event Window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

class MessagesTest : public ::testing::Test {
protected:
    // The probe sits at (100,100) and logs positions relative to itself, so window point (110,120)
    // shows as 10,20. It needs the focus to receive keys.
    MessagesTest() : probe(Rect(100, 100, 200, 200)) {
        app.widgetManager->AddWidget(&probe);
        app.widgetManager->SetFocus(&probe);
    }
    Log Deliver(std::initializer_list<SDL_Event> events) {
        for (const SDL_Event& e : events) {
            app.HandleEvent(e);
        }
        // The log is complete only after the messages have been processed. Take then empties it,
        // so each Deliver returns its own entries alone.
        app.ProcessMessages();
        return probe.Take();
    }

    TestApp app;
    InputProbe probe;
};

TEST_F(MessagesTest, ClickCountsCarryTheButtonInTheirSign) {
    struct Case {
        int button;
        int clicks;
        std::string down;
        std::string up;
    };
    // Right-button counts are negative. A third quick click starts again at 1, and a release
    // carries 1 or -1 even after a double click.
    const Case cases[] = {
        {SDL_BUTTON_LEFT, 1, "Down(10,20,1)", "Up(10,20,1)"},
        {SDL_BUTTON_LEFT, 2, "Down(10,20,2)", "Up(10,20,1)"},
        {SDL_BUTTON_LEFT, 3, "Down(10,20,1)", "Up(10,20,1)"},
        {SDL_BUTTON_RIGHT, 1, "Down(10,20,-1)", "Up(10,20,-1)"},
        {SDL_BUTTON_RIGHT, 2, "Down(10,20,-2)", "Up(10,20,-1)"},
    };
    // Uses up the Enter and Move entries, so that the first case sees only its own Down.
    Deliver({Motion(110, 120)});
    for (const Case& c : cases) {
        EXPECT_EQ(Deliver({Button(true, c.button, c.clicks, 110, 120)}), Log{c.down});
        EXPECT_EQ(Deliver({Button(false, c.button, c.clicks, 110, 120)}), Log{c.up});
    }
    EXPECT_EQ(Deliver({Button(true, SDL_BUTTON_MIDDLE, 1, 110, 120)}), Log{});
}

TEST_F(MessagesTest, MovesWithAButtonHeldAreDrags) {
    EXPECT_EQ(Deliver({Motion(150, 150)}), (Log{"Enter", "Move(50,50)"}));
    Deliver({Button(true, SDL_BUTTON_LEFT, 1, 150, 150)});
    // x = 400 is beyond the probe's right edge at 300, yet the drag still goes to the widget that
    // took the press, as 400 - 100 = 300. So does the release below.
    EXPECT_EQ(Deliver({Motion(400, 150, SDL_BUTTON_LMASK)}), (Log{"Drag(300,50)", "Leave"}));
    EXPECT_EQ(Deliver({Button(false, SDL_BUTTON_LEFT, 1, 400, 150)}), Log{"Up(300,50,1)"});
}

TEST_F(MessagesTest, KeysBecomeVirtualKeysAndCharacters) {
    // The key event gives the virtual key, 65 for the A key, and the separate text event gives the
    // character, 97 for a small a.
    EXPECT_EQ(Deliver({Key(true, SDLK_a), Text("a"), Key(false, SDLK_a)}),
              (Log{"KeyDown(65)", "Char(97)", "KeyUp(65)"}));
    // No text event is sent here, so the character comes from the key itself: C is the third
    // letter, hence 3, just as V, X and Z give 22, 24 and 26 below.
    EXPECT_EQ(Deliver({Key(true, SDLK_LCTRL, KMOD_LCTRL), Key(true, SDLK_c, KMOD_LCTRL)}),
              (Log{"KeyDown(17)", "KeyDown(67)", "Char(3)"}));
    EXPECT_EQ(
        Deliver({Key(true, SDLK_v, KMOD_RCTRL), Key(true, SDLK_x, KMOD_CTRL), Key(true, SDLK_z, KMOD_CTRL)}),
        (Log{"KeyDown(86)", "Char(22)", "KeyDown(88)", "Char(24)", "KeyDown(90)", "Char(26)"}));
    // Backspace and Return also type their control characters, 8 and 13; Delete gives a key press
    // alone.
    EXPECT_EQ(Deliver({Key(true, SDLK_BACKSPACE), Key(true, SDLK_RETURN), Key(true, SDLK_DELETE)}),
              (Log{"KeyDown(8)", "Char(8)", "KeyDown(13)", "Char(13)", "KeyDown(46)"}));
    const std::pair<SDL_Keycode, int> keys[] = {{SDLK_TAB, 9},    {SDLK_RSHIFT, 16}, {SDLK_SPACE, 32},
                                                {SDLK_END, 35},   {SDLK_HOME, 36},   {SDLK_LEFT, 37},
                                                {SDLK_RIGHT, 39}, {SDLK_z, 90},      {SDLK_F1, 112}};
    for (const auto& [sym, vk] : keys) {
        EXPECT_EQ(VirtualKeyFromSdl(sym), vk) << sym;
    }
    // Only printable ASCII is typed; other bytes of the text are dropped.
    EXPECT_EQ(Deliver({Text("h\xC3\xA9!")}), (Log{"Char(104)", "Char(33)"}));
}

TEST_F(MessagesTest, AKeyTheProgramHandlesItselfNeverReachesTheWidgets) {
    // F1 is 112, so this is 123, the virtual key of F12.
    app.programKey = VirtualKey::F1 + 11;
    EXPECT_EQ(Deliver({Key(true, SDLK_F12), Key(true, SDLK_a)}), Log{"KeyDown(65)"});
    EXPECT_EQ(app.programKeys, std::vector<int>{VirtualKey::F1 + 11});
}

TEST_F(MessagesTest, AltEnterAndF11SwitchModesOnlyOnceLoadedAndUnforced) {
    const SDL_Event altEnter = Key(true, SDLK_RETURN, KMOD_LALT);
    // Before loading is complete the keys are swallowed: they neither switch the mode nor reach
    // the probe.
    EXPECT_EQ(Deliver({altEnter, Key(true, SDLK_F11)}), Log{});
    EXPECT_TRUE(app.windowedRequests.empty());
    app.loaded = true;
    Deliver({altEnter, Key(true, SDLK_F11)});
    // False asks for full screen. Both requests are the same because TestApp only records them and
    // the application stays windowed.
    EXPECT_EQ(app.windowedRequests, (std::vector<bool>{false, false}));
    app.forceWindowed = true;
    Deliver({altEnter});
    // The count is still 2, so the forced window mode blocked the third request.
    EXPECT_EQ(app.windowedRequests.size(), 2u);
    // Every Alt combination is swallowed.
    EXPECT_EQ(Deliver({Key(true, SDLK_LALT, KMOD_LALT), Key(true, SDLK_a, KMOD_LALT)}), Log{});
}

TEST_F(MessagesTest, LeavingTheWindowIsReportedOnTheNextTimerMessage) {
    app.running = true;
    Deliver({Motion(150, 150)});
    EXPECT_TRUE(app.mouseInWindow);
    // No SDL event reports the leaving; the timer message finds it by asking IsMouseInsideFrame,
    // which returns this flag.
    app.mouseInside = false;
    app.messageQueue.push_back(AppMessage{MessageType::Timer});
    app.ProcessMessages();
    EXPECT_EQ(probe.Take(), Log{"Leave"});
    EXPECT_FALSE(app.mouseInWindow);
    EXPECT_FALSE(app.widgetManager->mouseIn);
}

TEST_F(MessagesTest, WindowEventsCloseAndActivate) {
    // Logs the focus calls a widget receives.
    struct FocusProbe : InputProbe {
        FocusProbe() : InputProbe(Rect(0, 0, 10, 10)) {}
        void OnFocusGained() override {
            InputProbe::OnFocusGained();
            log.push_back("FocusGained");
        }
        void OnFocusLost() override {
            InputProbe::OnFocusLost();
            log.push_back("FocusLost");
        }
    } focused;
    app.widgetManager->AddWidget(&focused);
    Deliver({Window(SDL_WINDOWEVENT_FOCUS_LOST)});
    EXPECT_FALSE(app.active);
    EXPECT_FALSE(app.hasFocus);
    EXPECT_FALSE(app.widgetManager->appHasFocus);
    // Focus given while the window is inactive waits for the window to come back.
    app.widgetManager->SetFocus(&focused);
    EXPECT_FALSE(focused.hasFocus);
    // The gain is delivered twice, and GotFocus is then called directly, yet the widget must hear
    // of it once.
    Deliver({Window(SDL_WINDOWEVENT_FOCUS_GAINED), Window(SDL_WINDOWEVENT_FOCUS_GAINED)});
    EXPECT_TRUE(app.hasFocus);
    app.widgetManager->GotFocus();
    EXPECT_EQ(focused.Take(), Log{"FocusGained"});
    EXPECT_TRUE(focused.hasFocus);
    // The probe is local to this test and dies before the application, so it has to leave the
    // manager first.
    app.widgetManager->RemoveWidget(&focused);
    Deliver({Window(SDL_WINDOWEVENT_CLOSE)});
    EXPECT_TRUE(app.isShutDown);
    EXPECT_EQ(app.settingsWrites, 1);
}

TEST_F(MessagesTest, WebPageOpensOnceWhilePendingAndEndsOnDeactivation) {
    EXPECT_TRUE(app.OpenWebPage("https://example.org/", true));
    // While the first opening is pending, a repeat reports success without opening the page again.
    EXPECT_TRUE(app.OpenWebPage("https://example.org/", true));
    EXPECT_EQ(app.opened.size(), 1u);
    EXPECT_TRUE(app.urlOpenPending);
    // Losing the focus ends the wait, and because the page was opened with true, the application
    // then shuts down.
    Deliver({Window(SDL_WINDOWEVENT_FOCUS_LOST)});
    EXPECT_FALSE(app.urlOpenPending);
    EXPECT_TRUE(app.isShutDown);
}

TEST_F(MessagesTest, WebPageOpenFailsOrTimesOut) {
    app.shellSucceeds = false;
    EXPECT_FALSE(app.OpenWebPage("https://example.org/a", false));
    // A failed opening must not stay pending, or the next request would be taken for a repeat and
    // never opened.
    EXPECT_FALSE(app.urlOpenPending);
    // Only web addresses reach the desktop's opener.
    EXPECT_FALSE(app.BaseShellOpen("file:///etc/passwd"));

    app.shellSucceeds = true;
    app.running = true;
    ASSERT_TRUE(app.OpenWebPage("https://example.org/b", false));
    // At 10 ms a step, 1000 steps cover 10 seconds: enough to pass the 8000 ms limit, while the
    // loop still ends if the wait never does.
    for (int i = 0; i < 1000 && app.urlOpenPending; ++i) {
        app.now += 10;
        app.messageQueue.push_back(AppMessage{MessageType::Timer});
        app.ProcessMessages();
    }
    EXPECT_FALSE(app.urlOpenPending);
    EXPECT_GT(app.now - app.urlOpenTick, 8000u);
    EXPECT_FALSE(app.isShutDown);
}

TEST_F(MessagesTest, ClipboardWithoutADisplayKeepsTheText) {
    app.CopyToClipboard("copied text");
    // The test makes no window, so the text has to come back from the application without one.
    EXPECT_EQ(app.GetClipboard(), "copied text");
}

} // namespace
