// A game saved through the quit confirmation and continued from the main menu after the program
// started again, and a damaged saved game refused on the menu, run headless through the driver.
#include "AppDriver.h"
#include "GameTestSupport.h"
#include "ScreenChecks.h"

#include "framework/core/FileSystem.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/HyperlinkWidget.h"
#include "game/board/BoardLayout.h"
#include "game/board/BoardWidget.h"
#include "game/board/BonusMolecule.h"
#include "game/board/PlayFieldWidget.h"
#include "game/board/SaveFile.h"
#include "game/screens/ConfirmQuitDialog.h"
#include "game/screens/MainMenuScreen.h"
#include "game/screens/SaveFailedDialog.h"
#include "game/screens/TitleScreen.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>

using namespace Kivo;
using namespace Kivo::Testing;

namespace {

// One run of the program, from its start to the main menu.
struct ProgramRun {
    ProgramRun() {
        app.stopTick = std::numeric_limits<int>::max();
        app.disableHints = true; // no tutorial panel over the moves
    }

    // ASSERT macros return from the function they stand in, so this helper is void and a failure
    // here does not by itself end the calling test.
    void ToMainMenu() {
        ASSERT_TRUE(GameTesting::StartUntilPlayOffered(driver, app));
        driver.RunTicks(2);
        const HyperlinkWidget& link = *app.titleScreen->playLink;
        Click(link.x + link.width / 2, link.y + link.height / 2);
        ASSERT_TRUE(MenuArrived());
    }
    // Null both when no screen is held and when the held screen is of another type, so callers use
    // null to mean that the menu has gone.
    MainMenuScreen* Menu() const { return dynamic_cast<MainMenuScreen*>(app.menuScreen.get()); }
    [[nodiscard]] bool MenuArrived() {
        // Waits for the stage to be fully opaque, for at most 600 ticks; the result is that of the
        // wait, whatever the two ticks after it bring.
        const bool arrived =
            driver.RunUntil([this] { return Menu() != nullptr && Menu()->stage.alpha == 255; }, 600);
        driver.RunTicks(2);
        return arrived;
    }
    // The two ticks let the program act on the click before the caller looks at the outcome; the
    // check right after Save and Quit relies on this.
    void Click(int x, int y) {
        driver.Click(x, y);
        driver.RunTicks(2);
    }
    void ClickButton(const ButtonWidget& b) { Click(b.x + b.width / 2, b.y + b.height / 2); }
    void ClickMenuButton(MenuButton which) {
        const ButtonWidget* b = Menu()->Button(which);
        ASSERT_NE(b, nullptr);
        ClickButton(*b);
    }
    // Uses EXPECT because ASSERT cannot stand in a function that returns a value. The widget is
    // looked up again after the last tick, and callers must check for null.
    template <class D> D* RunUntilArrived() {
        EXPECT_TRUE(driver.RunUntil(
            [this] { return driver.FindWidget<D>() != nullptr && driver.FindWidget<D>()->Arrived(); }, 60));
        driver.RunTicks(1);
        return driver.FindWidget<D>();
    }
    // Moves the atom in `from` to `to` with two clicks on the screen.
    void Move(GridCell from, GridCell to) {
        // The pointer rests on the cell for one tick before each click. The atom may still be on
        // its way on return, so the caller waits for it.
        for (GridCell cell : {from, to}) {
            const Point at = FieldToScreen(CellToPixel(cell.x, cell.y));
            driver.MoveMouse(at.x, at.y);
            driver.RunTicks(1);
            Click(at.x, at.y);
        }
    }
    // Needs a running game, since the board pointer is followed unchecked.
    Board& Rules() const { return app.board->Rules(); }
    // Where the atoms are, and of what kind.
    std::vector<std::array<int, 3>> Atoms() const {
        // Keeps the order of the field's own list, so comparing two results also compares the
        // order of the atoms.
        std::vector<std::array<int, 3>> found;
        for (const Atom* atom : Rules().Field().atoms) {
            found.push_back({atom->x, atom->y, atom->kind});
        }
        return found;
    }

    // Must stay declared before the driver, which is built from it and is destroyed first.
    GameTesting::HeadlessGame app;
    AppDriver driver{app};
};

class SavedGameFlowTest : public GameTesting::GameFolders {
protected:
    std::filesystem::path SavedGame() const { return home / SAVED_GAME_FILE_NAME; }
    // A file that cannot be read gives an empty vector, the same as an empty file.
    std::vector<uint8_t> SavedBytes() const {
        return ReadFileBytes(SavedGame()).value_or(std::vector<uint8_t>{});
    }
};

TEST_F(SavedGameFlowTest, AGameSavedOnQuittingContinuesAfterTheProgramStartsAgain) {
    std::vector<uint8_t> saved;
    int score = 0;
    int moves = 0;
    std::vector<std::array<int, 3>> atoms;
    GridCell windCell;
    {
        // Lives only in this block, so the first program is gone before the second starts; what is
        // compared later is kept in the variables outside.
        ProgramRun first;
        first.ToMainMenu();
        EXPECT_EQ(first.Menu()->Button(MenuButton::Continue), nullptr) << "no saved game yet";
        first.ClickMenuButton(MenuButton::Strategy);
        ASSERT_NE(first.app.board, nullptr);
        ASSERT_TRUE(first.driver.RunUntil(
            [&] { return first.Menu() == nullptr && first.Rules().Field().gridLit; }, 600));
        // One atom of level 1 walks from corner to corner; each move brings new atoms.
        GridCell at{4, 3};
        for (GridCell to : {GridCell{0, 0}, GridCell{8, 7}, GridCell{0, 7}}) {
            ASSERT_TRUE(first.driver.RunUntil(
                [&] {
                    // An occupied cell is not enough: the atom there must be real before it can be
                    // moved.
                    const Atom* atom = first.Rules().Field().AtomAt(at.x, at.y);
                    return atom != nullptr && atom->IsReal();
                },
                300));
            first.Move(at, to);
            ASSERT_TRUE(first.driver.RunUntil(
                [&] { return first.Rules().Field().AtomAt(to.x, to.y) != nullptr; }, 300));
            at = to;
        }
        first.driver.RunTicks(30);
        // A bonus molecule of the second level stands in the first free cell.
        PlayField& field = first.Rules().Field();
        int index = 0;
        // Cells are stored column by column, so this searches down column 0 first; it relies on a
        // free cell being left.
        while (field.cells[size_t(index)] != nullptr) {
            ++index;
        }
        // Undoes index = x * GRID_ROWS + y; with 8 rows, for example, index 9 would be column 1,
        // row 1.
        windCell = {index / GRID_ROWS, index % GRID_ROWS};
        BonusMolecule* wind = field.CreateBonusMolecule(BonusKind(POWER_WIND, 1), BonusOrigin::Restored);
        wind->PlaceAt(windCell.x, windCell.y, true);
        wind->arriving = false;
        first.driver.RunTicks(5);
        // Taken before the quit dialog opens, as the state the continued game must show again.
        moves = first.Rules().Field().movesThisLevel;
        atoms = first.Atoms();
        score = first.Rules().score;
        ASSERT_GT(moves, 0);
        first.Click(MENU_BUTTON_BOUNDS.x + MENU_BUTTON_BOUNDS.width / 2,
                    MENU_BUTTON_BOUNDS.y + MENU_BUTTON_BOUNDS.height / 2);
        ConfirmQuitDialog* quit = first.RunUntilArrived<ConfirmQuitDialog>();
        ASSERT_NE(quit, nullptr);
        // Built while the dialog is up and the board still exists, then compared byte for byte
        // with the file.
        const std::vector<uint8_t> expected = SavedGameBytes(first.Rules(), first.app.gameType);
        first.ClickButton(GameTesting::DialogButton(*quit, int(ConfirmQuitDialog::Choice::SaveAndQuit)));
        saved = SavedBytes();
        EXPECT_EQ(saved, expected) << "saved at once, before the dialog has gone";
        ASSERT_TRUE(first.MenuArrived());
        EXPECT_NE(first.Menu()->Button(MenuButton::Continue), nullptr);
    }
    // Without a file the second run would have nothing to continue.
    ASSERT_FALSE(saved.empty());

    ProgramRun second;
    second.ToMainMenu();
    ASSERT_NE(second.Menu()->Button(MenuButton::Continue), nullptr);
    // Set to a different type, so the check for Strategy below can pass only if loading replaced
    // it.
    second.app.gameType = GAMETYPE_ACTION; // the file's type wins over the last one chosen
    second.ClickMenuButton(MenuButton::Continue);
    ASSERT_NE(second.app.board, nullptr);
    // The board already exists while the menu may still be on its way out, so both states are
    // accepted.
    EXPECT_TRUE(second.Menu() == nullptr || second.Menu()->leaving);
    EXPECT_EQ(second.app.gameType, GAMETYPE_STRATEGY);
    EXPECT_EQ(second.Rules().score, score);
    EXPECT_EQ(second.Rules().Field().movesThisLevel, moves);
    EXPECT_EQ(second.Atoms(), atoms);
    const Atom* wind = second.Rules().Field().AtomAt(windCell.x, windCell.y);
    ASSERT_NE(wind, nullptr);
    EXPECT_TRUE(wind->IsBonus());
    EXPECT_EQ(wind->kind, BonusKind(POWER_WIND, 1));
    ASSERT_TRUE(second.driver.RunUntil([&] { return second.Menu() == nullptr; }, 400));
    second.driver.RunTicks(20);
    (void)second.driver.Capture("savegame/continued-game.png");
    EXPECT_EQ(SavedBytes(), saved) << "continuing leaves the saved game in place";
}

TEST_F(SavedGameFlowTest, ADamagedSavedGameIsRefusedOnTheMenuAndLeftAsItIs) {
    // 1117 bytes, all zero except the first.
    std::vector<uint8_t> damaged(1067 + 50, 0);
    damaged[0] = 1;
    // Written before the program starts, so the menu finds the file when it is built.
    ASSERT_TRUE(WriteFileAtomically(SavedGame(), damaged).ok);
    ProgramRun run;
    run.ToMainMenu();
    run.ClickMenuButton(MenuButton::Continue);
    auto* refusal = run.RunUntilArrived<SaveFailedDialog>();
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(refusal->failure, SaveFailedDialog::Failure::Load);
    // Matches part of the message, so rewording that text means changing this check too.
    EXPECT_NE(refusal->reason.find("does not fit"), std::string::npos) << refusal->reason;
    // A refused load must leave no board behind, and the menu must stay.
    EXPECT_EQ(run.app.board, nullptr);
    ASSERT_NE(run.Menu(), nullptr);
    EXPECT_FALSE(run.Menu()->leaving);
    (void)run.driver.Capture("savegame/refused-saved-game.png");
    run.ClickButton(GameTesting::DialogButton(*refusal, SaveFailedDialog::OK_ID));
    ASSERT_TRUE(
        run.driver.RunUntil([&] { return run.driver.FindWidget<SaveFailedDialog>() == nullptr; }, 60));
    run.driver.RunTicks(2);
    ASSERT_EQ(run.Menu(), run.app.menuScreen.get());
    EXPECT_NE(run.Menu()->Button(MenuButton::Continue), nullptr);
    EXPECT_TRUE(run.Menu()->Button(MenuButton::Strategy)->isVisible);
    // Refusing the file neither rewrites nor deletes it.
    EXPECT_EQ(SavedBytes(), damaged);
}

} // namespace
