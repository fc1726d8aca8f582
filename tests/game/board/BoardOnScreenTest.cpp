// A game on the screen through the real loop, headless: the menu starts it and goes, the board
// plays, pauses on the space bar and ends on the game-over screen; frames are captured on the way.
#include "AppDriver.h"
#include "tests/game/app/GameTestSupport.h"

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/HyperlinkWidget.h"
#include "game/board/BoardLayout.h"
#include "game/board/BoardWidget.h"
#include "game/board/PlayFieldWidget.h"
#include "game/screens/MainMenuScreen.h"
#include "game/screens/TitleScreen.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Kivo;
using namespace Kivo::Testing;

namespace {

class BoardOnScreenTest : public GameTesting::GameFolders {
protected:
    BoardOnScreenTest() { app.stopTick = std::numeric_limits<int>::max(); }

    MainMenuScreen* Menu() const { return dynamic_cast<MainMenuScreen*>(app.menuScreen.get()); }
    // Title, main menu, STRATEGY, until the menu's doors have opened onto the board.
    void StartStrategyGame() {
        ASSERT_TRUE(driver.Start());
        ASSERT_TRUE(driver.RunUntilLoaded());
        ASSERT_TRUE(driver.RunUntil([this] { return app.titleScreen->playOffered; }, 10));
        const HyperlinkWidget& link = *app.titleScreen->playLink;
        driver.Click(link.x + link.width / 2, link.y + link.height / 2);
        ASSERT_TRUE(driver.RunUntil([this] { return Menu() != nullptr && Menu()->stage.alpha == 255; }, 600));
        driver.RunTicks(2);
        const ButtonWidget* strategy = Menu()->Button(MenuButton::Strategy);
        driver.Click(strategy->x + strategy->width / 2, strategy->y + strategy->height / 2);
        ASSERT_TRUE(driver.RunUntil([this] { return app.menuDoorsOpen; }, 300));
    }
    BoardWidget& Widget() const { return *app.board; }
    Atom* Place(int kind, int x, int y) {
        PlayField& field = Widget().Rules().Field();
        Atom* atom = field.CreateAtom(kind, true);
        atom->PlaceAt(x, y, false);
        atom->arriving = false;
        atom->fadeIn = 255;
        return atom;
    }

    GameTesting::HeadlessGame app;
    AppDriver driver{app};
};

TEST_F(BoardOnScreenTest, TheOpenedMenuGoesAndTheBoardPlaysPausesAndEndsOnTheGameOverScreen) {
    StartStrategyGame();
    ASSERT_NE(app.board, nullptr);
    driver.RunTicks(2);
    EXPECT_EQ(app.menuScreen, nullptr) << "the board removes the menu once its doors are open";
    Board& rules = Widget().Rules();
    ASSERT_TRUE(driver.RunUntil([&] { return rules.Field().gridLit; }, 1500));
    rules.Field().hintShown.fill(1);

    // A busy moment: a molecule dissolving among many atoms, the bomb going off.
    for (int x = 0; x < GRID_COLUMNS; ++x) {
        for (int y = 0; y < GRID_ROWS; ++y) {
            if (rules.Field().AtomAt(x, y) == nullptr && (x + y) % 3 != 0 &&
                !(x >= 3 && x <= 4 && y >= 3 && y <= 4)) {
                Place((x * 2 + y) % 5, x, y);
            }
        }
    }
    for (auto [x, y] : {std::pair{3, 3}, {4, 3}, {3, 4}, {4, 4}}) {
        if (Atom* old = rules.Field().AtomAt(x, y)) {
            old->RemoveFromGrid();
            old->displaced = true;
        }
        Place(6, x, y);
    }
    ASSERT_TRUE(rules.Field().CheckMolecules());
    rules.AddBombCharge(BOMB_CHARGE_MAX);
    driver.RunTicks(5);
    rules.FireBomb();
    ASSERT_TRUE(rules.bomb.firing);
    driver.MoveMouse(390, 30);
    driver.RunTicks(BOMB_FIRST_DELAY + 12);
    const Frame busy = driver.Capture("board-busy.png");
    EXPECT_GT(rules.score, 0);
    EXPECT_TRUE(rules.bomb.shaking);
    EXPECT_FALSE(Widget().tooltipText.empty());

    // The space bar pauses: ticks stop and the pause texts cover the grid.
    const int ticks = rules.Field().levelStats.ticks;
    driver.MoveMouse(400, 240);
    driver.RunTicks(1);
    const Frame playing = driver.Capture();
    driver.PressKey(' ');
    driver.RunTicks(20);
    EXPECT_TRUE(Widget().FieldWidget().Paused());
    EXPECT_EQ(rules.Field().levelStats.ticks, ticks + 1);
    const Frame paused = driver.Capture("board-paused.png");
    EXPECT_GT(playing.CountDifferences(paused, FIELD_BOUNDS), FIELD_WIDTH * FIELD_HEIGHT / 2)
        << "the grid is dimmed";
    EXPECT_EQ(paused.CountDifferences(playing, {0, 0, FIELD_X, 480}), 0) << "nothing moves beside it";
    const int draws = app.drawCount;
    driver.RunTicks(50);
    EXPECT_EQ(app.drawCount, draws) << "a paused game is not drawn again";
    driver.PressKey(' ');
    driver.RunTicks(5);
    EXPECT_GT(rules.Field().levelStats.ticks, ticks + 1);
    EXPECT_EQ(app.pausingDialogCount, 0);

    rules.Field().EndGame(0);
    driver.RunTicks(GAME_OVER_CLEAR_TICK + 150);
    (void)driver.Capture("board-game-over.png");
    ASSERT_TRUE(driver.RunUntil([this] { return Menu() != nullptr; }, GAME_OVER_END_TICK));
    EXPECT_TRUE(Menu()->gameOver);
    EXPECT_EQ(app.mainMenuRequests, (std::vector<bool>{false, true}));
    ASSERT_TRUE(driver.RunUntil([this] { return Menu()->stage.alpha == 255; }, 600));
    (void)driver.Capture("game-over-screen.png");
    EXPECT_EQ(app.errors, std::vector<std::string>{});
}

} // namespace
