// Whole games played as a player would, headless through the driver: from the title through the
// main menu into a game, a molecule, a full grid, the game-over screen, the next game and out of the
// program, checked on the frames drawn at each step.
#include "AppDriver.h"
#include "GameTestSupport.h"
#include "ScreenChecks.h"

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/HyperlinkWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/board/BoardLayout.h"
#include "game/board/BoardWidget.h"
#include "game/screens/ConfirmQuitDialog.h"
#include "game/screens/HighScoreTable.h"
#include "game/screens/MainMenuScreen.h"
#include "game/screens/NewHighScoreDialog.h"
#include "game/screens/TitleScreen.h"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace Kivo;
using namespace Kivo::Testing;
using GameTesting::DialogButton;
using GameTesting::ShowsDoors;

namespace {

// A kind for every cell such that no 2 x 2 square holds one kind only.
int MixedKind(int x, int y) {
    return (x + 2 * y) % 4;
}

class WholeGameTest : public GameTesting::GameFolders {
protected:
    WholeGameTest() { app.stopTick = std::numeric_limits<int>::max(); }

    MainMenuScreen* Menu() const { return dynamic_cast<MainMenuScreen*>(app.menuScreen.get()); }
    bool Shown(MenuButton which) const {
        const ButtonWidget* b = Menu()->Button(which);
        return b != nullptr && b->isVisible;
    }
    Board& Rules() const { return app.board->Rules(); }
    PlayField& Field() const { return app.board->Rules().Field(); }

    // Title, its play link, the doors closing and the menu arriving; checks the doors on the way.
    void OpenMainMenu(const std::string& prefix) {
        ASSERT_TRUE(GameTesting::StartUntilPlayOffered(driver, app));
        (void)driver.Capture(prefix + "title.png");
        GameTesting::ClickPlayLink(driver, app);
        ASSERT_TRUE(
            driver.RunUntil([this] { return Menu() != nullptr && Menu()->stage.doorsClosedOnce; }, 100));
        driver.RunTicks(1);
        const Frame closed = driver.Capture(prefix + "doors-closed.png");
        for (const Point p : {Point(10, 240), Point(302, 240), Point(303, 240), Point(630, 470)}) {
            EXPECT_TRUE(ShowsDoors(closed, p.x, p.y)) << p.x << ", " << p.y;
        }
        WaitForPanel();
        const Frame menu = driver.Capture(prefix + "menu.png");
        EXPECT_TRUE(ShowsDoors(menu, 20, 240));
        EXPECT_EQ(driver.FindWidget<TitleScreen>(), nullptr);
        EXPECT_EQ(driver.FindWidget<BoardWidget>(), nullptr);
        for (MenuButton b : {MenuButton::Strategy, MenuButton::StrategyExpert, MenuButton::Action,
                             MenuButton::ActionExpert, MenuButton::Quit}) {
            EXPECT_TRUE(Shown(b)) << int(b);
        }
        EXPECT_FALSE(Shown(MenuButton::Continue)) << "there is no saved game";
        EXPECT_FALSE(Shown(MenuButton::PlayAgain));
    }
    void WaitForPanel() {
        ASSERT_TRUE(
            driver.RunUntil([this] { return Menu() != nullptr && Menu()->stage.alpha == 255; }, 1500));
        driver.RunTicks(2);
    }
    // Presses a menu button and waits for the doors to open onto the board, which removes the menu.
    void StartGameWith(MenuButton which, const std::string& openFrame) {
        const ButtonWidget* b = Menu()->Button(which);
        ASSERT_NE(b, nullptr);
        driver.Click(b->x + b->width / 2, b->y + b->height / 2);
        driver.RunTicks(2);
        ASSERT_NE(app.board, nullptr);
        ASSERT_TRUE(driver.RunUntil([this] { return app.menuDoorsOpen && app.menuScreen == nullptr; }, 400));
        driver.RunTicks(1);
        const Frame open = driver.Capture(openFrame);
        EXPECT_FALSE(ShowsDoors(open, 10, 240));
        EXPECT_FALSE(ShowsDoors(open, 320, 240));
        EXPECT_NE(driver.FindWidget<BoardWidget>(), nullptr);
        EXPECT_EQ(driver.FindWidget<MainMenuScreen>(), nullptr);
        ASSERT_TRUE(driver.RunUntil([this] { return Field().gridLit; }, 1500));
        // The tutorial hints would pause the game over the script.
        Field().hintShown.fill(1);
    }
    // A screen point at the centre of a cell, as the player aims.
    static Point CellOnScreen(int x, int y) { return FieldToScreen(CellToPixel(x, y)); }
    void ClickCell(int x, int y) {
        const Point at = CellOnScreen(x, y);
        driver.Click(at.x, at.y);
        driver.RunTicks(2);
    }
    // The script decides what lies on the grid, where the level's random atoms would make it
    // fragile: every atom goes to the vortex, then real atoms of the given kinds are put in.
    void SetUpGrid(const std::vector<std::pair<GridCell, int>>& atoms) {
        PlayField& field = Field();
        while (!field.atoms.Empty()) {
            field.SendToVortex(field.atoms.Get(0));
        }
        for (const auto& [cell, kind] : atoms) {
            Atom* atom = field.CreateAtom(kind, true);
            atom->PlaceAt(cell.x, cell.y, false);
            atom->arriving = false;
            atom->fadeIn = 255;
        }
        field.SetAllLights(LIGHT_FULL);
    }
    // Every cell but `except` holds an atom of MixedKind.
    static std::vector<std::pair<GridCell, int>> NearlyFullGrid(GridCell except) {
        std::vector<std::pair<GridCell, int>> atoms;
        for (int x = 0; x < GRID_COLUMNS; ++x) {
            for (int y = 0; y < GRID_ROWS; ++y) {
                if (GridCell{x, y} != except) {
                    atoms.push_back({{x, y}, MixedKind(x, y)});
                }
            }
        }
        return atoms;
    }
    bool VortexCarriesAtoms() const {
        for (const auto& swirl : app.board->vortex.swirls) {
            if (!swirl->atoms.empty()) {
                return true;
            }
        }
        return false;
    }
    // The meter's upper band at `fraction` shows its green at (x, 22).
    static bool MeterLitAt(const Frame& frame, int x) {
        const Color c = frame.ColorAt(x, 22);
        return c.green > 200 && c.red < 160 && c.blue < 160;
    }
    // Waits through the end sequence to the game-over screen and checks its buttons.
    void WaitForGameOverScreen(const std::string& frameName) {
        ASSERT_TRUE(driver.RunUntil([this] { return Menu() != nullptr; }, GAME_OVER_END_TICK + 10));
        EXPECT_TRUE(Menu()->gameOver);
        WaitForPanel();
        EXPECT_EQ(app.board, nullptr) << "the doors closed over the board";
        const Frame screen = driver.Capture(frameName);
        EXPECT_TRUE(ShowsDoors(screen, 20, 240));
        EXPECT_TRUE(Shown(MenuButton::PlayAgain));
        EXPECT_TRUE(Shown(MenuButton::MainMenu));
        EXPECT_FALSE(Shown(MenuButton::Strategy));
    }
    // The score check opens the new-high-score dialog over the game-over screen; the player types a
    // name and Enter.
    void NameTheHighScore(const std::string& name, int32_t score) {
        ASSERT_TRUE(driver.RunUntil(
            [this] {
                return driver.FindWidget<NewHighScoreDialog>() != nullptr &&
                       driver.FindWidget<NewHighScoreDialog>()->Arrived();
            },
            200));
        (void)driver.Capture(name + "-new-high-score.png");
        driver.TypeText(name);
        driver.PressKey(SDLK_RETURN);
        ASSERT_TRUE(
            driver.RunUntil([this] { return driver.FindWidget<NewHighScoreDialog>() == nullptr; }, 60));
        // Too small for the table, the first score of the day is today's best.
        const HighScoreTable& table = app.highScores[size_t(app.gameType)];
        EXPECT_EQ(table.TodaysBestName(), name);
        EXPECT_EQ(table.TodaysBestScore(), score);
        EXPECT_GT(table.Score(HighScoreTable::PLACES - 1), score);
    }
    void ClickMenuButton(MenuButton which) {
        const ButtonWidget* b = Menu()->Button(which);
        ASSERT_NE(b, nullptr);
        driver.Click(b->x + b->width / 2, b->y + b->height / 2);
        driver.RunTicks(2);
    }
    // The board's MENU button, quitting without saving, onto the main menu; then QUIT ends the run.
    void LeaveThroughTheMainMenu(const std::string& prefix) {
        driver.Click(MENU_BUTTON_BOUNDS.x + 50, MENU_BUTTON_BOUNDS.y + 16);
        driver.RunTicks(2);
        auto* dialog = driver.FindWidget<ConfirmQuitDialog>();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(driver.RunUntil([dialog] { return dialog->Arrived(); }, 100));
        (void)driver.Capture(prefix + "confirm-quit.png");
        const ButtonWidget& quit = DialogButton(*dialog, int(ConfirmQuitDialog::Choice::Quit));
        driver.Click(quit.x + quit.width / 2, quit.y + quit.height / 2);
        ASSERT_TRUE(driver.RunUntil([this] { return Menu() != nullptr; }, 200));
        EXPECT_FALSE(Menu()->gameOver);
        WaitForPanel();
        EXPECT_EQ(app.board, nullptr);
        (void)driver.Capture(prefix + "menu-again.png");
        ClickMenuButton(MenuButton::Quit);
        EXPECT_TRUE(app.isShutDown);
        EXPECT_FALSE(app.RunPass());
    }

    GameTesting::HeadlessGame app{true};
    AppDriver driver{app};
};

TEST_F(WholeGameTest, StrategyFromTheTitleThroughAMoleculeAndAFullGridToTheNextGameAndOut) {
    OpenMainMenu("strategy-");
    StartGameWith(MenuButton::Strategy, "strategy-doors-open.png");
    EXPECT_EQ(app.gameType, 0);
    EXPECT_FALSE(Rules().RealTime());

    // Three atoms of kind 0 in the corner and a fourth to bring there, among mixed kinds.
    SetUpGrid({{{0, 0}, 0}, {{1, 0}, 0}, {{0, 1}, 0}, {{5, 4}, 0}, {{4, 4}, 1}, {{6, 6}, 2}});
    driver.RunTicks(30);
    const Frame before = driver.Capture("strategy-before-molecule.png");
    EXPECT_FALSE(MeterLitAt(before, 220));
    const float capacity = Rules().progress.capacity;

    ClickCell(5, 4);
    EXPECT_EQ(Field().selection.atom, Field().AtomAt(5, 4));
    ClickCell(1, 1);
    ASSERT_TRUE(driver.RunUntil([this] { return Rules().score > 0; }, 200));
    EXPECT_EQ(Rules().score, 80) << "a square of four, no combo";
    EXPECT_EQ(Rules().progress.value, 1);
    EXPECT_EQ(Field().dissolving.size(), 1u);
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
        EXPECT_EQ(Field().AtomAt(x, y), nullptr) << x << ", " << y;
    }
    driver.RunTicks(5);
    (void)driver.Capture("strategy-molecule-dissolving.png");
    ASSERT_TRUE(driver.RunUntil([this] { return Field().dissolving.empty(); }, 200));
    EXPECT_TRUE(VortexCarriesAtoms()) << "the dissolved atoms spin down the vortex";
    ASSERT_TRUE(
        driver.RunUntil([this] { return Rules().progress.shownValue >= Rules().progress.value; }, 100));
    driver.RunTicks(2);
    const Frame after = driver.Capture("strategy-after-molecule.png");
    const MeterBand band = MeterBandAt(1 / capacity, 0);
    ASSERT_GT(band.width, 4);
    EXPECT_TRUE(MeterLitAt(after, band.x + 2));
    EXPECT_FALSE(MeterLitAt(after, band.x + band.width + 3));
    EXPECT_GT(after.CountDifferences(before, {0, 40, 130, 40}), 0) << "the score dial shows 80";

    // A full grid: one cell left, the move leaves one and the arrivals fill it.
    SetUpGrid(NearlyFullGrid({8, 7}));
    driver.RunTicks(2);
    ClickCell(7, 7);
    ClickCell(8, 7);
    ASSERT_TRUE(driver.RunUntil([this] { return Field().gameOver; }, 200));
    driver.RunTicks(GAME_OVER_CLEAR_TICK);
    (void)driver.Capture("strategy-game-over-board.png");
    WaitForGameOverScreen("strategy-game-over.png");
    const FinalStatistics& stats = Menu()->statistics;
    EXPECT_EQ(stats.score, 80);
    EXPECT_EQ(stats.levelReached, 1);
    EXPECT_EQ(stats.moleculesMade, 1);
    EXPECT_EQ(stats.atomsCollected, 4);
    EXPECT_EQ(stats.biggestCombo, 1);
    EXPECT_GT(stats.gameTime, 0);
    NameTheHighScore("strategist", 80);

    ClickMenuButton(MenuButton::PlayAgain);
    ASSERT_NE(app.board, nullptr);
    ASSERT_TRUE(driver.RunUntil([this] { return app.menuScreen == nullptr; }, 400));
    EXPECT_EQ(app.gameType, 0);
    EXPECT_EQ(Rules().score, 0);
    EXPECT_FALSE(Field().gameOver);
    driver.RunTicks(100);
    (void)driver.Capture("strategy-next-game.png");
    LeaveThroughTheMainMenu("strategy-");
    EXPECT_EQ(app.errors, std::vector<std::string>{});
}

TEST_F(WholeGameTest, ActionExpertWithTheMeterOverflowingIntoTheNextLevelUntilTheGridIsFull) {
    OpenMainMenu("action-");
    StartGameWith(MenuButton::ActionExpert, "action-doors-open.png");
    EXPECT_EQ(app.gameType, 1);
    EXPECT_EQ(app.expertMode, 1);
    EXPECT_TRUE(Rules().RealTime());

    SetUpGrid({{{2, 2}, 1}, {{3, 2}, 1}, {{2, 3}, 1}, {{6, 5}, 1}});
    ClickCell(6, 5);
    ClickCell(3, 3);
    ASSERT_TRUE(driver.RunUntil([this] { return Rules().score > 0; }, 200));
    EXPECT_EQ(Rules().score, 160) << "an expert's square counts double";
    EXPECT_EQ(Field().dissolving.size(), 1u);
    driver.RunTicks(5);
    (void)driver.Capture("action-molecule-dissolving.png");

    // The meter fills on its own; the script starts it near the top rather than wait minutes.
    const int level = Rules().progress.level;
    Rules().progress.value = Rules().progress.capacity - 0.5f;
    ASSERT_TRUE(driver.RunUntil([&] { return Rules().progress.level == level + 1; }, 3000));
    EXPECT_EQ(Rules().flow.levelShown, level + 1);
    EXPECT_LT(Rules().progress.value, 1) << "the overflow empties the meter";
    EXPECT_TRUE(driver.RunUntil([this] { return app.board->mascot->Speaking(); }, 300))
        << "the mascot announces the level";
    driver.RunTicks(10);
    (void)driver.Capture("action-level-up.png");

    SetUpGrid(NearlyFullGrid({8, 7}));
    ASSERT_TRUE(driver.RunUntil([this] { return Field().gameOver; }, 2000)) << "the next drop fills it";
    WaitForGameOverScreen("action-game-over.png");
    const FinalStatistics& stats = Menu()->statistics;
    EXPECT_EQ(stats.score, 160);
    EXPECT_EQ(stats.levelReached, level + 1);
    EXPECT_EQ(stats.moleculesMade, 1);
    EXPECT_EQ(stats.atomsCollected, 4);
    NameTheHighScore("reactor", 160);

    ClickMenuButton(MenuButton::PlayAgain);
    ASSERT_TRUE(driver.RunUntil([this] { return app.menuScreen == nullptr; }, 400));
    EXPECT_EQ(app.gameType, 1);
    EXPECT_EQ(app.expertMode, 1);
    EXPECT_EQ(Rules().progress.level, 1);
    driver.RunTicks(100);
    LeaveThroughTheMainMenu("action-");
    EXPECT_EQ(app.errors, std::vector<std::string>{});
}

} // namespace
