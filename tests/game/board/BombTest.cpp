/*
 * Checks the board's bomb by setting its charge, firing it and counting the atoms left. Where a
 * whole run matters, the tests fill the grid, call Update so that readiness follows the new
 * charge, then FireBomb, and let ticks carry out the steps. Where a single step matters, the
 * bomb's fields are set by hand with a delay of 0 and BombStep is called directly. Other checks
 * cover when an ending bomb brings new atoms and how the charge is limited.
 */
#include "BoardFixture.h"

#include <algorithm>

namespace {

class BombTest : public BoardTest {
protected:
    // Atoms of alternating kinds in a pattern that holds no molecule.
    void Atoms(int count) {
        // Fills row by row: with nine columns, atom 9 lands at (0, 1) with kind 1, below atom 0 of
        // kind 0, so atoms side by side never share a kind.
        for (int k = 0; k < count; ++k) {
            int x = k % GRID_COLUMNS;
            int y = k / GRID_COLUMNS;
            Real((x + y) % 2 == 0 ? 0 : 1, x, y);
        }
    }
    // Runs the board until the bomb stops firing; returns the ticks taken.
    int RunBomb() {
        int ticks = 0;
        // The limit keeps a bomb that never stops from hanging the test run.
        while (board.bomb.firing && ticks < 5000) {
            board.Tick();
            ++ticks;
        }
        return ticks;
    }
};

TEST_F(BombTest, ChargeAndCostDecideHowManyAtomsGo) {
    struct Case {
        float charge;
        int atoms;
        float cost;
        int destroyed;
    };
    // The number destroyed is the charge divided by the cost, rounded up: 6 / 0.75 gives 8, 20 /
    // 2.25 gives 8.9 and so 9, 48 / 1.35 gives 35.6 and so 36.
    for (Case c : {Case{6, 30, 0.75f, 8}, Case{20, 10, 2.25f, 9}, Case{48, 40, 1.35f, 36}}) {
        // A fresh host and board for each case start the sound count at zero and the grid empty.
        RecordingHost caseHost;
        Board caseBoard(caseHost);
        PlayField& grid = caseBoard.Field();
        grid.SetAllLights(LIGHT_FULL);
        grid.gridLit = true;
        caseBoard.flow.levelStartCountdown = -1;
        caseBoard.progress.level = 2;
        for (int k = 0; k < c.atoms; ++k) {
            Atom* atom = grid.CreateAtom((k % GRID_COLUMNS + k / GRID_COLUMNS) % 2, true);
            atom->PlaceAt(k % GRID_COLUMNS, k / GRID_COLUMNS, true);
            atom->arriving = false;
        }
        caseBoard.bomb.charge = c.charge;
        caseBoard.Update();
        ASSERT_TRUE(caseBoard.BombReady()) << c.charge;
        caseBoard.FireBomb();
        ASSERT_TRUE(caseBoard.bomb.firing);
        EXPECT_FLOAT_EQ(caseBoard.bomb.cost, c.cost) << c.charge;
        int ticks = 0;
        while (caseBoard.bomb.firing && ticks++ < 5000) {
            caseBoard.Tick();
        }
        EXPECT_EQ(c.atoms - grid.CountAtoms(true), c.destroyed) << c.charge;
        EXPECT_EQ(caseBoard.bomb.charge, 0);
        EXPECT_EQ(caseHost.CountSound(Sound::NukeBlast), c.destroyed);
    }
}

TEST_F(BombTest, StepsComeSeventySixTicksAfterFiringThenEveryEleven) {
    Atoms(30);
    board.bomb.charge = 6;
    board.Update();
    board.FireBomb();
    EXPECT_EQ(std::count(effects.mascot.begin(), effects.mascot.end(), MASCOT_ATOMIC_BOMB), 1);
    // Ticks 1 to 75 leave the grid alone, tick 76 takes two atoms, and tick 87, eleven later,
    // takes two more.
    Ticks(75);
    EXPECT_EQ(field().CountAtoms(true), 30);
    EXPECT_FALSE(board.bomb.shaking);
    board.Tick();
    EXPECT_EQ(field().CountAtoms(true), 28);
    EXPECT_TRUE(board.bomb.shaking);
    Ticks(10);
    EXPECT_EQ(field().CountAtoms(true), 28);
    board.Tick();
    EXPECT_EQ(field().CountAtoms(true), 26);
}

TEST_F(BombTest, TheButtonNeedsSixChargeAndIsOffInTurnBasedRadiationRounds) {
    Atoms(10);
    board.bomb.charge = 5.9f;
    board.Update();
    EXPECT_FALSE(board.BombReady());
    board.FireBomb();
    EXPECT_FALSE(board.bomb.firing);
    // 48 is the most AddBombCharge leaves on the meter, so a lack of charge cannot be why the bomb
    // stays off here.
    board.bomb.charge = 48;
    field().radiationRound = true;
    board.Update();
    EXPECT_FALSE(board.BombReady());
    board.FireBomb();
    EXPECT_FALSE(board.bomb.firing);
    field().radiationRound = false;
    board.Update();
    EXPECT_TRUE(board.BombReady());
}

TEST_F(BombTest, ReadinessAnimatesAndTheReadyLinePlaysOnce) {
    Atoms(4);
    board.bomb.charge = 6;
    for (int k = 0; k < 100; ++k) {
        board.Update();
    }
    EXPECT_EQ(board.bomb.display, 24);
    EXPECT_FLOAT_EQ(board.bomb.glow, 11);
    EXPECT_EQ(std::count(effects.mascot.begin(), effects.mascot.end(), MASCOT_BOMB_READY), 1);
    EXPECT_EQ(host.CountSound(Sound::CapClick), 1);
    // Losing the charge puts the glow out at once, while the display sinks gradually, by 0.25 in
    // this one update.
    board.bomb.charge = 0;
    board.Update();
    EXPECT_EQ(board.bomb.glow, 0);
    EXPECT_EQ(board.bomb.display, 23.75f);
}

TEST_F(BombTest, TheLastOrdinaryAtomStandsAndOnlyAnEmptyGridMakesATurn) {
    Atoms(2);
    field().atomsPerTurn = 3;
    field().colorCount = 3;
    board.bomb.charge = 10;
    board.Update();
    board.FireBomb();
    RunBomb();
    EXPECT_EQ(field().CountAtoms(true), 1);
    EXPECT_EQ(field().atoms.Count(), 1) << "no turn, so no previews";

    // A bomb whose charge runs out on an empty grid makes a turn.
    field().DestroyAtom(field().atoms.Get(0));
    // Charge and cost are both 1, so this one step uses up the charge and ends the bomb; the three
    // atoms that follow are atomsPerTurn.
    board.bomb.firing = true;
    board.bomb.delay = 0;
    board.bomb.cost = 1;
    board.bomb.charge = 1;
    board.BombStep();
    EXPECT_FALSE(board.bomb.firing);
    EXPECT_EQ(field().atoms.Count(), 3);

    // Not once the game is over: its cleared grid gets no new atoms.
    field().EndGame(0);
    field().ClearGrid();
    board.bomb.firing = true;
    board.bomb.delay = 0;
    board.bomb.charge = 1;
    board.BombStep();
    EXPECT_FALSE(board.bomb.firing);
    EXPECT_EQ(field().atoms.Count(), 0);
}

TEST_F(BombTest, ABombOutlastingTheClearedGridOfACompletedLevelBringsNoAtoms) {
    Atoms(30);
    // With three atoms due per turn, a turn made by mistake would show up in the final count.
    field().atomsPerTurn = 3;
    field().colorCount = 3;
    board.bomb.charge = BOMB_CHARGE_MAX;
    board.Update();
    board.FireBomb();
    board.progress.Add(100, 0);
    ASSERT_TRUE(board.progress.complete);
    Ticks(COMPLETE_CLEAR_TICK + 1);
    ASSERT_TRUE(board.bomb.firing) << "the bomb outlasts the clearing";
    RunBomb();
    // The run must end before the completion screen's tick, so that the empty grid is seen while
    // the level is still waiting.
    EXPECT_LT(board.progress.completeTicks, COMPLETE_SCREEN_TICK);
    EXPECT_EQ(field().atoms.Count(), 0) << "the cleared grid waits for the next level";
}

TEST_F(BombTest, AnAtomOnItsWayIsAmongTheTargets) {
    // The targets are the real ordinary atoms of the atom list, so a travelling atom may be hit.
    Atom* mover = Real(0, 8, 7);
    Real(0, 0, 0);
    Real(1, 2, 0);
    mover->StartMove({{8, 6, PIECE_END, ARROW_UP}});
    uint32_t seed = 1;
    // The mover was created first and is entry 0 of the three targets. The search finds a seed
    // whose first draw from Range(3) is 0, so the step must pick its target with its first draw.
    while (RandomSource(seed).Range(3) != 0) {
        ++seed;
    }
    host.random.Seed(seed);
    board.bomb.firing = true;
    board.bomb.delay = 0;
    board.bomb.perStep = 1;
    board.bomb.cost = 1;
    board.bomb.charge = 10;
    board.BombStep();
    EXPECT_FALSE(field().atoms.Contains(mover));
    EXPECT_EQ(field().CountAtoms(true), 2);
}

TEST_F(BombTest, AtomsDestroyedInARadiationRoundCountOnTheMeter) {
    board.progress.capacity = 20;
    field().radiationRound = true;
    Atoms(3);
    field().DestroyAtom(field().atoms.Get(0));
    EXPECT_EQ(board.progress.value, 1);
    EXPECT_EQ(board.bomb.charge, 0);
    board.AddBombCharge(50);
    EXPECT_EQ(board.bomb.charge, 48);
}

} // namespace
