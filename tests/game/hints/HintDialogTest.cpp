// The tips over a running game, headless through the driver: what opens them, the pause they hold,
// Continue and the "don't show" box, tips off, and that every text fits its panel.
#include "AppDriver.h"
#include "GameTestSupport.h"

#include "framework/fonts/ImageFont.h"
#include "framework/widgets/WidgetManager.h"
#include "game/board/BoardWidget.h"
#include "game/board/Hints.h"
#include "game/board/PlayField.h"
#include "game/board/PlayFieldWidget.h"
#include "game/hints/HintDialog.h"
#include "game/hints/HintTable.h"
#include "game/screens/ScreenText.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

using namespace Kivo;
using namespace Kivo::Testing;

namespace {

class HintDialogTest : public GameTesting::GameFolders {
protected:
    // No run in these tests can reach this stop tick.
    HintDialogTest() { app.stopTick = std::numeric_limits<int>::max(); }

    // Loading has to finish before a game is started; afterwards the tests can reach the rules
    // through app.board.
    void StartGame() {
        ASSERT_TRUE(driver.Start());
        ASSERT_TRUE(driver.RunUntilLoaded());
        app.gameType = 0;
        app.StartNewGame();
        ASSERT_NE(app.board, nullptr);
    }
    // Null when no tip is open, which is what RunUntilGone waits for.
    HintDialog* Hint() const { return driver.FindWidget<HintDialog>(); }
    int LevelTicks() const { return app.board->Rules().Field().levelStats.ticks; }
    bool RunUntilGone() {
        return driver.RunUntil([this] { return Hint() == nullptr; }, 10);
    }
    // Presses the middle of the rectangle, then gives the game two ticks to act on it.
    void ClickAt(const Rect& r) {
        driver.Click(r.x + r.width / 2, r.y + r.height / 2);
        driver.RunTicks(2);
    }
    // Repeats the dialog's own layout in screen coordinates, so it must change along with it. For
    // a panel at 120, 150 of 305 x 135 the button starts at 120 + 305 - 85 = 340 and 150 + 135 -
    // 30 = 255, and the click lands on 375, 262.
    static Rect ContinueOf(const HintDialog& d) {
        const Rect& p = d.Panel();
        return {p.x + p.width - 85, p.y + p.height - 30, 70, 15};
    }
    // Measured from the panel's bottom left corner: the same panel has its box at 132, 254.
    static Rect CheckBoxOf(const HintDialog& d) {
        const Rect& p = d.Panel();
        return {p.x + 12, p.y + p.height - 31, 19, 19};
    }

    GameTesting::HeadlessGame app;
    // Declared after app because it is built on it: members are constructed in this order and
    // destroyed in reverse, so the driver goes first.
    AppDriver driver{app};
};

TEST_F(HintDialogTest, TheFirstTipOfAGamePausesItOnceAndContinueResumesIt) {
    StartGame();
    // Nothing asks for this tip here; it has to open by itself in the running game.
    HintDialog* hint = driver.RunUntilWidget<HintDialog>(2000);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->HintId(), HINT_PLAYING);
    EXPECT_EQ(app.pausingDialogCount, 1);
    EXPECT_EQ(app.widgetManager->modalWidget, hint);
    EXPECT_TRUE(hint->HasCheckBox());
    const int ticks = LevelTicks();
    driver.RunTicks(40); // faded in fully
    EXPECT_EQ(LevelTicks(), ticks) << "the board stands still under the tip";
    (void)driver.Capture("hint-playing.png");

    ClickAt(ContinueOf(*hint));
    ASSERT_TRUE(RunUntilGone());
    driver.RunTicks(1);
    EXPECT_EQ(app.pausingDialogCount, 0);
    EXPECT_EQ(app.widgetManager->modalWidget, nullptr);
    EXPECT_EQ(app.widgetManager->focusWidget, static_cast<Widget*>(&app.board->FieldWidget()));
    // Two separate records: hintShown belongs to this game's field and is set by the tip having
    // been shown, while gameHints outlives the game and changes only with a ticked box.
    EXPECT_EQ(app.board->Rules().Field().hintShown[HINT_PLAYING], 1);
    EXPECT_EQ(app.gameHints[HINT_PLAYING], 0) << "only the box remembers a tip for good";
    const int resumed = LevelTicks();
    driver.RunTicks(200);
    EXPECT_GT(LevelTicks(), resumed);
    // Another tip may well have opened during the 200 ticks, so the id is checked instead of
    // demanding that no tip is there.
    HintDialog* again = Hint();
    EXPECT_TRUE(again == nullptr || again->HintId() != HINT_PLAYING) << "a tip opens once a game";
}

TEST_F(HintDialogTest, TheBoxTogglesOnEachPressAndATickedTipStaysHiddenAfterARestart) {
    StartGame();
    app.ShowHint(HINT_DANGER);
    HintDialog* hint = Hint();
    ASSERT_NE(hint, nullptr);
    driver.RunTicks(40);
    ClickAt(CheckBoxOf(*hint));
    ClickAt(CheckBoxOf(*hint));
    EXPECT_FALSE(hint->DontShowAgain()) << "pressed twice, the box is clear again";
    ClickAt(CheckBoxOf(*hint));
    EXPECT_TRUE(hint->DontShowAgain());
    (void)driver.Capture("hint-ticked.png");
    ClickAt(ContinueOf(*hint));
    ASSERT_TRUE(RunUntilGone());
    EXPECT_EQ(app.gameHints[HINT_DANGER], 1);
    // The first game is shut down before the second starts, so that its settings are there to be
    // read. Both games use the same folders from the fixture.
    app.Shutdown();

    GameTesting::HeadlessGame next;
    // This game does not come from the fixture's constructor, so it needs the stop tick set by
    // hand.
    next.stopTick = std::numeric_limits<int>::max();
    AppDriver nextDriver{next};
    ASSERT_TRUE(nextDriver.Start());
    EXPECT_EQ(next.gameHints[HINT_DANGER], 1) << "remembered through settings.cfg";
    ASSERT_TRUE(nextDriver.RunUntilLoaded());
    next.StartNewGame();
    next.ShowHint(HINT_DANGER);
    // Even a tip that will not be seen takes the pause when asked for, and must give it back when
    // it goes.
    EXPECT_EQ(next.pausingDialogCount, 1);
    nextDriver.RunTicks(2);
    EXPECT_EQ(nextDriver.FindWidget<HintDialog>(), nullptr) << "gone on its first tick, never seen";
    EXPECT_EQ(next.pausingDialogCount, 0);
}

TEST_F(HintDialogTest, WithTipsOffNothingShowsAndThePauseReturns) {
    StartGame();
    app.disableHints = true;
    // One tip with a "don't show" box and one explanation panel without, as the switch must
    // silence both kinds.
    for (int id : {int(HINT_PLAYING), int(HINT_GEIGER_INFO)}) {
        SCOPED_TRACE(id);
        app.ShowHint(id);
        driver.RunTicks(2);
        EXPECT_EQ(Hint(), nullptr);
        EXPECT_EQ(app.pausingDialogCount, 0);
    }
}

TEST_F(HintDialogTest, ExplanationPanelsHaveNoBoxAndOpenAgainAndAgain) {
    StartGame();
    // The second round shows that closing the panel leaves no mark that would keep it from opening
    // again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        app.ShowHint(HINT_GEIGER_INFO);
        HintDialog* hint = Hint();
        ASSERT_NE(hint, nullptr);
        EXPECT_FALSE(hint->HasCheckBox());
        driver.RunTicks(40);
        ClickAt(ContinueOf(*hint));
        ASSERT_TRUE(RunUntilGone());
    }
    EXPECT_EQ(app.gameHints[HINT_GEIGER_INFO], 0);
}

// The tip is drawn translucent over the paused board; lighting Continue up and down repaints it
// over the board again, not over its own last drawing, so the backdrop stays as dark as it began.
TEST_F(HintDialogTest, TheTipStaysTranslucentAsContinueLightsUpAndGoesOut) {
    StartGame();
    ASSERT_TRUE(driver.RunUntil([this] { return LevelTicks() > 0; }, 2000));
    // The game's opening tip may already be up by now; it is closed so that only the tip under
    // test is on the screen.
    if (HintDialog* first = Hint()) {
        ClickAt(ContinueOf(*first));
        ASSERT_TRUE(RunUntilGone());
    }
    // Clear of the button, so the reference frame is taken with Continue unlit.
    const Point away(630, 470);
    driver.MoveMouse(away.x, away.y);
    app.ShowHint(HINT_GEIGER_INFO);
    HintDialog* hint = Hint();
    ASSERT_NE(hint, nullptr);
    // The fade-in must be over before the reference frame, or the fade itself would count as a
    // difference.
    driver.RunTicks(40);
    const Frame shown = driver.Capture();
    const Rect button = ContinueOf(*hint);
    // Drawing the tip over itself would darken it a little more each time, so several rounds make
    // even a slight change add up.
    for (int i = 0; i < 5; ++i) {
        driver.MoveMouse(button.x + 5, button.y + 5);
        driver.RunTicks(2);
        driver.MoveMouse(away.x, away.y);
        driver.RunTicks(2);
    }
    // The whole screen can be compared, not just the panel, because the paused board does not move
    // between the two frames.
    EXPECT_EQ(driver.Capture("hint-after-hovers.png").CountDifferences(shown, {0, 0, 640, 480}), 0);
}

TEST_F(HintDialogTest, EnterOrEscapeContinuesFromTheKeyboard) {
    StartGame();
    for (int32_t key : {int32_t(SDLK_RETURN), int32_t(SDLK_ESCAPE)}) {
        SCOPED_TRACE(key);
        app.ShowHint(HINT_GEIGER_INFO);
        ASSERT_NE(Hint(), nullptr);
        driver.RunTicks(2);
        driver.PressKey(key);
        driver.RunTicks(2);
        ASSERT_TRUE(RunUntilGone());
        driver.RunTicks(1);
        // The count must be back at zero before the next key's round opens the tip again.
        EXPECT_EQ(app.pausingDialogCount, 0);
    }
}

// The level-complete screen does not pause the board, so the bomb's tip can open over it (the
// level's last molecule charged the bomb); once the tip has gone the screen is modal again and has
// the keyboard, and the board beneath takes neither clicks nor keys.
TEST_F(HintDialogTest, ATipOverTheLevelCompleteScreenGivesItBackItsHoldOnTheInput) {
    StartGame();
    ASSERT_TRUE(driver.RunUntil([this] { return LevelTicks() > 0; }, 2000));
    if (HintDialog* first = Hint()) {
        ClickAt(ContinueOf(*first));
        ASSERT_TRUE(RunUntilGone());
    }
    Board& rules = app.board->Rules();
    // One more than the capacity, so the level is complete whatever the progress was before.
    rules.progress.Add(rules.progress.capacity + 1, 0);
    ASSERT_TRUE(driver.RunUntil([this] { return app.levelComplete != nullptr; }, 600));
    // Kept to show later that the very same screen is still there, not a new one opened in its
    // place.
    Widget* levelComplete = app.levelComplete;
    EXPECT_EQ(app.widgetManager->modalWidget, levelComplete);
    // Adds a full charge on top of whatever the bomb already has; the tip then has to open by
    // itself over the screen.
    rules.AddBombCharge(BOMB_CHARGE_READY);
    HintDialog* hint = driver.RunUntilWidget<HintDialog>(300);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->HintId(), HINT_BOMB_READY);
    EXPECT_EQ(app.widgetManager->modalWidget, hint);
    driver.RunTicks(40);

    ClickAt(ContinueOf(*hint));
    ASSERT_TRUE(RunUntilGone());
    driver.RunTicks(1);
    EXPECT_EQ(app.levelComplete, levelComplete);
    EXPECT_EQ(app.widgetManager->modalWidget, levelComplete);
    EXPECT_EQ(app.widgetManager->focusWidget, levelComplete);
}

TEST_F(HintDialogTest, LeavingTheGameForAMenuClosesTheTip) {
    StartGame();
    app.ShowHint(HINT_COMBOS);
    ASSERT_NE(Hint(), nullptr);
    // The tip is never clicked: the change of screen alone has to close it and release its pause.
    app.ShowMainMenu(false);
    ASSERT_TRUE(RunUntilGone());
    driver.RunTicks(1);
    EXPECT_EQ(app.pausingDialogCount, 0);
}

TEST_F(HintDialogTest, ATipStillOpenWhenTheProgramEndsGoesWithIt) {
    // The sanitizer build's leak check sees a tip that is never deleted.
    auto game = std::make_unique<GameTesting::HeadlessGame>();
    game->stopTick = std::numeric_limits<int>::max();
    {
        // The driver refers to the game, so the inner block ends it before the game is deleted.
        AppDriver gameDriver{*game};
        ASSERT_TRUE(gameDriver.Start());
        ASSERT_TRUE(gameDriver.RunUntilLoaded());
        game->StartNewGame();
        game->ShowHint(HINT_COMBOS);
        gameDriver.RunTicks(2);
        ASSERT_NE(gameDriver.FindWidget<HintDialog>(), nullptr);
        // No tick runs between here and the deletion, so the open tip cannot go the usual way and
        // has to be freed by the shutdown or the game's destruction.
        game->Shutdown();
    }
    game.reset();
}

TEST_F(HintDialogTest, EveryTipsTextFitsInsideItsPanelInTheHintFont) {
    StartGame();
    Font* font = app.fonts.levelFont.get();
    ASSERT_NE(font, nullptr);
    constexpr int LEFT = 14;       // text starts here inside the panel
    constexpr int FRAME = 10;      // the frame's right bar
    constexpr int BUTTON_ROW = 31; // the box and Continue, up from the panel's bottom
    constexpr int CONTINUE = 85;   // Continue's left, back from the panel's right
    for (int id = 0; id < HINT_COUNT; ++id) {
        SCOPED_TRACE(id);
        const HintEntry& entry = HintFor(id);
        // Only the panel's width and height matter below, so any molecule position will do.
        const Rect panel = entry.nearMolecule ? MoleculeHintPanel(320, 240) : entry.panel;
        // Leaves 14 pixels free on the right: in a panel 305 wide the title must end by 291, so it
        // can be 277 wide at most.
        EXPECT_LE(LEFT + TextWidth(font, entry.title), panel.width - 12 - 2) << entry.title;
        for (const HintLine& line : entry.lines) {
            const int right = LEFT + TextWidth(font, line.text);
            EXPECT_LE(right, panel.width - FRAME) << line.text;
            // A line may hang into the button row only where no button is: beside Continue, and
            // not above a box it would run into.
            const int rowTop = panel.height - BUTTON_ROW;
            // The offset is the line's baseline, so its descent decides whether it dips into the
            // row. In a panel 135 high the row starts at 104: a baseline at 100 with a descent of
            // 5 reaches 105 and must end left of Continue. Where there is a box, only the descent
            // may hang in, never the baseline.
            if (line.offset + font->GetDescent() > rowTop) {
                EXPECT_LT(right, panel.width - CONTINUE) << line.text;
                EXPECT_TRUE(!entry.hasCheckBox || line.offset <= rowTop) << line.text;
            }
            // The highlight must be a literal part of its line; null means the line has none.
            if (line.highlight != nullptr) {
                EXPECT_NE(std::string(line.text).find(line.highlight), std::string::npos) << line.text;
            }
        }
    }
}

// The panel is always 305 x 135. In the left half it starts 20 to the right of the molecule, 100 +
// 20 = 120; in the right half it starts 340 to the left, 500 - 340 = 160, which leaves a gap of
// 35. Its top is 50 above the molecule. Results off the screen are pulled back: 330 - 340 = -10
// becomes 0, 20 - 50 = -30 becomes 0, and 460 - 50 = 410 becomes 480 - 135 = 345.
TEST(MoleculeHintPanel, StaysBesideTheMoleculeAndInsideTheScreen) {
    struct Case {
        const char* what;
        int mx, my;
        Rect panel;
    };
    for (const Case c : {Case{"left half: to its right", 100, 200, {120, 150, 305, 135}},
                         Case{"right half: to its left", 500, 200, {160, 150, 305, 135}},
                         Case{"right but close to the left edge: from 0", 330, 200, {0, 150, 305, 135}},
                         Case{"near the top", 100, 20, {120, 0, 305, 135}},
                         Case{"near the bottom", 100, 460, {120, 345, 305, 135}}}) {
        SCOPED_TRACE(c.what);
        const Rect p = MoleculeHintPanel(c.mx, c.my);
        EXPECT_EQ(p.x, c.panel.x);
        EXPECT_EQ(p.y, c.panel.y);
        EXPECT_EQ(p.width, c.panel.width);
        EXPECT_EQ(p.height, c.panel.height);
    }
}

} // namespace
