// The dialogs over a running game, opened from the board's buttons and closed from their own, run
// headless through the driver: the pause they hold, the board's ticks, and what each choice leads to.
#include "AppDriver.h"
#include "GameTestSupport.h"
#include "ScreenChecks.h"
#include "VirtualPad.h"

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/board/BoardLayout.h"
#include "game/board/BoardWidget.h"
#include "game/board/PlayField.h"
#include "game/board/PlayFieldWidget.h"
#include "game/screens/ConfirmNewGameDialog.h"
#include "game/screens/ConfirmQuitDialog.h"
#include "game/screens/LevelCompleteDialog.h"
#include "game/screens/MainMenuScreen.h"
#include "game/screens/Ranks.h"
#include "game/screens/SaveFailedDialog.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

using namespace Kivo;
using namespace Kivo::Testing;

namespace {

// The game, with a save that does what the test asks and counts its calls.
class DialogGame : public GameTesting::HeadlessGame {
public:
    // Stands in for the real save, so a test can make it fail without touching the disk and can
    // tell when and how often it was asked for.
    FileResult SaveGame() override {
        ++saves;
        return saveResult;
    }
    int saves = 0;
    // Succeeds unless a test sets it otherwise before the save is asked for.
    FileResult saveResult{.ok = true, .error = {}};
};

class DialogFlowTest : public GameTesting::GameFolders {
protected:
    // The highest int puts the stop tick beyond what these tests run to.
    DialogFlowTest() { app.stopTick = std::numeric_limits<int>::max(); }

    // A game whose first level has started, so its tick counts run.
    void StartGame() {
        // A failed ASSERT here leaves just this helper, and the test that called it goes on.
        ASSERT_TRUE(driver.Start());
        ASSERT_TRUE(driver.RunUntilLoaded());
        app.StartNewGame();
        ASSERT_NE(app.board, nullptr);
        ASSERT_TRUE(driver.RunUntil([this] { return LevelTicks() > 0; }, 400));
    }
    // Counts the ticks the level has played, so comparing two readings tells whether the board ran
    // or stood still in between.
    int LevelTicks() const { return app.board->Rules().Field().levelStats.ticks; }

    // Looks the dialog up anew each time, and gives null once it has gone; the helpers below rely
    // on that to see it come and go.
    template <class D> D* Dialog() const { return driver.FindWidget<D>(); }

    // Runs until the dialog of type D has slid fully into view.
    template <class D> D* RunUntilArrived() {
        // The quit dialog, 410 pixels high at 20 a tick, needs 21 ticks, so 40 leave room. When
        // the wait fails the test goes on and may get null back.
        EXPECT_TRUE(driver.RunUntil([this] { return Dialog<D>() != nullptr && Dialog<D>()->Arrived(); }, 40));
        driver.RunTicks(1);
        return Dialog<D>();
    }
    // Runs until no dialog of type D is left, deleted included.
    template <class D> bool RunUntilGone() {
        return driver.RunUntil([this] { return Dialog<D>() == nullptr; }, 40);
    }
    void ClickAt(const Rect& r) {
        // Aims at the middle of the area, then runs two ticks so that the click has taken effect
        // when the caller looks.
        driver.Click(r.x + r.width / 2, r.y + r.height / 2);
        driver.RunTicks(2);
    }
    void ClickButton(const ButtonWidget& b) { ClickAt({b.x, b.y, b.width, b.height}); }

    DialogGame app;
    // Holds a reference to the game, so it must be declared after it: members are built in this
    // order and destroyed in reverse.
    AppDriver driver{app};
};

TEST_F(DialogFlowTest, TheQuitDialogSlidesInPausesTheBoardAndReturnsToTheGame) {
    StartGame();
    ClickAt(MENU_BUTTON_BOUNDS);
    auto* dialog = Dialog<ConfirmQuitDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(app.confirmQuit, dialog);
    EXPECT_EQ(app.pausingDialogCount, 1);
    EXPECT_EQ(app.widgetManager->modalWidget, dialog);
    // Still partly above the screen, so the slide can be followed from here.
    EXPECT_LT(dialog->y, 0);

    // Down from above the screen at 20 pixels a tick, stopping exactly at 0.
    EXPECT_EQ((dialog->y + dialog->height) % 20, 0) << dialog->y;
    // The top moves through -30 and -10, and the last step is cut to 10 pixels so that it ends at
    // 0 and not at 10.
    while (dialog->y < 0) {
        const int before = dialog->y;
        driver.RunTicks(1);
        EXPECT_EQ(dialog->y, std::min(before + 20, 0));
    }
    EXPECT_EQ(dialog->x, 180);
    EXPECT_EQ(dialog->height, 410);
    const int ticks = LevelTicks();
    driver.RunTicks(30);
    EXPECT_EQ(LevelTicks(), ticks) << "the board stands still under the dialog";
    (void)driver.Capture("confirm-quit.png");

    // The board's buttons are cut off below the modal dialog.
    ClickAt(MENU_BUTTON_BOUNDS);
    EXPECT_EQ(Dialog<ConfirmQuitDialog>(), dialog);

    ClickButton(GameTesting::DialogButton(*dialog, int(ConfirmQuitDialog::Choice::Return)));
    // Closing starts at the click, but the dialog stays a widget until it has slid out. The
    // pointer, the pause count and the modal widget are therefore checked after it has gone.
    EXPECT_TRUE(dialog->Closing());
    ASSERT_TRUE(RunUntilGone<ConfirmQuitDialog>());
    EXPECT_EQ(app.confirmQuit, nullptr);
    EXPECT_EQ(app.pausingDialogCount, 0);
    EXPECT_EQ(app.widgetManager->modalWidget, nullptr);
    // The keyboard has to go back to the play field, or the game would no longer get its keys.
    EXPECT_EQ(app.widgetManager->focusWidget, &app.board->FieldWidget());
    driver.RunTicks(1); // the pause ends as the dialog is deleted, after the frame it left in
    const int resumed = LevelTicks();
    driver.RunTicks(10);
    // Exactly ten, so no tick is lost or doubled once the pause is over.
    EXPECT_EQ(LevelTicks(), resumed + 10);
    EXPECT_EQ(app.saves, 0);
    EXPECT_EQ(app.mainMenuRequests, std::vector<bool>{});
}

TEST_F(DialogFlowTest, QuittingOpensTheMainMenuOnlyOnceTheDialogHasGoneAndSavesOnlyWhenAsked) {
    struct Case {
        const char* what;
        ConfirmQuitDialog::Choice choice;
        int saves;
    };
    // Both cases run on the same game, so what the first leaves behind has to be cleared before
    // the second.
    for (const Case c : {Case{"quit without saving", ConfirmQuitDialog::Choice::Quit, 0},
                         Case{"save and quit", ConfirmQuitDialog::Choice::SaveAndQuit, 1}}) {
        SCOPED_TRACE(c.what);
        // The first case ends by asking for the main menu, so a new game is started if its board
        // has gone.
        if (app.board == nullptr) {
            StartGame();
        }
        app.saves = 0;
        app.mainMenuRequests.clear();
        app.ShowConfirmQuit();
        auto* dialog = RunUntilArrived<ConfirmQuitDialog>();
        ASSERT_NE(dialog, nullptr);
        ClickButton(GameTesting::DialogButton(*dialog, int(c.choice)));
        EXPECT_EQ(app.saves, c.saves) << "saved at once, before the dialog has gone";
        EXPECT_EQ(app.mainMenuRequests, std::vector<bool>{});
        // A second click while it slides away changes nothing.
        driver.Click(dialog->x + 200, dialog->y + 283);
        driver.RunTicks(1);
        ASSERT_TRUE(RunUntilGone<ConfirmQuitDialog>());
        EXPECT_EQ(app.saves, c.saves);
        // Comparing the whole list checks two things at once: the menu was asked for once, and
        // with false.
        EXPECT_EQ(app.mainMenuRequests, std::vector<bool>{false});
        EXPECT_EQ(app.pausingDialogCount, 0);
        EXPECT_EQ(Dialog<SaveFailedDialog>(), nullptr);
    }
}

TEST_F(DialogFlowTest, AFailedSaveIsToldWithItsReasonBeforeTheMainMenu) {
    StartGame();
    // Set before the dialog opens, because the save runs as soon as the button is pressed.
    app.saveResult = {.ok = false, .error = "the disk is full."};
    app.ShowConfirmQuit();
    auto* quit = RunUntilArrived<ConfirmQuitDialog>();
    ClickButton(GameTesting::DialogButton(*quit, int(ConfirmQuitDialog::Choice::SaveAndQuit)));
    ASSERT_TRUE(RunUntilGone<ConfirmQuitDialog>());

    auto* failed = RunUntilArrived<SaveFailedDialog>();
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->reason, "the disk is full.");
    // The quit dialog has given up its pause and this one holds its own, so the count is 1 and not
    // 2.
    EXPECT_EQ(app.pausingDialogCount, 1);
    // The menu has to wait for OK, or the reason would be lost behind it.
    EXPECT_EQ(app.mainMenuRequests, std::vector<bool>{});
    (void)driver.Capture("save-failed.png");

    ClickButton(GameTesting::DialogButton(*failed, SaveFailedDialog::OK_ID));
    ASSERT_TRUE(RunUntilGone<SaveFailedDialog>());
    EXPECT_EQ(app.mainMenuRequests, std::vector<bool>{false});
    EXPECT_EQ(app.pausingDialogCount, 0);
}

TEST_F(DialogFlowTest, TheNewGameDialogLeavesTheBoardRunningAndYesEndsTheGameWithoutTheGameOverScreen) {
    StartGame();
    app.ShowConfirmNewGame();
    auto* dialog = RunUntilArrived<ConfirmNewGameDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(app.confirmNewGame, dialog);
    // This dialog takes no pause, unlike the quit dialog, which is why the ticks below go on.
    EXPECT_EQ(app.pausingDialogCount, 0);
    const int ticks = LevelTicks();
    driver.RunTicks(10);
    EXPECT_EQ(LevelTicks(), ticks + 10) << "the board goes on under this dialog";
    (void)driver.Capture("confirm-new-game.png");

    ClickButton(GameTesting::DialogButton(*dialog, int(ConfirmNewGameDialog::Choice::Yes)));
    // The click just records the wish; the request for the main menu is waited for after the
    // dialog has gone.
    EXPECT_TRUE(app.newGameRequested);
    ASSERT_TRUE(RunUntilGone<ConfirmNewGameDialog>());
    EXPECT_EQ(app.confirmNewGame, nullptr);
    ASSERT_TRUE(driver.RunUntil([this] { return !app.mainMenuRequests.empty(); }, 2000));
    EXPECT_EQ(app.mainMenuRequests, std::vector<bool>{false}) << "the main menu, not the game-over screen";
}

TEST_F(DialogFlowTest, NoInTheNewGameDialogLetsTheGamePlayOn) {
    StartGame();
    app.ShowConfirmNewGame();
    auto* dialog = RunUntilArrived<ConfirmNewGameDialog>();
    ClickButton(GameTesting::DialogButton(*dialog, int(ConfirmNewGameDialog::Choice::No)));
    ASSERT_TRUE(RunUntilGone<ConfirmNewGameDialog>());
    EXPECT_FALSE(app.newGameRequested);
    EXPECT_FALSE(app.board->Rules().Field().gameOver);
    // Waits a while before looking, since a request for the menu could come some time after the
    // dialog has gone.
    driver.RunTicks(300);
    EXPECT_EQ(app.mainMenuRequests, std::vector<bool>{});
}

TEST_F(DialogFlowTest, TheLevelCompleteDialogShowsOverTheRunningBoardAndItsButtonStartsTheNextLevel) {
    StartGame();
    Board& rules = app.board->Rules();
    // One more than the progress can hold, so the level counts as complete without being played.
    rules.progress.Add(rules.progress.capacity + 1, 0);
    // Waits for the dialog to open before waiting for it to arrive. If it does not open the result
    // is null, and the assertion after this ends the test.
    auto* dialog = driver.RunUntil([this] { return Dialog<LevelCompleteDialog>() != nullptr; }, 600)
                       ? RunUntilArrived<LevelCompleteDialog>()
                       : nullptr;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(app.levelComplete, dialog);
    EXPECT_EQ(app.pausingDialogCount, 0);
    EXPECT_EQ(dialog->rank, 0);
    EXPECT_TRUE(dialog->ShowsNextRank());
    const int level = rules.flow.levelShown;
    driver.RunTicks(100);
    EXPECT_EQ(rules.flow.levelShown, level) << "the next level waits for the button";
    (void)driver.Capture("level-complete.png");

    ClickButton(GameTesting::DialogButton(*dialog, LevelCompleteDialog::NEXT_LEVEL_ID));
    // The two ticks after the click are too few for the dialog to leave, so the old level must
    // still be shown.
    EXPECT_EQ(rules.flow.levelShown, level) << "not before the dialog has gone";
    ASSERT_TRUE(RunUntilGone<LevelCompleteDialog>());
    EXPECT_EQ(app.levelComplete, nullptr);
    EXPECT_EQ(rules.flow.levelShown, level + 1);
    EXPECT_FALSE(rules.flow.levelScreenOpen);
}

// The main menu repaints only when it changes, so a dialog sliding over it must repaint what it
// uncovers: nothing of the panel may stay behind, on the way in or after it has gone.
TEST_F(DialogFlowTest, ADialogOverTheStillMainMenuLeavesNoTraceOfItsSlide) {
    ASSERT_TRUE(driver.Start());
    ASSERT_TRUE(driver.RunUntilLoaded());
    app.ShowMainMenu(false);
    auto* menu = dynamic_cast<MainMenuScreen*>(app.menuScreen.get());
    // The menu has to be fully faded in; otherwise the fade itself would show up as a difference
    // between the frames.
    ASSERT_TRUE(driver.RunUntil([menu] { return menu->stage.alpha == 255; }, 400));
    const Point aside(20, 460); // on a door, over no button
    driver.MoveMouse(aside.x, aside.y);
    driver.RunTicks(3);
    // The picture that the later frames are held against, so pointer and menu must be at rest when
    // it is taken.
    const Frame still = driver.Capture();

    // This error uses the same dialog class as a failed save, hence the type looked for next.
    app.ShowLoadFailed("the file is damaged.");
    auto* dialog = RunUntilArrived<SaveFailedDialog>();
    ASSERT_NE(dialog, nullptr);
    // Copied while the dialog stands still, as its own position changes once it slides out.
    const Rect panel(dialog->x, dialog->y, dialog->width, dialog->height);
    const Frame shown = driver.Capture("load-failed-on-menu.png");
    // Around the panel's hanging rods the menu shows through, as it was.
    const Rect beside(panel.x + 20, 0, 80, 60);
    EXPECT_EQ(shown.CountDifferences(still, beside), 0);
    // The strip left of the panel over the full height of the screen, which the slide should not
    // touch.
    EXPECT_EQ(shown.CountDifferences(still, {0, 0, panel.x, 480}), 0);

    ClickButton(GameTesting::DialogButton(*dialog, SaveFailedDialog::OK_ID));
    // The click on OK moved the pointer. It goes back to where it was for the first picture, so
    // that the pointer cannot cause a difference.
    driver.MoveMouse(aside.x, aside.y);
    ASSERT_TRUE(RunUntilGone<SaveFailedDialog>());
    driver.RunTicks(2);
    EXPECT_EQ(driver.Capture("load-failed-gone.png").CountDifferences(still, {0, 0, 640, 480}), 0);
}

TEST(LevelCompleteTexts, TimesCombosAndTheLastRank) {
    struct Case {
        int seconds;
        const char* shown;
    };
    // Seconds are filled to two digits and minutes do not turn into hours: 75 is 1 minute and 15
    // seconds, and 3600 is shown as 60:00.
    for (const Case c : {Case{0, "0:00"}, Case{9, "0:09"}, Case{75, "1:15"}, Case{3600, "60:00"}}) {
        EXPECT_EQ(LevelCompleteDialog::LevelTimeText(c.seconds), c.shown) << c.seconds;
    }
    // The number shown is one less than the combo, so 7 gives "6x"; both 0 and 1 give a plain "0"
    // without the x.
    EXPECT_EQ(LevelCompleteDialog::BiggestComboText(0), "0");
    EXPECT_EQ(LevelCompleteDialog::BiggestComboText(1), "0");
    EXPECT_EQ(LevelCompleteDialog::BiggestComboText(2), "1x");
    EXPECT_EQ(LevelCompleteDialog::BiggestComboText(7), "6x");
    // The last rank starts at exactly 500000; one less still belongs to the rank before it.
    EXPECT_EQ(RankOf(499999), RANK_COUNT - 2);
    EXPECT_EQ(RankOf(500000), RANK_COUNT - 1);
}

} // namespace

// The keyboard alone: Escape on the board opens the quit dialog and Escape in it returns to the
// game; Tab and Shift+Tab move the mark, Enter presses it; the main menu then starts a game the
// same way.
TEST_F(DialogFlowTest, TabMarksEnterPressesAndEscapeCancelsInTheDialogsAndTheMenu) {
    StartGame();
    // Finds the first button with the mark, or null when none has it. It looks through all the
    // widgets, so it serves the dialog and the menu alike.
    auto marked = [this]() -> const ButtonWidget* {
        for (Widget* w : app.widgetManager->widgets) {
            if (auto* b = dynamic_cast<ButtonWidget*>(w); b != nullptr && b->focusMarked) {
                return b;
            }
        }
        return nullptr;
    };
    auto press = [this](int32_t key) {
        driver.PressKey(key);
        driver.RunTicks(2);
    };
    driver.PressKey(SDLK_ESCAPE);
    ConfirmQuitDialog* dialog = RunUntilArrived<ConfirmQuitDialog>();
    ASSERT_NE(dialog, nullptr);
    // Keys go to the widget with the focus, so the dialog must have taken it from the play field.
    EXPECT_EQ(app.widgetManager->focusWidget, dialog);
    press(SDLK_RETURN);
    EXPECT_FALSE(dialog->Closing()) << "Enter without a mark presses nothing";
    // Taken before the first Tab, as the picture to compare the marked button with.
    const Frame unmarked = driver.Capture();
    press(SDLK_TAB);
    const ButtonWidget& first =
        GameTesting::DialogButton(*dialog, int(ConfirmQuitDialog::Choice::SaveAndQuit));
    EXPECT_EQ(marked(), &first);
    EXPECT_GT(driver.Capture("confirm-quit-marked.png")
                  .CountDifferences(unmarked, {first.x, first.y, first.width, first.height}),
              2 * first.width)
        << "the mark is drawn";
    // The dialog has three buttons, so three more presses go from save and quit to quit, to
    // return, and back to the first.
    press(SDLK_TAB);
    press(SDLK_TAB);
    press(SDLK_TAB);
    EXPECT_EQ(marked(), &first) << "Tab comes round again";
    // Shift is held down around the Tab and let go afterwards; were it still held, the later Tabs
    // would go backwards too. Going back from the first button leads to the last.
    driver.Schedule(driver.Tick(), Input::KeyDown(SDLK_LSHIFT));
    press(SDLK_TAB);
    driver.Schedule(driver.Tick(), Input::KeyUp(SDLK_LSHIFT));
    EXPECT_EQ(marked(), &GameTesting::DialogButton(*dialog, int(ConfirmQuitDialog::Choice::Return)));
    press(SDLK_ESCAPE);
    EXPECT_TRUE(dialog->Closing());
    ASSERT_TRUE(RunUntilGone<ConfirmQuitDialog>());
    EXPECT_EQ(app.widgetManager->focusWidget, &app.board->FieldWidget());
    EXPECT_EQ(app.mainMenuRequests, std::vector<bool>{});

    driver.PressKey(SDLK_ESCAPE);
    dialog = RunUntilArrived<ConfirmQuitDialog>();
    ASSERT_NE(dialog, nullptr);
    // Two Tabs from no mark reach the second button, so Enter quits without saving.
    press(SDLK_TAB);
    press(SDLK_TAB);
    press(SDLK_RETURN);
    ASSERT_TRUE(RunUntilGone<ConfirmQuitDialog>());
    EXPECT_EQ(app.saves, 0) << "the second button quits without saving";
    EXPECT_EQ(app.mainMenuRequests, std::vector<bool>{false});
    ASSERT_TRUE(driver.RunUntil([this] { return app.menuScreen != nullptr; }, 10));
    EXPECT_EQ(app.widgetManager->focusWidget, app.menuScreen.get());
    // Gives the menu time to come in before the keys are sent.
    driver.RunTicks(200);
    press(SDLK_TAB);
    press(SDLK_RETURN);
    EXPECT_TRUE(driver.RunUntil([this] { return app.menuDoorsOpen; }, 300))
        << "the first button starts a game";
}

// A controller works the dialogs and the menu as the keyboard does: the pad and the stick move the
// mark (left and up go back), A presses the marked button, B takes the way out.
TEST_F(DialogFlowTest, ThePadAndStickMarkAPressesAndBCancelsInTheDialogsAndTheMenu) {
    StartGame();
    VirtualPad pad(driver);
    ASSERT_TRUE(pad.Plugged()) << SDL_GetError();
    // Gives the id of the marked button, which in the quit dialog is its Choice, or -1 when none
    // is marked.
    auto marked = [this]() -> int {
        for (Widget* w : app.widgetManager->widgets) {
            if (auto* b = dynamic_cast<ButtonWidget*>(w); b != nullptr && b->focusMarked) {
                return b->id;
            }
        }
        return -1;
    };
    // One push of the stick: out and back to the middle, so that each call makes a move of its
    // own.
    auto stick = [&](SDL_GameControllerAxis axis, int value) {
        pad.Stick(axis, value);
        pad.Stick(axis, 0);
    };
    pad.Press(SDL_CONTROLLER_BUTTON_B);
    ConfirmQuitDialog* dialog = RunUntilArrived<ConfirmQuitDialog>();
    ASSERT_NE(dialog, nullptr);
    using Choice = ConfirmQuitDialog::Choice;
    // Right, stick right and down each go one button on: save and quit, quit, return. Stick up and
    // left then go the same two steps back.
    pad.Press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(marked(), int(Choice::SaveAndQuit));
    stick(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    EXPECT_EQ(marked(), int(Choice::Quit));
    pad.Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(marked(), int(Choice::Return));
    stick(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    pad.Press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(marked(), int(Choice::SaveAndQuit)) << "up and left go back";
    pad.Press(SDL_CONTROLLER_BUTTON_B);
    EXPECT_TRUE(dialog->Closing());
    ASSERT_TRUE(RunUntilGone<ConfirmQuitDialog>());
    EXPECT_EQ(app.mainMenuRequests, std::vector<bool>{}) << "B took the way out";

    pad.Press(SDL_CONTROLLER_BUTTON_B);
    ASSERT_NE(RunUntilArrived<ConfirmQuitDialog>(), nullptr);
    // With no mark yet, going back starts at the last button, so the second press up lands on quit
    // and A leaves without a save.
    pad.Press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    EXPECT_EQ(marked(), int(Choice::Return)) << "up from no mark starts at the last";
    pad.Press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    pad.Press(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(RunUntilGone<ConfirmQuitDialog>());
    EXPECT_EQ(app.saves, 0);
    EXPECT_EQ(app.mainMenuRequests, std::vector<bool>{false});
    ASSERT_TRUE(driver.RunUntil([this] { return app.menuScreen != nullptr; }, 10));
    driver.RunTicks(200);
    // Going forward from no mark starts at the first button, which in the menu is Strategy.
    pad.Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(marked(), int(MenuButton::Strategy));
    pad.Press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(driver.RunUntil([this] { return app.menuDoorsOpen; }, 300)) << "A starts the marked game";
}
