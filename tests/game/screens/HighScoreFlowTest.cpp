// A qualifying final score from the game-over screen to the name dialog, the table, "HS.CFG" and a
// fresh start, run headless through the driver.
#include "AppDriver.h"
#include "GameTestSupport.h"
#include "VirtualPad.h"

#include "framework/fonts/Font.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/screens/HighScoreTable.h"
#include "game/screens/MainMenuScreen.h"
#include "game/screens/NewHighScoreDialog.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace Kivo;
using namespace Kivo::Testing;

namespace {

constexpr int32_t ENTER_KEY = 13; // the return key's code

// Fixture around one headless game and the driver that runs it. A test calls Load() first, then
// GameOverWith() to get the dialog, then RunUntilGone() before it looks at what was stored. A test
// that opens a second dialog calls RemoveMainMenu() in between.
class HighScoreFlowTest : public GameTesting::GameFolders {
protected:
    // The largest int puts the stop tick beyond what these runs reach, so the waits in each test
    // decide how long the game runs.
    HighScoreFlowTest() { app.stopTick = std::numeric_limits<int>::max(); }

    // The ASSERT macros return from the function they stand in without a value, so this helper has
    // to be void.
    void Load() {
        ASSERT_TRUE(driver.Start());
        ASSERT_TRUE(driver.RunUntilLoaded());
    }
    // The game-over screen of a STRATEGY game that ended with `score`; its score check opens the
    // dialog when the score qualifies.
    NewHighScoreDialog* GameOverWith(int32_t score) {
        // Type 0 goes with app.highScores[0], the table the tests look at afterwards.
        app.gameType = 0;
        auto screen = std::make_unique<MainMenuScreen>(app, true, FinalStatistics{.score = score});
        screen->SetBounds(0, 0, 640, 480);
        // The app takes ownership first; the widget manager is then handed only the raw pointer,
        // read back from menuScreen because the local pointer is empty after the move.
        app.menuScreen = std::move(screen);
        app.widgetManager->AddWidget(app.menuScreen.get());
        app.widgetManager->BringToFront(app.menuScreen.get());
        // Until the score check opens it there is no dialog, so the null test has to come before
        // Arrived(). Running out of the 300 ticks gives nullptr, which is also how a test sees
        // that a score did not qualify.
        if (!driver.RunUntil([this] { return Dialog() != nullptr && Dialog()->Arrived(); }, 300)) {
            return nullptr;
        }
        driver.RunTicks(1);
        return Dialog();
    }
    // Searched for on each call instead of being kept, so null means that the dialog is not there
    // yet or has already gone.
    NewHighScoreDialog* Dialog() const { return driver.FindWidget<NewHighScoreDialog>(); }
    bool RunUntilGone() {
        return driver.RunUntil([this] { return Dialog() == nullptr; }, 40);
    }
    void ClickButton(NewHighScoreDialog::Control which) {
        for (Widget* w : app.widgetManager->widgets) {
            // The id alone could belong to a button of another screen, so the listener must be
            // this dialog too. The cast matters because the ButtonListener part of the dialog may
            // lie at another address than the dialog itself.
            if (auto* b = dynamic_cast<ButtonWidget*>(w);
                b != nullptr && b->id == int(which) &&
                b->listener == static_cast<ButtonListener*>(Dialog())) {
                // A click in the middle of the button, with two ticks to take effect. Returning
                // right after it also keeps the loop from going on over a widget list that those
                // ticks may have changed.
                driver.Click(b->x + b->width / 2, b->y + b->height / 2);
                driver.RunTicks(2);
                return;
            }
        }
        ADD_FAILURE() << "no such button";
    }
    // The name the strategy table holds beside `score`; empty when no place has that score.
    std::string NameStoredWith(int32_t score) const {
        const HighScoreTable& table = app.highScores[0];
        std::string stored;
        for (int place = 0; place < HighScoreTable::PLACES; ++place) {
            if (table.Score(place) == score) {
                // With equal scores the lowest place would win, so callers use scores that occur
                // nowhere else in the table.
                stored = table.Name(place);
            }
        }
        return stored;
    }
    std::vector<uint8_t> ReadHsCfg() const {
        // If the file cannot be opened the result is an empty vector, which the caller's size
        // check then reports.
        std::ifstream in(home / HIGH_SCORE_FILE_NAME, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Declared before the driver, which is built on a reference to it and is destroyed first.
    GameTesting::HeadlessGame app;
    AppDriver driver{app};
};

TEST_F(HighScoreFlowTest, ANameTypedForAQualifyingScoreLandsInTheTableInHsCfgAndInAFreshStart) {
    Load();
    // 31000 lies between the default first score of 40000 and second of 25000, so it belongs at
    // index 1.
    NewHighScoreDialog* dialog = GameOverWith(31000);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->x, 110);
    EXPECT_EQ(app.pausingDialogCount, 0);
    EXPECT_EQ(app.widgetManager->focusWidget, dialog->nameEntry);
    driver.TypeText("Marie Curie");
    driver.RunTicks(3);
    EXPECT_EQ(dialog->nameEntry->text, "Marie Curie");
    (void)driver.Capture("new-high-score.png");

    driver.PressKey(ENTER_KEY);
    driver.RunTicks(2);
    // Enter only starts the closing; the dialog still exists here, and the table is checked once
    // it has gone.
    EXPECT_TRUE(dialog->Closing());
    ASSERT_TRUE(RunUntilGone());
    const HighScoreTable& table = app.highScores[0];
    EXPECT_EQ(table.Score(1), 31000);
    EXPECT_EQ(table.Name(1), "Marie Curie");
    EXPECT_EQ(table.Score(2), 25000) << "the old second place moved down";
    EXPECT_EQ(table.TodaysBestName(), "Marie Curie");
    EXPECT_EQ(app.highScores[1].Score(1), 25000) << "the other game type's table is untouched";

    // The table is written to disk at shutdown, so the file can be read only after this call.
    app.Shutdown();
    const std::vector<uint8_t> file = ReadHsCfg();
    ASSERT_EQ(file.size(), HIGH_SCORE_FILE_BYTES);
    const uint8_t* second = file.data() + 4; // the second score of the STRATEGY record
    // The score is stored low byte first: 31000 is 0x7918, so the bytes are 18 79 00 00.
    EXPECT_EQ(second[0] | second[1] << 8 | second[2] << 16 | second[3] << 24, 31000);
    // Five scores of 4 bytes fill the first 20 bytes and each name has 30, so the second name
    // starts at 50. The string ends at the first NUL in that field.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()) + 20 + 30), "Marie Curie");

    // A second game object shares no tables with the first, so it can know the name only from the
    // file.
    GameTesting::HeadlessGame fresh;
    fresh.ReadHighScores();
    EXPECT_EQ(fresh.highScores[0].Score(1), 31000);
    EXPECT_EQ(fresh.highScores[0].Name(1), "Marie Curie");
}

TEST_F(HighScoreFlowTest, CancelAnEmptyNameAndClicksWhileClosingStoreNothing) {
    Load();
    // Comparing the encoded bytes covers the places, the names and today's best of both tables at
    // once.
    const std::vector<uint8_t> before = [this] {
        std::array<uint8_t, HIGH_SCORE_FILE_BYTES> bytes = EncodeHighScores(app.highScores);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }();
    const auto tablesNow = [this] {
        std::array<uint8_t, HIGH_SCORE_FILE_BYTES> bytes = EncodeHighScores(app.highScores);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    };

    NewHighScoreDialog* dialog = GameOverWith(50000);
    ASSERT_NE(dialog, nullptr);
    driver.TypeText("Nobody");
    driver.RunTicks(2);
    ClickButton(NewHighScoreDialog::Control::Cancel);
    // ClickButton reports a failure when the button is missing, so this also needs the slide to
    // outlast the two ticks run after Cancel.
    ClickButton(NewHighScoreDialog::Control::Save); // while sliding away
    ASSERT_TRUE(RunUntilGone());
    EXPECT_EQ(tablesNow(), before) << "cancelled";

    app.RemoveMainMenu();
    dialog = GameOverWith(50000);
    ASSERT_NE(dialog, nullptr);
    // Nothing was typed this time: SAVE still closes the dialog, but the empty name is not stored.
    ClickButton(NewHighScoreDialog::Control::Save);
    ASSERT_TRUE(RunUntilGone());
    EXPECT_EQ(tablesNow(), before) << "saved without a name";
}

// Typing always reaches the name entry, while Tab (or down and up from the entry) marks the buttons,
// the arrows move the mark once a button has it, Enter presses the marked button and Escape cancels.
TEST_F(HighScoreFlowTest, TabAndEscapeWorkTheButtonsWhileTypingGoesIntoTheName) {
    Load();
    using Control = NewHighScoreDialog::Control;
    struct Case {
        const char* what;
        std::vector<int32_t> keys; // after "Ann" is typed
        int marked;                // the marked button's id after them, -1 none
        std::string typed;         // then typed, then Enter (unless Escape ended it)
        std::string stored;        // the name in the table; empty: nothing stored
    };
    // In the fourth case the third Tab returns to the name, left puts the cursor between the two
    // n's, and typing "e" there gives "Anen". In the third, Enter presses the marked CANCEL, so
    // nothing is stored.
    const Case cases[] = {
        {"Tab marks SAVE and typing still reaches the name", {SDLK_TAB}, int(Control::Save), "e", "Anne"},
        {"Escape cancels", {SDLK_ESCAPE}, -1, "", ""},
        {"a second Tab marks CANCEL", {SDLK_TAB, SDLK_TAB}, int(Control::Cancel), "", ""},
        {"a third Tab comes back to the name, where left moves its cursor",
         {SDLK_TAB, SDLK_TAB, SDLK_TAB, SDLK_LEFT},
         -1,
         "e",
         "Anen"},
        {"up from the name marks CANCEL, then left marks SAVE",
         {SDLK_UP, SDLK_LEFT},
         int(Control::Save),
         "",
         "Ann"},
    };
    int32_t score = 31000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The five cases use 32000 to 36000. Each beats the scores stored before it, so the dialog
        // opens every time, and none equals a default score, so NameStoredWith() finds only this
        // case's entry.
        score += 1000;
        NewHighScoreDialog* dialog = GameOverWith(score);
        ASSERT_NE(dialog, nullptr);
        driver.TypeText("Ann");
        driver.RunTicks(2);
        for (const int32_t key : c.keys) {
            driver.PressKey(key);
            driver.RunTicks(2);
        }
        EXPECT_EQ(app.widgetManager->focusWidget, dialog->nameEntry) << "the entry keeps the keyboard";
        const ButtonWidget* marked = nullptr;
        for (Widget* w : app.widgetManager->widgets) {
            if (auto* b = dynamic_cast<ButtonWidget*>(w); b != nullptr && b->focusMarked) {
                marked = b;
            }
        }
        EXPECT_EQ(marked != nullptr ? marked->id : -1, c.marked);
        // After Escape the dialog is already closing, so there is nothing left to type into or
        // confirm.
        if (!dialog->Closing()) {
            if (!c.typed.empty()) {
                driver.TypeText(c.typed);
            }
            driver.PressKey(ENTER_KEY);
            driver.RunTicks(2);
        }
        EXPECT_TRUE(dialog->Closing());
        ASSERT_TRUE(RunUntilGone());
        EXPECT_EQ(NameStoredWith(score), c.stored);
        app.RemoveMainMenu();
    }
}

// A controller spells the name: up and down step the character at the cursor (from nothing, up
// gives A and down the last), left and right move along the name, right past its end marks SAVE,
// and A saves from the name or presses the marked button.
TEST_F(HighScoreFlowTest, ANameSpelledWithThePadAloneIsStored) {
    Load();
    VirtualPad pad(driver);
    ASSERT_TRUE(pad.Plugged()) << SDL_GetError();
    constexpr int UP = SDL_CONTROLLER_BUTTON_DPAD_UP;
    constexpr int DOWN = SDL_CONTROLLER_BUTTON_DPAD_DOWN;
    constexpr int LEFT = SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    constexpr int RIGHT = SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
    // SDL uses -1 for its invalid button, so it cannot be mistaken for a real one in the same
    // list.
    constexpr int STICK_UP = -1; // the left stick pushed up and let go
    struct Case {
        const char* what;
        std::vector<int> presses; // then A
        std::string stored;
    };
    // The round runs from A to '~'. In the second case the name is "AA" when left returns to its
    // first letter, and down turns that A into '~'. In the third, down on the A at the end removes
    // it instead.
    const Case cases[] = {
        {"up twice is B, right and up add an A, down at the end adds the last of the round",
         {UP, UP, RIGHT, UP, RIGHT, DOWN},
         "BA~"},
        {"the stick steps too; left goes back and down there goes round to the end",
         {STICK_UP, RIGHT, UP, LEFT, DOWN},
         "~A"},
        {"down on the last character takes it away; right past the end marks SAVE",
         {UP, RIGHT, UP, DOWN, RIGHT},
         "A"},
        {"left from SAVE comes back to the name", {RIGHT, LEFT, UP, UP, UP}, "C"},
    };
    int32_t score = 31000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        score += 1000;
        NewHighScoreDialog* dialog = GameOverWith(score);
        ASSERT_NE(dialog, nullptr);
        for (const int press : c.presses) {
            if (press == STICK_UP) {
                // SDL's vertical axis is negative upwards, and -32768 is its full deflection.
                // Going back to 0 ends the push, so it counts as one step.
                pad.Stick(SDL_CONTROLLER_AXIS_LEFTY, -32768);
                pad.Stick(SDL_CONTROLLER_AXIS_LEFTY, 0);
            } else {
                pad.Press(SDL_GameControllerButton(press));
            }
        }
        // The loop variable is a reference into the array, so this holds for the first case only
        // and one picture is taken.
        if (&c == cases) {
            (void)driver.Capture("new-high-score-pad.png");
        }
        pad.Press(SDL_CONTROLLER_BUTTON_A);
        EXPECT_TRUE(dialog->Closing());
        ASSERT_TRUE(RunUntilGone());
        EXPECT_EQ(NameStoredWith(score), c.stored);
        app.RemoveMainMenu();
    }
}

TEST_F(HighScoreFlowTest, AScoreThatDoesNotQualifyOpensNoDialog) {
    Load();
    // 6000 takes the fifth place from 5000 and becomes today's best, so 5000 misses both. Without
    // a best of the day, any positive score would open the dialog.
    app.highScores[0].InsertScore(6000, "Today");
    EXPECT_EQ(GameOverWith(5000), nullptr) << "equal to the fifth and below today's best";
}

TEST_F(HighScoreFlowTest, TheNameEntryTakesOnlyFifteenPrintableCharactersWithinItsWidth) {
    Load();
    NewHighScoreDialog* dialog = GameOverWith(31000);
    ASSERT_NE(dialog, nullptr);
    // Narrow letters, so the limit of 15 characters is reached before the limit in pixels.
    driver.TypeText("lilililililililililil");
    driver.RunTicks(2);
    EXPECT_EQ(dialog->nameEntry->text, "lililililililil");

    dialog->nameEntry->SetText("");
    // Fifteen wide letters keep to the character limit, so only the width can cut them.
    driver.TypeText("WWWWWWWWWWWWWWW");
    driver.RunTicks(2);
    const std::string wide = dialog->nameEntry->text;
    EXPECT_LT(wide.size(), 15u) << "cut at 140 pixels first";
    EXPECT_LE(dialog->nameEntry->font->StringWidth(wide), NewHighScoreDialog::MAX_NAME_PIXELS);

    struct Case {
        const char* what;
        std::string text;
        bool allowed;
    };
    // The NUL case gives its length of 3, because a plain literal would end at the NUL and look
    // like an allowed "a".
    for (const Case& c :
         {Case{"letters and punctuation", "Dr. O'Neil-2 ~", true}, Case{"a line break", "a\nb", false},
          Case{"a byte above 126", "caf\xc3\xa9", false}, Case{"a NUL", std::string("a\0b", 3), false}}) {
        EXPECT_EQ(dialog->AllowText(0, c.text), c.allowed) << c.what;
    }
}

TEST_F(HighScoreFlowTest, ThePulseCyclesEvery76TicksShowingTheArrowsNearFarOrNotAtAll) {
    Load();
    NewHighScoreDialog* dialog = GameOverWith(31000);
    ASSERT_NE(dialog, nullptr);
    // Counting has to begin at the start of a cycle, or the first one would be cut short.
    while (dialog->pulse != 0) {
        driver.RunTicks(1);
    }
    std::map<int, int> arrowTicks; // distance (0 = hidden) -> ticks
    int dimTicks = 0;
    int ticks = 0;
    do {
        // A hidden arrow has no distance and is counted under 0, which stays apart from the shown
        // distances of 16 and 22.
        ++arrowTicks[NewHighScoreDialog::ArrowDistance(dialog->pulse).value_or(0)];
        dimTicks += NewHighScoreDialog::ExclamationDim(dialog->pulse) ? 1 : 0;
        driver.RunTicks(1);
        ++ticks;
    } while (dialog->pulse != 0);
    EXPECT_EQ(ticks, 76);
    // The three counts make up the whole cycle: 25 + 13 + 38 = 76.
    EXPECT_EQ(arrowTicks, (std::map<int, int>{{0, 25}, {16, 13}, {22, 38}}));
    EXPECT_EQ(dimTicks, 26);
    const std::string text = NewHighScoreDialog::Exclamation(dialog->exclamation);
    EXPECT_FALSE(text.empty());
}

} // namespace
