/*
 * Checks how a game moves from turn to turn and from level to level: the level meter, the arrivals
 * and releases of a turn, the clock of the action game type, and the sequences that start,
 * complete and end a level. The meter is tested alone, the rest on a board driven through
 * AdvanceTurn, the field's Update or the board's Tick. Staged moves call AfterMove before
 * AdvanceTurn. Recording hosts and effects keep the music, voices and finished steps, and many
 * checks come in pairs, one tick before an event and on the tick itself.
 */
#include "BoardFixture.h"

#include <algorithm>

namespace {

TEST(LevelProgressTest, TheLevelCompletesOnlyWhenTheValuePassesTheCapacity) {
    LevelProgress progress;
    progress.ResetForNewGame();
    // Eight credits of 1 fill the meter to 8 without completing the level. The ninth would make 9,
    // which completes it while the value is held at 8.
    for (int k = 0; k < 8; ++k) {
        progress.Add(1, 1);
    }
    EXPECT_FALSE(progress.complete);
    EXPECT_EQ(progress.value, 8);
    progress.Add(1, 1);
    EXPECT_TRUE(progress.complete);
    EXPECT_EQ(progress.value, 8);
    // A credit during the completion sequence does not start it again.
    for (int k = 0; k < 5; ++k) {
        progress.Tick();
    }
    // The ticks have brought completeTicks to 5, and a late credit must leave it there.
    progress.Add(2, 0);
    EXPECT_EQ(progress.completeTicks, 5);
    EXPECT_LT(progress.value, 8);
    EXPECT_EQ(progress.blinkCounter, -10);
}

TEST(LevelProgressTest, ReverseModeKnocksTheMeterBack) {
    struct Case {
        float amount;
        int combo;
        float drop;
    };
    // The drop comes to 10 * (amount + combo): an amount of 2 with a combo of 3 takes off 50, and
    // a combo of 0 still costs 10. The shown value jumps along at once instead of lagging.
    for (Case c : {Case{1, 1, 20}, Case{2, 3, 50}, Case{1, 0, 10}}) {
        LevelProgress progress;
        progress.reverse = true;
        progress.capacity = 150;
        progress.value = progress.shownValue = 100;
        progress.Add(c.amount, c.combo);
        EXPECT_EQ(progress.value, 100 - c.drop);
        EXPECT_EQ(progress.shownValue, 100 - c.drop);
        EXPECT_FALSE(progress.complete);
    }
    LevelProgress progress;
    progress.reverse = true;
    // The drop would be 20, more than the meter holds, so the value must stop at 0; Subtract keeps
    // the same floor.
    progress.value = 5;
    progress.Add(1, 1);
    EXPECT_EQ(progress.value, 0);
    progress.value = 3;
    progress.Subtract(5);
    EXPECT_EQ(progress.value, 0);
}

TEST(LevelProgressTest, ShownValueLagsBehindTheValue) {
    LevelProgress progress;
    progress.capacity = 10;
    progress.value = 5;
    // One tick moves the shown value by just 0.05 towards 5.
    progress.Tick();
    EXPECT_FLOAT_EQ(progress.shownValue, 0.05f);
    progress.shownValue = 5;
    EXPECT_FLOAT_EQ(progress.ShownFraction(), 0.5f);
    // A capacity of zero has to give a fraction of 0 instead of a division by zero.
    progress.capacity = 0;
    EXPECT_EQ(progress.ShownFraction(), 0);
    // The blink counter rises once every 21 ticks of its countdown.
    LevelProgress blink;
    for (int k = 0; k < 21; ++k) {
        blink.Tick();
    }
    EXPECT_EQ(blink.blinkCounter, 1);
}

// Counts as a bonus molecule wherever the rules ask.
class BonusStandIn : public Atom {
public:
    explicit BonusStandIn(PlayField& field) : Atom(field, KIND_FIRST_BONUS, true) {}
    bool IsBonus() const override { return true; }
};

class TurnTest : public BoardTest {
protected:
    // The expected preview counts below rest on these three atoms a turn.
    TurnTest() {
        field().atomsPerTurn = 3;
        field().colorCount = 3;
    }
    // Counts the atoms still arriving, which includes a released preview until it has become real.
    int Previews() {
        int n = 0;
        for (const Atom* atom : field().atoms) {
            n += atom->arriving;
        }
        return n;
    }
};

TEST_F(TurnTest, AMoleculeMoveBringsNothingAndTheNextMoveReleasesThePreviews) {
    // A string is a row and a character a column, so the p is at (8, 2). The three atoms of kind 1
    // lack (1, 1) to complete a square.
    Fill({"11.......", "1........", "........p"});
    Atom* waiting = field().AtomAt(8, 2);
    Real(1, 1, 3);
    // This atom stays behind when the molecule goes. Without another ordinary real atom on the
    // grid the previews would be released, as the next test shows.
    Real(2, 7, 7);
    // The molecule-making move.
    field().AfterMove();
    Atom* mover = field().AtomAt(1, 3);
    mover->RemoveFromGrid();
    mover->PlaceAt(1, 1, true);
    field().AdvanceTurn(false);
    EXPECT_EQ(field().levelStats.molecules, 1);
    EXPECT_FALSE(waiting->materializing);
    EXPECT_EQ(Previews(), 1);
    // A move that makes nothing: the waiting preview materializes, three new ones arrive.
    Real(2, 5, 5);
    field().AfterMove();
    field().AdvanceTurn(false);
    EXPECT_TRUE(waiting->materializing);
    // The released preview is still arriving, so it counts along with the three new ones.
    EXPECT_EQ(Previews(), 4);
    EXPECT_FALSE(field().releaseNow);
}

TEST_F(TurnTest, AMoleculeThatLeavesOnlyBonusMoleculesAndPreviewsReleasesThemFromZero) {
    // The four atoms of kind 2 form a finished square that AdvanceTurn takes off the grid, leaving
    // the bonus and the preview.
    Fill({"22", "22"});
    BonusStandIn* bonus = new BonusStandIn(field());
    field().atoms.Append(bonus);
    bonus->PlaceAt(6, 6, true);
    bonus->arriving = false;
    Atom* preview = Preview(1, 4, 4);
    // Puts the preview partway through its shrinking, to show that the release skips the rest and
    // starts growing from 0.
    preview->arrivalSize = 10;
    field().AdvanceTurn(false);
    EXPECT_TRUE(preview->materializing);
    EXPECT_EQ(preview->arrivalSize, 0);
    EXPECT_FALSE(field().releaseNow);
}

TEST_F(TurnTest, OnANearlyFullGridTheNewPreviewsMaterializeAtOnce) {
    for (int index = 0; index < GRID_CELLS - 1; ++index) {
        // Shifting the row by the column makes the two kinds alternate like a chessboard, so no
        // like atoms are side by side and no molecule forms. Only index 71, cell (8, 7), stays
        // empty.
        Real(index % 2 == 0 ? 0 : 1, index / GRID_ROWS, (index % GRID_ROWS + index / GRID_ROWS) % GRID_ROWS);
    }
    int placedBefore = field().CountAtoms(false);
    ASSERT_EQ(placedBefore, GRID_CELLS - 1);
    field().AdvanceTurn(false);
    EXPECT_TRUE(field().releaseNow);
    // Two of the three found no cell and go at the next tick.
    int displaced = 0;
    for (const Atom* atom : field().atoms) {
        displaced += atom->displaced;
    }
    EXPECT_EQ(displaced, 2);
}

TEST_F(TurnTest, IceStopsArrivalsAndReplication) {
    Fill({"B........", "........."});
    Atom* bio = field().AtomAt(0, 0);
    // At 1 the biohazard is due to replicate on the next ordinary turn, so an unchanged 1 after
    // the frozen turn proves the ice held it.
    bio->replicateCountdown = 1;
    Atom* waiting = Preview(2, 7, 7);
    // The first turn takes the 2 down to 1 and is still frozen; the second reaches 0 and runs
    // normally.
    board.StartFreeze(2);
    field().AdvanceTurn(false);
    EXPECT_EQ(board.powers.iceTurns, 1);
    EXPECT_FALSE(waiting->materializing);
    EXPECT_EQ(Previews(), 1);
    EXPECT_EQ(bio->replicateCountdown, 1);
    // The next turn counts the ice down first and is an ordinary turn again.
    field().AdvanceTurn(false);
    EXPECT_EQ(board.powers.iceTurns, 0);
    EXPECT_TRUE(waiting->materializing);
    // Replicating has started the countdown again from 5.
    EXPECT_EQ(bio->replicateCountdown, 5);
    EXPECT_EQ(Previews(), 1 + 3 + 1); // the old one, three new, the biohazard's child
}

TEST_F(TurnTest, GameOverComesOnlyWhenTheLastPreviewHasMaterialized) {
    for (int index = 0; index < GRID_CELLS; ++index) {
        int x = index / GRID_ROWS;
        int y = index % GRID_ROWS;
        // A step to the side changes the sum by 1 and a step down by 2, neither a multiple of 3,
        // so atoms sharing an edge differ. Diagonal ones may match: (0, 0) and (1, 1) both give 0.
        int kind = (x + 2 * y) % 3; // no two neighbours alike: no molecules
        // Index 5 is cell (0, 5), the one atom that is not yet real, so the grid is full but the
        // game must go on.
        if (index == 5) {
            Preview(kind, x, y)->releaseEarly = true;
        } else {
            Real(kind, x, y);
        }
    }
    // Gives the level a recognizable time, to check below that game over adds it to the totals.
    field().levelStats.ticks = 77;
    // The arrival needs 96 ticks. The loop stops on the tick the atom turns real, because game
    // over follows one tick later.
    for (int k = 0; k < 96 && !field().AtomAt(0, 5)->IsReal(); ++k) {
        board.Tick();
        EXPECT_FALSE(field().gameOver);
    }
    ASSERT_TRUE(field().AtomAt(0, 5)->IsReal());
    EXPECT_FALSE(field().gameOver);
    board.Tick();
    EXPECT_TRUE(field().gameOver);
    EXPECT_EQ(field().gameOverTicks, 0);
    EXPECT_GT(board.totals.ticks, 77);
}

class RealTimeTest : public BoardTest {
protected:
    // Puts the board straight into a first level with no intro running, instead of playing through
    // the countdown.
    RealTimeTest() : BoardTest(GAMETYPE_ACTION) {
        board.flow.levelIntroTimer = 0;
        board.progress.level = 1;
        board.progress.reverse = true;
        board.progress.capacity = 150;
        field().meterRate = 0.04f;
        field().colorCount = 4;
        field().atomsPerTurn = 3;
    }
};

TEST_F(RealTimeTest, OverflowRaisesTheLevelAndDestroysThreeAtoms) {
    struct Case {
        int atoms;
        int colors;
        int left;
        int colorsAfter;
    };
    // An overflow destroys three atoms but leaves at least one: 6 become 3 and 4 become 1, while 2
    // also become 1. The colour count rises by one and stops at 11.
    for (Case c : {Case{6, 4, 3, 5}, Case{2, 11, 1, 11}, Case{4, 10, 1, 11}}) {
        RecordingHost caseHost(GAMETYPE_ACTION);
        Board caseBoard(caseHost);
        PlayField& grid = caseBoard.Field();
        grid.SetAllLights(LIGHT_FULL);
        grid.gridLit = true;
        caseBoard.flow.levelIntroTimer = 0;
        caseBoard.progress.capacity = 150;
        // Adding the rate of 0.04 gives 150.03, so a single Update passes the capacity of 150.
        caseBoard.progress.value = 149.99f;
        caseBoard.bomb.charge = 3.5f;
        grid.meterRate = 0.04f;
        grid.colorCount = c.colors;
        grid.atomsPerTurn = 0;
        for (int k = 0; k < c.atoms; ++k) {
            Atom* atom = grid.CreateAtom(k % 2, true);
            // Uses every second column, so no two atoms touch and no molecule can change the
            // count. Atoms 0 to 4 lie in row 0, and atom 5 wraps to (1, 2).
            atom->PlaceAt(2 * k % GRID_COLUMNS, 2 * k / GRID_COLUMNS * 2, true);
            atom->arriving = false;
        }
        grid.Update();
        EXPECT_EQ(grid.CountAtoms(false), c.left) << c.atoms;
        EXPECT_EQ(grid.colorCount, c.colorsAfter);
        EXPECT_EQ(caseBoard.progress.level, 2);
        EXPECT_EQ(caseBoard.flow.levelShown, 2);
        // The new level adds 0.01 to the rate and the update itself another 0.000001.
        EXPECT_FLOAT_EQ(grid.meterRate, 0.05f + 0.000001f);
        EXPECT_LT(caseBoard.progress.value, 1);
        EXPECT_EQ(caseBoard.bomb.charge, 3); // restored, truncated
    }
}

TEST_F(RealTimeTest, TheDropTimerMakesTurnsAndIceStopsTheClock) {
    // An update takes 1.25 off the timer here: 2 becomes 0.75, and the next one would pass zero,
    // so it makes a turn of three atoms and sets the timer to 300.
    field().dropTimer = 2;
    board.progress.value = 10;
    field().Update();
    EXPECT_FLOAT_EQ(field().dropTimer, 0.75f);
    field().Update();
    EXPECT_EQ(field().dropTimer, 300);
    EXPECT_EQ(field().atoms.Count(), 3);
    float value = board.progress.value;
    board.StartFreeze(1);
    field().Update();
    EXPECT_EQ(field().dropTimer, 300);
    EXPECT_EQ(board.progress.value, value);
    // A turn of the powers lasts 300 ticks here.
    for (int k = 0; k < 300; ++k) {
        field().Update();
    }
    EXPECT_EQ(board.powers.iceTurns, 0);
}

TEST_F(RealTimeTest, IceHoldsTheMeterButNotItsOverflowOrTheRisingChances) {
    board.StartFreeze(2);
    board.progress.value = 10;
    field().meterRate = 0.1f;
    field().chromiumChance = 1;
    // The ice keeps the value at 10, yet this update still adds 0.0001 to the chromium chance and
    // 0.000001 to the meter rate.
    field().Update();
    EXPECT_EQ(board.progress.value, 10);
    EXPECT_FLOAT_EQ(field().chromiumChance, 1.0001f);
    EXPECT_FLOAT_EQ(field().meterRate, 0.100001f);
    // A meter already past its capacity overflows though frozen.
    board.progress.value = board.progress.capacity + 1;
    field().Update();
    EXPECT_EQ(board.progress.level, 2);
    EXPECT_LT(board.progress.value, 1);
}

TEST_F(RealTimeTest, AMoveWithoutAMoleculeEndsTheCombo) {
    field().combo = 4;
    board.geiger.level = 48;
    field().AdvanceTurn(false);
    EXPECT_EQ(field().combo, 0);
    EXPECT_EQ(board.geiger.level, 0);
    // In this game type a move brings no atoms, though atomsPerTurn is 3; they come with the drop
    // timer.
    EXPECT_TRUE(field().atoms.Empty());
}

class FlowTest : public ::testing::Test {
protected:
    FlowTest() : board(host) { board.SetEffects(&effects); }
    void Ticks(int n) {
        for (int k = 0; k < n; ++k) {
            board.Tick();
        }
    }
    int MascotCount(MascotLine line) {
        return static_cast<int>(std::count(effects.mascot.begin(), effects.mascot.end(), line));
    }

    // The host and effects are declared before the board so that they are built before it and
    // outlive it.
    RecordingHost host;
    RecordingEffects effects;
    Board board;
};

TEST_F(FlowTest, ANewGameStartsItsFirstLevelAfterTheCountdown) {
    board.NewGame();
    EXPECT_EQ(MascotCount(MASCOT_GET_READY), 1);
    EXPECT_EQ(host.music, std::vector<int>{12});
    // The countdown lasts 100 ticks: nothing is on the grid after 99, and the next tick places the
    // atoms.
    Ticks(99);
    EXPECT_TRUE(board.Field().atoms.Empty());
    board.Tick();
    EXPECT_EQ(board.Field().atoms.Count(), 4);
    // The tick that prepares the lights also runs the light pass, hence the extra 1.
    EXPECT_EQ(board.Field().Light(4, 4), LIGHT_LEVEL_PREPARED + 1);
    // The sweeping sparks light the grid, then the go voice.
    int ticks = 0;
    while (!board.Field().gridLit && ticks++ < 2000) {
        board.Tick();
    }
    EXPECT_TRUE(board.Field().gridLit);
    EXPECT_EQ(MascotCount(MASCOT_GO), 1);
}

TEST_F(FlowTest, EveryLevelStartLightsTheWholeGrid) {
    // Seeds 608, 1539 and 2895 are starts whose sparks miss a cell.
    std::vector<uint32_t> seeds = {608, 1539, 2895};
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        seeds.push_back(seed);
    }
    for (uint32_t seed : seeds) {
        RecordingHost caseHost(GAMETYPE_STRATEGY, false, seed);
        Board caseBoard(caseHost);
        // The argument varies with the seed as well: 608 % 41 is 34, so seed 608 passes 35.
        caseBoard.NewGame(1 + static_cast<int>(seed % 41));
        int ticks = 0;
        // The limit turns a grid that stays dark into a failed check instead of an endless loop.
        while (!caseBoard.Field().gridLit && ticks++ < 600) {
            caseBoard.Tick();
        }
        EXPECT_TRUE(caseBoard.Field().gridLit) << seed;
    }
}

TEST_F(FlowTest, ACellTheSweepMissedIsLitWhenTheLastSparkEnds) {
    board.NewGame();
    Ticks(100);
    PlayField& field = board.Field();
    // Keeps a single spark, which the alpha of 0 ends at the next tick. This needs at least one
    // spark to be present, which the 100 ticks of countdown provide.
    field.particles.erase(field.particles.begin() + 1, field.particles.end());
    field.particles.front().alpha = 0;
    field.SetLight(4, 4, LIGHT_LEVEL_PREPARED);
    board.Tick();
    EXPECT_TRUE(field.particles.empty());
    // The missed cell is lit to 64 and the light pass of the same tick adds 1.
    EXPECT_EQ(field.Light(4, 4), 65);
    // Sparks of a cleared grid light nothing.
    field.ClearGrid();
    field.particles.clear();
    board.Tick();
    EXPECT_LT(field.Light(4, 4), -100);
}

TEST_F(FlowTest, TheCompletionSequence) {
    board.NewGame();
    Ticks(100);
    PlayField& field = board.Field();
    int atoms = field.atoms.Count();
    field.gridLit = true; // the level's grid had lit
    board.progress.Add(100, 0);
    ASSERT_TRUE(board.progress.complete);
    // These checks count from the completion: the next colour count and the voice come at tick 10,
    // the vortex that empties the grid at tick 200 and the level screen at tick 550.
    Ticks(9);
    EXPECT_EQ(board.flow.nextColorCount, 3);
    board.Tick();
    EXPECT_EQ(board.flow.nextColorCount, 4);
    EXPECT_EQ(MascotCount(MASCOT_LEVEL_UP), 1);
    Ticks(189);
    EXPECT_EQ(effects.vortexAtoms, 0);
    EXPECT_GT(board.fades.levelComplete, 0);
    board.Tick();
    EXPECT_EQ(effects.vortexAtoms, atoms);
    EXPECT_TRUE(field.atoms.Empty());
    EXPECT_EQ(field.Light(3, 3), LIGHT_CLEARED + 1);
    Ticks(349);
    EXPECT_EQ(host.levelCompleteSteps, 0);
    board.Tick();
    EXPECT_EQ(host.levelCompleteSteps, 1);
    // The level number and banner time change at once, but the completion sequence runs on to tick
    // 800 and the new grid is set up one tick later.
    board.NextLevel();
    EXPECT_EQ(board.progress.level, 2);
    EXPECT_EQ(board.flow.levelShown, 2);
    EXPECT_EQ(board.flow.levelIntroTimer, 400);
    Ticks(250);
    EXPECT_TRUE(board.progress.complete);
    EXPECT_EQ(board.flow.levelIntroTimer, 400) << "the new level's banner waits for its own grid to light";
    board.Tick();
    EXPECT_FALSE(board.progress.complete);
    EXPECT_FALSE(field.gridLit);
    EXPECT_EQ(board.flow.levelIntroTimer, 400);
    EXPECT_EQ(field.colorCount, 4); // level 2's row
    EXPECT_EQ(field.atoms.Count(), 16);
}

TEST_F(FlowTest, TheNextLevelWaitsForTheLevelScreen) {
    board.NewGame();
    Ticks(100);
    board.progress.Add(100, 0);
    // Even 900 ticks, more than the whole sequence takes, do not start the next level. Once
    // NextLevel has been called, a single tick is enough.
    Ticks(900);
    EXPECT_TRUE(board.progress.complete);
    board.NextLevel();
    board.Tick();
    EXPECT_FALSE(board.progress.complete);
}

TEST_F(FlowTest, GameOverAndAbandoning) {
    struct Case {
        bool abandon;
        int ticksTo300;
    };
    // An abandoned game reaches 300 after 175 ticks instead of 300, so its count begins 125 ticks
    // in; it also goes without the game over voice.
    for (Case c : {Case{false, 300}, Case{true, 175}}) {
        RecordingHost caseHost;
        RecordingEffects caseEffects;
        Board caseBoard(caseHost);
        caseBoard.SetEffects(&caseEffects);
        caseBoard.NewGame();
        for (int k = 0; k < 100; ++k) {
            caseBoard.Tick();
        }
        PlayField& field = caseBoard.Field();
        if (c.abandon) {
            caseBoard.RequestEndGame();
        } else {
            field.gameOver = true;
        }
        for (int k = 0; k < c.ticksTo300 - 1; ++k) {
            caseBoard.Tick();
        }
        EXPECT_FALSE(field.atoms.Empty());
        caseBoard.Tick();
        EXPECT_EQ(field.gameOverTicks, 300);
        EXPECT_TRUE(field.atoms.Empty());
        EXPECT_EQ(caseHost.music.back(), 66);
        int voices = static_cast<int>(
            std::count(caseEffects.mascot.begin(), caseEffects.mascot.end(), MASCOT_GAME_OVER));
        EXPECT_EQ(voices, c.abandon ? 0 : 1);
        // The game ends at 600 on the counter, 300 ticks after the grid was emptied, and the host
        // is told once.
        for (int k = 0; k < 299; ++k) {
            caseBoard.Tick();
        }
        EXPECT_EQ(caseHost.gameEndedSteps, 0);
        caseBoard.Tick();
        EXPECT_EQ(caseHost.gameEndedSteps, 1);
        EXPECT_EQ(caseBoard.fades.gameOver, 255);
    }
}

TEST_F(FlowTest, NothingAdvancesWhilePaused) {
    board.NewGame();
    host.dialogs = 1;
    // 200 ticks are twice what the first level needs to start, yet an open dialog leaves the
    // countdown at 50 and the grid empty.
    Ticks(200);
    EXPECT_EQ(board.flow.levelStartCountdown, 50);
    EXPECT_TRUE(board.Field().atoms.Empty());
}

} // namespace
