// The replay a crash leaves: a game started and played a move through the headless driver, then
// the crash report's preparation and details called as the fault handler calls them.
#include "AppDriver.h"
#include "GameTestSupport.h"

#include "framework/crash/CrashText.h"
#include "framework/widgets/HyperlinkWidget.h"
#include "game/board/BoardLayout.h"
#include "game/board/BoardWidget.h"
#include "game/board/PlayFieldWidget.h"
#include "game/replay/CrashReplay.h"
#include "game/replay/ReplayFile.h"
#include "game/screens/MainMenuScreen.h"
#include "game/screens/TitleScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <limits>
#include <string>

using namespace Kivo;
using namespace Kivo::Testing;

namespace {

// Drives the whole game tick by tick and asks for a crash report in mid-run. The game carries on
// afterwards, so one test can prepare several reports and compare each with the live state.
class CrashReplayFlowTest : public GameTesting::GameFolders {
protected:
    CrashReplayFlowTest() {
        // HeadlessGame asks for shutdown once the ticks after loading reach stopTick, which starts
        // at 0; left so, the first tick after loading would end the run.
        app.stopTick = std::numeric_limits<int>::max();
        app.disableHints = true; // no tutorial panel over the move
    }

    // Null both when there is no menu screen and when the screen is of another type.
    MainMenuScreen* Menu() const { return dynamic_cast<MainMenuScreen*>(app.menuScreen.get()); }
    void Click(int x, int y) {
        driver.Click(x, y);
        driver.RunTicks(2);
    }
    // What the crash report's details say after the preparation.
    std::string CrashDetails() {
        // The preparation comes first: it writes the replay file that the details then name.
        app.PrepareForCrash();
        std::array<char, 4096> buffer{};
        CrashText out(buffer.data(), buffer.size());
        app.WriteCrashDetails(out);
        return std::string(out.Data(), out.Size());
    }

    // Declared before the driver, which refers to it and so must be destroyed first.
    GameTesting::HeadlessGame app;
    AppDriver driver{app};
};

TEST_F(CrashReplayFlowTest, ACrashInAGameLeavesItsReplayAndTheReportNamesIt) {
    const std::filesystem::path file = home / CRASH_REPLAY_FILE_NAME;
    ASSERT_TRUE(GameTesting::StartUntilPlayOffered(driver, app));
    driver.RunTicks(2);
    const HyperlinkWidget& link = *app.titleScreen->playLink;
    Click(link.x + link.width / 2, link.y + link.height / 2);
    // Alpha 255 means the menu has faded in completely; the click on its button waits for that.
    ASSERT_TRUE(driver.RunUntil([this] { return Menu() != nullptr && Menu()->stage.alpha == 255; }, 600));
    driver.RunTicks(2);

    const std::string beforeAnyGame = CrashDetails();
    EXPECT_EQ(beforeAnyGame.find("Replay:"), std::string::npos) << beforeAnyGame;
    EXPECT_FALSE(std::filesystem::exists(file)) << "nothing is recorded, so nothing is written";

    const ButtonWidget* strategy = Menu()->Button(MenuButton::Strategy);
    ASSERT_NE(strategy, nullptr);
    Click(strategy->x + strategy->width / 2, strategy->y + strategy->height / 2);
    ASSERT_NE(app.board, nullptr);
    Board& rules = app.board->Rules();
    // Waits until the menu has gone and the grid is lit, so that the clicks below reach the field.
    ASSERT_TRUE(driver.RunUntil([&] { return Menu() == nullptr && rules.Field().gridLit; }, 600));
    const GridCell from{4, 3};
    ASSERT_TRUE(driver.RunUntil(
        [&] {
            const Atom* atom = rules.Field().AtomAt(from.x, from.y);
            return atom != nullptr && atom->IsReal();
        },
        300));
    // The first click takes the atom at (4, 3), the second sends it to (0, 0). The mouse is moved
    // a tick ahead of each click, and cells are turned into field pixels and then screen points.
    for (GridCell cell : {from, GridCell{0, 0}}) {
        const Point at = FieldToScreen(CellToPixel(cell.x, cell.y));
        driver.MoveMouse(at.x, at.y);
        driver.RunTicks(1);
        Click(at.x, at.y);
    }
    ASSERT_TRUE(driver.RunUntil([&] { return rules.Field().AtomAt(0, 0) != nullptr; }, 300));
    driver.RunTicks(5);

    const std::string details = CrashDetails();
    // The line breaks on both sides make this a whole line of the report, with the full path and
    // nothing after it.
    EXPECT_NE(details.find("\r\nReplay: " + file.string() + "\r\n"), std::string::npos) << details;
    const ReplayReadResult read = ReadReplayFile(file);
    ASSERT_TRUE(read.replay.has_value()) << read.error;
    const Replay& replay = *read.replay;
    // No tick runs between writing the file and these comparisons, so the live recording, tick and
    // score must match it exactly.
    const Replay& recording = app.Recorder().Current();
    EXPECT_EQ(replay.start, recording.start);
    EXPECT_EQ(replay.events, recording.events);
    EXPECT_EQ(replay.start.gameType, 0);
    // One press for each of the two clicks of the move; the clicks on the title and menu came
    // before the recording.
    EXPECT_EQ(std::count_if(replay.events.begin(), replay.events.end(),
                            [](const ReplayEvent& e) { return e.kind == ReplayEventKind::MouseDown; }),
              2);
    EXPECT_EQ(replay.outcome.ticks, app.ReplayTick());
    EXPECT_EQ(replay.outcome.score, rules.score);
    EXPECT_FALSE(replay.outcome.ended);
    EXPECT_TRUE(app.Recorder().Recording()) << "preparing the report changes nothing in the game";
}

// During a replay the replay being played is what reproduces a crash, over a game that waits as
// when the command line plays one: the report names a copy of it, not the waiting game's recording.
TEST_F(CrashReplayFlowTest, ACrashDuringAReplayLeavesTheReplayBeingPlayed) {
    const std::filesystem::path file = home / CRASH_REPLAY_FILE_NAME;
    ASSERT_TRUE(driver.Start());
    ASSERT_TRUE(driver.RunUntilLoaded());
    app.StartNewGame();
    driver.RunTicks(20);
    ASSERT_TRUE(app.Recorder().Recording());
    Replay played;
    played.programVersion = "played";
    played.start = {.gameType = GAMETYPE_ACTION, .level = 1, .seed = 4242};
    played.events = {{5, ReplayEventKind::MouseMove, 320, 240, 0},
                     {9, ReplayEventKind::MouseMove, 300, 200, 0}};
    // Far longer than the 30 ticks run below, so the replay is still playing when the report is
    // prepared. The file must keep these 2000 ticks, not the tick reached.
    played.outcome = {.ticks = 2000, .score = 50, .level = 1, .ended = true};

    const struct {
        const char* how;
        bool quitAtEnd;
    } runs[] = {{"over a waiting game", false}, {"as the command line plays it", true}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.how);
        if (run.quitAtEnd) {
            // The second run has no waiting game, so its board is taken away first.
            app.RemoveTitleAndBoard();
            driver.RunTicks(2);
            // Seed 4243 instead of 4242, so that a file left by the first run cannot pass for the
            // second one's.
            played.start.seed += 1;
        }
        app.StartReplay(played, run.quitAtEnd);
        driver.RunTicks(30);
        ASSERT_NE(app.Playback(), nullptr);
        const std::string details = CrashDetails();
        EXPECT_NE(details.find("\r\nReplay: " + file.string() + "\r\n"), std::string::npos) << details;
        const ReplayReadResult read = ReadReplayFile(file);
        ASSERT_TRUE(read.replay.has_value()) << read.error;
        EXPECT_EQ(*read.replay, played);
        // Only the first run has a game to return to. After the replay ends, a new report
        // overwrites the same file with that game's recording.
        if (!run.quitAtEnd) {
            app.EndReplay();
            (void)CrashDetails();
            const ReplayReadResult back = ReadReplayFile(file);
            ASSERT_TRUE(back.replay.has_value()) << back.error;
            EXPECT_EQ(back.replay->events, app.Recorder().Current().events) << "the waiting game's again";
        }
    }
}

} // namespace
