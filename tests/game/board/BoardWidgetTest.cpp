/*
 * Drives the loaded game's board through its widget manager and checks layout, input, hints,
 * tooltips, music and drawing. The game and its folders are built once for the suite, while each
 * test starts a new board from a fixed random seed and has it removed afterwards. Tests set the
 * rules' state directly, advance it with Tick and compare rendered frames pixel by pixel within
 * chosen areas. The shared game outlives each board, so SetUp and TearDown reset the game type,
 * the recorded calls and the pause count.
 */
#include "tests/game/app/GameTestSupport.h"

#include "framework/audio/OpenMptMusicInterface.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFile.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/board/BoardLayout.h"
#include "game/board/BoardWidget.h"
#include "game/board/BonusMolecule.h"
#include "game/board/BonusPatternWindow.h"
#include "game/board/Hints.h"
#include "game/board/PlayFieldWidget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The loaded game, shared by the suite: loading the images once keeps the tests quick.
class BoardGame : public GameTesting::HeadlessGame {
public:
    // These overrides record the request instead of opening anything, so a test can compare what
    // was asked for and in which order. Because OnLevelComplete does not continue the game either,
    // a test has to call NextLevel itself.
    void ShowHint(int hintId) override { hints.push_back(hintId); }
    void ShowConfirmQuit() override { dialogs.push_back("confirm quit"); }
    void ShowOptions() override { dialogs.push_back("options"); }
    void OnLevelComplete() override { dialogs.push_back("level complete"); }
    std::vector<int> hints;
    std::vector<std::string> dialogs;
};

class BoardWidgetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folders = std::make_unique<Folders>();
        game = std::make_unique<BoardGame>();
        game->Init();
        game->LoadResources();
        game->loaded = true;
    }
    static void TearDownTestSuite() {
        // The reverse of the set-up order, so the folders outlive the game that was started in
        // them.
        game.reset();
        folders.reset();
    }
    void SetUp() override {
        // TearDown does not clear the errors, so one recorded while loading or by an earlier test
        // stops the test here.
        ASSERT_TRUE(game->errors.empty());
        // Set before StartNewGame, because the new game starts the music of its type. An earlier
        // test may have left the real-time type behind.
        game->gameType = GAMETYPE_STRATEGY;
        // Every test plays the same dice, whatever ran before it.
        game->random.Seed(1);
        game->StartNewGame();
        widget = game->board.get();
        ASSERT_NE(widget, nullptr);
        manager = game->widgetManager.get();
        // The pointer rests where no tooltip or button is.
        manager->MouseMove(100, 200);
    }
    void TearDown() override {
        // Menu and board leave the manager before they are destroyed, so that it is not left with
        // a pointer to a dead widget. The board may be gone already, as after the pause test,
        // which removes it itself.
        CloseMenu();
        if (game->board != nullptr) {
            manager->RemoveWidget(game->board.get());
            game->board.reset();
        }
        game->hints.clear();
        game->dialogs.clear();
        game->mainMenuRequests.clear();
        game->newGameRequested = false;
        // The count has to be zero for the next test: while a pause is held the rules stand still,
        // and Tick would not move the level on.
        game->pausingDialogCount = 0;
    }
    void CloseMenu() {
        if (game->menuScreen != nullptr) {
            manager->RemoveWidget(game->menuScreen.get());
            game->menuScreen.reset();
        }
    }
    void Tick(int count) {
        for (int i = 0; i < count; ++i) {
            // One count is one UpdateFrame of the manager, the unit in which the waits in these
            // tests are written.
            manager->UpdateFrame();
        }
    }
    // The board drawn alone into a black screen; written as PNG below MOLTRIX_CAPTURES when set.
    std::unique_ptr<Kivo::MemoryImage> Render(const std::string& name = "") {
        // A display image, as the screen is: only those draw lines.
        auto image = std::make_unique<Kivo::DDImage>(game->display.get());
        image->Create(640, 480);
        Kivo::Graphics g(image.get());
        // The black ground makes pixels the board leaves unpainted equal in every frame, so they
        // do not count as differences.
        g.SetColor({0, 0, 0, 255});
        g.FillRect(0, 0, 640, 480);
        widget->Draw(g);
        // Unnamed frames are not written even when the folder is set. The result of WritePNG is
        // dropped, because the pictures are for looking at and no check depends on them.
        if (const char* folder = std::getenv("MOLTRIX_CAPTURES"); folder != nullptr && !name.empty()) {
            std::filesystem::create_directories(folder);
            (void)Kivo::WritePNG(std::filesystem::path(folder) / (name + ".png"),
                                 {image->GetBits(), 640 * 480}, 640, 480);
        }
        return image;
    }
    static Kivo::Color Pixel(Kivo::MemoryImage& image, int x, int y) {
        // Rows follow each other every 640 pixels, so (389, 60) is entry 60 * 640 + 389 = 38789.
        // There is no range check: x and y must lie on the 640 by 480 screen.
        return Kivo::Color::FromPixel(image.GetBits()[y * 640 + x]);
    }
    // A real atom of `kind` in cell (x, y).
    Atom* Place(int kind, int x, int y) {
        PlayField& field = widget->Rules().Field();
        Atom* atom = field.CreateAtom(kind, true);
        atom->PlaceAt(x, y, false);
        // Clearing the flag by hand makes the atom real at once instead of leaving it a preview.
        // The test of the growing preview creates its atom without this step.
        atom->arriving = false;
        return atom;
    }
    // Runs until the level has started (its start atoms are placed).
    void StartLevel() { Tick(101); }
    void Click(int x, int y) {
        // The pointer moves first, so the manager knows which widget lies under it when the button
        // goes down.
        manager->MouseMove(x, y);
        manager->MouseDown(x, y, 1);
        manager->MouseUp(x, y, 1);
    }
    void Press(int x, int y) {
        manager->MouseMove(x, y);
        manager->MouseDown(x, y, 1);
        manager->MouseUp(x, y, 1);
    }

    // GameFolders as a suite-wide object.
    struct Folders : GameTesting::GameFolders {
        // GameFolders is a test fixture, which cannot be instantiated until TestBody is defined.
        // The empty body lets the suite own one as an ordinary object.
        void TestBody() override {}
    };
    // Static, because SetUpTestSuite runs without a fixture object.
    static inline std::unique_ptr<Folders> folders;
    static inline std::unique_ptr<BoardGame> game;
    // Both pointers are borrowed from the game. A test that destroys the board and starts another
    // must fetch widget again before using it.
    BoardWidget* widget = nullptr;
    Kivo::WidgetManager* manager = nullptr;
};

TEST_F(BoardWidgetTest, ANewGameFillsTheScreenWithTheFieldFocusedAndTheButtonsInPlace) {
    EXPECT_EQ(widget->GetRect(), Kivo::Rect(0, 0, 640, 480));
    EXPECT_TRUE(manager->HasWidget(widget));
    EXPECT_EQ(manager->focusWidget, &widget->FieldWidget());
    EXPECT_EQ(widget->FieldWidget().GetRect(), FIELD_BOUNDS);
    // The bounds are literal screen coordinates, and the click tests aim at the middle of the same
    // rectangles: the menu button's is (22 + 50, 448 + 16). Moving a button means changing both
    // places.
    struct Case {
        Kivo::ButtonWidget* button;
        BoardButton id;
        Kivo::Rect bounds;
    } cases[] = {{widget->menuButton.get(), BoardButton::Menu, {22, 448, 100, 32}},
                 {widget->optionsButton.get(), BoardButton::Options, {22, 254, 100, 32}},
                 {widget->bombButton.get(), BoardButton::Bomb, {356, 427, 68, 46}}};
    for (const Case& c : cases) {
        EXPECT_TRUE(manager->HasWidget(c.button)) << c.button->id;
        EXPECT_EQ(c.button->id, static_cast<int>(c.id));
        EXPECT_EQ(c.button->GetRect(), c.bounds) << c.button->id;
    }
    EXPECT_TRUE(widget->bombButton->isDisabled);
}

TEST_F(BoardWidgetTest, TheSpaceBarPausesAndResumesAndAnotherPausingDialogKeepsThePause) {
    Tick(1);
    // The countdown serves as a clock: it falls while the rules run and must stay exactly equal
    // while they are paused.
    const float countdown = widget->Rules().flow.levelStartCountdown;
    manager->KeyDown(32);
    EXPECT_EQ(game->pausingDialogCount, 1);
    EXPECT_TRUE(widget->FieldWidget().Paused());
    Tick(10);
    EXPECT_EQ(widget->Rules().flow.levelStartCountdown, countdown);

    // The dialog adds its own pause to that of the space bar. The next key press lifts only the
    // field's pause, so the countdown still must not move until DialogClosed.
    game->DialogOpened();
    manager->KeyDown(32);
    EXPECT_FALSE(widget->FieldWidget().Paused());
    Tick(10);
    EXPECT_EQ(widget->Rules().flow.levelStartCountdown, countdown);

    game->DialogClosed();
    Tick(10);
    // Ten ticks take 5 off the countdown, half a unit each.
    EXPECT_EQ(widget->Rules().flow.levelStartCountdown, countdown - 5);
    // A game left while paused does not leave the next one frozen.
    manager->KeyDown(32);
    EXPECT_EQ(game->pausingDialogCount, 1);
    manager->RemoveWidget(widget);
    game->board.reset();
    EXPECT_EQ(game->pausingDialogCount, 0);
}

TEST_F(BoardWidgetTest, PressesOnTheDisplayPartsOpenTheirInformationPanels) {
    // Several points sit right on an edge. The monitor covers x from 26 to 133 and y from 305 to
    // 436, so x = 25 misses it, and the geiger counter still answers at y = 55 but not at 56.
    struct Case {
        const char* what;
        int gameType;
        int x, y;
        std::vector<int> hints;
    } cases[] = {
        {"monitor, top-left corner", GAMETYPE_STRATEGY, 26, 305, {HINT_BIOGRAPHY}},
        {"monitor, bottom-right corner", GAMETYPE_STRATEGY, 133, 436, {HINT_BIOGRAPHY}},
        {"left of the monitor", GAMETYPE_STRATEGY, 25, 305, {}},
        {"left bomb bar", GAMETYPE_STRATEGY, 212, 459, {HINT_BOMB_NOT_READY_INFO}},
        {"right bomb bar", GAMETYPE_STRATEGY, 568, 440, {HINT_BOMB_NOT_READY_INFO}},
        {"between the bars", GAMETYPE_STRATEGY, 390, 450, {}},
        {"geiger counter", GAMETYPE_STRATEGY, 418, 55, {HINT_GEIGER_INFO}},
        {"below the geiger counter", GAMETYPE_STRATEGY, 418, 56, {}},
        {"meter, turn-based", GAMETYPE_STRATEGY, 216, 16, {HINT_METER_STRATEGY_INFO}},
        {"meter, real-time", GAMETYPE_ACTION, 571, 34, {HINT_METER_ACTION_INFO}},
        {"an empty cell of the grid", GAMETYPE_STRATEGY, 190, 65, {}},
    };
    for (const Case& c : cases) {
        // The type changes under the running board without a new game, which works because the
        // meter's panel is chosen at the moment of the press.
        game->gameType = c.gameType;
        game->hints.clear();
        Press(c.x, c.y);
        EXPECT_EQ(game->hints, c.hints) << c.what;
    }
}

TEST_F(BoardWidgetTest, TheTooltipNamesTheComboOverTheGeigerAndCountsMoleculesOverTheMeter) {
    manager->MouseMove(390, 30);
    EXPECT_EQ(widget->tooltipText, "No Combo!");
    widget->Rules().progress.value = 3;
    // The text counts to capacity + 1, the number of molecules that completes a level, so a
    // capacity of 8 reads "out of 9".
    widget->Rules().progress.capacity = 8;
    manager->MouseMove(300, 20);
    EXPECT_EQ(widget->tooltipText, "Molecules Created: 3 out of 9");
    manager->MouseMove(100, 200);
    EXPECT_EQ(widget->tooltipText, "");

    game->gameType = GAMETYPE_ACTION;
    manager->MouseMove(300, 21);
    EXPECT_EQ(widget->tooltipText, "");
    game->gameType = GAMETYPE_STRATEGY;
    widget->Rules().Field().radiationRound = true;
    // The pointer goes from y = 21 to 22, a real movement over the meter, so the text is worked
    // out again after the round has changed.
    manager->MouseMove(300, 22);
    EXPECT_EQ(widget->tooltipText, "");
}

// How many pixels of `area` differ between two frames.
int Differences(Kivo::MemoryImage& a, Kivo::MemoryImage& b, const Kivo::Rect& area) {
    int count = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            // The comparison adds 1 for a pixel that differs in any way, however slightly. The
            // area is not clipped, so it must lie within both 640 by 480 frames.
            count += a.GetBits()[y * 640 + x] != b.GetBits()[y * 640 + x];
        }
    }
    return count;
}

TEST_F(BoardWidgetTest, EachGameTypeStartsItsPieceAndTheEndOfTheGameItsSting) {
    auto& music = dynamic_cast<Kivo::OpenMptMusicInterface&>(*game->music);
    // The pieces are told apart by the order that song 0 is playing: 12 for a turn-based game, 44
    // for a real-time one and 66 for the ending.
    EXPECT_EQ(music.GetCurrentOrder(0), 12) << "turn-based";
    widget->Rules().Field().gameOver = true;
    Tick(300);
    EXPECT_EQ(music.GetCurrentOrder(0), 66);
    manager->RemoveWidget(widget);
    game->board.reset();
    game->gameType = GAMETYPE_ACTION;
    game->StartNewGame();
    // The old board died with the reset above, so widget has to point at the new one before
    // anything uses it again.
    widget = game->board.get();
    EXPECT_EQ(music.GetCurrentOrder(0), 44) << "real-time";
}

TEST_F(BoardWidgetTest, TheMascotRisesIntoItsMonitorSwitchesOnAndSpeaksWithItsMouth) {
    const Kivo::Rect screen{26, 305, 108, 132};
    const MascotMonitor& mascot = *widget->mascot;
    auto first = Render("mascot-0");
    Tick(50); // the get-ready line starts
    ASSERT_TRUE(mascot.Speaking());
    Tick(10);
    auto speaking = Render("mascot-speaking");
    EXPECT_GT(Differences(*first, *speaking, screen), 5000) << "the monitor has risen into place";
    while (mascot.Speaking()) {
        Tick(1);
    }
    Tick(MascotMonitor::ENTRANCE_TICKS);
    // The dice may bring another line, a head turn or a flicker (which dims the whole picture) at
    // any tick: the frames compared are taken silent, with the head at rest and at full brightness.
    while (mascot.Speaking() || mascot.QueuedLines() > 0 || mascot.Turning() || mascot.Brightness() != 255) {
        Tick(1);
    }
    auto resting = Render("mascot-resting");
    const int side = mascot.HeadCel();
    // The head must rest at one of its two sides, because the mouth's rectangle below is worked
    // out from that side.
    ASSERT_TRUE(side == MascotMonitor::HEAD_LEFT || side == MascotMonitor::HEAD_RIGHT) << side;
    EXPECT_GT(Differences(*speaking, *resting, screen), 500) << "switched on and turned to a side";
    widget->mascot->Say(MASCOT_GO);
    Tick(1);
    ASSERT_TRUE(mascot.Speaking());
    // Waits for a wide-open mouth at full brightness, since a dimmed frame would differ all over
    // the monitor. The loop also ends when the line is over, which the next assertion reports as a
    // failure.
    while (mascot.Speaking() && (mascot.MouthCel() <= 20 || mascot.Brightness() != 255)) {
        Tick(1);
    }
    ASSERT_TRUE(mascot.Speaking()) << "the mouth opened wide";
    // A head turned since the resting frame would differ everywhere, not just at the mouth.
    ASSERT_EQ(mascot.HeadCel(), side);
    auto talking = Render("mascot-go");
    // Only the mouth moved: the difference lies around the mouth point of the head at its side.
    const int mouthX = side == MascotMonitor::HEAD_RIGHT ? 68 : 44;
    // A box of 50 by 38 pixels around the mouth point. For the head on the right it starts 68 - 25
    // = 43 pixels right of MASCOT_HEAD_AT and 84 - 17 = 67 below it.
    const Kivo::Rect mouth{MASCOT_HEAD_AT.x + mouthX - 25, MASCOT_HEAD_AT.y + 84 - 17, 50, 38};
    EXPECT_GT(Differences(*talking, *resting, mouth), 50);
    // The monitor's count less the mouth's leaves the changes elsewhere on the monitor, and zero
    // means nothing else moved.
    EXPECT_EQ(Differences(*talking, *resting, screen) - Differences(*talking, *resting, mouth), 0);
}

TEST_F(BoardWidgetTest, TheLevelDialShowsTwoDigitsCappedAt99AndTheScoreItsNumber) {
    const Kivo::Rect firstDigit{LEVEL_DIGITS_AT.x, LEVEL_DIGITS_AT.y, LEVEL_DIGIT_WIDTH, 19};
    const Kivo::Rect secondDigit{LEVEL_DIGITS_AT.x + LEVEL_DIGIT_WIDTH, LEVEL_DIGITS_AT.y, LEVEL_DIGIT_WIDTH,
                                 19};
    auto level = [this](int shown) {
        // Changes only the number on the dial. The level being played is kept separately in
        // progress.level.
        widget->Rules().flow.levelShown = shown;
        return Render();
    };
    // 7 and 8 may differ only in the second digit, 7 and 17 only in the first, which shows that
    // each digit has its own fixed place. 107 must look exactly like 99.
    auto seven = level(7), eight = level(8), seventeen = level(17), ninetyNine = level(99), more = level(107);
    EXPECT_EQ(Differences(*seven, *eight, firstDigit), 0);
    EXPECT_GT(Differences(*seven, *eight, secondDigit), 0);
    EXPECT_GT(Differences(*seven, *seventeen, firstDigit), 0);
    EXPECT_EQ(Differences(*seven, *seventeen, secondDigit), 0);
    EXPECT_EQ(Differences(*ninetyNine, *more, {0, 0, 165, 106}), 0);

    const Kivo::Rect scoreWindow{10, 35, 110, 40};
    auto zero = Render();
    widget->Rules().score = 12340;
    auto score = Render("board-score");
    EXPECT_GT(Differences(*zero, *score, scoreWindow), 0);
    int green = 0;
    for (int x = scoreWindow.x; x < scoreWindow.x + scoreWindow.width; ++x) {
        const Kivo::Color c = Pixel(*score, x, 58);
        // Counts the bright green pixels along one row, y = 58, which crosses the score's digits.
        // The frames could also differ for another reason, so this confirms that the number itself
        // is there.
        green += c.green > 200 && c.red < 100 && c.blue < 100;
    }
    EXPECT_GT(green, 5);
}

// The needle is upright at 52, so a value v points v - 52 degrees clockwise from up. At 0 that is
// -52, or 308 degrees: 24 pixels out lies 24 * sin 52 = 19 to the left and 24 * cos 52 = 15 up. At
// 142 it is 90 degrees, straight right.
TEST_F(BoardWidgetTest, TheGeigerNeedleTurnsFromFiftyTwoDegreesLeftOfUpAndWrapsBelowZero) {
    struct Case {
        const char* what;
        float needle;
        Kivo::Point onNeedle; // 24 pixels out from the centre
    } cases[] = {
        {"at rest: 308 degrees", 0, {389 - 19, 60 - 15}},
        {"upright", 52, {389, 60 - 24}},
        {"pointing right", 142, {389 + 24, 60}},
    };
    for (const Case& c : cases) {
        widget->Rules().geiger.needle = c.needle;
        auto frame = Render();
        const Kivo::Color at = Pixel(*frame, c.onNeedle.x, c.onNeedle.y);
        EXPECT_TRUE(at.red >= 120 && at.green <= 40 && at.blue <= 40)
            << c.what << ": " << at.red << ", " << at.green << ", " << at.blue;
    }
}

TEST_F(BoardWidgetTest, ATutorialHintOpensOnceAGameWhenItsMomentComes) {
    StartLevel();
    // The hint's moment depends on how the level unfolds, so the test waits for it, but for 3000
    // ticks at most.
    for (int k = 0; k < 3000 && game->hints.empty(); ++k) {
        Tick(1);
    }
    ASSERT_FALSE(game->hints.empty());
    EXPECT_EQ(game->hints.front(), HINT_PLAYING);
    // This flag keeps the hint from opening again. The next test sets it beforehand and gets no
    // hint at all.
    EXPECT_EQ(widget->Rules().Field().hintShown[HINT_PLAYING], 1);
    Tick(500);
    EXPECT_EQ(std::count(game->hints.begin(), game->hints.end(), HINT_PLAYING), 1);
}

TEST_F(BoardWidgetTest, AHintAlreadyShownInTheGameStaysClosed) {
    StartLevel();
    widget->Rules().Field().hintShown[HINT_PLAYING] = 1;
    Tick(3000);
    EXPECT_EQ(std::count(game->hints.begin(), game->hints.end(), HINT_PLAYING), 0);
}

TEST_F(BoardWidgetTest, TheDangerHintWaitsFor37AtomsAndNeverComesInARadiationRound) {
    StartLevel();
    PlayField& field = widget->Rules().Field();
    // Marking every hint as shown and then reopening one leaves the danger hint as the only
    // tutorial hint that can reach the list.
    field.hintShown.fill(1);
    field.hintShown[HINT_DANGER] = 0;
    // Three kinds in diagonal stripes: no square of one kind anywhere.
    int placed = field.CountAtoms(false);
    for (int x = 0; x < GRID_COLUMNS && placed < 36; ++x) {
        for (int y = 0; y < GRID_ROWS && placed < 36; ++y) {
            if (field.AtomAt(x, y) == nullptr) {
                // The cells (0, 0), (1, 0), (0, 1) and (1, 1) get the kinds 0, 1, 2 and 0. A
                // matching square would become a molecule and lower the count the test depends on.
                Place((x + 2 * y) % 3, x, y);
                ++placed;
            }
        }
    }
    Tick(3);
    EXPECT_TRUE(game->hints.empty()) << "36 atoms";
    // Set before the 37th atom is placed, so no tick sees that many atoms in an ordinary round.
    field.radiationRound = true;
    for (int x = 0; x < GRID_COLUMNS && field.CountAtoms(false) < 37; ++x) {
        for (int y = 0; y < GRID_ROWS && field.CountAtoms(false) < 37; ++y) {
            if (field.AtomAt(x, y) == nullptr) {
                Place((x + 2 * y) % 3, x, y);
            }
        }
    }
    Tick(3);
    EXPECT_TRUE(game->hints.empty()) << "radiation round";
    field.radiationRound = false;
    // The atoms have not changed since the last check, so the radiation flag alone was holding the
    // hint back.
    Tick(1);
    EXPECT_EQ(game->hints, std::vector<int>{HINT_DANGER});
}

TEST_F(BoardWidgetTest, NoTutorialHintOpensInRealTimeButTheInformationPanelsDo) {
    game->gameType = GAMETYPE_ACTION;
    // The board was started as a turn-based game, so it begins again under the new type.
    widget->NewGame();
    StartLevel();
    Tick(2000);
    EXPECT_TRUE(game->hints.empty());
    Press(390, 30);
    EXPECT_EQ(game->hints, std::vector<int>{HINT_GEIGER_INFO});
}

TEST_F(BoardWidgetTest, ASelectedAtomShowsItsRouteToTheHoveredCell) {
    StartLevel();
    Tick(400);
    PlayField& field = widget->Rules().Field();
    field.hintShown.fill(1);
    for (int x = 0; x < GRID_COLUMNS; ++x) {
        for (int y = 0; y < GRID_ROWS; ++y) {
            if (Atom* atom = field.AtomAt(x, y)) {
                // The cell is free at once. The tick after the loop lets the field deal with the
                // displaced atoms before new ones are placed.
                atom->RemoveFromGrid();
                atom->displaced = true;
            }
        }
    }
    Tick(1);
    // Each entry is kind, column and row. No four of a kind form a square, and row 1 stays free
    // between the atom at column 1 and the destination at column 6, so the route can run straight.
    const int kinds[][3] = {{0, 1, 1}, {1, 3, 0}, {2, 6, 5}, {3, 7, 2}, {4, 2, 6}, {5, 4, 4}, {0, 4, 3}};
    for (auto [kind, x, y] : kinds) {
        Place(kind, x, y);
    }
    Place(1, 8, 7)->special = SPECIAL_CHROMIUM;
    Tick(60);
    const Kivo::Point from = FieldToScreen(CellToPixel(1, 1)), to = FieldToScreen(CellToPixel(6, 1));
    Press(from.x, from.y);
    // Five pixels off the centre is still the atom's own cell, so this frame shows the selected
    // atom without a route.
    manager->MouseMove(from.x + 5, from.y);
    Tick(30);
    auto without = Render();
    manager->MouseMove(to.x, to.y);
    // No tick runs between the two frames, so animations stand still and the route is what
    // differs.
    auto with = Render("board-route");
    // The dashes run along row 1 from the atom to the destination, and nowhere in other rows.
    const int rowY = FIELD_Y + CELL_SIZE + CELL_SIZE / 2;
    // The strip ends 30 pixels short of both centres, so changes at the atom itself or in the
    // middle of the destination cell are not taken for dashes.
    EXPECT_GT(Differences(*without, *with, {from.x + 30, rowY - 2, to.x - from.x - 60, 5}), 20);
    EXPECT_EQ(Differences(*without, *with, {FIELD_X, FIELD_Y + 3 * CELL_SIZE, FIELD_WIDTH, 4 * CELL_SIZE}),
              0);
}

TEST_F(BoardWidgetTest, TheSideButtonsOpenTheirDialogsAndTheBombButtonFiresOnceReady) {
    StartLevel();
    Click(22 + 50, 448 + 16);
    Click(22 + 50, 254 + 16);
    EXPECT_EQ(game->dialogs, (std::vector<std::string>{"confirm quit", "options"}));

    Board& rules = widget->Rules();
    Click(356 + 34, 427 + 23);
    EXPECT_FALSE(rules.bomb.firing) << "not charged";
    Place(0, 0, 0);
    rules.AddBombCharge(BOMB_CHARGE_MAX);
    // The ticks let the full charge reach the button, which ignored the same click while it was
    // disabled.
    Tick(2);
    EXPECT_FALSE(widget->bombButton->isDisabled);
    Click(356 + 34, 427 + 23);
    EXPECT_TRUE(rules.bomb.firing);
}

TEST_F(BoardWidgetTest, TheEndOfAGameShowsTheGameOverScreenOrTheMenuForARequestedNewGame) {
    struct Case {
        const char* what;
        bool newGame;
        int ticks; // from the end's start to the screen
        std::vector<bool> menus;
    } cases[] = {{"grid full", false, GAME_OVER_END_TICK, {true}},
                 {"new game asked for", true, GAME_OVER_END_TICK - GAME_OVER_ABANDON_TICK, {false}}};
    // A requested new game joins the ending at GAME_OVER_ABANDON_TICK, so its wait is shorter by
    // that much. In the recorded requests, true stands for the game-over screen and false for the
    // plain menu.
    for (const Case& c : cases) {
        // The previous case ended by asking for a menu, which must not remain over the new board.
        CloseMenu();
        game->StartNewGame();
        widget = game->board.get();
        widget->NewGame();
        game->mainMenuRequests.clear();
        StartLevel();
        if (c.newGame) {
            game->RequestEndGame();
        } else {
            widget->Rules().Field().EndGame(0);
        }
        // Nothing may be asked for one tick before the deadline, and exactly one request must
        // exist one tick after it.
        Tick(c.ticks - 1);
        EXPECT_TRUE(game->mainMenuRequests.empty()) << c.what;
        Tick(2);
        EXPECT_EQ(game->mainMenuRequests, c.menus) << c.what;
    }
}

TEST_F(BoardWidgetTest, TheNextLevelWaitsForTheLevelCompleteScreenToContinue) {
    StartLevel();
    Board& rules = widget->Rules();
    // One more than the capacity is what completes a level.
    rules.progress.Add(rules.progress.capacity + 1, 0);
    ASSERT_TRUE(rules.progress.complete);
    Tick(COMPLETE_RESTART_TICK + 2);
    EXPECT_EQ(game->dialogs, std::vector<std::string>{"level complete"});
    // The level-complete call was only recorded, so the rules hold here, still complete and on
    // level 1, until NextLevel releases them.
    EXPECT_EQ(rules.progress.level, 1);
    EXPECT_TRUE(rules.progress.complete);
    widget->NextLevel();
    Tick(2);
    EXPECT_EQ(rules.progress.level, 2);
    EXPECT_EQ(rules.flow.levelShown, 2);
    EXPECT_FALSE(rules.progress.complete);
}

TEST_F(BoardWidgetTest, IceFrostsTheGridAndWalksItsColourThroughTheVortexUntilItThaws) {
    StartLevel();
    Board& rules = widget->Rules();
    rules.StartFreeze(3);
    Tick(200);
    EXPECT_EQ(rules.powers.iceGlow, ICE_GLOW_MAX);
    EXPECT_NE(widget->vortex.iceCursor, nullptr);
    Render("board-ice");
    // The freeze was started for three turns and each call uses up one, which saves playing three
    // moves.
    rules.CountDownPowers();
    rules.CountDownPowers();
    rules.CountDownPowers();
    Tick(10);
    // The glow fades by one unit a tick, while the vortex has already dropped its ice cursor
    // within these ten ticks.
    EXPECT_EQ(rules.powers.iceGlow, ICE_GLOW_MAX - 10);
    EXPECT_EQ(widget->vortex.iceCursor, nullptr);
}

TEST_F(BoardWidgetTest, AChromiumAtomRestedOnShowsItsTooltipUntilTheMouseMoves) {
    StartLevel();
    Board& rules = widget->Rules();
    rules.Field().hintShown.fill(1);
    Atom* chromium = Place(KIND_CHROMIUM, 4, 4);
    chromium->special = SPECIAL_CHROMIUM;
    const Kivo::Point centre = FieldToScreen(CellToPixel(4, 4));
    manager->MouseMove(centre.x, centre.y);
    // One tick short of the time the pointer has to rest, so the tooltip must still be fully
    // transparent.
    Tick(HOVER_TOOLTIP_TICKS - 1);
    EXPECT_EQ(widget->atomTooltipAlpha, 0);
    auto before = Render();
    // The tooltip fades in over several ticks, which is why the check below asks for more than 200
    // and not for one exact value.
    Tick(100);
    EXPECT_EQ(rules.Field().hover.atom, chromium);
    EXPECT_GT(widget->atomTooltipAlpha, 200);
    auto shown = Render("board-tooltip");
    // "CHROMIUM" above the atom, "WILDCARD" and "MATCHES ANY ATOM" below it.
    EXPECT_GT(Differences(*before, *shown, {centre.x - 40, centre.y - 52, 80, 14}), 20);
    EXPECT_GT(Differences(*before, *shown, {centre.x - 60, centre.y + 43, 120, 30}), 20);
    // Three pixels keep the pointer over the same atom, so it is the movement and not leaving the
    // atom that hides the tooltip.
    manager->MouseMove(centre.x + 3, centre.y);
    Tick(1);
    EXPECT_EQ(widget->atomTooltipAlpha, 0);
}

TEST_F(BoardWidgetTest, TheColourBlindSettingWritesEachKindsSymbolOnItsAtoms) {
    StartLevel();
    widget->Rules().Field().hintShown.fill(1);
    Place(2, 1, 6);
    Tick(60);
    const Kivo::Point centre = FieldToScreen(CellToPixel(1, 6));
    const Kivo::Rect label{centre.x - 12, centre.y - 12, 24, 24};
    auto plain = Render();
    // Only the setting changes between the two frames. Without a tick in between, animation adds
    // no differences.
    game->colorblindFix = true;
    auto symbols = Render("board-symbols");
    // The game is shared by the suite and TearDown does not reset this setting, so it is switched
    // off before the checks.
    game->colorblindFix = false;
    EXPECT_GT(Differences(*plain, *symbols, label), 20);
    EXPECT_EQ(Differences(*plain, *symbols, {0, 0, 640, FIELD_Y + 5 * CELL_SIZE}), 0)
        << "only atoms get symbols";
}

TEST_F(BoardWidgetTest, ABonusMoleculeOnTheGridForAWhileOpensItsHintThenItsPowersHint) {
    StartLevel();
    PlayField& field = widget->Rules().Field();
    field.hintShown.fill(1);
    field.hintShown[HINT_BONUS_MOLECULE] = 0;
    field.hintShown[HINT_LIGHTNING] = 0;
    BonusMolecule* molecule = field.CreateBonusMolecule(BonusKind(POWER_LIGHTNING, 0), BonusOrigin::Restored);
    molecule->PlaceAt(6, 2, true);
    molecule->arriving = false;
    // Nothing opens in the first 79 ticks, and both hints are there by tick 82. The general hint
    // has to come before the one for the molecule's power.
    Tick(79);
    EXPECT_TRUE(game->hints.empty());
    Tick(3);
    EXPECT_EQ(game->hints, (std::vector<int>{HINT_BONUS_MOLECULE, HINT_LIGHTNING}));
    EXPECT_EQ(field.bonusHints.power, 0); // the request was cleared
}

TEST_F(BoardWidgetTest, TheBonusWindowShowsItsPatternWhereItHasSlidTo) {
    StartLevel();
    // The slide's ends are the frame's width.
    ASSERT_NE(game->images.bonusFrame, nullptr);
    EXPECT_EQ(game->images.bonusFrame->width, BONUS_FRAME_WIDTH);
    BonusPatternWindow& window = widget->Rules().Bonus();
    // A square of 16 by 16 pixels whose middle lies 70 pixels right of and below the frame's
    // corner. The colour is later read at that middle.
    const Kivo::Rect centreCell{BONUS_FRAME_AT.x + 30 + 40 - 8, BONUS_FRAME_AT.y + 30 + 40 - 8, 16, 16};
    auto hidden = Render();
    // Molecule events that reach the threshold make the window choose a pattern and slide in.
    window.SetMoleculeEvents(window.threshold);
    Tick(1);
    ASSERT_NE(window.current, nullptr); // the tutorial's fire pattern, red in its centre
    // Half as many ticks as the frame is wide bring slideX down to 0, so the window moves about
    // two pixels a tick.
    Tick(BONUS_FRAME_WIDTH / 2);
    ASSERT_EQ(window.slideX, 0);
    auto open = Render("board-bonus-window");
    EXPECT_GT(Differences(*hidden, *open, centreCell), 100);
    const Kivo::Color centre = Pixel(*open, centreCell.x + 8, centreCell.y + 8);
    EXPECT_GT(centre.red, centre.green + 60);
}

TEST_F(BoardWidgetTest, AFusionAndTheReleasedPowersAreDrawnWithTheirEffects) {
    StartLevel();
    Board& rules = widget->Rules();
    rules.flow.levelIntroTimer = 0; // no banner over the pictures
    PlayField& field = rules.Field();
    field.hintShown.fill(1);
    // The loop walks a copy, because SendToVortex can take atoms out of the field's own list.
    for (Atom* atom : std::vector<Atom*>(field.atoms.begin(), field.atoms.end())) {
        field.SendToVortex(atom);
    }
    // The ice ring of pattern 3 around the middle of the grid.
    for (GridCell cell : {GridCell{3, 3}, GridCell{4, 3}, GridCell{5, 3}, GridCell{3, 4}, GridCell{5, 4},
                          GridCell{3, 5}, GridCell{4, 5}, GridCell{5, 5}}) {
        Place(3, cell.x, cell.y);
    }
    BonusPatternWindow& window = rules.Bonus();
    window.SetMoleculeEvents(window.threshold);
    // Replaces the pattern the window chose with the one laid out above. No move was played, so
    // Match is called directly to compare it with the grid.
    window.current = &BonusPatterns()[3];
    window.Match(field);
    const std::size_t before = widget->effects.size();
    Tick(40);
    EXPECT_GT(widget->effects.size(), before); // the sparks the gathering atoms leave
    Render("board-fusion");
    Tick(150);
    // The ring left its centre empty, and the finished molecule appears in that cell.
    Atom* molecule = field.AtomAt(4, 4);
    ASSERT_NE(molecule, nullptr);
    EXPECT_EQ(molecule->kind, BonusKind(POWER_ICE, 0));
    Render("board-bonus-molecule");
    for (int power : {POWER_FIRE, POWER_LIGHTNING, POWER_WIND}) {
        BonusMolecule* released = field.CreateBonusMolecule(BonusKind(power, 2), BonusOrigin::Restored);
        // Twice the power's number as the column keeps the three molecules from sharing a cell.
        // Activate then releases each one without a double click.
        released->PlaceAt(2 * power, 1, true);
        released->arriving = false;
        released->Activate();
    }
    Tick(30);
    auto powers = Render("board-powers");
    EXPECT_FALSE(rules.runs.blasts.empty());
    EXPECT_FALSE(rules.runs.tornadoes.empty());
}

// A waiting preview of a real-time game grows as the turn timer runs down; a turn-based one shows
// only its own arrival.
TEST_F(BoardWidgetTest, ARealTimePreviewGrowsWithTheTurnTimer) {
    struct Case {
        const char* what;
        int gameType;
        bool grows;
    } cases[] = {{"turn-based", GAMETYPE_STRATEGY, false}, {"real-time", GAMETYPE_ACTION, true}};
    for (const Case& c : cases) {
        game->gameType = c.gameType;
        widget->NewGame();
        StartLevel();
        PlayField& field = widget->Rules().Field();
        for (Atom* atom : std::vector<Atom*>(field.atoms.begin(), field.atoms.end())) {
            field.SendToVortex(atom);
        }
        // Sending the atoms away can leave effects on the screen, which would disturb the pixel
        // counts.
        widget->effects.clear();
        Atom* preview = field.CreateAtom(1, true);
        preview->PlaceAt(7, 6, false);
        // With no arrival size of its own, the preview can only gain size from the turn timer.
        preview->arrivalSize = 0;
        const Kivo::Point centre = FieldToScreen(CellToPixel(7, 6));
        const Kivo::Rect cell{centre.x - CELL_SIZE / 2, centre.y - CELL_SIZE / 2, CELL_SIZE, CELL_SIZE};
        // Counts the pixels the preview covers at a given timer value by drawing the cell with it
        // transparent and then opaque. No tick runs in between, so nothing else changes.
        auto covered = [&](float timer) {
            field.dropTimer = timer;
            preview->alpha = 0;
            auto without = Render();
            preview->alpha = 255;
            // The second frame has no name but lives until the end of this statement, long enough
            // to be compared.
            return Differences(*without, *Render(), cell);
        };
        // The full interval stands for the start of a turn, and a timer of 1 for its last moments.
        const int early = covered(field.dropInterval);
        const int late = covered(1);
        EXPECT_GT(late, 0) << c.what;
        // The margin of 100 pixels keeps small drawing differences from counting as growth, and
        // for the turn-based game the comparison must come out false.
        EXPECT_EQ(late > early + 100, c.grows) << c.what << ": " << early << " then " << late << " pixels";
    }
}

TEST_F(BoardWidgetTest, APausingDialogHidesTheAtomsOfARealTimeGameOnly) {
    struct Case {
        const char* what;
        int gameType;
        bool hidden;
    } cases[] = {{"turn-based", GAMETYPE_STRATEGY, false}, {"real-time", GAMETYPE_ACTION, true}};
    for (const Case& c : cases) {
        game->gameType = c.gameType;
        widget->NewGame();
        StartLevel();
        widget->Rules().Field().hintShown.fill(1);
        Place(3, 2, 2);
        Tick(60);
        const Kivo::Point centre = FieldToScreen(CellToPixel(2, 2));
        const Kivo::Rect atom{centre.x - 15, centre.y - 15, 30, 30};
        auto shown = Render();
        game->DialogOpened();
        // Drawn straight after DialogOpened without a tick, so the atoms must vanish in the very
        // next frame and not fade over time.
        auto underDialog = Render();
        game->DialogClosed();
        // More than 200 of the 900 pixels around the atom have to change before it counts as
        // hidden.
        EXPECT_EQ(Differences(*shown, *underDialog, atom) > 200, c.hidden) << c.what;
    }
}

} // namespace
