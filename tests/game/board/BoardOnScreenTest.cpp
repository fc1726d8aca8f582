// A game on the screen through the real loop, headless: the menu starts it and goes, the board
// plays, pauses on the space bar and ends on the game-over screen; frames are captured on the way.
#include "AppDriver.h"
#include "VirtualPad.h"
#include "tests/game/app/GameTestSupport.h"

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/HyperlinkWidget.h"
#include "game/board/BoardLayout.h"
#include "game/board/BoardWidget.h"
#include "game/board/BonusMolecule.h"
#include "game/board/PlayFieldWidget.h"
#include "game/screens/MainMenuScreen.h"
#include "game/screens/OptionsDialog.h"
#include "game/screens/TitleScreen.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <tuple>
#include <utility>

using namespace Kivo;
using namespace Kivo::Testing;

namespace {

class BoardOnScreenTest : public GameTesting::GameFolders {
protected:
    BoardOnScreenTest() { app.stopTick = std::numeric_limits<int>::max(); }

    MainMenuScreen* Menu() const { return dynamic_cast<MainMenuScreen*>(app.menuScreen.get()); }
    // Title, main menu, STRATEGY, until the menu's doors have opened onto the board.
    void StartStrategyGame() {
        ASSERT_TRUE(GameTesting::StartUntilPlayOffered(driver, app));
        GameTesting::ClickPlayLink(driver, app);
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

    // Only what the test places stands on the board, and nothing arrives after a move.
    void ClearField() {
        PlayField& field = Widget().Rules().Field();
        field.hintShown.fill(1);
        field.atomsPerTurn = 0;
        for (Atom* atom : std::vector<Atom*>(field.atoms.begin(), field.atoms.end())) {
            field.SendToVortex(atom);
        }
    }

    // A strategy game once its grid has lit, cleared as ClearField leaves it.
    void StartOnAClearedGrid() {
        ASSERT_NO_FATAL_FAILURE(StartStrategyGame());
        ASSERT_TRUE(driver.RunUntil([this] { return Widget().Rules().Field().gridLit; }, 1500));
        ClearField();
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

// A player's bonus game through the real loop: the last atom of a pattern moved in with the mouse
// fuses the pattern into a molecule, a second pattern around it upgrades it, and a double click on
// each power's molecule releases it.
TEST_F(BoardOnScreenTest, APlayerMakesUpgradesAndReleasesBonusMoleculesWithTheMouse) {
    StartStrategyGame();
    Board& rules = Widget().Rules();
    PlayField& field = rules.Field();
    ASSERT_TRUE(driver.RunUntil([&] { return field.gridLit; }, 1500));
    field.hintShown.fill(1);
    // Only the patterns stand on the grid: everything else goes, and no atoms arrive after moves.
    field.atomsPerTurn = 0;
    auto clearGrid = [&] {
        for (Atom* atom : std::vector<Atom*>(field.atoms.begin(), field.atoms.end())) {
            if (!atom->IsBonus()) {
                field.SendToVortex(atom);
            }
        }
    };
    clearGrid();
    BonusPatternWindow& window = rules.Bonus();
    auto offer = [&](int id) {
        window.SetThreshold(3);
        window.SetMoleculeEvents(3);
        ASSERT_TRUE(driver.RunUntil([&] { return window.slideX == 0; }, 200));
        window.current = &BonusPatterns()[size_t(id)];
        window.shown = window.current->cells;
    };
    auto screen = [](int x, int y) { return FieldToScreen(CellToPixel(x, y)); };
    // Moves the atom at `from` to `to` with two clicks, as a player does.
    auto move = [&](GridCell from, GridCell to) {
        const Kivo::Point a = screen(from.x, from.y), b = screen(to.x, to.y);
        driver.Click(a.x, a.y);
        driver.RunTicks(3);
        driver.MoveMouse(b.x, b.y);
        driver.RunTicks(2);
        driver.Click(b.x, b.y);
        driver.RunTicks(2);
    };
    auto moleculeAt = [&](int x, int y) -> const Atom* {
        const Atom* atom = field.AtomAt(x, y);
        return atom != nullptr && atom->IsBonus() && atom->IsReal() ? atom : nullptr;
    };

    // Pattern 0, the fire plus, around (4, 4); its last atom comes up from the bottom row.
    offer(0);
    for (GridCell cell : {GridCell{4, 3}, GridCell{3, 4}, GridCell{5, 4}}) {
        Place(2, cell.x, cell.y);
    }
    Place(0, 4, 4);
    Place(2, 4, 7);
    move({4, 7}, {4, 5});
    ASSERT_TRUE(driver.RunUntil([&] { return !rules.runs.fusions.empty(); }, 100));
    driver.RunTicks(40);
    (void)driver.Capture("bonus-fusion.png");
    ASSERT_TRUE(driver.RunUntil([&] { return moleculeAt(4, 4) != nullptr; }, 300));
    EXPECT_EQ(field.AtomAt(4, 4)->kind, BonusKind(POWER_FIRE, 0));
    EXPECT_EQ(field.levelStats.bonusMade, 1);

    // Pattern 11 around it makes a level-2 fire molecule.
    clearGrid();
    offer(11);
    for (GridCell cell : {GridCell{3, 3}, GridCell{5, 3}, GridCell{3, 5}, GridCell{5, 5}}) {
        Place(0, cell.x, cell.y);
    }
    for (GridCell cell : {GridCell{4, 3}, GridCell{3, 4}, GridCell{5, 4}}) {
        Place(2, cell.x, cell.y);
    }
    Place(2, 4, 7);
    move({4, 7}, {4, 5});
    ASSERT_TRUE(driver.RunUntil([&] { return !rules.runs.fusions.empty(); }, 100));
    ASSERT_TRUE(driver.RunUntil([&] { return moleculeAt(4, 4) != nullptr; }, 300));
    EXPECT_EQ(field.AtomAt(4, 4)->kind, BonusKind(POWER_FIRE, 1));
    EXPECT_EQ(field.levelStats.bonusUpgraded, 1);
    driver.MoveMouse(600, 470);
    driver.RunTicks(60);
    (void)driver.Capture("bonus-molecule.png");

    // A double click on each power's molecule releases it.
    const Kivo::Point fire = screen(4, 4);
    driver.DoubleClick(fire.x, fire.y);
    driver.RunTicks(3);
    EXPECT_EQ(moleculeAt(4, 4), nullptr);
    EXPECT_FALSE(rules.runs.blasts.empty());
    driver.RunTicks(20);
    (void)driver.Capture("bonus-fire.png");
    driver.RunTicks(80);
    for (int x = 0; x < GRID_COLUMNS; ++x) {
        for (int y = 0; y < GRID_ROWS; ++y) {
            const Atom* atom = field.AtomAt(x, y);
            if (std::hypot(50.0 * (x - 4), 50.0 * (y - 4)) < 180) {
                EXPECT_TRUE(atom == nullptr || !atom->IsReal()) << "the blast missed " << x << "," << y;
            }
        }
    }
    clearGrid();
    for (int power : {POWER_ICE, POWER_LIGHTNING, POWER_WIND, POWER_ETHER}) {
        SCOPED_TRACE(power);
        BonusMolecule* molecule = field.CreateBonusMolecule(BonusKind(power, 0), BonusOrigin::Restored);
        molecule->PlaceAt(2 * power - 1, 2, true);
        molecule->arriving = false;
        const Kivo::Point at = screen(2 * power - 1, 2);
        driver.DoubleClick(at.x, at.y);
        driver.RunTicks(3);
        EXPECT_EQ(field.AtomAt(2 * power - 1, 2), nullptr);
    }
    EXPECT_EQ(rules.powers.iceTurns, 3);
    EXPECT_EQ(rules.powers.etherTurns, 3);
    EXPECT_EQ(rules.runs.tornadoes.size(), 1u);
    driver.RunTicks(30);
    (void)driver.Capture("bonus-powers.png");
    EXPECT_EQ(app.errors, std::vector<std::string>{});
}

} // namespace

// A game played from the keyboard: Enter on the title, Tab and Enter in the menu start it, the
// arrows walk the cursor, Enter picks up and drops, the
// route follows the cursor, a molecule is made; the mouse hides the cursor; B, Escape and O work
// the side buttons.
TEST_F(BoardOnScreenTest, APlayerMakesAMoleculeFromTheKeyboardAlone) {
    ASSERT_TRUE(GameTesting::StartUntilPlayOffered(driver, app));
    driver.PressKey(SDLK_RETURN);
    ASSERT_TRUE(driver.RunUntil([this] { return Menu() != nullptr && Menu()->stage.alpha == 255; }, 600));
    driver.PressKey(SDLK_TAB);
    driver.RunTicks(2);
    ASSERT_TRUE(Menu()->Button(MenuButton::Strategy)->focusMarked);
    driver.PressKey(SDLK_RETURN);
    ASSERT_TRUE(driver.RunUntil([this] { return app.menuDoorsOpen; }, 300));
    ASSERT_NE(app.board, nullptr);
    EXPECT_FALSE(Widget().Rules().RealTime());
    Board& rules = Widget().Rules();
    PlayField& field = rules.Field();
    PlayFieldWidget& input = Widget().FieldWidget();
    ASSERT_TRUE(driver.RunUntil([&] { return field.gridLit; }, 1500));
    field.hintShown.fill(1);
    field.atomsPerTurn = 0;
    for (Atom* atom : std::vector<Atom*>(field.atoms.begin(), field.atoms.end())) {
        field.SendToVortex(atom);
    }
    for (GridCell cell : {GridCell{0, 0}, GridCell{1, 0}, GridCell{0, 1}}) {
        Place(1, cell.x, cell.y);
    }
    Atom* mover = Place(1, 6, 5);
    driver.RunTicks(5);
    const Frame noCursor = driver.Capture();

    driver.PressKey(SDLK_LEFT);
    driver.RunTicks(2);
    ASSERT_TRUE(input.CursorShown()) << "the first arrow shows the cursor without moving it";
    auto cursorTo = [&](GridCell to) {
        const GridCell at = input.Cursor();
        for (int i = 0; i < std::abs(to.x - at.x); ++i) {
            driver.PressKey(to.x > at.x ? SDLK_RIGHT : SDLK_LEFT);
            driver.RunTicks(2);
        }
        for (int i = 0; i < std::abs(to.y - at.y); ++i) {
            driver.PressKey(to.y > at.y ? SDLK_DOWN : SDLK_UP);
            driver.RunTicks(2);
        }
        ASSERT_EQ(input.Cursor(), to);
    };
    cursorTo({0, 0});
    driver.PressKey(SDLK_UP);
    driver.PressKey(SDLK_LEFT);
    driver.RunTicks(3);
    EXPECT_EQ(input.Cursor(), (GridCell{0, 0})) << "the cursor stops at the grid's edge";
    const Frame cursor = driver.Capture("board-keyboard-cursor.png");
    EXPECT_GT(cursor.CountDifferences(noCursor, {FIELD_X, FIELD_Y, CELL_SIZE, CELL_SIZE}), 40);

    cursorTo({6, 5});
    driver.PressKey(SDLK_RETURN);
    driver.RunTicks(3);
    ASSERT_EQ(field.selection.atom, mover);
    cursorTo({1, 1});
    EXPECT_FALSE(field.pathFinder.preview.empty()) << "the route is shown to the cursor";
    driver.PressKey(SDLK_RETURN);
    ASSERT_TRUE(driver.RunUntil([&] { return field.levelStats.molecules == 1; }, 300));

    const FieldPoint away = CellToPixel(7, 7);
    const Kivo::Point mouse = FieldToScreen(away);
    driver.MoveMouse(mouse.x, mouse.y);
    driver.RunTicks(2);
    EXPECT_FALSE(input.CursorShown()) << "the mouse hides the cursor";
    EXPECT_EQ(field.hover.cell, (GridCell{7, 7}));

    Place(2, 4, 4);
    rules.AddBombCharge(BOMB_CHARGE_MAX);
    driver.RunTicks(5);
    driver.PressKey('b');
    driver.RunTicks(2);
    EXPECT_TRUE(rules.bomb.firing);
    ASSERT_TRUE(driver.RunUntil([&] { return !rules.bomb.firing; }, 600));
    driver.PressKey('o');
    EXPECT_NE(driver.RunUntilWidget<OptionsDialog>(30), nullptr);
    EXPECT_EQ(app.errors, std::vector<std::string>{});
}

// A controller plugged in during the game: its pad and stick walk the cursor, A picks up and
// drops an atom; unplugged and plugged in again it still plays.
TEST_F(BoardOnScreenTest, AGamepadPluggedInDuringTheGameMovesAndDropsAnAtom) {
    // The dummy driver's window never has the keyboard focus that controller events wait for.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_NO_FATAL_FAILURE(StartOnAClearedGrid());
    PlayField& field = Widget().Rules().Field();
    PlayFieldWidget& input = Widget().FieldWidget();
    Atom* mover = Place(3, 2, 2);
    driver.RunTicks(5);

    auto plugIn = [] {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        return std::pair{index, SDL_JoystickOpen(index)};
    };
    auto [index, pad] = plugIn();
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    auto button = [&](SDL_GameControllerButton which) {
        SDL_JoystickSetVirtualButton(pad, which, 1);
        driver.RunTicks(2);
        SDL_JoystickSetVirtualButton(pad, which, 0);
        driver.RunTicks(2);
    };
    auto stick = [&](SDL_GameControllerAxis axis, int value) {
        SDL_JoystickSetVirtualAxis(pad, axis, int16_t(value));
        driver.RunTicks(2);
        SDL_JoystickSetVirtualAxis(pad, axis, 0);
        driver.RunTicks(2);
    };
    driver.RunTicks(2);
    button(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    ASSERT_TRUE(input.CursorShown()) << "the pad shows the cursor";
    const GridCell start = input.Cursor();
    stick(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    EXPECT_EQ(input.Cursor(), (GridCell{std::min(start.x + 1, GRID_COLUMNS - 1), start.y}));
    while (input.Cursor().x > 2) {
        button(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    }
    while (input.Cursor().y > 2) {
        stick(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    }
    while (input.Cursor().y < 2) {
        button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    }
    while (input.Cursor().x < 2) {
        button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    }
    button(SDL_CONTROLLER_BUTTON_A);
    ASSERT_EQ(field.selection.atom, mover);

    SDL_JoystickClose(pad);
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    driver.RunTicks(3);
    std::tie(index, pad) = plugIn();
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    driver.RunTicks(2);
    button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    button(SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(driver.RunUntil([&] { return field.AtomAt(4, 2) == mover && !mover->moving; }, 200))
        << "the plugged-in-again pad drops the atom";
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    driver.RunTicks(2);
    EXPECT_EQ(app.errors, std::vector<std::string>{});
}

// R on the keyboard and Y on a controller release the power of the molecule under the cursor, as a
// double click there does, also when it is picked up already; over an empty cell they leave the
// picked-up atom where it is.
TEST_F(BoardOnScreenTest, TheReleaseKeyAndButtonReleaseTheMoleculeUnderTheCursor) {
    ASSERT_NO_FATAL_FAILURE(StartOnAClearedGrid());
    PlayField& field = Widget().Rules().Field();
    PlayFieldWidget& input = Widget().FieldWidget();
    VirtualPad pad(driver);
    ASSERT_TRUE(pad.Plugged()) << SDL_GetError();
    auto cursorTo = [&](GridCell to) {
        driver.PressKey(SDLK_LEFT);
        driver.RunTicks(2);
        while (input.Cursor() != to) {
            const GridCell at = input.Cursor();
            driver.PressKey(at.x != to.x ? (at.x < to.x ? SDLK_RIGHT : SDLK_LEFT)
                                         : (at.y < to.y ? SDLK_DOWN : SDLK_UP));
            driver.RunTicks(2);
        }
    };
    struct Case {
        const char* what;
        bool controller;
        bool pickedUp;
    };
    int x = 1;
    for (const Case& c : {Case{"R", false, false}, Case{"R on the picked-up molecule", false, true},
                          Case{"Y", true, false}, Case{"Y on the picked-up molecule", true, true}}) {
        SCOPED_TRACE(c.what);
        BonusMolecule* molecule = field.CreateBonusMolecule(BonusKind(POWER_ICE, 0), BonusOrigin::Restored);
        molecule->PlaceAt(x, 2, true);
        molecule->arriving = false;
        cursorTo({x, 2});
        if (c.pickedUp) {
            driver.PressKey(SDLK_RETURN);
            driver.RunTicks(2);
            ASSERT_EQ(field.selection.atom, molecule);
        }
        if (c.controller) {
            pad.Press(SDL_CONTROLLER_BUTTON_Y);
        } else {
            driver.PressKey('r');
        }
        driver.RunTicks(3);
        EXPECT_EQ(field.AtomAt(x, 2), nullptr) << "released into the vortex";
        EXPECT_EQ(field.selection.atom, nullptr);
        x += 2;
    }
    EXPECT_EQ(Widget().Rules().powers.iceTurns, 3);

    Atom* held = Place(1, 0, 5);
    cursorTo({0, 5});
    driver.PressKey(SDLK_RETURN);
    cursorTo({2, 5});
    driver.PressKey('r');
    pad.Press(SDL_CONTROLLER_BUTTON_Y);
    driver.RunTicks(20);
    EXPECT_EQ(field.selection.atom, held) << "an empty cell sends nothing";
    EXPECT_EQ(field.AtomAt(0, 5), held);
    EXPECT_EQ(app.errors, std::vector<std::string>{});
}

// A pad or stick direction held down steps the cursor once, again after a delay, then at a steady
// rate until it is let go, counted in the game's ticks.
TEST_F(BoardOnScreenTest, AHeldPadOrStickDirectionRepeatsAfterADelayAtASteadyRate) {
    ASSERT_NO_FATAL_FAILURE(StartOnAClearedGrid());
    PlayFieldWidget& input = Widget().FieldWidget();
    VirtualPad pad(driver);
    ASSERT_TRUE(pad.Plugged()) << SDL_GetError();
    constexpr int DELAY = KivoApp::CONTROLLER_REPEAT_DELAY;
    constexpr int INTERVAL = KivoApp::CONTROLLER_REPEAT_INTERVAL;
    struct Case {
        const char* what;
        std::function<void(bool)> hold;
        GridCell step;
    };
    const Case cases[] = {
        {"the pad's right", [&](bool down) { pad.Hold(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, down); }, {1, 0}},
        {"the stick down",
         [&](bool down) { pad.Stick(SDL_CONTROLLER_AXIS_LEFTY, down ? 32767 : 0); },
         {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pad.Press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        while (input.Cursor() != GridCell{0, 0}) {
            pad.Press(input.Cursor().x > 0 ? SDL_CONTROLLER_BUTTON_DPAD_LEFT : SDL_CONTROLLER_BUTTON_DPAD_UP);
        }
        const int start = driver.Tick();
        auto stepsAt = [&](int tick) {
            driver.RunTicks(start + tick - driver.Tick());
            const GridCell at = input.Cursor();
            return at.x * c.step.x + at.y * c.step.y;
        };
        c.hold(true);
        EXPECT_EQ(stepsAt(DELAY - 3), 1) << "one step, then the delay";
        EXPECT_EQ(stepsAt(DELAY + 5), 2);
        EXPECT_EQ(stepsAt(DELAY + INTERVAL + 5), 3);
        EXPECT_EQ(stepsAt(DELAY + 3 * INTERVAL + 5), 5);
        c.hold(false);
        EXPECT_EQ(stepsAt(DELAY + 8 * INTERVAL), 5) << "let go, it stops";
    }
    EXPECT_EQ(app.errors, std::vector<std::string>{});
}
