// From the title screen's play link through the main menu into a game, and the game-over screen
// back to the main menu and out of the program, run headless through the driver and checked on the
// frames it drew.
#include "AppDriver.h"
#include "GameTestSupport.h"
#include "ScreenChecks.h"

#include "framework/audio/MusicInterface.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/HyperlinkWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/board/BoardWidget.h"
#include "game/screens/MainMenuScreen.h"
#include "game/screens/NewHighScoreDialog.h"
#include "game/screens/TitleScreen.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

using namespace Kivo;
using namespace Kivo::Testing;

namespace {

// The game, noting when a game was asked for.
class MenuGame : public GameTesting::HeadlessGame {
public:
    // Counts the request and then lets the real start run, so a test can check both the number of
    // starts and the board that results.
    void StartNewGame() override {
        ++gamesStarted;
        HeadlessGame::StartNewGame();
    }
    int gamesStarted = 0;
};

using GameTesting::ShowsDoors;

// Takes the game to the title screen and offers waits for the menu's later states. The waits have
// a tick limit, so an animation that gets stuck fails the test instead of hanging it.
class MenuFlowTest : public GameTesting::GameFolders {
protected:
    // Puts the stop tick out of reach, so that the driver calls decide how long a test runs.
    MenuFlowTest() { app.stopTick = std::numeric_limits<int>::max(); }

    void StartAndLoad() {
        ASSERT_TRUE(GameTesting::StartUntilPlayOffered(driver, app));
        driver.RunTicks(2);
    }
    // Null while there is no menu screen, which lets tests wait for it to appear. The other
    // helpers use the result unchecked, so a test must have waited for the menu first.
    MainMenuScreen* Menu() const { return dynamic_cast<MainMenuScreen*>(app.menuScreen.get()); }
    void RunUntilArrived() {
        // The stage has arrived when its alpha reaches 255; the two further ticks let it settle
        // before a frame is captured or a button is clicked.
        ASSERT_TRUE(driver.RunUntil([this] { return Menu()->stage.alpha == 255; }, 400));
        driver.RunTicks(2);
    }
    // The score earned a place (every score does on a new day): the name dialog that opens over the
    // game-over screen is cancelled.
    void CancelNameDialog() {
        ASSERT_TRUE(
            driver.RunUntil([this] { return driver.FindWidget<NewHighScoreDialog>() != nullptr; }, 200));
        driver.FindWidget<NewHighScoreDialog>()->Close();
        // Waits until the dialog has really gone, so that it cannot take the click meant for a
        // menu button.
        ASSERT_TRUE(
            driver.RunUntil([this] { return driver.FindWidget<NewHighScoreDialog>() == nullptr; }, 40));
    }
    // Clicks the centre of the button through the driver instead of calling its handler, so a
    // covered button makes the test fail. A failed ASSERT in here leaves this helper, not the test
    // that called it.
    void ClickButton(MenuButton which) {
        const ButtonWidget* b = Menu()->Button(which);
        ASSERT_NE(b, nullptr);
        driver.Click(b->x + b->width / 2, b->y + b->height / 2);
        driver.RunTicks(2);
    }
    MenuGame app;
    // Refers to app, so it has to be declared after it.
    AppDriver driver{app};
};

TEST_F(MenuFlowTest, TheDoorsCloseOverTheTitleThePanelDropsAndAButtonStartsAGame) {
    StartAndLoad();
    // Captured before the click, to be compared with what still shows between the closing doors.
    const Frame title = driver.Capture();
    const HyperlinkWidget& link = *app.titleScreen->playLink;
    driver.Click(link.x + link.width / 2, link.y + link.height / 2);
    ASSERT_TRUE(driver.RunUntil([this] { return Menu() != nullptr; }, 5));

    // doorOffset falls to 0 as the doors close; below 150 they stand partly closed, with a gap in
    // the middle.
    ASSERT_TRUE(driver.RunUntil([this] { return Menu()->stage.doorOffset < 150; }, 47));
    driver.RunTicks(1);
    const Frame closing = driver.Capture("menu-doors-closing.png");
    EXPECT_EQ(closing.ColorAt(320, 240), title.ColorAt(320, 240)) << "the title shows between the doors";
    // The doors are still shifted by their offset, so the comparison needs it; the closed doors
    // further down are checked without one.
    EXPECT_TRUE(ShowsDoors(closing, 10, 240, Menu()->stage.doorOffset));

    ASSERT_TRUE(driver.RunUntil([this] { return Menu()->stage.doorsClosedOnce; }, 47));
    driver.RunTicks(1);
    const Frame closed = driver.Capture("menu-doors-closed.png");
    // The title screen is gone once the closed doors hide it.
    EXPECT_EQ(app.titleScreen, nullptr);
    // Columns 302 and 303 are neighbours, so a gap between them would be noticed.
    for (const Point p : {Point(10, 240), Point(302, 240), Point(303, 240), Point(630, 470)}) {
        EXPECT_TRUE(ShowsDoors(closed, p.x, p.y)) << p.x << ", " << p.y;
    }

    ASSERT_TRUE(driver.RunUntil([this] { return Menu()->stage.PanelY() > -200; }, 200));
    driver.RunTicks(1);
    (void)driver.Capture("menu-panel-dropping.png");
    RunUntilArrived();
    const Frame menu = driver.Capture("menu.png");
    EXPECT_FALSE(ShowsDoors(menu, 320, 30)) << "the panel hangs over the doors";
    EXPECT_TRUE(ShowsDoors(menu, 20, 240));

    // An idle menu draws nothing until the mouse comes over a button.
    const int draws = app.drawCount;
    driver.RunTicks(50);
    EXPECT_EQ(app.drawCount, draws);
    driver.MoveMouse(300, 128);
    driver.RunTicks(2);
    const Frame hovered = driver.Capture("menu-hover-strategy.png");
    // Compares the same spot with and without the mouse over it; the button has to become clearly
    // redder, while the other one must not change at all.
    EXPECT_GT(hovered.ColorAt(300, 128).red, menu.ColorAt(300, 128).red + 40);
    EXPECT_EQ(hovered.ColorAt(300, 230), menu.ColorAt(300, 230)) << "ACTION stays as it was";

    ClickButton(MenuButton::StrategyExpert);
    EXPECT_EQ(app.gamesStarted, 1);
    EXPECT_EQ(app.gameType, 0);
    EXPECT_EQ(app.expertMode, 1);
    ASSERT_NE(app.board, nullptr);
    // The offset grows again while the doors open, so passing 100 catches them part of the way.
    ASSERT_TRUE(driver.RunUntil([this] { return Menu()->stage.doorOffset > 100; }, 200));
    (void)driver.Capture("menu-doors-opening.png");
    // The flag comes first and the menu's removal follows within two ticks, so the two are waited
    // for in this order.
    ASSERT_TRUE(driver.RunUntil([this] { return app.menuDoorsOpen; }, 200));
    ASSERT_TRUE(driver.RunUntil([this] { return app.menuScreen == nullptr; }, 2))
        << "the board removes the menu";
    driver.RunTicks(1);
    EXPECT_FALSE(app.music->IsPlaying(1));
    const Frame board = driver.Capture("menu-doors-open.png");
    EXPECT_FALSE(ShowsDoors(board, 10, 240));
    EXPECT_EQ(app.errors, std::vector<std::string>{});
}

TEST_F(MenuFlowTest, AGameThatEndsBringsTheGameOverScreenOverItsBoardAndPlayAgainStartsTheNextOne) {
    StartAndLoad();
    app.gameType = 1;
    // Started directly, without the menu, but still counted: PLAY AGAIN below therefore brings the
    // count to 2.
    app.StartNewGame();
    driver.RunTicks(100);
    // Set before the game ends, so that the statistics handed to the game-over screen carry it.
    app.board->Rules().score = 2500;
    app.board->Rules().Field().EndGame(0);
    ASSERT_TRUE(driver.RunUntil([this] { return Menu() != nullptr; }, 700));
    EXPECT_TRUE(Menu()->gameOver);
    EXPECT_EQ(Menu()->statistics.score, 2500);
    ASSERT_TRUE(driver.RunUntil([this] { return Menu()->stage.doorOffset < 120; }, 47));
    (void)driver.Capture("game-over-doors-closing.png");
    RunUntilArrived();
    CancelNameDialog();
    // The ended game's board stays visible while the doors close and is gone after that.
    EXPECT_EQ(app.board, nullptr);
    (void)driver.Capture("game-over-after-a-game.png");

    ClickButton(MenuButton::PlayAgain);
    EXPECT_EQ(app.gamesStarted, 2);
    EXPECT_EQ(app.gameType, 1);
    ASSERT_TRUE(driver.RunUntil([this] { return app.menuScreen == nullptr; }, 200));
    EXPECT_NE(app.board, nullptr);
    EXPECT_EQ(app.errors, std::vector<std::string>{});
}

// Until the doors have closed the buttons lie beneath the screen, out of the mouse's reach, and the
// keyboard's too: PLAY AGAIN then would have opened the doors onto the ended game's own board.
TEST_F(MenuFlowTest, KeysWaitForTheDoorsToCloseBeforeTheyWorkTheButtons) {
    StartAndLoad();
    app.disableHints = true;
    app.StartNewGame();
    driver.RunTicks(100);
    app.board->Rules().Field().EndGame(0);
    ASSERT_TRUE(driver.RunUntil([this] { return Menu() != nullptr; }, 700));
    // Two Tabs and Enter reach PLAY AGAIN. The same keys are sent before and after the doors
    // close, so a different result can come just from the doors.
    const auto playAgainByKeys = [this] {
        for (const int32_t key : {SDLK_TAB, SDLK_TAB, SDLK_RETURN}) {
            driver.PressKey(key);
            driver.RunTicks(2);
        }
    };
    playAgainByKeys();
    // Without this check the expectations below could pass or fail for the wrong reason, since the
    // keys themselves take some ticks.
    ASSERT_GT(Menu()->stage.doorOffset, 0) << "the doors are still closing";
    EXPECT_FALSE(Menu()->leaving);
    EXPECT_EQ(app.gamesStarted, 1);

    ASSERT_TRUE(driver.RunUntil([this] { return Menu()->stage.doorsClosedOnce; }, 60));
    EXPECT_EQ(app.board, nullptr);
    playAgainByKeys();
    EXPECT_TRUE(Menu()->leaving);
    EXPECT_EQ(app.gamesStarted, 2);
    ASSERT_TRUE(driver.RunUntil([this] { return app.menuScreen == nullptr; }, 200));
    ASSERT_NE(app.board, nullptr);
    // Shows that the board belongs to a fresh game and is not the ended one.
    EXPECT_FALSE(app.board->Rules().Field().gameOver);
}

TEST_F(MenuFlowTest, TheGameOverScreenTurnsIntoTheMainMenuAndQuitEndsTheRun) {
    StartAndLoad();
    app.highScores[0].InsertScore(31000, "Curie");
    // Builds the screen directly from made-up statistics. No game is played, which is why the
    // count of started games is still 0 at the end.
    auto screen = std::make_unique<MainMenuScreen>(app, true,
                                                   FinalStatistics{.score = 23450,
                                                                   .levelReached = 9,
                                                                   .gameTime = 7300,
                                                                   .atomsCollected = 412,
                                                                   .moleculesMade = 97,
                                                                   .biggestCombo = 5,
                                                                   .bonusMolecules = 4,
                                                                   .bonusUpgrades = 1});
    screen->SetBounds(0, 0, 640, 480);
    // The app takes ownership before the widget manager gets the plain pointer. Bringing the
    // screen to the front puts it above the title, which is still there.
    app.menuScreen = std::move(screen);
    app.widgetManager->AddWidget(app.menuScreen.get());
    app.widgetManager->BringToFront(app.menuScreen.get());
    RunUntilArrived();
    CancelNameDialog();
    const Frame gameOver = driver.Capture("game-over.png");

    ClickButton(MenuButton::MainMenu);
    // Waits for the switch first: alpha may still be 255 from the earlier arrival, and waiting for
    // that alone could succeed at once.
    ASSERT_TRUE(driver.RunUntil([this] { return !Menu()->switchingToMenu; }, 200));
    RunUntilArrived();
    const Frame menu = driver.Capture("game-over-then-menu.png");

    ClickButton(MenuButton::Quit);
    EXPECT_TRUE(app.isShutDown);
    // A pass after shutdown returns false, which tells the caller to stop running the loop.
    EXPECT_FALSE(app.RunPass());
    EXPECT_EQ(app.gamesStarted, 0);
}

} // namespace
