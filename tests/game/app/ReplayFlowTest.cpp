// Replays of whole games: games played through the real board by the simulator's bot, its input
// given to the widget manager as a player's would be, are recorded, then played back headless and
// compared with the game tick by tick (score, level, every atom, the random source) and on frames.
#include "AppDriver.h"
#include "GameTestSupport.h"
#include "ScreenChecks.h"

#include "framework/app/AppMessage.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/ReplayOverlay.h"
#include "game/board/BoardLayout.h"
#include "game/board/BoardWidget.h"
#include "game/board/BonusMolecule.h"
#include "game/board/PlayFieldWidget.h"
#include "game/board/SaveFile.h"
#include "game/hints/HintDialog.h"
#include "game/replay/ReplayFile.h"
#include "game/replay/ReplayStore.h"
#include "game/screens/ConfirmQuitDialog.h"
#include "game/screens/HighScoreScreen.h"
#include "game/screens/LevelCompleteDialog.h"
#include "game/screens/MainMenuScreen.h"
#include "game/screens/OptionsDialog.h"
#include "game/screens/TitleScreen.h"
#include "tools/simulator/Simulator.h"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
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
    bool powerRunning = false;                      // a released bonus molecule's power is at work
    std::tuple<int, int, int> selection{-1, -1, 0}; // the picked-up atom's cell and its marker
    std::tuple<int, int> hover{-1, -1};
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
        const PlayField& field = rules.Field();
        if (field.selection.atom != nullptr) {
            state.selection = {field.selection.cell.x, field.selection.cell.y,
                               field.selection.highlightAlpha};
        }
        state.hover = {field.hover.cell.x, field.hover.cell.y};
        const BonusRuns& runs = rules.runs;
        state.powerRunning = !runs.blasts.empty() || !runs.bolts.empty() || !runs.tornadoes.empty() ||
                             rules.powers.iceTurns > 0 || rules.powers.etherTurns > 0;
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

// The rules alone, for a game played before the program starts.
class PlainHost : public GameHost {
public:
    explicit PlainHost(int type) : random(77), type(type) {}
    RandomSource& Random() override { return random; }
    int GameType() const override { return type; }
    bool ExpertMode() const override { return false; }

    RandomSource random;
    int type;
};

// A saved game in the middle of its first level, played by the bot on a board of its own, then
// with the bomb charged full and a bonus molecule on the grid, so that a short game uses both.
std::vector<uint8_t> PreparedSavedGame(int type) {
    PlainHost host(type);
    Board board(host);
    board.NewGame();
    SimulatedPlayer bot(3);
    for (int tick = 0; tick < 700; ++tick) {
        bot.Act(board);
        board.Tick();
    }
    board.bomb.charge = BOMB_CHARGE_MAX;
    PlayField& field = board.Field();
    for (int x = 0; x < GRID_COLUMNS; ++x) {
        for (int y = 0; y < GRID_ROWS; ++y) {
            if (field.AtomAt(x, y) == nullptr) {
                BonusMolecule* molecule =
                    field.CreateBonusMolecule(BonusKind(POWER_LIGHTNING, 0), BonusOrigin::Formed);
                molecule->PlaceAt(x, y, true);
                molecule->arriving = false;
                return SavedGameBytes(board, type);
            }
        }
    }
    return SavedGameBytes(board, type);
}

// A saved game whose grid is full but for `free` cells, with no square of one kind on it: the
// continued game is over after a few moves.
std::vector<uint8_t> NearlyFullSavedGame(int type, int free) {
    PlainHost host(type);
    Board board(host);
    board.NewGame();
    for (int tick = 0; tick < 400; ++tick) {
        board.Tick();
    }
    PlayField& field = board.Field();
    while (!field.atoms.Empty()) {
        field.SendToVortex(field.atoms.Get(0));
    }
    for (int x = 0; x < GRID_COLUMNS; ++x) {
        for (int y = 0; y < GRID_ROWS; ++y) {
            if (x * GRID_ROWS + y >= free) {
                Atom* atom = field.CreateAtom((x + 2 * y) % 4, true);
                atom->PlaceAt(x, y, false);
                atom->arriving = false;
                atom->fadeIn = 255;
            }
        }
    }
    return SavedGameBytes(board, type);
}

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
        GameTesting::ClickPlayLink(driver, app);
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

    // Continues a prepared saved game of `gameType`, lets the bot play it until `untilTick` and
    // leaves it, so that it is kept as the last game.
    void PlayPreparedGame(int32_t gameType, uint32_t untilTick, StateLog& played) {
        ASSERT_TRUE(Kivo::WriteFileAtomically(home / SAVED_GAME_FILE_NAME, PreparedSavedGame(gameType)));
        OpenMainMenu();
        ClickMenuButton(MenuButton::Continue);
        SimulatedPlayer bot(5);
        PlayWithBot(bot, untilTick, played);
        app.RemoveTitleAndBoard();
    }

    // Double-clicks the first real bonus molecule on the grid, as the bot does now and then; false
    // when there is none.
    static bool ReleaseBonusMolecule(PlayField& field, ScreenHands& hands) {
        for (const Atom* atom : field.cells) {
            if (atom != nullptr && atom->IsBonus() && atom->IsReal()) {
                const FieldPoint at = CellToPixel(atom->x, atom->y);
                hands.MouseDown(field, at, 1);
                hands.MouseDown(field, at, 2);
                return true;
            }
        }
        return false;
    }
    // The bot plays until the recording reaches `untilTick` or the game ends; the level-complete
    // screen is clicked away as soon as it has arrived. From tick `releaseFrom` on, the bonus
    // molecules on the grid are released first.
    void PlayWithBot(SimulatedPlayer& bot, uint32_t untilTick, StateLog& log,
                     uint32_t releaseFrom = UINT32_MAX) {
        ScreenHands hands(*app.widgetManager);
        app.log = &log;
        uint32_t actedAt = UINT32_MAX;
        const bool done = driver.RunUntil(
            [&] {
                if (app.board == nullptr || !app.Recorder().Recording() || app.ReplayTick() >= untilTick) {
                    return true;
                }
                CaptureAt(recordedFrames, framePrefix + "-recorded");
                if (ReadTip()) {
                    return false;
                }
                if (auto* dialog = driver.FindWidget<LevelCompleteDialog>();
                    dialog != nullptr && dialog->Arrived()) {
                    const ButtonWidget& next =
                        GameTesting::DialogButton(*dialog, LevelCompleteDialog::NEXT_LEVEL_ID);
                    app.widgetManager->MouseDown(next.x + 5, next.y + 5, 1);
                    app.widgetManager->MouseUp(next.x + 5, next.y + 5, 1);
                } else if (app.ReplayTick() != actedAt && app.pausingDialogCount == 0) {
                    actedAt = app.ReplayTick();
                    PlayField& field = app.board->Rules().Field();
                    // Until the molecule has gone into its power, the bot waits.
                    if (app.ReplayTick() < releaseFrom || !field.gridLit ||
                        !ReleaseBonusMolecule(field, hands)) {
                        bot.Act(app.board->Rules(), hands);
                    }
                }
                return false;
            },
            int(untilTick) * 2 + 2000);
        app.log = nullptr;
        ASSERT_TRUE(done);
    }
    // A tip on screen is read for a while, its frame taken once, then Enter closes it; false without
    // one.
    bool ReadTip() {
        if (driver.FindWidget<HintDialog>() == nullptr) {
            tipShownAt = UINT32_MAX;
            return false;
        }
        const uint32_t tick = app.ReplayTick();
        if (tipShownAt == UINT32_MAX) {
            tipShownAt = tick;
        }
        if (tick == tipShownAt + 10 && !recordedFrames.contains(tick)) {
            frameTicks.push_back(tick);
            recordedFrames[tick] =
                driver.Capture(framePrefix + "-recorded-tip-" + std::to_string(tick) + ".png");
        }
        if (tick >= tipShownAt + 40) {
            app.widgetManager->KeyDown(VirtualKey::RETURN);
            app.widgetManager->KeyUp(VirtualKey::RETURN);
            tipShownAt = UINT32_MAX;
        }
        return true;
    }
    // The frames taken at `frameTicks` in the game and in its replay differ only in the replay's
    // own panel.
    void ExpectSameFrames() {
        const Rect aside = REPLAY_PANEL;
        const Rect parts[] = {{0, 0, 640, aside.y},
                              {0, aside.y + aside.height, 640, 480 - aside.y - aside.height},
                              {aside.x + aside.width, aside.y, 640 - aside.x - aside.width, aside.height}};
        for (const uint32_t tick : frameTicks) {
            ASSERT_TRUE(recordedFrames.contains(tick) && replayedFrames.contains(tick)) << tick;
            for (const Rect& part : parts) {
                EXPECT_EQ(replayedFrames[tick].CountDifferences(recordedFrames[tick], part), 0)
                    << "tick " << tick;
            }
        }
    }
    // Plays the replay on this application from the start and logs every tick until its end.
    void PlayBack(const Replay& replay, StateLog& log) {
        app.log = &log;
        app.StartReplay(replay, false);
        ASSERT_NE(app.Playback(), nullptr);
        const bool done = driver.RunUntil(
            [&] {
                CaptureAt(replayedFrames, framePrefix + "-replayed");
                return app.Playback()->Outcome() != ReplayPlayback::Result::Playing;
            },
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
                       (at->second.random == state.random ? "" : ", the random source differs") + ", hover " +
                       std::to_string(std::get<0>(at->second.hover)) + "," +
                       std::to_string(std::get<1>(at->second.hover)) + " for " +
                       std::to_string(std::get<0>(state.hover)) + "," +
                       std::to_string(std::get<1>(state.hover)) + ", selection " +
                       std::to_string(std::get<0>(at->second.selection)) + "/" +
                       std::to_string(std::get<2>(at->second.selection)) + " for " +
                       std::to_string(std::get<0>(state.selection)) + "/" +
                       std::to_string(std::get<2>(state.selection));
            }
        }
        return "";
    }

    // The frame last drawn when the recording first reaches one of `frameTicks`, named after it.
    void CaptureAt(std::map<uint32_t, Frame>& frames, const std::string& prefix) {
        const uint32_t tick = app.ReplayTick();
        if (std::find(frameTicks.begin(), frameTicks.end(), tick) != frameTicks.end() &&
            !frames.contains(tick)) {
            frames[tick] = driver.Capture(prefix + "-" + std::to_string(tick) + ".png");
        }
    }

    ReplayGame app;
    AppDriver driver{app};
    std::vector<uint32_t> frameTicks;
    std::map<uint32_t, Frame> recordedFrames;
    std::map<uint32_t, Frame> replayedFrames;
    std::string framePrefix = "replay";
    uint32_t tipShownAt = UINT32_MAX;
};

struct GameCase {
    int type;
    bool expert;
    const char* name;
};

class RecordedGames : public ReplayFlowTest, public ::testing::WithParamInterface<GameCase> {};

// A game continued from a saved game records from there on, its snapshot first.
TEST_P(RecordedGames, PlayBackTickForTickAsTheyWerePlayed) {
    const GameCase& game = GetParam();
    frameTicks = {250, 600, 950};
    framePrefix = std::string("replay-") + game.name;
    ASSERT_TRUE(Kivo::WriteFileAtomically(home / SAVED_GAME_FILE_NAME, PreparedSavedGame(game.type)));
    OpenMainMenu();
    app.expertMode = game.expert ? 1 : 0;
    ClickMenuButton(MenuButton::Continue);
    SimulatedPlayer bot(7);
    StateLog played;
    PlayWithBot(bot, 1000, played, 100);
    // Leaving through the menu ends the game: it is kept as the last one.
    app.RemoveTitleAndBoard();
    ReplayReadResult kept = ReadReplayFile(ReplayStore(home).LastPath());
    ASSERT_TRUE(kept.replay) << kept.error;
    const Replay& replay = *kept.replay;
    EXPECT_EQ(replay.outcome.ticks, played.rbegin()->first + 1);
    EXPECT_EQ(replay.start.gameType, game.type);
    EXPECT_EQ(replay.start.expert, game.expert);
    ASSERT_EQ(replay.snapshots.size(), 1u);
    EXPECT_EQ(replay.snapshots[0].tick, 0u);
    // The game shows what a replay has to carry: the bomb and a bonus molecule's power.
    const auto anyTick = [&played](bool GameState::*flag) {
        return std::any_of(played.begin(), played.end(),
                           [flag](const auto& entry) { return entry.second.*flag; });
    };
    EXPECT_TRUE(anyTick(&GameState::bombFiring));
    EXPECT_TRUE(anyTick(&GameState::powerRunning));

    StateLog replayed;
    PlayBack(replay, replayed);
    EXPECT_EQ(app.Playback()->Outcome(), ReplayPlayback::Result::Matched) << app.Playback()->Verdict();
    EXPECT_EQ(FirstDifference(played, replayed), "");
    ExpectSameFrames();
}

INSTANTIATE_TEST_SUITE_P(BothTypes, RecordedGames,
                         ::testing::Values(GameCase{GAMETYPE_STRATEGY, false, "Strategy"},
                                           GameCase{GAMETYPE_STRATEGY, true, "StrategyExpert"},
                                           GameCase{GAMETYPE_ACTION, false, "Action"},
                                           GameCase{GAMETYPE_ACTION, true, "ActionExpert"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A game that ends by its own end sequence is kept as ended, as the last game and the best of its
// type, and plays back to the same end.
TEST_F(ReplayFlowTest, AGameThatEndsIsKeptAsTheLastAndTheBest) {
    ASSERT_TRUE(
        Kivo::WriteFileAtomically(home / SAVED_GAME_FILE_NAME, NearlyFullSavedGame(GAMETYPE_STRATEGY, 16)));
    OpenMainMenu();
    ClickMenuButton(MenuButton::Continue);
    SimulatedPlayer bot(9);
    StateLog played;
    PlayWithBot(bot, 4000, played);
    ASSERT_FALSE(app.Recorder().Recording()) << "the game did not end";
    const ReplayStore store(home);
    ReplayReadResult last = ReadReplayFile(store.LastPath());
    ReplayReadResult best = ReadReplayFile(store.BestPath(GAMETYPE_STRATEGY));
    ASSERT_TRUE(last.replay) << last.error;
    ASSERT_TRUE(best.replay) << best.error;
    EXPECT_EQ(*last.replay, *best.replay);
    EXPECT_TRUE(last.replay->outcome.ended);
    EXPECT_EQ(last.replay->outcome.score, app.Recorder().Current().outcome.score);
    EXPECT_FALSE(std::filesystem::exists(store.BestPath(GAMETYPE_ACTION)));
    ASSERT_TRUE(driver.RunUntil([this] { return app.board == nullptr; }, 1000));

    StateLog replayed;
    PlayBack(*last.replay, replayed);
    EXPECT_EQ(app.Playback()->Outcome(), ReplayPlayback::Result::Matched) << app.Playback()->Verdict();
    EXPECT_EQ(FirstDifference(played, replayed), "");
    EXPECT_TRUE(app.board->Rules().Field().gameOver);
}

// A new game saved on quitting and continued goes on with its recording: played back, the part
// before the save and the continued part are the games that were played. A saved recording that
// does not belong to the saved game is never taken: the continued game records from its start.
TEST_F(ReplayFlowTest, ASavedGameKeepsItsRecordingAndTheContinuedGameGoesOnWithIt) {
    OpenMainMenu();
    // The tips stay until they are read: the board waits under them, and so does the replay.
    app.disableHints = false;
    framePrefix = "replay-saved";
    ClickMenuButton(MenuButton::Strategy);
    SimulatedPlayer bot(11);
    StateLog beforeSave;
    PlayWithBot(bot, 900, beforeSave);
    driver.Click(MENU_BUTTON_BOUNDS.x + 50, MENU_BUTTON_BOUNDS.y + 16);
    auto* dialog = driver.RunUntilWidget<ConfirmQuitDialog>(10);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(driver.RunUntil([dialog] { return dialog->Arrived(); }, 100));
    const ButtonWidget& save =
        GameTesting::DialogButton(*dialog, int(ConfirmQuitDialog::Choice::SaveAndQuit));
    driver.Click(save.x + save.width / 2, save.y + save.height / 2);
    ASSERT_TRUE(driver.RunUntil([this] { return app.board == nullptr; }, 300));
    WaitForMenuPanel();
    EXPECT_FALSE(std::filesystem::exists(ReplayStore(home).LastPath())) << "a saved game has not ended";
    ReplayReadResult saved = ReadReplayFile(MoltrixApp::SavedRecordingPath());
    ASSERT_TRUE(saved.replay) << saved.error;
    const uint32_t saveTick = saved.replay->outcome.ticks;
    EXPECT_FALSE(saved.replay->outcome.ended);
    ASSERT_EQ(saved.replay->snapshots.size(), 1u);
    EXPECT_EQ(saved.replay->snapshots[0].tick, saveTick);

    ClickMenuButton(MenuButton::Continue);
    StateLog continued;
    PlayWithBot(bot, saveTick + 400, continued);
    app.RemoveTitleAndBoard();
    ReplayReadResult kept = ReadReplayFile(ReplayStore(home).LastPath());
    ASSERT_TRUE(kept.replay) << kept.error;
    EXPECT_EQ(kept.replay->start, saved.replay->start);
    ASSERT_EQ(kept.replay->snapshots.size(), 1u);
    EXPECT_EQ(kept.replay->snapshots[0].tick, saveTick);
    StateLog replayed;
    PlayBack(*kept.replay, replayed);
    EXPECT_EQ(app.Playback()->Outcome(), ReplayPlayback::Result::Matched) << app.Playback()->Verdict();
    std::erase_if(beforeSave, [saveTick](const auto& entry) { return entry.first >= saveTick; });
    EXPECT_EQ(FirstDifference(beforeSave, replayed), "");
    EXPECT_EQ(FirstDifference(continued, replayed), "");
    EXPECT_FALSE(frameTicks.empty()) << "no tip was shown";
    ExpectSameFrames();
    app.EndReplay();
    frameTicks.clear();

    // A damaged saved recording: the game continued again records from where it is continued.
    std::filesystem::resize_file(MoltrixApp::SavedRecordingPath(), 40);
    app.ShowMainMenu(false);
    WaitForMenuPanel();
    ClickMenuButton(MenuButton::Continue);
    StateLog again;
    PlayWithBot(bot, 300, again);
    app.RemoveTitleAndBoard();
    kept = ReadReplayFile(ReplayStore(home).LastPath());
    ASSERT_TRUE(kept.replay) << kept.error;
    EXPECT_EQ(kept.replay->start.level, saved.replay->outcome.level);
    ASSERT_EQ(kept.replay->snapshots.size(), 1u);
    EXPECT_EQ(kept.replay->snapshots[0].tick, 0u);
    replayed.clear();
    PlayBack(*kept.replay, replayed);
    EXPECT_EQ(app.Playback()->Outcome(), ReplayPlayback::Result::Matched) << app.Playback()->Verdict();
    EXPECT_EQ(FirstDifference(again, replayed), "");
}

// A replay whose game does not come out as recorded says so on the screen, naming the version that
// made it, and on stderr.
TEST_F(ReplayFlowTest, AReplayThatDoesNotComeOutAsRecordedSaysSo) {
    StateLog played;
    PlayPreparedGame(GAMETYPE_ACTION, 300, played);
    ReplayReadResult kept = ReadReplayFile(ReplayStore(home).LastPath());
    ASSERT_TRUE(kept.replay) << kept.error;
    Replay other = *kept.replay;
    other.outcome.score += 40;
    other.programVersion = "1.0";
    StateLog replayed;
    PlayBack(other, replayed);
    const ReplayPlayback& playback = *app.Playback();
    EXPECT_EQ(playback.Outcome(), ReplayPlayback::Result::Mismatched);
    EXPECT_NE(playback.Verdict().find("DOES NOT MATCH"), std::string::npos) << playback.Verdict();
    EXPECT_EQ(playback.OtherVersion(), "1.0");
    EXPECT_EQ(FirstDifference(played, replayed), "") << "the game itself is the one played";
    driver.RunTicks(2);
    const Frame frame = driver.Capture("replay-mismatch.png");
    // The verdict stands over the grid in its warning colour.
    int warm = 0;
    for (int x = FIELD_BOUNDS.x; x < FIELD_BOUNDS.x + FIELD_BOUNDS.width; ++x) {
        const Color c = frame.ColorAt(x, FIELD_BOUNDS.y + FIELD_BOUNDS.height / 2 - 6);
        warm += c.red > 200 && c.green < 140 && c.blue < 100 ? 1 : 0;
    }
    EXPECT_GT(warm, 20);
}

// Replays the reader accepts but this game cannot use as they are: a snapshot that is no saved game
// is refused on the screen; odd input plays without reaching the board as anything it does not take.
TEST_F(ReplayFlowTest, ReplaysThatTheBoardCannotUseAreRefusedOrPlayHarmlessly) {
    ASSERT_TRUE(driver.Start());
    ASSERT_TRUE(driver.RunUntilLoaded());
    const auto make = [](uint32_t ticks) {
        Replay replay;
        replay.programVersion = MOLTRIX_VERSION;
        replay.start = {.gameType = GAMETYPE_STRATEGY, .expert = false, .level = 1, .seed = 5};
        replay.outcome = {.ticks = ticks, .score = 0, .level = 1, .ended = false};
        return replay;
    };
    const ResumeState wrongType{
        .seed = 1, .gameType = GAMETYPE_ACTION, .savedGame = PreparedSavedGame(GAMETYPE_STRATEGY)};
    const struct {
        const char* name;
        std::vector<ReplaySnapshot> snapshots;
        std::vector<ReplayEvent> events;
        uint32_t ticks;
        ReplayPlayback::Result result;
    } cases[] = {
        {"no saved game", {{.tick = 0, .bytes = {1, 2, 3}}}, {}, 50, ReplayPlayback::Result::Refused},
        {"another type's",
         {{.tick = 10, .bytes = EncodeResumeState(wrongType)}},
         {},
         50,
         ReplayPlayback::Result::Refused},
        {"over before its snapshot",
         {{.tick = 0, .bytes = {1, 2, 3}}},
         {},
         0,
         ReplayPlayback::Result::Matched},
        {"odd input",
         {},
         {{.tick = 1, .kind = ReplayEventKind::MouseDown, .x = 300, .y = 200, .value = 2 + 256},
          {.tick = 1, .kind = ReplayEventKind::MouseUp, .x = 300, .y = 200, .value = 2},
          {.tick = 2, .kind = ReplayEventKind::Action, .value = 200},
          {.tick = 3, .kind = ReplayEventKind::KeyDown, .value = 255},
          {.tick = 3, .kind = ReplayEventKind::Character, .value = 255},
          {.tick = 4, .kind = ReplayEventKind::PauseCount, .value = 1000},
          {.tick = 9, .kind = ReplayEventKind::PauseCount, .value = 0}},
         30,
         ReplayPlayback::Result::Matched},
    };
    for (const auto& c : cases) {
        Replay replay = make(c.ticks);
        replay.snapshots = c.snapshots;
        replay.events = c.events;
        StateLog log;
        PlayBack(replay, log);
        EXPECT_EQ(app.Playback()->Outcome(), c.result) << c.name << ": " << app.Playback()->Verdict();
        if (c.result == ReplayPlayback::Result::Refused) {
            EXPECT_NE(app.Playback()->Verdict().find("its saved game"), std::string::npos) << c.name;
        }
        app.EndReplay();
        driver.RunTicks(1);
    }
}

// The command line plays a replay headless and says by its exit code how the game came out.
TEST_F(ReplayFlowTest, TheHeadlessCommandLineSaysWhetherTheGameCameOutAsRecorded) {
    StateLog played;
    PlayPreparedGame(GAMETYPE_STRATEGY, 400, played);
    ReplayReadResult kept = ReadReplayFile(ReplayStore(home).LastPath());
    ASSERT_TRUE(kept.replay) << kept.error;
    Replay other = *kept.replay;
    other.outcome.score += 10;
    const std::filesystem::path changed = root / "changed.mrp";
    std::string error;
    ASSERT_TRUE(WriteReplayFile(changed, other, error)) << error;
    const std::filesystem::path cut = root / "cut.mrp";
    std::filesystem::copy_file(ReplayStore(home).LastPath(), cut);
    std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 2);

    const struct {
        std::filesystem::path file;
        int exitCode;
        const char* says;
    } runs[] = {
        {ReplayStore(home).LastPath(), 0, "AS RECORDED"},
        {changed, 1, "REPLAY DOES NOT MATCH"},
        {cut, 2, "is refused"},
    };
    for (const auto& run : runs) {
        const std::string command =
            std::string(MOLTRIX_EXECUTABLE) + " --replay '" + run.file.string() + "' --headless 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            output += buffer;
        }
        const int status = pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status)) << output;
        EXPECT_EQ(WEXITSTATUS(status), run.exitCode) << output;
        EXPECT_NE(output.find(run.says), std::string::npos) << output;
    }
}

// The high-score screen offers the kept games: the last one plays over the game in progress, which
// waits and goes on afterwards.
TEST_F(ReplayFlowTest, TheHighScoreScreenPlaysTheKeptGamesWhileTheGameInProgressWaits) {
    StateLog played;
    PlayPreparedGame(GAMETYPE_STRATEGY, 300, played);
    app.ShowMainMenu(false);
    WaitForMenuPanel();
    ClickMenuButton(MenuButton::Action);
    ASSERT_TRUE(driver.RunUntil([this] { return app.menuScreen == nullptr; }, 400));
    driver.PressKey(SDLK_o);
    auto* options = driver.RunUntilWidget<OptionsDialog>(10);
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(driver.RunUntil([options] { return options->Arrived(); }, 100));
    const ButtonWidget& scores = GameTesting::DialogButton(*options, int(OptionsDialog::Control::HighScores));
    driver.Click(scores.x + scores.width / 2, scores.y + scores.height / 2);
    auto* screen = driver.RunUntilWidget<HighScoreScreen>(10);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(driver.RunUntil([screen] { return screen->returnButton->isVisible; }, 400));
    driver.RunTicks(2);
    (void)driver.Capture("replay-high-scores.png");
    const auto offered = [screen](int id) { return screen->watchButtons[size_t(id - 1)]->isVisible; };
    EXPECT_TRUE(offered(HighScoreScreen::WATCH_LAST_ID));
    EXPECT_TRUE(offered(HighScoreScreen::WATCH_BEST_STRATEGY_ID));
    EXPECT_FALSE(offered(HighScoreScreen::WATCH_BEST_ACTION_ID)) << "no action game has been kept";

    // The game in progress waits under its dialogs while the last game plays on a board of its own.
    BoardWidget* waiting = app.board.get();
    const ButtonWidget& last = *screen->watchButtons[0];
    driver.Click(last.x + last.width / 2, last.y + last.height / 2);
    driver.RunTicks(2);
    ASSERT_NE(app.Playback(), nullptr);
    const uint32_t waitingTicks = waiting->ticks;
    EXPECT_NE(app.board.get(), waiting);
    EXPECT_EQ(app.gameType, GAMETYPE_STRATEGY);
    driver.RunTicks(200);
    (void)driver.Capture("replay-from-high-scores.png");
    // The player's own clicks do not reach the replayed game; P pauses it.
    const Atom* selected = app.board->Rules().Field().selection.atom;
    driver.Click(FIELD_BOUNDS.x + 100, FIELD_BOUNDS.y + 100);
    driver.PressKey(SDLK_p);
    driver.RunTicks(3);
    EXPECT_EQ(app.board->Rules().Field().selection.atom, selected);
    ASSERT_TRUE(app.Playback()->paused);
    const uint32_t pausedAt = app.board->ticks;
    driver.RunTicks(20);
    EXPECT_EQ(app.board->ticks, pausedAt);
    (void)driver.Capture("replay-paused.png");
    driver.PressKey(SDLK_p);
    driver.PressKey(SDLK_f);
    driver.PressKey(SDLK_f);
    driver.RunTicks(10);
    EXPECT_EQ(app.Playback()->speed, 4);
    EXPECT_GE(app.board->ticks, pausedAt + 30);
    EXPECT_EQ(waiting->ticks, waitingTicks) << "the waiting game stood still";
    const int pausing = app.pausingDialogCount;
    // Left while its field is paused: the replay's pause goes with it.
    app.board->FieldWidget().SetPaused(true);
    driver.PressKey(SDLK_q);
    driver.RunTicks(2);

    EXPECT_EQ(app.Playback(), nullptr);
    EXPECT_EQ(app.board.get(), waiting);
    EXPECT_EQ(app.gameType, GAMETYPE_ACTION);
    EXPECT_EQ(driver.FindWidget<HighScoreScreen>(), screen);
    EXPECT_EQ(app.pausingDialogCount, 1) << "the options pause the waiting game";
    (void)driver.Capture("replay-back-to-high-scores.png");

    // A kept replay that cannot be read is refused on the panel, and nothing plays.
    std::filesystem::resize_file(ReplayStore(home).BestPath(GAMETYPE_STRATEGY), 30);
    const ButtonWidget& best = *screen->watchButtons[1];
    driver.Click(best.x + best.width / 2, best.y + best.height / 2);
    driver.RunTicks(2);
    EXPECT_EQ(app.Playback(), nullptr);
    EXPECT_NE(screen->refusal.find("damaged"), std::string::npos) << screen->refusal;
    (void)driver.Capture("replay-refused.png");
    driver.PressKey(SDLK_RETURN);
    ASSERT_TRUE(driver.RunUntil([this] { return driver.FindWidget<HighScoreScreen>() == nullptr; }, 400));
    EXPECT_EQ(app.pausingDialogCount, 1) << "the options still pause the game";
    EXPECT_NE(pausing, 1) << "the replay had its own pause count";
}

} // namespace
