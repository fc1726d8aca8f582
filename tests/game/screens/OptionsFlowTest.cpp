// The options dialog over a running game and the screens it leads to, run headless through the
// driver: the switches, the sliders into the mixer and settings.cfg, the hints, the credits pages,
// the web link and the high-score screen.
#include "AppDriver.h"
#include "GameTestSupport.h"
#include "VirtualPad.h"

#include "framework/audio/OpenMptMusicInterface.h"
#include "framework/audio/SdlSoundManager.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Slider.h"
#include "framework/widgets/WidgetManager.h"
#include "game/board/BoardLayout.h"
#include "game/board/BoardWidget.h"
#include "game/board/PlayField.h"
#include "game/screens/HighScoreScreen.h"
#include "game/screens/OptionsDialog.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Kivo;
using namespace Kivo::Testing;

namespace {

using Control = OptionsDialog::Control;

// The game, with sound into an offline mixer when asked, noting the pages it was asked to open.
class OptionsGame : public GameTesting::HeadlessGame {
public:
    // The flag goes straight to HeadlessGame, so one class serves both the silent fixture and the
    // one with sound.
    explicit OptionsGame(bool sound) : HeadlessGame(sound) {}
    // Addresses in the order they were requested, repeats kept, so back() is the newest one.
    std::vector<std::string> opened;

protected:
    // Records the address and reports success, so a click on the link runs its whole path without
    // a browser being started.
    bool ShellOpen(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
};

// The choice of sound is a template argument because gtest builds a fixture with its default
// constructor; a test picks it by naming one of the two aliases below.
template <bool WithSound> class OptionsFixture : public GameTesting::GameFolders {
protected:
    // Puts the stop tick out of reach, so the length of a run is set by the driver's calls in each
    // test.
    OptionsFixture() { app.stopTick = std::numeric_limits<int>::max(); }

    // Returns void because gtest's ASSERT macros leave the function they stand in with a plain
    // return. A new game is asked for once loading has ended.
    void StartGame() {
        ASSERT_TRUE(driver.Start());
        ASSERT_TRUE(driver.RunUntilLoaded());
        app.StartNewGame();
        // Waits until the level has counted a tick, so the board is known to be running before a
        // test checks that a dialog halts it.
        ASSERT_TRUE(driver.RunUntil([this] { return LevelTicks() > 0; }, 400));
    }
    // The level's own tick count, used as the clock of the board: it stands still while a pausing
    // dialog is open and moves again afterwards.
    int LevelTicks() const { return app.board->Rules().Field().levelStats.ticks; }
    // Looks the dialog up by type on each call and gives null when there is none, so waiting loops
    // can follow it as it comes and goes.
    OptionsDialog* Dialog() const { return driver.FindWidget<OptionsDialog>(); }
    // Opens the dialog from the board's button and waits until its controls have come forward.
    // Opens the options with the board's button, or with `open` when given (a key or a pad's button
    // pressed by the caller's function).
    OptionsDialog* Open(const std::function<void()>& open = {}) {
        // An empty std::function tests as false, so a plain Open() takes the mouse path.
        if (open) {
            open();
        } else {
            ClickAt(OPTIONS_BUTTON_BOUNDS);
        }
        // The null test must come first, as the dialog may not exist yet in the early rounds. When
        // the limit is reached the result is null, which callers check before they touch the
        // dialog.
        if (!driver.RunUntil([this] { return Dialog() != nullptr && !Dialog()->bringToFrontPending; }, 40)) {
            return nullptr;
        }
        driver.RunTicks(1);
        return Dialog();
    }
    // After this returns true the tests read the app and the settings file, no longer the dialog
    // pointer they kept.
    bool RunUntilGone() {
        return driver.RunUntil([this] { return Dialog() == nullptr; }, 40);
    }
    // Clicks the middle of the rectangle by whole division, so {10, 20, 30, 40} is hit at (25,
    // 40), then runs two ticks so that the effect can be checked at once.
    void ClickAt(const Rect& r) {
        driver.Click(r.x + r.width / 2, r.y + r.height / 2);
        driver.RunTicks(2);
    }
    // Finds a control of the open dialog by its id and its listener together, since an id alone
    // does not say whose button it is. The cast to ButtonListener makes both sides pointers to the
    // same base class before they are compared.
    const ButtonWidget& ButtonOf(Control which) const {
        for (Widget* w : app.widgetManager->widgets) {
            if (auto* b = dynamic_cast<ButtonWidget*>(w);
                b != nullptr && b->id == int(which) &&
                b->listener == static_cast<ButtonListener*>(Dialog())) {
                return *b;
            }
        }
        // A missing control ends the test with an exception, so callers can use the reference
        // without a null check.
        throw std::runtime_error("no such control");
    }
    // Looks the button up anew and takes its current place, so the click follows a control that
    // has moved.
    void Click(Control which) {
        const ButtonWidget& b = ButtonOf(which);
        ClickAt({b.x, b.y, b.width, b.height});
    }
    // Drags the slider's thumb to `fraction` of its track.
    void Drag(const Slider& s, double fraction) {
        // The thumb travels over the track's width less its own, and both points aim at the
        // thumb's middle. With a track of 200, a thumb of 20 and a value of 0.5, the grab is at x
        // + 90 + 10; a fraction of 0.25 gives a target of x + 45 + 10. Both are cut to whole
        // pixels, so the value reached may be slightly off the fraction.
        const int thumbWidth = s.thumbImage->GetWidth();
        const int grab = s.x + int((s.width - thumbWidth) * s.value) + thumbWidth / 2;
        const int target = s.x + int((s.width - thumbWidth) * fraction) + thumbWidth / 2;
        const int y = s.y + s.height / 2;
        // The pointer goes to the thumb before the press, and a tick runs after the press, the
        // move and the release, so that the slider sees a drag in separate stages and not a jump.
        driver.MoveMouse(grab, y);
        driver.Press(grab, y);
        driver.RunTicks(1);
        driver.MoveMouse(target, y);
        driver.RunTicks(1);
        driver.Release(target, y);
        driver.RunTicks(1);
    }
    // Reads the file afresh on each call. If it can't be opened the text is empty, and the
    // searches for a line then fail with nothing to show.
    std::string SettingsFile() const {
        std::ifstream in(home / "settings.cfg");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Must stand before the driver, which is built on a reference to it: members are constructed
    // in this order and destroyed in reverse.
    OptionsGame app{WithSound};
    AppDriver driver{app};
};

using OptionsFlowTest = OptionsFixture<false>;
using OptionsSoundTest = OptionsFixture<true>;

TEST_F(OptionsFlowTest, TheSwitchesActOnThePressAndTakeEffectWhenTheDialogClosesWhileTheBoardWaits) {
    StartGame();
    OptionsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // The app points to the open dialog and counts it among those that pause the board; both are
    // checked again once it has gone.
    EXPECT_EQ(app.options, dialog);
    EXPECT_EQ(app.pausingDialogCount, 1);
    // Taken after the dialog has opened, so ticks that passed while it was coming up do not count
    // against the standstill.
    const int ticks = LevelTicks();
    (void)driver.Capture("options.png");

    // The full-screen box is pressed twice on purpose: the two presses cancel out, and the app
    // must still be windowed after the dialog closes.
    for (Control box : {Control::ColorblindFix, Control::DisableHints, Control::CustomCursors,
                        Control::Fullscreen, Control::Fullscreen}) {
        Click(box);
    }
    // These are the dialog's own copies of the switches; the app's fields of the same names change
    // when the dialog closes.
    EXPECT_TRUE(dialog->colorblindFix);
    EXPECT_TRUE(dialog->disableHints);
    EXPECT_TRUE(dialog->customCursors);
    EXPECT_FALSE(dialog->fullscreen) << "toggled twice";
    EXPECT_FALSE(app.colorblindFix) << "not before the dialog closes";
    EXPECT_EQ(LevelTicks(), ticks) << "the board stands still under the dialog";

    Click(Control::Done);
    ASSERT_TRUE(RunUntilGone());
    EXPECT_EQ(app.options, nullptr);
    EXPECT_EQ(app.pausingDialogCount, 0);
    EXPECT_TRUE(app.colorblindFix);
    EXPECT_TRUE(app.disableHints);
    EXPECT_TRUE(app.customCursors);
    EXPECT_TRUE(app.windowed);
    // Read after the dialog has gone, when the switches have reached the app and the file.
    const std::string settings = SettingsFile();
    // The line break in each text keeps a longer value such as 10 from matching. ShowTips=1 is the
    // line expected while disableHints is true, so its sense is that of the field and not of its
    // key.
    for (const char* line : {"ShowSymbols=1\n", "ShowTips=1\n", "CustomCursors=1\n"}) {
        EXPECT_NE(settings.find(line), std::string::npos) << line << " in\n" << settings;
    }
    // One tick lets the board get going again before the count is taken; from then on five ticks
    // must add exactly five.
    driver.RunTicks(1);
    const int resumed = LevelTicks();
    driver.RunTicks(5);
    EXPECT_EQ(LevelTicks(), resumed + 5);
}

TEST_F(OptionsSoundTest, TheSlidersSetTheMixersLevelsAtOnceAndTheSettingsKeepThem) {
    StartGame();
    OptionsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // The casts give null if the game was set up with other sound or music classes, so both are
    // checked before use. They need the fixture with sound.
    auto* sounds = dynamic_cast<SdlSoundManager*>(app.soundManager);
    auto* music = dynamic_cast<OpenMptMusicInterface*>(app.music);
    ASSERT_NE(sounds, nullptr);
    ASSERT_NE(music, nullptr);
    // The starting level, which also tells Drag where to find the thumb.
    EXPECT_DOUBLE_EQ(dialog->sfxSlider->value, 0.85);

    // The tolerance of 0.01 covers the whole pixels on which the thumb comes to rest.
    Drag(*dialog->sfxSlider, 0.3);
    EXPECT_NEAR(app.GetSfxVolume(), 0.3, 0.01);
    EXPECT_NEAR(sounds->GetEffectsVolume(), 0.3, 0.01) << "the mixer follows at once";
    // A fraction of zero puts the thumb at the very start of its track with no rounding, so the
    // volume can be compared exactly.
    Drag(*dialog->musicSlider, 0.0);
    EXPECT_EQ(app.GetMusicVolume(), 0.0);
    EXPECT_EQ(music->GetModuleVolume(0), 0);

    Click(Control::Done);
    ASSERT_TRUE(RunUntilGone());
    // The file keeps volumes as whole hundredths: a value near 0.3 is written as 30.
    const std::string settings = SettingsFile();
    EXPECT_NE(settings.find("SfxVolume=30\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("MusicVolume=0\n"), std::string::npos) << settings;
}

// The sliders take the mark as the buttons do, first from the top; left and right then move the
// marked one a step at a time, at once, and the settings keep where it was left.
TEST_F(OptionsFlowTest, TheKeyboardAndThePadMarkASliderAndMoveItInSteps) {
    StartGame();
    // Plugged in before the dialog opens and kept for both cases; the keyboard case runs with the
    // pad connected too.
    VirtualPad pad(driver);
    ASSERT_TRUE(pad.Plugged()) << SDL_GetError();
    enum class From { Keyboard, Pad, Stick };
    struct Press {
        // Tells how to read the code beside it, as keys, pad buttons and axes are numbered
        // separately.
        From from;
        int code; // the key, the pad's button, or the stick's axis pushed to its far end
    };
    struct Case {
        const char* what;
        std::vector<Press> presses;
        int sfx; // the settings' volumes afterwards, from 0.85 each
        int music;
    };
    constexpr int LEFT_X = SDL_CONTROLLER_AXIS_LEFTX;
    // A step is 0.05. In the first case two steps right take the sound from 0.85 to 0.95 and one
    // left takes the music to 0.80. In the second the stick adds one step, giving 0.90, and two
    // presses left bring the music to 0.75; the first up then returns to the sound slider and the
    // second wraps round to DONE.
    const Case cases[] = {
        {"Tab marks the sound slider, right moves it; Tab again and left move the music down",
         {{From::Keyboard, SDLK_TAB},
          {From::Keyboard, SDLK_RIGHT},
          {From::Keyboard, SDLK_RIGHT},
          {From::Keyboard, SDLK_TAB},
          {From::Keyboard, SDLK_LEFT}},
         95,
         80},
        {"down on the pad marks the sound slider and the stick moves it; up goes round to DONE",
         {{From::Pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
          {From::Stick, LEFT_X},
          {From::Pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
          {From::Pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
          {From::Pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
          {From::Pad, SDL_CONTROLLER_BUTTON_DPAD_UP},
          {From::Pad, SDL_CONTROLLER_BUTTON_DPAD_UP}},
         90,
         75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both volumes are set back for each case, since the one before leaves its own levels in
        // the app.
        app.SetSfxVolume(0.85);
        app.SetMusicVolume(0.85);
        // A controller player opens the options with Back.
        OptionsDialog* dialog = c.presses[0].from == From::Keyboard
                                    ? Open()
                                    : Open([&] { pad.Press(SDL_CONTROLLER_BUTTON_BACK); });
        ASSERT_NE(dialog, nullptr);
        // Plays the presses in order; the slider that moves depends on where the earlier ones left
        // the mark.
        for (const Press& press : c.presses) {
            if (press.from == From::Keyboard) {
                driver.PressKey(press.code);
                driver.RunTicks(2);
            } else if (press.from == From::Pad) {
                pad.Press(SDL_GameControllerButton(press.code));
            } else {
                // 32767 is the far end of an SDL axis. Bringing the stick back to the centre ends
                // the push, so the pair counts as a single step.
                pad.Stick(SDL_GameControllerAxis(press.code), 32767);
                pad.Stick(SDL_GameControllerAxis(press.code), 0);
            }
        }
        // The slider, and the app's volumes below, are checked while the dialog is still open, so
        // these values can't come from its closing.
        EXPECT_DOUBLE_EQ(dialog->sfxSlider->value, c.sfx / 100.0);
        EXPECT_DOUBLE_EQ(app.GetSfxVolume(), c.sfx / 100.0) << "at once";
        EXPECT_DOUBLE_EQ(app.GetMusicVolume(), c.music / 100.0);
        (void)driver.Capture(c.presses[0].from == From::Keyboard ? "options-slider-keys.png"
                                                                 : "options-slider-pad.png");
        // The pad's case ends with the mark on DONE, so its A button can close the dialog; the
        // keyboard's case leaves the mark on a slider and closes with a click.
        if (c.presses.back().from == From::Keyboard) {
            Click(Control::Done);
        } else {
            EXPECT_TRUE(ButtonOf(Control::Done).focusMarked);
            pad.Press(SDL_CONTROLLER_BUTTON_A);
        }
        ASSERT_TRUE(RunUntilGone());
        const std::string settings = SettingsFile();
        EXPECT_NE(settings.find("SfxVolume=" + std::to_string(c.sfx) + "\n"), std::string::npos) << settings;
        EXPECT_NE(settings.find("MusicVolume=" + std::to_string(c.music) + "\n"), std::string::npos);
    }
}

TEST_F(OptionsFlowTest, AnIdleDialogOverThePausedBoardRepaintsOnlyWhenAFaceChanges) {
    StartGame();
    ASSERT_NE(Open(), nullptr);
    // Lets the repaints of the opening pass before the count starts.
    driver.RunTicks(20);
    const int draws = app.drawCount;
    // Fewer than 20 draws in 200 ticks is less than one in ten, which leaves room for a few
    // repaints but not for a steady redraw.
    driver.RunTicks(200);
    EXPECT_LT(app.drawCount - draws, 20) << "not every tick";

    const ButtonWidget& credits = ButtonOf(Control::Credits);
    // A point near the corner of the button, used both to hover and to read the colour of the
    // face.
    const Point inside(credits.x + 4, credits.y + 4);
    // The mouse still rests on the board's options button, where Open clicked. The point used
    // below to move away is the same one, so this frame can be compared with the last.
    const Frame before = driver.Capture();
    driver.MoveMouse(inside.x, inside.y);
    driver.RunTicks(2);
    const Frame hovered = driver.Capture();
    // A margin of 60 in the green channel asks for a clear change of face, not a slight difference
    // in blending.
    EXPECT_GT(hovered.ColorAt(inside.x, inside.y).green, before.ColorAt(inside.x, inside.y).green + 60)
        << "the face lights up under the mouse";

    // Each repaint blends the panel's soft edges over what lies beneath, never over themselves.
    const Point away(OPTIONS_BUTTON_BOUNDS.x + OPTIONS_BUTTON_BOUNDS.width / 2,
                     OPTIONS_BUTTON_BOUNDS.y + OPTIONS_BUTTON_BOUNDS.height / 2);
    // Five rounds on and off the button force repeated repaints, so an edge blended over itself
    // would grow darker or lighter step by step.
    for (int i = 0; i < 5; ++i) {
        driver.MoveMouse(away.x, away.y);
        driver.RunTicks(2);
        driver.MoveMouse(inside.x, inside.y);
        driver.RunTicks(2);
    }
    driver.MoveMouse(away.x, away.y);
    driver.RunTicks(2);
    // Compares the whole 640 x 480 frame and allows no differing pixel, so even a small build-up
    // is found.
    EXPECT_EQ(driver.Capture().CountDifferences(before, {0, 0, 640, 480}), 0);
}

TEST_F(OptionsFlowTest, ResetHintsClearsEveryHintAtOnceAndTurnsDisableHintsOff) {
    StartGame();
    // Gives every entry a value other than zero, so the zeros counted later must come from the
    // button.
    app.gameHints.fill(1);
    // Set before opening, because the dialog takes its copy of the switch from the app then.
    app.disableHints = true;
    OptionsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->disableHints);
    Click(Control::ResetHints);
    // The hints are cleared in the app while the dialog is still open, unlike the switch, which
    // waits for the close.
    EXPECT_EQ(std::count(app.gameHints.begin(), app.gameHints.end(), 0), GAME_HINT_COUNT);
    // With nothing left to reset, the button turns itself off.
    EXPECT_TRUE(ButtonOf(Control::ResetHints).isDisabled);
    EXPECT_FALSE(dialog->disableHints);
    EXPECT_TRUE(app.disableHints) << "the switch follows when the dialog closes";
    Click(Control::Done);
    ASSERT_TRUE(RunUntilGone());
    EXPECT_FALSE(app.disableHints);
}

TEST_F(OptionsFlowTest, TheCreditsPagesHideTheOptionsAndBackReturnsToThem) {
    StartGame();
    OptionsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // The place is noted while the options are shown, so the same spot can be clicked when the box
    // is hidden and again when it is back.
    const ButtonWidget& disableHintsBox = ButtonOf(Control::DisableHints);
    const Rect boxRect(disableHintsBox.x, disableHintsBox.y, disableHintsBox.width, disableHintsBox.height);

    Click(Control::Credits);
    EXPECT_EQ(dialog->Shown(), OptionsDialog::View::Credits);
    // The same control serves as DONE and as BACK, so Click(Control::Done) means one or the other
    // according to the page shown.
    EXPECT_EQ(ButtonOf(Control::Done).label, "BACK");
    EXPECT_FALSE(dialog->sfxSlider->isVisible);
    ClickAt(boxRect);
    EXPECT_FALSE(dialog->disableHints) << "the hidden box does not react";
    (void)driver.Capture("credits.png");
    Click(Control::Licences);
    EXPECT_EQ(dialog->Shown(), OptionsDialog::View::Licences);
    (void)driver.Capture("credits-fonts-and-libraries.png");

    // From the second page BACK leads straight to the options and not to the first page of
    // credits.
    Click(Control::Done);
    EXPECT_EQ(dialog->Shown(), OptionsDialog::View::Options);
    EXPECT_FALSE(dialog->Closing()) << "BACK returns to the options";
    EXPECT_EQ(ButtonOf(Control::Done).label, "DONE");
    EXPECT_TRUE(dialog->sfxSlider->isVisible);
    // The same click now works, which shows that it had no effect before because the box was
    // hidden and not because it missed.
    ClickAt(boxRect);
    EXPECT_TRUE(dialog->disableHints);
}

TEST_F(OptionsFlowTest, TheWebLinkOpensTheAddressOfTheSettings) {
    StartGame();
    ASSERT_NE(Open(), nullptr);
    Click(Control::WebSite);
    // Stops here if nothing was opened, since the next line reads the first entry.
    ASSERT_EQ(app.opened.size(), 1u);
    // rfind with position 0 can match at the start alone, so this tests the prefix.
    EXPECT_EQ(app.opened[0].rfind("https://", 0), 0u) << app.opened[0];

    // Changed while the dialog is open: the address is looked up at each click, not kept from when
    // the dialog was built.
    app.settings.Set("WebSite", "https://example.org/more");
    Click(Control::WebSite);
    EXPECT_EQ(app.opened.back(), "https://example.org/more");
}

TEST_F(OptionsFlowTest, TheHighScoreScreenLiesAboveTheDialogAndReturnsToIt) {
    StartGame();
    // The name ends in a control byte and a byte outside ASCII, and its length of 5 is given
    // outright. The display name below shows a question mark for each of the two. The score has to
    // lead its table, as the name is read back at index 0.
    app.highScores[1].InsertScore(77000, std::string("Bad\x01\xff", 5));
    OptionsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Click(Control::HighScores);
    auto* screen = driver.FindWidget<HighScoreScreen>();
    ASSERT_NE(screen, nullptr);
    // Waits until the screen is fully opaque before its button and picture are checked.
    ASSERT_TRUE(driver.RunUntil([screen] { return screen->stage.alpha == 255; }, 400));
    driver.RunTicks(2);
    // The button ends the widget list, above the screen and the dialog, so the click below reaches
    // it.
    EXPECT_EQ(app.widgetManager->widgets.back(), screen->returnButton.get());
    (void)driver.Capture("high-scores.png");
    EXPECT_EQ(app.highScores[1].DisplayName(0), "Bad??");

    const ButtonWidget& back = *screen->returnButton;
    ClickAt({back.x, back.y, back.width, back.height});
    // Searches for the screen again each time and does not use the old pointer, which may no
    // longer be valid once the screen has gone.
    ASSERT_TRUE(driver.RunUntil([this] { return driver.FindWidget<HighScoreScreen>() == nullptr; }, 400));
    // The same pointer as before, so the dialog stayed open and was not closed and built anew.
    EXPECT_EQ(Dialog(), dialog) << "the options are still open";
    // The screen has left no pause of its own behind; the one counted is the dialog's.
    EXPECT_EQ(app.pausingDialogCount, 1);
    Click(Control::Done);
    ASSERT_TRUE(RunUntilGone());
}

// The opening doors show what lies beneath between them, as it was, never the doors' own edges again.
TEST_F(OptionsFlowTest, TheHighScoreScreensDoorsOpenOntoTheDialogAsItWas) {
    StartGame();
    OptionsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // Lets the dialog settle, as this frame is the standard for what must show between the doors.
    driver.RunTicks(5);
    const Frame before = driver.Capture();
    Click(Control::HighScores);
    auto* screen = driver.FindWidget<HighScoreScreen>();
    ASSERT_NE(screen, nullptr);
    // The return button appears when the screen has finished coming in; Escape then starts the
    // doors opening.
    ASSERT_TRUE(driver.RunUntil([screen] { return screen->returnButton->isVisible; }, 400));
    driver.PressKey(SDLK_ESCAPE);
    // Waits for a gap wide enough to compare, but catches the doors while they are still on their
    // way.
    ASSERT_TRUE(driver.RunUntil([screen] { return screen->stage.doorOffset >= 100; }, 400));
    const int gap = screen->stage.doorOffset;
    const Frame opening = driver.Capture("high-scores-doors-opening.png");
    // Below the dialog the paused board shows through the gap.
    const Rect between(303 - gap / 2, 415, gap, 50);
    EXPECT_EQ(opening.CountDifferences(before, between), 0);
}

// From the keyboard the screen takes the keys, so none reaches the options hidden beneath; Escape
// and Enter return from it to the options, which have the keyboard again.
TEST_F(OptionsFlowTest, TheHighScoreScreenTakesTheKeysAndGivesThemBackToTheOptions) {
    StartGame();
    // Opens with a key and waits for Arrived(), so the mouse plays no part in this test.
    driver.PressKey('o');
    ASSERT_TRUE(driver.RunUntil([this] { return Dialog() != nullptr && Dialog()->Arrived(); }, 40));
    OptionsDialog* dialog = Dialog();
    // Steps the mark on until it reaches the button, without relying on the order of the controls;
    // the limit of 20 ends the loop if it never does.
    for (int tabs = 0; tabs < 20 && !ButtonOf(Control::HighScores).focusMarked; ++tabs) {
        driver.PressKey(SDLK_TAB);
        driver.RunTicks(2);
    }
    ASSERT_TRUE(ButtonOf(Control::HighScores).focusMarked);
    // Each round opens the screen with Enter from the marked button and leaves it with the key
    // under test, so the second round also needs the mark to have stayed in place.
    for (const int32_t key : {SDLK_ESCAPE, SDLK_RETURN}) {
        SCOPED_TRACE(key);
        driver.PressKey(SDLK_RETURN);
        driver.RunTicks(2);
        auto* screen = driver.FindWidget<HighScoreScreen>();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(app.widgetManager->focusWidget, screen);
        ASSERT_TRUE(driver.RunUntil([screen] { return screen->returnButton->isVisible; }, 400));
        driver.PressKey(key);
        ASSERT_TRUE(driver.RunUntil([this] { return driver.FindWidget<HighScoreScreen>() == nullptr; }, 400));
        EXPECT_EQ(Dialog(), dialog);
        // In the Enter round the key must not press the marked button again, and in the Escape
        // round it must not close the dialog.
        EXPECT_FALSE(dialog->Closing()) << "the key did not reach the options";
        EXPECT_EQ(app.widgetManager->focusWidget, dialog);
    }
    // Once the dialog has the keyboard again, the same key does close it.
    driver.PressKey(SDLK_ESCAPE);
    EXPECT_TRUE(RunUntilGone());
}

} // namespace
