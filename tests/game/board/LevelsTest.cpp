/*
 * Plays levels of the board game against a recording host and checks the atoms, rates and flags
 * that result. The table tests read level rows directly, while the set-up tests start a level on a
 * real Board and read its PlayField after a run of ticks. Radiation rounds are repeated with
 * several seeds, because part of their layout varies. The later tests place atoms by hand and call
 * single rules, such as the magnet shift or replication, so the outcome can be worked out cell by
 * cell.
 */
#include "BoardFixture.h"

#include "game/board/Levels.h"

#include <algorithm>
#include <map>

namespace {

// A board whose game has just set up the given turn-based level.
class LevelSetUp {
public:
    // NewGame() runs first and a hundred ticks follow, so whatever a test reads through field() is
    // the board after those ticks, not straight after the call.
    explicit LevelSetUp(int level, uint32_t seed = 1, int type = GAMETYPE_STRATEGY, bool expert = false)
        : host(type, expert, seed), board(host) {
        board.NewGame(level);
        for (int k = 0; k < 100; ++k) {
            board.Tick();
        }
    }
    PlayField& field() { return board.Field(); }

    // The host must stay declared before the board: members are built in this order, and the board
    // is constructed from the host.
    RecordingHost host;
    Board board;
};

// Level 42 lies past the last table row but still has a name of its own.
TEST(Levels, NamesAndTableRows) {
    EXPECT_STREQ(LevelName(1), "QUICK-N-EASY!");
    EXPECT_STREQ(LevelName(19), "CHROMELAND");
    EXPECT_STREQ(LevelName(41), "ULTRA ZOT");
    EXPECT_STREQ(LevelName(42), "GROUND ROUND");
    struct Case {
        // In the rows with atoms, `released` is three less than `start`, as in 8 and 5 or 15 and
        // 12.
        int level, colors, perTurn, capacity, start, released;
        LevelSpecial special;
    };
    // Level 25 is all zeros because a radiation round doesn't take its numbers from the row; the
    // round itself is expected to run with 8 colors.
    const Case cases[] = {
        {6, 5, 3, 25, 8, 5, LEVEL_PLAIN},     {12, 4, 3, 25, 12, 9, LEVEL_CONTAMINATION},
        {14, 7, 3, 16, 12, 9, LEVEL_HOTSPOT}, {17, 6, 3, 16, 8, 5, LEVEL_MAGNET},
        {39, 9, 5, 40, 15, 12, LEVEL_PLAIN},  {41, 11, 6, 40, 15, 12, LEVEL_PLAIN},
        {25, 0, 0, 0, 0, 0, LEVEL_RADIATION},
    };
    for (const Case& c : cases) {
        LevelRow row = LevelRowFor(c.level);
        EXPECT_EQ(row.colors, c.colors) << c.level;
        EXPECT_EQ(row.perTurn, c.perTurn) << c.level;
        EXPECT_EQ(row.capacity, c.capacity) << c.level;
        EXPECT_EQ(row.startAtoms, c.start) << c.level;
        EXPECT_EQ(row.startReleased, c.released) << c.level;
        EXPECT_EQ(row.special, c.special) << c.level;
    }
}

// Past level 41 the rows 32 to 41 repeat every ten levels: 42 and 52 both come from row 32, and 45
// from row 35. Each pass adds 5 to the capacity, so 42 gets +5 and 52 gets +10.
TEST(Levels, BeyondFortyOneTheLastTenRowsReturnHarder) {
    LevelRow first = LevelRowFor(42);
    EXPECT_EQ(first.colors, LevelRowFor(32).colors + 1);
    EXPECT_EQ(first.capacity, LevelRowFor(32).capacity + 5);
    EXPECT_EQ(LevelRowFor(45).special, LEVEL_RADIATION);
    EXPECT_EQ(LevelRowFor(52).capacity, LevelRowFor(32).capacity + 10);
    // Level 61 is row 41 on its second pass. That row already has 11 colors, and the count stays
    // at 11 instead of growing with the passes.
    EXPECT_EQ(LevelRowFor(61).colors, 11);
    EXPECT_EQ(LevelRowFor(61).perTurn, LevelRowFor(41).perTurn);
    // A level past the table still gets atoms, so the game goes on.
    LevelSetUp set(43);
    EXPECT_GT(set.field().atoms.Count(), 0);
    // Level 43 takes its rate from row 33 unchanged. The magnet set with it pulls towards lower x.
    EXPECT_EQ(set.field().atomsPerTurn, LevelRowFor(33).perTurn);
    EXPECT_EQ(set.field().magnetDx, -1);
}

// Twelve atoms over eight colors give the kinds 0 to 7 and then 0 to 3 in list order. Nine of the
// twelve are released early, which leaves three held back.
TEST(Levels, TheGenericSetUpCyclesKindsAndReleasesTheFirstOnes) {
    LevelSetUp set(13);
    PlayField& field = set.field();
    EXPECT_EQ(field.colorCount, 8);
    EXPECT_EQ(set.board.progress.capacity, 40);
    ASSERT_EQ(field.atoms.Count(), 12);
    int released = 0;
    for (int k = 0; k < 12; ++k) {
        const Atom* atom = field.atoms.Get(k);
        EXPECT_EQ(atom->kind, k % 8);
        EXPECT_TRUE(atom->waitForLight);
        released += atom->releaseEarly;
    }
    EXPECT_EQ(released, 9);
    EXPECT_FLOAT_EQ(field.chromiumChance, 3);
    EXPECT_FLOAT_EQ(field.biohazardChance, 4);
}

TEST(Levels, FixedStartsOfTheTutorialLevels) {
    LevelSetUp one(1);
    std::vector<std::pair<int, int>> cells;
    for (const Atom* atom : one.field().atoms) {
        cells.emplace_back(atom->x, atom->y);
        EXPECT_EQ(atom->kind, 0);
        EXPECT_TRUE(atom->releaseEarly);
    }
    // The vectors are compared element by element, so the order in which the atoms were added
    // matters as well as their cells.
    EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{4, 3}, {5, 3}, {5, 4}, {1, 5}}));

    LevelSetUp two(2);
    EXPECT_EQ(two.field().atoms.Count(), 16);
    EXPECT_EQ(two.field().AtomAt(5, 0)->kind, 3);
    // Unlike level 1, where every atom is released early, this start holds some back.
    EXPECT_FALSE(two.field().AtomAt(5, 0)->releaseEarly);

    LevelSetUp three(3);
    EXPECT_TRUE(three.field().AtomAt(4, 4)->IsBiohazard());
    EXPECT_FALSE(three.field().AtomAt(4, 6)->IsBiohazard());
    EXPECT_EQ(three.field().AtomAt(6, 6)->kind, 1);
    EXPECT_FLOAT_EQ(three.field().biohazardChance, 3);

    LevelSetUp four(4);
    // The chromium atoms form a block three wide and two high, at x 3 to 5 and y 3 to 4. The atom
    // at (4, 0) is an ordinary one that is held back.
    for (int x = 3; x <= 5; ++x) {
        EXPECT_TRUE(four.field().AtomAt(x, 3)->IsChromium());
        EXPECT_TRUE(four.field().AtomAt(x, 4)->IsChromium());
    }
    EXPECT_FALSE(four.field().AtomAt(4, 0)->IsChromium());
    EXPECT_FALSE(four.field().AtomAt(4, 0)->releaseEarly);
}

// The level starts with six chromium atoms and three biohazards. Two turns then bring three atoms
// each, and the total of 12 chromium holds only if all six newcomers are chromium.
TEST(Levels, ChromelandMakesEveryNewAtomChromium) {
    LevelSetUp set(19);
    PlayField& field = set.field();
    int biohazards = 0, chromium = 0;
    for (const Atom* atom : field.atoms) {
        biohazards += atom->IsBiohazard();
        chromium += atom->IsChromium();
    }
    EXPECT_EQ(biohazards, 3);
    EXPECT_EQ(chromium, 6);
    field.AdvanceTurn(false);
    field.AdvanceTurn(false);
    int after = 0;
    for (const Atom* atom : field.atoms) {
        after += atom->IsChromium();
    }
    EXPECT_EQ(after, 6 + 3 + 3);
}

// The list has a fixed order: eight groups of four, then one to five pairs, then four closing
// atoms. That makes 32 + 2 + 4 = 38 atoms at least and 32 + 10 + 4 = 46 at most.
TEST(Levels, RadiationRoundFiveLayout) {
    LevelSetUp set(5);
    PlayField& field = set.field();
    EXPECT_EQ(field.colorCount, 4);
    // No atoms arrive per turn, so the round must be solved with those it starts with.
    EXPECT_EQ(field.atomsPerTurn, 0);
    EXPECT_TRUE(field.radiationRound);
    int count = field.atoms.Count();
    ASSERT_GE(count, 32 + 2 + 4);
    ASSERT_LE(count, 32 + 10 + 4);
    // The capacity is one less than the number of atoms, so 38 atoms give 37.
    EXPECT_EQ(set.board.progress.capacity, count - 1);
    EXPECT_EQ(set.board.progress.value, 0);
    for (int k = 0; k < 32; ++k) {
        // Atoms 0 to 3 are kind 0, 4 to 7 kind 1, and from atom 16 the four kinds start again.
        EXPECT_EQ(field.atoms.Get(k)->kind, (k / 4) % 4) << k;
    }
    // Only the pairs are covered here; with 38 atoms the loop runs once, for atoms 32 and 33.
    for (int k = 32; k < count - 4; k += 2) {
        EXPECT_LT(field.atoms.Get(k)->kind, 3);
        EXPECT_EQ(field.atoms.Get(k)->kind, field.atoms.Get(k + 1)->kind);
    }
    EXPECT_LT(field.atoms.Get(count - 4)->kind, 3);
    EXPECT_FALSE(field.atoms.Get(count - 3)->IsChromium());
    EXPECT_TRUE(field.atoms.Get(count - 2)->IsChromium());
    EXPECT_TRUE(field.atoms.Get(count - 1)->IsChromium());
    for (const Atom* atom : field.atoms) {
        EXPECT_TRUE(atom->releaseEarly && atom->waitForLight && !atom->displaced);
    }
    EXPECT_EQ(set.host.music.back(), 24);
}

TEST(Levels, RadiationRoundsGrowWithTheLevelAndStartWithoutAReadyMadeSquare) {
    struct Round {
        int level, colors, groups;
    };
    // Colors rise by one every five levels, from 4 to 11. Groups are level / 5 + 6 held between 8
    // and 12, so level 5 gets 8 instead of 7 and level 35 gets 12 instead of 13.
    const Round rounds[] = {{5, 4, 8},   {10, 5, 8},  {15, 6, 9},   {20, 7, 10},
                            {25, 8, 11}, {30, 9, 12}, {35, 10, 12}, {40, 11, 12}};
    for (const Round& round : rounds) {
        const int level = round.level;
        // The number of pairs and the placing depend on the seed, so several are tried per level.
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            LevelSetUp set(level, seed);
            PlayField& field = set.field();
            EXPECT_EQ(field.colorCount, round.colors) << "level " << level;
            // The groups of four cycle through the kinds; after them come one to five pairs and
            // four atoms of one kind below the highest kind of the groups, the last two chromium.
            const int grouped = 4 * round.groups;
            const int count = field.atoms.Count();
            const int rest = count - grouped - 4;
            EXPECT_TRUE(rest >= 2 && rest <= 10 && rest % 2 == 0)
                << "level " << level << " seed " << seed << ": " << count << " atoms";
            // This has to be fatal: the loops below index up to the last atom and rely on at least
            // one pair and the four closing atoms being there.
            ASSERT_GE(count, grouped + 6);
            for (int k = 0; k < grouped; ++k) {
                EXPECT_EQ(field.atoms.Get(k)->kind, (k / 4) % round.colors)
                    << "level " << level << " atom " << k;
            }
            // Either the groups or the colors run out first. Level 5 has min(8, 4) - 1 = 3, so its
            // pairs use kinds 0 to 2; level 40 has min(12, 11) - 1 = 10, so kinds 0 to 9.
            const int highest = std::min(round.groups, round.colors) - 1;
            // Stopping at count - 2 takes in the first two closing atoms as a pair, but not the
            // two chromium ones.
            for (int k = grouped; k < count - 2; k += 2) {
                EXPECT_LT(field.atoms.Get(k)->kind, highest) << "level " << level << " atom " << k;
                EXPECT_EQ(field.atoms.Get(k)->kind, field.atoms.Get(k + 1)->kind)
                    << "level " << level << " seed " << seed << " atom " << k;
            }
            EXPECT_TRUE(field.atoms.Get(count - 2)->IsChromium() && field.atoms.Get(count - 1)->IsChromium())
                << "level " << level;
            // (x, y) is the corner with the lowest coordinates, so both loops stop one short of
            // the edge to keep the 2 by 2 square on the grid.
            for (int x = 0; x + 1 < GRID_COLUMNS; ++x) {
                for (int y = 0; y + 1 < GRID_ROWS; ++y) {
                    std::map<int, int> kinds;
                    int atoms = 0;
                    for (int cx = x; cx <= x + 1; ++cx) {
                        for (int cy = y; cy <= y + 1; ++cy) {
                            if (const Atom* atom = field.AtomAt(cx, cy)) {
                                ++atoms;
                                // Chromium fills a cell but adds no kind, because it goes with
                                // whatever kind surrounds it. Three atoms of kind 2 and one
                                // chromium therefore count as a ready-made square, while a square
                                // with an empty cell never reaches four atoms.
                                if (!atom->IsChromium()) {
                                    ++kinds[atom->kind];
                                }
                            }
                        }
                    }
                    EXPECT_FALSE(atoms == 4 && kinds.size() == 1)
                        << "level " << level << " seed " << seed << " square at " << x << "," << y;
                }
            }
            EXPECT_EQ(set.board.progress.capacity, field.atoms.Count() - 1);
        }
    }
}

// These tests set the field's flags and atoms themselves instead of going through LevelSetUp.
class SpecialRoundsTest : public BoardTest {};

TEST_F(SpecialRoundsTest, AnUnsolvableRadiationRoundEndsWithoutItsBonus) {
    field().radiationRound = true;
    field().colorCount = 4;
    board.progress.capacity = 30;
    // In the rows, a digit is an atom of that kind, C is chromium and a dot is an empty cell. One
    // atom of kind 0 and two chromium make three, one too few for a square.
    Fill({"0.C", "..C"});
    field().CheckUnsolvable();
    ASSERT_TRUE(field().unsolvable);
    // The unsolvable state lasts through 400 ticks and ends on the next one, so both sides of that
    // boundary are checked.
    Ticks(400);
    EXPECT_TRUE(field().unsolvable);
    EXPECT_FALSE(board.progress.complete);
    board.Tick();
    EXPECT_FALSE(field().unsolvable);
    EXPECT_TRUE(board.progress.complete);
    EXPECT_FALSE(field().radiationRound);
    // The extra ticks give a bonus time to show up in the score; the completed round below needs
    // no more than 200.
    Ticks(300);
    EXPECT_EQ(board.score, 0);
    EXPECT_EQ(field().unsolvableTicks, 0);
}

TEST_F(SpecialRoundsTest, FourOfAKindCountingChromiumIsStillSolvable) {
    field().radiationRound = true;
    field().colorCount = 4;
    // Two atoms of kind 0 and two chromium make the four that a square needs, though no kind has
    // four of its own.
    Fill({"0.C", "0.C"});
    field().CheckUnsolvable();
    EXPECT_FALSE(field().unsolvable);
}

TEST_F(SpecialRoundsTest, ACompletedRadiationRoundScoresItsBonus) {
    board.progress.level = 10;
    field().radiationRound = true;
    board.progress.Add(100, 0);
    Ticks(200);
    EXPECT_EQ(board.score, 1000);
}

// The atoms at y 0 to 3 move down together, and the one at y 7 stays where it is. After three
// shifts they fill y 3 to 6 and rest against it.
TEST_F(SpecialRoundsTest, AMagnetPullsAWholeColumnOneCellPerShift) {
    field().magnetDy = 1;
    Fill({"...0", "...1", "...2", "...0", "", "", "", "...2"});
    // Set beforehand so that a shift which wrongly turned it to true would be seen.
    field().lastCheckEmpty = false;
    field().ApplyMagnet();
    for (int y = 1; y <= 4; ++y) {
        EXPECT_NE(field().AtomAt(3, y), nullptr) << y;
    }
    EXPECT_EQ(field().AtomAt(3, 0), nullptr);
    EXPECT_EQ(host.CountSound(Sound::Magnet), 1);
    EXPECT_FALSE(field().lastCheckEmpty) << "a shift never breaks a combo";
    field().ApplyMagnet();
    field().ApplyMagnet();
    EXPECT_EQ(field().AtomAt(3, 6)->kind, 0);
    EXPECT_EQ(field().AtomAt(3, 3)->kind, 0);
    // The column is packed by now, so this fourth call moves nothing and plays no sound.
    field().ApplyMagnet();
    EXPECT_EQ(host.CountSound(Sound::Magnet), 3);
}

TEST_F(SpecialRoundsTest, TheMagnetShiftsEverySixthTick) {
    field().magnetDx = 1;
    // A countdown of 5 lets five ticks pass and shifts on the sixth; the next shift comes six
    // ticks later, on the twelfth.
    field().magnetCountdown = 5;
    Atom* atom = Real(0, 0, 0);
    Ticks(5);
    EXPECT_EQ(atom->x, 0);
    board.Tick();
    EXPECT_EQ(atom->x, 1);
    Ticks(6);
    EXPECT_EQ(atom->x, 2);
}

TEST_F(SpecialRoundsTest, ReplicationInACornerAndIntoANeighbour) {
    Fill({"B1", "11"});
    Atom* bio = field().AtomAt(0, 0);
    // A countdown of 1 makes the next call an attempt. With all three neighbours taken it adds no
    // atom, yet the countdown still goes back to 5.
    bio->replicateCountdown = 1;
    bio->Replicate();
    EXPECT_EQ(bio->replicateCountdown, 5);
    EXPECT_EQ(field().atoms.Count(), 4);
    for (int k = 0; k < 4; ++k) {
        bio->Replicate();
    }
    EXPECT_EQ(bio->replicateCountdown, 1);
    // The diagonal cell is the only one freed, so the child can appear nowhere else. It starts
    // with a full countdown and may have another kind than its parent.
    field().AtomAt(1, 1)->RemoveFromGrid();
    bio->Replicate();
    Atom* child = field().AtomAt(1, 1);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->IsBiohazard());
    EXPECT_TRUE(child->materializing);
    EXPECT_EQ(child->arrivalSize, 0);
    EXPECT_EQ(child->replicateCountdown, 5);
    EXPECT_LT(child->kind, field().colorCount);
}

// The first turn brings twice atomsPerTurn: one atom plus six makes 7, and three of the six are
// released early. The second turn brings the usual three, for 10.
TEST_F(SpecialRoundsTest, LevelOneBringsSixAtomsAfterTheFirstMoveAndNoPreviews) {
    board.progress.level = 1;
    field().colorCount = 3;
    field().atomsPerTurn = 3;
    Real(0, 0, 0);
    field().AfterMove();
    field().AdvanceTurn(false);
    EXPECT_EQ(field().atoms.Count(), 7);
    int released = 0;
    for (const Atom* atom : field().atoms) {
        released += atom->arriving && atom->releaseEarly;
    }
    EXPECT_EQ(released, 3);
    field().AfterMove();
    field().AdvanceTurn(false);
    EXPECT_EQ(field().atoms.Count(), 10);
}

} // namespace
