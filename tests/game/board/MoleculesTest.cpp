/*
 * Checks how the play field finds molecules in a grid of atoms, removes them and pays out for
 * them. The tests lay out a grid, start a check either by calling CheckMolecules or by ticking the
 * board after a materialized signal, and then read statistics, score, combo, progress meter,
 * geiger and bomb. The combo stays on the field from one check to the next, so the order of checks
 * on one board matters. The last tests cover what follows from the combo: geiger volumes, needle
 * and names.
 */
#include "BoardFixture.h"

#include <string>
#include <vector>

namespace {

class MoleculesTest : public BoardTest {
protected:
    // The grid as a picture of kinds ('.' empty), for comparing what a check left behind.
    std::vector<std::string> Picture(int rows) {
        std::vector<std::string> picture;
        for (int y = 0; y < rows; ++y) {
            std::string row;
            for (int x = 0; x < GRID_COLUMNS; ++x) {
                const Atom* atom = field().AtomAt(x, y);
                row += atom == nullptr ? '.' : atom->IsChromium() ? 'C' : static_cast<char>('0' + atom->kind);
            }
            picture.push_back(row);
        }
        return picture;
    }
};

// The expected numbers follow one pattern: a square adds 1 to the combo, six atoms add 2, and a
// molecule scores 80 times the combo it leads to. Six atoms from combo 0 give combo 2 and 160
// points; two squares give 80 at combo 1 plus 160 at combo 2. Blocks of three by three and two by
// four lose only six atoms, because the single row left over cannot form a molecule.
TEST_F(MoleculesTest, CheckTakesTheLargestRectanglesInScanOrder) {
    struct Case {
        const char* what;
        std::vector<std::string> grid;
        int molecules;
        int removed;
        int combo;
        int score;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"square", {"11.......", "11......."}, 1, 4, 1, 80, {".........", "........."}},
        {"six wide", {"222......", "222......"}, 1, 6, 2, 160, {".........", "........."}},
        {"three by three: top two rows first",
         {"333......", "333......", "333......"},
         1,
         6,
         2,
         160,
         {".........", ".........", "333......"}},
        {"two by four: a two by three first",
         {"44.......", "44.......", "44.......", "44......."},
         1,
         6,
         2,
         160,
         {".........", ".........", ".........", "44......."}},
        {"chromium stands in", {"CC.......", "C5......."}, 1, 4, 1, 80, {".........", "........."}},
        {"chromium alone is nothing", {"CC.......", "CC......."}, 0, 0, 0, 0, {"CC.......", "CC......."}},
        {"two kinds are nothing", {"11.......", "12......."}, 0, 0, 0, 0, {"11.......", "12......."}},
        {"a shared cell goes to the first square",
         {"11.......", "111......", ".11......"},
         1,
         4,
         1,
         80,
         {".........", "..1......", ".11......"}},
        {"two separate squares: the second at combo + 1",
         {"11.....66", "11.....66"},
         2,
         8,
         2,
         80 + 160,
         {".........", "........."}},
    };
    for (const Case& c : cases) {
        // A fresh host and board for each case keep score, combo and statistics from carrying over
        // into the next.
        RecordingHost caseHost;
        Board caseBoard(caseHost);
        PlayField& grid = caseBoard.Field();
        for (size_t y = 0; y < c.grid.size(); ++y) {
            for (size_t x = 0; x < c.grid[y].size(); ++x) {
                char ch = c.grid[y][x];
                if (ch == '.') {
                    continue;
                }
                Atom* atom = grid.CreateAtom(ch == 'C' ? KIND_CHROMIUM : ch - '0', true);
                atom->special = ch == 'C' ? SPECIAL_CHROMIUM : SPECIAL_PLAIN;
                atom->PlaceAt(static_cast<int>(x), static_cast<int>(y), true);
                // Clearing arriving makes the atom real at once, so the check can run without any
                // ticks before it.
                atom->arriving = false;
            }
        }
        EXPECT_EQ(grid.CheckMolecules(), c.molecules > 0) << c.what;
        EXPECT_EQ(grid.levelStats.molecules, c.molecules) << c.what;
        EXPECT_EQ(grid.levelStats.atoms, c.removed) << c.what;
        EXPECT_EQ(grid.combo, c.combo) << c.what;
        EXPECT_EQ(caseBoard.score, c.score) << c.what;
        EXPECT_EQ(grid.lastCheckEmpty, c.molecules == 0) << c.what;
        for (size_t y = 0; y < c.left.size(); ++y) {
            for (size_t x = 0; x < GRID_COLUMNS; ++x) {
                const Atom* atom = grid.AtomAt(static_cast<int>(x), static_cast<int>(y));
                char expected = c.left[y][x];
                // Compares occupancy only: a letter in left says that an atom stays, and its kind
                // is not looked at.
                EXPECT_EQ(atom != nullptr, expected != '.') << c.what << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(MoleculesTest, CountKindsInRect) {
    Fill({
        "1C.......",
        "p1.......",
    });
    // The preview gets the kind of its neighbours so that the second expectation can tell the two
    // readings apart: taken as an atom of kind 1 it would leave the count at 1, taken as an empty
    // cell it raises it to 2.
    field().AtomAt(0, 1)->kind = 1;
    EXPECT_EQ(field().CountKindsInRect(0, 0, 1, 0), 1);   // 1 and chromium
    EXPECT_EQ(field().CountKindsInRect(0, 0, 1, 1), 2);   // a preview counts as empty
    EXPECT_EQ(field().CountKindsInRect(2, 0, 3, 1), 0);   // only empty
    EXPECT_EQ(field().CountKindsInRect(1, 0, 0, 1), 0);   // x1 below x0
    EXPECT_EQ(field().CountKindsInRect(-3, -3, 0, 0), 1); // clipped
    Real(KIND_FIRST_BONUS + 4, 5, 5);
    EXPECT_EQ(field().CountKindsInRect(5, 5, 5, 5), 1);
}

TEST_F(MoleculesTest, APreviewCompletesASquareOnlyOnceMaterialized) {
    Fill({
        "11.......",
        "1........",
    });
    Atom* preview = Preview(1, 1, 1);
    preview->releaseEarly = true;
    // Three real atoms and a preview of the right kind are not yet a square, though all four cells
    // are occupied.
    EXPECT_FALSE(field().CheckMolecules());
    Ticks(96);
    ASSERT_TRUE(preview->IsReal());
    board.Tick(); // the materialized signal runs the check
    EXPECT_EQ(field().levelStats.molecules, 1);
    EXPECT_EQ(field().AtomAt(1, 1), nullptr);
}

TEST_F(MoleculesTest, DissolvingAtomsShakeForFiftyTicksThenLeave) {
    Fill({
        "B0.......",
        "00.......",
    });
    ASSERT_TRUE(field().CheckMolecules());
    ASSERT_EQ(field().dissolving.size(), 1u);
    AtomGroup* group = field().dissolving.front();
    EXPECT_EQ(group->Count(), 4);
    // The check takes the atoms off the field's list at once; while they shake they are held by
    // the group alone.
    EXPECT_TRUE(field().atoms.Empty());
    Ticks(49);
    EXPECT_EQ(field().dissolving.size(), 1u);
    // The count runs down from 50, so it is 1 after 49 ticks and the next tick ends the group. The
    // integer division 1 / 5 is 0, which makes the jitter exactly 0 whatever the random source
    // would draw.
    for (const Atom* atom : *group) {
        EXPECT_EQ(atom->dissolveTicks, 1);
        EXPECT_EQ(atom->jitterX, 0); // Range(1 / 5)
    }
    board.Tick();
    EXPECT_TRUE(field().dissolving.empty());
    // The biohazard is destroyed, the others ride the vortex; their cells get light -50 (and
    // have risen by one since).
    EXPECT_EQ(effects.vortexAtoms, 3);
    EXPECT_EQ(host.CountSound(Sound::NukeBlast), 1);
    EXPECT_EQ(field().Light(1, 0), -50);
    // The score floats up from the molecule's centre and the atoms reach the vortex where they
    // were, all in play-field pixels.
    EXPECT_EQ(effects.floatingAt, (std::vector<FieldPoint>{{50, 50}}));
    // Cells are 50 pixels wide, so the square spans 0 to 100 both ways and its centre is at 50,
    // 50. The vortex list leaves out the biohazard in cell 0, 0 and runs row by row, starting with
    // cell 1, 0 at 75, 25.
    EXPECT_EQ(effects.vortexAt, (std::vector<FieldPoint>{{75, 25}, {25, 75}, {75, 75}}));
}

TEST_F(MoleculesTest, ComboSevenScoresAtEightAndStaysAtSeven) {
    struct Case {
        bool expert;
        int points;
    };
    for (Case c : {Case{false, 640}, Case{true, 1280}}) {
        RecordingHost caseHost(GAMETYPE_STRATEGY, c.expert);
        RecordingEffects caseEffects;
        Board caseBoard(caseHost);
        caseBoard.SetEffects(&caseEffects);
        PlayField& grid = caseBoard.Field();
        for (int x = 0; x < 2; ++x) {
            for (int y = 0; y < 2; ++y) {
                Atom* atom = grid.CreateAtom(3, true);
                atom->PlaceAt(x, y, true);
                atom->arriving = false;
            }
        }
        // From 7 the square counts as combo 8: 80 * 8 = 640 points, doubled to 1280 for an expert.
        // The stored combo is held at 7 and the geiger level goes with it, 7 * 12 = 84, while the
        // combo effect and biggestCombo see 8.
        grid.combo = 7;
        ASSERT_TRUE(grid.CheckMolecules());
        EXPECT_EQ(caseBoard.score, c.points);
        ASSERT_EQ(caseEffects.floating.size(), 1u);
        EXPECT_EQ(caseEffects.floating[0], c.points);
        EXPECT_EQ(caseEffects.combos, std::vector<int>{8});
        EXPECT_EQ(grid.combo, 7);
        EXPECT_EQ(grid.levelStats.biggestCombo, 8);
        EXPECT_EQ(caseBoard.geiger.level, 84);
        EXPECT_EQ(caseBoard.bomb.charge, 7);
    }
}

TEST_F(MoleculesTest, TheMeterIsCreditedPerRound) {
    // The capacity lies well above the final value of 10, so the meter stays short of full
    // throughout.
    board.progress.capacity = 40;
    Fill({
        "11.222...",
        "11.222...",
    });
    EXPECT_TRUE(field().CheckMolecules());
    EXPECT_EQ(board.progress.value, 3); // a square counts 1, six atoms 2

    // Hotspot rounds count only molecules standing wholly on hotspots.
    field().hotspotRound = true;
    // With three of its four cells marked the square credits nothing. Marking the fourth lets the
    // same square count 1, from 3 to 4.
    field().hotspot[CellIndex(0, 3)] = 1;
    field().hotspot[CellIndex(1, 3)] = 1;
    field().hotspot[CellIndex(0, 4)] = 1;
    Fill({"", "", "", "44", "44"});
    EXPECT_TRUE(field().CheckMolecules());
    EXPECT_EQ(board.progress.value, 3);
    field().hotspot[CellIndex(1, 4)] = 1;
    Fill({"", "", "", "44", "44"});
    EXPECT_TRUE(field().CheckMolecules());
    EXPECT_EQ(board.progress.value, 4);

    // Radiation rounds count the atoms removed.
    field().hotspotRound = false;
    field().radiationRound = true;
    // Six atoms add 6 here instead of the 2 of an ordinary round, taking the meter from 4 to 10.
    Fill({"", "", "", "", "", "555", "555"});
    EXPECT_TRUE(field().CheckMolecules());
    EXPECT_EQ(board.progress.value, 10);
}

TEST_F(MoleculesTest, ANothingCheckEndsTheComboOnlyInTurnBasedMode) {
    field().combo = 3;
    field().dropTimer = 50;
    // One square adds 100 to the drop timer, 50 to 150, and takes the combo from 3 to 4.
    Fill({"11", "11"});
    ASSERT_TRUE(field().CheckMolecules());
    EXPECT_EQ(field().dropTimer, 150);
    EXPECT_EQ(field().combo, 4);
    // A materialized signal whose check finds nothing resets it.
    field().materialized = true;
    board.Tick();
    EXPECT_EQ(field().combo, 0);
    EXPECT_EQ(board.geiger.level, 0);

    RecordingHost actionHost(GAMETYPE_ACTION);
    Board action(actionHost);
    action.Field().combo = 3;
    // In the action game an empty check neither sets lastCheckEmpty nor ends the combo, whether it
    // is called directly or brought about by the materialized signal.
    EXPECT_FALSE(action.Field().CheckMolecules());
    EXPECT_FALSE(action.Field().lastCheckEmpty);
    action.Field().materialized = true;
    action.Field().Update();
    EXPECT_EQ(action.Field().combo, 3);
}

TEST_F(MoleculesTest, GeigerVolumesFollowTheCombo) {
    // The targets are (combo - 1) / 12 for the first volume and (combo - 3) / 8 for the second, so
    // combo 5 gives 4/12 and 2/8. The first tick brings both to 0.1; ten more are enough to reach
    // the targets, where they stop.
    field().combo = 5;
    board.Tick();
    EXPECT_FLOAT_EQ(field().geigerVolume1, 0.1f);
    EXPECT_FLOAT_EQ(field().geigerVolume2, 0.1f);
    Ticks(10);
    EXPECT_FLOAT_EQ(field().geigerVolume1, 4.0f / 12);
    EXPECT_FLOAT_EQ(field().geigerVolume2, 2.0f / 8);
    field().combo = 3; // target 2/12 and 0: drops to the target at once
    board.Tick();
    EXPECT_FLOAT_EQ(field().geigerVolume1, 2.0f / 12);
    EXPECT_FLOAT_EQ(field().geigerVolume2, 0);
    // At combo 1 the first volume does not drop at once as it did at combo 3, but fades by 0.01 a
    // tick.
    field().combo = 1;
    board.Tick();
    EXPECT_FLOAT_EQ(field().geigerVolume1, 2.0f / 12 - 0.01f);
}

TEST_F(MoleculesTest, NeedleChasesTheGeigerLevelAndFallsBack) {
    field().combo = 4;
    board.geiger.level = 48;
    float peak = 0;
    for (int k = 0; k < 300; ++k) {
        // The needle overshoots the level and swings around it, so the test asks for a peak above
        // 48 and afterwards only for a position within 12 of it.
        board.Update();
        peak = std::max(peak, board.geiger.needle);
        EXPECT_LE(std::abs(board.geiger.needleSpeed), 4.0f);
    }
    EXPECT_GT(peak, 48);
    EXPECT_NEAR(board.geiger.needle, 48, 12);
    board.geiger.level = 0;
    for (int k = 0; k < 100; ++k) {
        board.Update();
    }
    EXPECT_EQ(board.geiger.needle, 0);
}

TEST(ComboNames, ByCombo) {
    const char* expected[] = {"No Combo!",    "No Combo!",    "Combo!",      "Super Combo!", "Mega Combo!",
                              "Ultra Combo!", "Hyper Combo!", "Giga Combo!", "Max Combo!",   "Max Combo!"};
    for (int combo = 0; combo < 10; ++combo) {
        EXPECT_STREQ(ComboName(combo), expected[combo]) << combo;
    }
}

} // namespace
