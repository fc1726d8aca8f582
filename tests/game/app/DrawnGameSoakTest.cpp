// The simulator's bot plays the drawn game through the real loop: the board widget with its effects,
// vortex and mascot, every sound into the offline mixer. The rules' invariants must hold after every
// tick, and whatever the screen added for a level must be gone when its complete screen is due.
#include "AppDriver.h"
#include "GameTestSupport.h"
#include "ScreenChecks.h"

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/HyperlinkWidget.h"
#include "game/board/BoardWidget.h"
#include "game/screens/LevelCompleteDialog.h"
#include "game/screens/MainMenuScreen.h"
#include "game/screens/NewHighScoreDialog.h"
#include "game/screens/TitleScreen.h"
#include "tools/simulator/Simulator.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace Kivo;
using namespace Kivo::Testing;
using GameTesting::DialogButton;

namespace {

// Play ticks per level range: enough for several levels early on and for a few molecules late.
constexpr int SOAK_TICKS = 2500;

// The drawn frames per tick: one in DRAW_EVERY, as the loop skips frames on a machine that runs
// behind, so that the sanitizer build gets through thousands of ticks.
constexpr int DRAW_EVERY = 8;

// The game, noting what the screen still holds each time a level's complete screen is due. Once
// `behind`, each update but every DRAW_EVERY-th takes one interval longer than the loop allows.
class SoakGame : public GameTesting::HeadlessGame {
public:
    SoakGame() : HeadlessGame(true) {}
    void UpdateApp() override {
        HeadlessGame::UpdateApp();
        if (behind && ++updates % DRAW_EVERY != 0) {
            now += uint32_t(updateInterval);
        }
    }
    // From now on the game's own clock, which the driver set aside while loading.
    void FallBehind() {
        now = Now();
        SetClock([this] { return now.load(); }, [this](uint32_t ms) { now += ms; });
        behind = true;
    }
    void OnLevelComplete() override {
        ++levelsCompleted;
        if (board != nullptr) {
            const PlayField& field = board->Rules().Field();
            if (!board->effects.empty()) {
                leftovers += "effects " + std::to_string(board->effects.size()) + "; ";
            }
            if (!field.dissolving.empty() || !field.particles.empty()) {
                leftovers += "dissolving or sparks; ";
            }
            for (const auto& swirl : board->vortex.swirls) {
                if (!swirl->atoms.empty()) {
                    leftovers += "atoms in the vortex; ";
                    break;
                }
            }
        }
        HeadlessGame::OnLevelComplete();
    }
    bool behind = false;
    int updates = 0;
    int levelsCompleted = 0;
    std::string leftovers;
};

struct LevelRange {
    MenuButton button;
    int firstLevel;
};

class DrawnGameSoakTest : public GameTesting::GameFolders {
protected:
    DrawnGameSoakTest() { app.stopTick = std::numeric_limits<int>::max(); }

    MainMenuScreen* Menu() const { return dynamic_cast<MainMenuScreen*>(app.menuScreen.get()); }
    // Once the screen has arrived (and, on the game-over screen, the score check is over) a click
    // on one of its buttons.
    void ClickWhenArrived(MenuButton which, bool gameOver = false) {
        ASSERT_TRUE(
            driver.RunUntil([this] { return Menu() != nullptr && Menu()->stage.alpha == 255; }, 1500));
        driver.RunTicks(2);
        if (gameOver) {
            DeclineHighScore();
        }
        const ButtonWidget* b = Menu()->Button(which);
        ASSERT_NE(b, nullptr);
        ClickAt(*b);
    }
    void ClickAt(const ButtonWidget& b) {
        driver.Click(b.x + b.width / 2, b.y + b.height / 2);
        driver.RunTicks(2);
    }
    // The game-over screen's score check may open the new-high-score dialog; the bot declines.
    void DeclineHighScore() {
        auto arrived = [this] {
            const auto* d = driver.FindWidget<NewHighScoreDialog>();
            return d != nullptr && d->Arrived();
        };
        if (driver.RunUntil(arrived, 150)) {
            ClickAt(DialogButton(*driver.FindWidget<NewHighScoreDialog>(),
                                 int(NewHighScoreDialog::Control::Cancel)));
            ASSERT_TRUE(
                driver.RunUntil([this] { return driver.FindWidget<NewHighScoreDialog>() == nullptr; }, 60));
        }
    }
    // The level-complete dialog, once it has arrived, goes on to the next level.
    void ContinueToNextLevel() {
        auto* dialog = driver.FindWidget<LevelCompleteDialog>();
        if (dialog != nullptr && dialog->Arrived() && !dialog->Closing()) {
            ClickAt(DialogButton(*dialog, LevelCompleteDialog::NEXT_LEVEL_ID));
        }
    }
    // The tutorial hints would pause the game for a reader the bot is not.
    void NewGameAt(int level) {
        app.board->Rules().NewGame(level);
        app.board->Rules().Field().hintShown.fill(1);
    }
    // The bot plays `ticks` ticks from the range's first level; a game that ends goes through the
    // game-over screen and PLAY AGAIN into the range again. Levels past the first are set through the
    // rules: reaching level 30 by play would take the bot far longer than the soak has.
    void Soak(const LevelRange& range, int ticks) {
        ClickWhenArrived(range.button);
        ASSERT_NE(app.board, nullptr);
        NewGameAt(range.firstLevel);
        SimulatedPlayer bot(uint32_t(range.firstLevel) * 7 + 3);
        for (int tick = 0; tick < ticks; ++tick) {
            ContinueToNextLevel();
            if (app.board == nullptr || app.board->Rules().Field().gameOver) {
                ClickWhenArrived(MenuButton::PlayAgain, true);
                ASSERT_NE(app.board, nullptr);
                NewGameAt(range.firstLevel);
                bot = SimulatedPlayer(uint32_t(tick));
                ++gamesEnded;
            }
            Board& rules = app.board->Rules();
            bot.Act(rules);
            ASSERT_EQ(CheckInvariants(rules), "") << "after the bot's input, tick " << tick;
            driver.RunTicks(1);
            if (app.board != nullptr) {
                ASSERT_EQ(CheckInvariants(app.board->Rules()), "") << "tick " << tick;
            }
        }
    }

    SoakGame app;
    AppDriver driver{app};
    int gamesEnded = 0;
};

TEST_F(DrawnGameSoakTest, TheBotPlaysTheDrawnGameOverTheLevelRangesAndEveryLevelLeavesNothingBehind) {
    ASSERT_TRUE(GameTesting::StartUntilPlayOffered(driver, app));
    app.FallBehind();
    GameTesting::ClickPlayLink(driver, app);
    driver.RunTicks(2);

    const LevelRange ranges[] = {{MenuButton::Strategy, 1},
                                 {MenuButton::Action, 1},
                                 {MenuButton::StrategyExpert, 15},
                                 {MenuButton::ActionExpert, 30}};
    for (const LevelRange& range : ranges) {
        SCOPED_TRACE("from level " + std::to_string(range.firstLevel));
        Soak(range, SOAK_TICKS);
        if (HasFatalFailure()) {
            return;
        }
        if (!app.board->Rules().Field().gameOver) {
            app.board->Rules().Field().EndGame(0);
        }
        ClickWhenArrived(MenuButton::MainMenu, true);
        ASSERT_TRUE(driver.RunUntil([this] { return !Menu()->switchingToMenu; }, 300));
    }
    EXPECT_GT(app.drawCount, driver.Tick() / DRAW_EVERY / 2) << "the game is still drawn";
    EXPECT_LT(app.drawCount, driver.Tick() / 2);
    EXPECT_GT(app.levelsCompleted, 0);
    EXPECT_EQ(app.leftovers, "");
    EXPECT_EQ(app.errors, std::vector<std::string>{});
}

} // namespace
