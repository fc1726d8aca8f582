// Replays of whole games: games played through the real board by the simulator's bot, its input
// given to the widget manager as a player's would be, are recorded, then played back headless and
// compared with the game tick by tick (score, level, every atom, the random source) and on frames.
#include "AppDriver.h"
#include "GameTestSupport.h"
#include "ScreenChecks.h"

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/HyperlinkWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/board/BoardLayout.h"
#include "game/board/BoardWidget.h"
#include "game/board/PlayFieldWidget.h"
#include "game/replay/ReplayFile.h"
#include "game/replay/ReplayStore.h"
#include "game/screens/ConfirmQuitDialog.h"
#include "game/screens/LevelCompleteDialog.h"
#include "game/screens/MainMenuScreen.h"
#include "game/screens/TitleScreen.h"
#include "tools/simulator/Simulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <vector>

using namespace Kivo;
using namespace Kivo::Testing;

namespace {

// The game as the rules hold it after one board tick.
struct GameState {
    int32_t score = 0;
    int32_t level = 0;
    std::vector<std::tuple<int, int, int, bool, bool>> atoms; // x, y, kind, real, bonus
    RandomSource random{0};
    bool bombFiring = false;
    bool operator==(const GameState&) const = default;
};

using StateLog = std::map<uint32_t, GameState>;

// Every new game takes the next of fixed seeds, so each run plays the same games; the game's state
// is logged as each board tick begins, once everything that came before it has reached the board.
class ReplayGame : public GameTesting::HeadlessGame {
public:
    uint32_t NewSeed() override { return nextSeed++; }
    void BoardTickBegins() override {
        if (log != nullptr) {
            (*log)[ReplayTick()] = StateNow();
        }
        HeadlessGame::BoardTickBegins();
    }
    GameState StateNow() const {
        const Board& rules = board->Rules();
        GameState state;
        state.score = rules.score;
        state.level = rules.progress.level;
        state.random = random;
        state.bombFiring = rules.bomb.firing;
        for (const Atom* atom : rules.Field().atoms) {
            state.atoms.emplace_back(atom->x, atom->y, atom->kind, atom->IsReal(), atom->IsBonus());
        }
        return state;
    }

    uint32_t nextSeed = 1000;
    StateLog* log = nullptr;
};

// The bot's mouse and bomb as a player's: handed to the widget manager in frame pixels and keys.
class ScreenHands : public BotHands {
public:
    explicit ScreenHands(WidgetManager& manager) : wm(manager) {}
    void MouseMove(PlayField& /*field*/, FieldPoint at) override {
        const Point p = FieldToScreen(at);
        wm.MouseMove(p.x, p.y);
    }
    void MouseDown(PlayField& /*field*/, FieldPoint at, int clickCount) override {
        const Point p = FieldToScreen(at);
        wm.MouseDown(p.x, p.y, clickCount);
        wm.MouseUp(p.x, p.y, clickCount < 0 ? -1 : 1);
    }
    void MouseUp(PlayField& /*field*/, FieldPoint /*at*/) override {}
    void ClearSelection(PlayField& field) override {
        if (const Atom* atom = field.selection.atom; atom != nullptr && atom->onGrid) {
            MouseDown(field, CellToPixel(atom->x, atom->y), -1);
        }
    }
    void FireBomb(Board& /*board*/) override {
        wm.KeyDown('B');
        wm.KeyUp('B');
    }

private:
    WidgetManager& wm;
};

class ReplayFlowTest : public GameTesting::GameFolders {
protected:
    ReplayFlowTest() {
        app.stopTick = std::numeric_limits<int>::max();
        // The tips open and close by themselves, pausing the board for a moment each.
        app.disableHints = true;
    }

    MainMenuScreen* Menu() const { return dynamic_cast<MainMenuScreen*>(app.menuScreen.get()); }

    void OpenMainMenu() {
        ASSERT_TRUE(driver.Start());
        ASSERT_TRUE(driver.RunUntilLoaded());
        app.disableHints = true;
        ASSERT_TRUE(driver.RunUntil([this] { return app.titleScreen->playOffered; }, 10));
        const HyperlinkWidget& link = *app.titleScreen->playLink;
        driver.Click(link.x + link.width / 2, link.y + link.height / 2);
        WaitForMenuPanel();
    }
    void WaitForMenuPanel() {
        ASSERT_TRUE(
            driver.RunUntil([this] { return Menu() != nullptr && Menu()->stage.alpha == 255; }, 1500));
        driver.RunTicks(2);
    }
    void ClickMenuButton(MenuButton which) {
        const ButtonWidget* b = Menu()->Button(which);
        ASSERT_NE(b, nullptr);
        driver.Click(b->x + b->width / 2, b->y + b->height / 2);
        driver.RunTicks(2);
        ASSERT_NE(app.board, nullptr);
    }

    // The bot plays until the recording reaches `untilTick` or the game ends; the level-complete
    // screen is clicked away as soon as it has arrived.
    void PlayWithBot(SimulatedPlayer& bot, uint32_t untilTick, StateLog& log) {
        ScreenHands hands(*app.widgetManager);
        app.log = &log;
        uint32_t actedAt = UINT32_MAX;
        const bool done = driver.RunUntil(
            [&] {
                if (app.board == nullptr || !app.Recorder().Recording() || app.ReplayTick() >= untilTick) {
                    return true;
                }
                if (auto* dialog = driver.FindWidget<LevelCompleteDialog>();
                    dialog != nullptr && dialog->Arrived()) {
                    const ButtonWidget& next =
                        GameTesting::DialogButton(*dialog, LevelCompleteDialog::NEXT_LEVEL_ID);
                    app.widgetManager->MouseDown(next.x + 5, next.y + 5, 1);
                    app.widgetManager->MouseUp(next.x + 5, next.y + 5, 1);
                } else if (app.ReplayTick() != actedAt && app.pausingDialogCount == 0) {
                    actedAt = app.ReplayTick();
                    bot.Act(app.board->Rules(), hands);
                }
                return false;
            },
            int(untilTick) * 2 + 2000);
        app.log = nullptr;
        ASSERT_TRUE(done);
    }
    // Plays the replay on this application from the start and logs every tick until its end.
    void PlayBack(const Replay& replay, StateLog& log) {
        app.log = &log;
        app.StartReplay(replay, false);
        ASSERT_NE(app.Playback(), nullptr);
        const bool done =
            driver.RunUntil([&] { return app.Playback()->Outcome() != ReplayPlayback::Result::Playing; },
                            int(replay.outcome.ticks) + 100);
        app.log = nullptr;
        ASSERT_TRUE(done);
    }
    // The first tick at which the two logs differ, or "" when they agree on every tick of `want`.
    static std::string FirstDifference(const StateLog& want, const StateLog& got) {
        for (const auto& [tick, state] : want) {
            const auto at = got.find(tick);
            if (at == got.end()) {
                return "tick " + std::to_string(tick) + " was not played back";
            }
            if (!(at->second == state)) {
                return "tick " + std::to_string(tick) + ": score " + std::to_string(at->second.score) +
                       " for " + std::to_string(state.score) + ", level " + std::to_string(at->second.level) +
                       " for " + std::to_string(state.level) + ", " +
                       std::to_string(at->second.atoms.size()) + " atoms for " +
                       std::to_string(state.atoms.size()) +
                       (at->second.random == state.random ? "" : ", the random source differs");
            }
        }
        return "";
    }

    ReplayGame app;
    AppDriver driver{app};
};

struct GameCase {
    MenuButton button;
    const char* name;
    uint32_t ticks;
};

class RecordedGames : public ReplayFlowTest, public ::testing::WithParamInterface<GameCase> {};

TEST_P(RecordedGames, PlayBackTickForTickAsTheyWerePlayed) {
    const GameCase& game = GetParam();
    OpenMainMenu();
    ClickMenuButton(game.button);
    SimulatedPlayer bot(7);
    StateLog played;
    PlayWithBot(bot, game.ticks, played);
    // Leaving through the menu ends the game: it is kept as the last one.
    app.RemoveTitleAndBoard();
    ReplayReadResult kept = ReadReplayFile(ReplayStore(home).LastPath());
    ASSERT_TRUE(kept.replay) << kept.error;
    const Replay& replay = *kept.replay;
    EXPECT_EQ(replay.outcome.ticks, played.rbegin()->first + 1);
    EXPECT_EQ(replay.start.gameType,
              game.button == MenuButton::Action || game.button == MenuButton::ActionExpert);

    StateLog replayed;
    PlayBack(replay, replayed);
    EXPECT_EQ(app.Playback()->Outcome(), ReplayPlayback::Result::Matched) << app.Playback()->Verdict();
    EXPECT_EQ(FirstDifference(played, replayed), "");
}

INSTANTIATE_TEST_SUITE_P(BothTypes, RecordedGames,
                         ::testing::Values(GameCase{MenuButton::Strategy, "Strategy", 3000},
                                           GameCase{MenuButton::StrategyExpert, "StrategyExpert", 3000},
                                           GameCase{MenuButton::Action, "Action", 3000},
                                           GameCase{MenuButton::ActionExpert, "ActionExpert", 3000}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
