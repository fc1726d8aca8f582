/*
 * Follows bonus molecules from the pattern that makes them to the power they release. After enough
 * molecule events the window opens and offers a pattern; Match gathers the matching atoms into a
 * fusion, which ticks turn into a molecule. Activating a molecule starts blasts, bolts or
 * tornadoes, or sets a number of turns, and the tests tick the board to see what is taken.
 * BonusTest plays the strategy game by default and RealTimeBonusTest the action game, where
 * forming a molecule and taking atoms with powers also lower the progress meter.
 */
#include "BoardFixture.h"

#include "game/board/BonusMolecule.h"
#include "game/board/BonusPatternWindow.h"

#include <cmath>

namespace {

class BonusTest : public BoardTest {
protected:
    explicit BonusTest(int type = GAMETYPE_STRATEGY) : BoardTest(type) {}

    // A real bonus molecule of the power and level (0..2) at (x, y), formed by a fusion.
    BonusMolecule* Molecule(int power, int level, int x, int y) {
        BonusMolecule* molecule = field().CreateBonusMolecule(BonusKind(power, level), BonusOrigin::Formed);
        molecule->PlaceAt(x, y, true);
        // A molecule that is still arriving is not real and cannot serve as the base of an
        // upgrade, so the flag is cleared instead of ticking until it has materialized.
        molecule->arriving = false;
        return molecule;
    }
    int MascotCount(MascotLine line) const {
        return static_cast<int>(std::count(effects.mascot.begin(), effects.mascot.end(), line));
    }
    BonusPatternWindow& window() { return board.Bonus(); }
    // The window open with pattern `id` on show.
    void Offer(int id) {
        // Reaching the threshold is what opens the window. The pattern is then set directly, which
        // bypasses the random choice; `id` doubles as the index into the pattern table.
        window().SetMoleculeEvents(window().threshold);
        window().current = &BonusPatterns()[size_t(id)];
    }
    // Runs the board until every fusion and power has finished.
    void RunOut() {
        // The limit bounds a run that never finishes, which the assertion below then reports. That
        // assertion leaves this helper only, so the calling test carries on after a failure.
        for (int k = 0; k < 5000 && !Idle(); ++k) {
            board.Tick();
        }
        ASSERT_TRUE(Idle());
    }
    bool Idle() const {
        // Ice and ether are counted in turns and have no run here, so they never keep the board
        // from being idle.
        const BonusRuns& runs = board.runs;
        return runs.fusions.empty() && runs.blasts.empty() && runs.bolts.empty() && runs.tornadoes.empty();
    }
    // The atoms on the grid as rows of kinds ('.' empty, 'p' for a preview, 'B' a bonus molecule).
    std::vector<std::string> Grid() {
        std::vector<std::string> rows(GRID_ROWS, std::string(GRID_COLUMNS, '.'));
        for (int x = 0; x < GRID_COLUMNS; ++x) {
            for (int y = 0; y < GRID_ROWS; ++y) {
                const Atom* atom = field().AtomAt(x, y);
                if (atom != nullptr) {
                    // Bonus molecules are tested first, so one that is still materializing shows
                    // as 'B' and not as 'p'. Their kinds start at 12, which added to '0' would not
                    // give a digit.
                    rows[size_t(y)][size_t(x)] = atom->IsBonus()   ? 'B'
                                                 : !atom->IsReal() ? 'p'
                                                                   : char('0' + atom->kind);
                }
            }
        }
        return rows;
    }
};

class RealTimeBonusTest : public BonusTest {
protected:
    RealTimeBonusTest() : BonusTest(GAMETYPE_ACTION) {}
};

TEST_F(BonusTest, TheKindGivesPowerLevelAndColourAndFormingCountsIt) {
    struct Case {
        int kind;
        int power;
        int level;
        AtomColor color;
    };
    // Kinds count up from 12 with three levels to a power: 17 is 12 + 1 * 3 + 2, so ice at level
    // 2, and 19 is 12 + 2 * 3 + 1, so lightning at level 1.
    for (Case c :
         {Case{12, POWER_FIRE, 0, {255, 110, 18, 255}}, Case{17, POWER_ICE, 2, {23, 233, 252, 255}},
          Case{19, POWER_LIGHTNING, 1, {255, 172, 254, 255}}, Case{21, POWER_WIND, 0, {228, 228, 228, 255}},
          Case{26, POWER_ETHER, 2, {100, 255, 100, 255}}}) {
        BonusMolecule* molecule = field().CreateBonusMolecule(c.kind, BonusOrigin::Formed);
        EXPECT_TRUE(molecule->IsBonus());
        EXPECT_TRUE(molecule->isBonus);
        EXPECT_EQ(molecule->power, c.power) << c.kind;
        EXPECT_EQ(molecule->powerLevel, c.level) << c.kind;
        EXPECT_EQ(molecule->color, c.color) << c.kind;
        EXPECT_EQ(molecule->special, SPECIAL_PLAIN);
        for (std::size_t k = 0; k < molecule->ringPhases.size(); ++k) {
            EXPECT_LT(molecule->ringPhases[k], 3);
            EXPECT_GE(molecule->ringSpeeds[k], 0.1f);
            EXPECT_LE(molecule->ringSpeeds[k], 0.25f);
        }
    }
    // Kinds 12 and 21 are of level 0 and count as made; 17, 19 and 26 are of higher levels and
    // count as upgraded. The mascot lines split the same way.
    EXPECT_EQ(field().levelStats.bonusMade, 2);
    EXPECT_EQ(field().levelStats.bonusUpgraded, 3);
    EXPECT_EQ(MascotCount(MASCOT_BONUS_MOLECULE), 2);
    EXPECT_EQ(MascotCount(MASCOT_BONUS_UPGRADED), 3);
    // A restored molecule is the same object without any of that.
    board.progress.value = 6;
    field().CreateBonusMolecule(13, BonusOrigin::Restored);
    EXPECT_EQ(field().levelStats.bonusUpgraded, 3);
    // The five lines come from the five formed molecules; the restored one adds none.
    EXPECT_EQ(effects.mascot.size(), 5u);
    EXPECT_EQ(board.progress.value, 6);
}

TEST_F(RealTimeBonusTest, FormingHalvesTheMeter) {
    board.progress.value = 50;
    field().CreateBonusMolecule(BonusKind(POWER_WIND, 0), BonusOrigin::Formed);
    EXPECT_EQ(board.progress.value, 25);
}

TEST_F(BonusTest, AfterEightyTicksARealMoleculeAsksForItsHints) {
    BonusMolecule* molecule = Molecule(POWER_LIGHTNING, 0, 4, 3);
    for (int k = 0; k < 79; ++k) {
        molecule->Update();
    }
    EXPECT_FALSE(field().bonusHints.molecule);
    // Two updates are made here, so the hint may come on the 80th or the 81st.
    molecule->Update();
    molecule->Update();
    EXPECT_TRUE(field().bonusHints.molecule);
    // The hint holds the power plus one, and its place is the centre of the cell in field
    // coordinates, not the cell itself.
    EXPECT_EQ(field().bonusHints.power, POWER_LIGHTNING + 1);
    EXPECT_EQ(field().bonusHints.at, Centre(4, 3));
    for (int k = 0; k < 80; ++k) {
        molecule->Update();
    }
    EXPECT_LT(molecule->powerTimer, 1); // wrapped at 16
    for (float phase : molecule->ringPhases) {
        EXPECT_LT(phase, 32);
    }
}

TEST_F(BonusTest, PatternsAreHeldColumnByColumnWithTheirResults) {
    const auto& patterns = BonusPatterns();
    // Pattern 14 is not symmetric: row 0 holds only column 3, column 0 only row 1.
    const BonusPattern& p14 = patterns[14];
    EXPECT_EQ(p14.id, 14);
    EXPECT_EQ(p14.result, BonusKind(POWER_LIGHTNING, 1) + 1);
    // The first five cells are column 0 from top to bottom, so the 5 at index 1 is the code at (0,
    // 1). A code is a kind plus one, and 0 means an empty cell.
    EXPECT_EQ((std::array<int, 5>{p14.cells[0], p14.cells[1], p14.cells[2], p14.cells[3], p14.cells[4]}),
              (std::array<int, 5>{0, 5, 0, 0, 0}));
    EXPECT_EQ(p14.CodeAt(3, 0), 5);
    EXPECT_EQ(p14.CodeAt(2, 2), BonusKind(POWER_LIGHTNING, 0) + 1);
    EXPECT_EQ(patterns[28].CodeAt(2, 2), BonusKind(POWER_ETHER, 1) + 1);
    for (const BonusPattern& pattern : patterns) {
        const int level = pattern.id / BONUS_PATTERNS_PER_LEVEL;
        // Taking 1 off the result turns the code back into a kind. Pattern 14 has the result 20:
        // 20 - 1 - 12 is 7, and 7 % 3 is level 1, the same as 14 / 10.
        EXPECT_EQ((pattern.result - 1 - KIND_FIRST_BONUS) % POWER_LEVELS, level) << pattern.id;
        // Upgrades hold the molecule they upgrade in the centre.
        const int centre = pattern.CodeAt(2, 2);
        // Codes up to 6 are an empty centre or an ordinary atom. In an upgrade the centre is one
        // less than the result, which is the same power one level lower: 19 for pattern 14, whose
        // result is 20.
        EXPECT_TRUE(level == 0 ? centre <= 6 : centre == pattern.result - 1) << pattern.id;
    }
}

TEST_F(BonusTest, APatternIsAvailableOnlyWithItsColoursAndTheMoleculeItUpgrades) {
    const auto& patterns = BonusPatterns();
    field().colorCount = 5;
    EXPECT_TRUE(window().IsAvailable(patterns[4]));   // magenta
    EXPECT_FALSE(window().IsAvailable(patterns[17])); // orange
    EXPECT_FALSE(window().IsAvailable(patterns[10])); // no level-1 fire molecule
    field().colorCount = 6;
    EXPECT_FALSE(window().IsAvailable(patterns[17])); // the wind molecule is missing as well
    BonusMolecule* fire = Molecule(POWER_FIRE, 0, 4, 4);
    EXPECT_TRUE(window().IsAvailable(patterns[10]));
    // Pattern 20 makes fire of the highest level and needs the middle one in its centre, so the
    // lowest-level molecule on the grid does not help.
    EXPECT_FALSE(window().IsAvailable(patterns[20]));
    // A molecule still materializing does not count.
    fire->arriving = true;
    EXPECT_FALSE(window().IsAvailable(patterns[10]));
    // Once the molecule is gone, the next molecule event closes the window that offered its upgrade.
    fire->arriving = false;
    Offer(10);
    window().CountMoleculeEvent();
    EXPECT_TRUE(window().Open());
    field().SendToVortex(fire);
    window().CountMoleculeEvent();
    EXPECT_EQ(window().moleculeEvents, 0);
}

TEST_F(BonusTest, TheWindowSlidesInToExactlyZeroAndOutToExactlyItsWidth) {
    // With the hint marked as seen, the window makes its ordinary choice instead of the
    // tutorial's.
    field().hintShown[HINT_BONUS_MOLECULE] = 1;
    window().SetThreshold(3);
    window().CountMoleculeEvent();
    window().CountMoleculeEvent();
    window().Tick();
    // Two events are one short of the threshold, so the window stays hidden exactly one frame
    // width to the left.
    EXPECT_EQ(window().slideX, -BONUS_FRAME_WIDTH);
    window().CountMoleculeEvent();
    window().Tick();
    EXPECT_EQ(window().slideX, 2 - BONUS_FRAME_WIDTH);
    EXPECT_EQ(host.CountSound(Sound::CapClick), 1);
    EXPECT_EQ(MascotCount(MASCOT_BONUS_READY), 1);
    ASSERT_NE(window().current, nullptr);
    EXPECT_EQ(window().reserved, 6000);
    EXPECT_EQ(window().patternId, window().current->id);
    EXPECT_EQ(window().shown, window().current->cells);
    // At two pixels a tick this is about twice the time the slide needs, so the surplus ticks show
    // that the window stops at 0 and clicks no second time.
    for (int k = 0; k < BONUS_FRAME_WIDTH; ++k) {
        window().Tick();
    }
    EXPECT_EQ(window().slideX, 0);
    EXPECT_TRUE(window().FullyOpen());
    EXPECT_EQ(host.CountSound(Sound::CapClick), 1);
    // A match closes it again.
    window().SetMoleculeEvents(0);
    // The first closing tick already drops the pattern and plays the click, long before the window
    // is out of sight.
    window().Tick();
    EXPECT_EQ(window().slideX, -2);
    EXPECT_EQ(window().current, nullptr);
    EXPECT_EQ(host.CountSound(Sound::CapClick), 2);
    for (int k = 0; k < BONUS_FRAME_WIDTH; ++k) {
        window().Tick();
    }
    EXPECT_EQ(window().slideX, -BONUS_FRAME_WIDTH);
    EXPECT_EQ(host.CountSound(Sound::CapClick), 2);
}

TEST_F(BonusTest, ARestoredWindowTakesItsPatternByIdOnlyWhenItHadOne) {
    struct Case {
        int patternId;
        bool hasPattern;
        int expected; // -1 for none
    };
    // The ids run from 0 to 29, so 30 and -1 lie just outside on either side. The second case
    // follows one that set a pattern, so RestorePattern must also clear what was there before.
    for (Case c : {Case{17, true, 17}, Case{17, false, -1}, Case{30, true, -1}, Case{-1, true, -1}}) {
        window().patternId = c.patternId;
        // Reset for each case, so that every call has to set it again, even when no pattern is
        // found.
        window().settled = false;
        window().RestorePattern(c.hasPattern);
        EXPECT_EQ(window().current != nullptr ? window().current->id : -1, c.expected) << c.patternId;
        EXPECT_TRUE(window().settled);
    }
}

TEST_F(BonusTest, ThePatternChosenIsTheTutorialsOrOneOfTheHighestLevelAvailable) {
    // Until the bonus-molecule hint has been seen, turn-based play offers pattern 0.
    window().ChoosePattern();
    ASSERT_NE(window().current, nullptr);
    EXPECT_EQ(window().current->id, 0);
    field().hintShown[HINT_BONUS_MOLECULE] = 1;
    field().colorCount = 5;
    Molecule(POWER_ICE, 0, 0, 0);
    Molecule(POWER_WIND, 1, 8, 7);
    // The choice is random, so it is repeated. The ice molecule makes a lower upgrade possible
    // too, yet the result must stay with the highest level on offer.
    for (int k = 0; k < 20; ++k) {
        window().ChoosePattern();
        ASSERT_NE(window().current, nullptr);
        // The wind level-3 patterns need only yellow and the level-2 wind molecule.
        EXPECT_TRUE(window().current->id == 26 || window().current->id == 27) << window().current->id;
    }
    // Nothing to offer: the window closes.
    field().colorCount = 1;
    window().SetMoleculeEvents(5);
    // Atoms 0 and 1 are the two molecules placed above. Marked as arriving they no longer allow
    // upgrades, and a single colour is not enough for the other patterns.
    field().atoms.Get(0)->arriving = true;
    field().atoms.Get(1)->arriving = true;
    window().ChoosePattern();
    EXPECT_EQ(window().current, nullptr);
    EXPECT_EQ(window().moleculeEvents, 0);
}

TEST_F(BonusTest, AMatchedPatternFusesIntoABonusMoleculeAtItsCentre) {
    // Pattern 0 in the top-left corner: its empty codes hang off the grid; a preview counts.
    Fill({
        ".2.......",
        "202......",
        ".2.......",
    });
    field().AtomAt(1, 0)->arriving = true;
    Offer(0);
    const int before = field().atoms.Count();
    window().Match(field());
    // The five atoms leave the field's list at once and are held by the fusion while they gather.
    EXPECT_EQ(field().atoms.Count(), before - 5);
    EXPECT_EQ(window().moleculeEvents, 0);
    EXPECT_EQ(host.CountSound(Sound::Whoosh), 1);
    ASSERT_EQ(board.runs.fusions.size(), 1u);
    EXPECT_EQ(board.runs.fusions[0].atoms.size(), 5u);
    // 256 steps of gathering at three a tick, then the molecule is there, worth 100 points.
    Ticks(85);
    EXPECT_TRUE(board.runs.fusions[0].gathering);
    // After 85 ticks the gathering stands at 255, one short of 256; this tick takes it to 258 and
    // ends it.
    Ticks(1);
    EXPECT_FALSE(board.runs.fusions[0].gathering);
    Atom* made = field().AtomAt(1, 1);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->IsBonus());
    EXPECT_EQ(made->kind, BonusKind(POWER_FIRE, 0));
    EXPECT_FALSE(made->IsReal()); // materializing from size 0
    EXPECT_EQ(board.score, 100);
    EXPECT_EQ(effects.floating, std::vector<int>{100});
    EXPECT_EQ(field().levelStats.bonusMade, 1);
    // The fusion stays in the list for a while after gathering, and by the time it has gone the
    // molecule has finished materializing.
    RunOut();
    EXPECT_TRUE(made->IsReal());
}

TEST_F(BonusTest, AnAtomInTheFreeCentreGoesToTheVortexAndAnUpgradeReplacesItsMolecule) {
    // Pattern 3 (ice) leaves its centre free; an atom standing there makes way for the molecule.
    Fill({
        ".........",
        ".333.....",
        ".303.....",
        ".333.....",
    });
    Offer(3);
    window().Match(field());
    EXPECT_EQ(field().AtomAt(2, 2)->kind, 0); // not part of the pattern
    RunOut();
    // This one is the atom from the centre, which is sent off separately from the eight that were
    // gathered.
    EXPECT_EQ(effects.vortexAtoms, 1); // the gathered atoms end with the fusion
    ASSERT_NE(field().AtomAt(2, 2), nullptr);
    EXPECT_EQ(field().AtomAt(2, 2)->kind, BonusKind(POWER_ICE, 0));
    // Pattern 13 upgrades it to level 2.
    field().AtomAt(2, 2)->arriving = false;
    // A dot leaves the cell as it is, so the ice molecule at (2, 2) stays and provides the centre
    // that pattern 13 needs.
    Fill({
        ".........",
        "33333....",
        "3...3....",
        "33333....",
    });
    Offer(13);
    window().Match(field());
    RunOut();
    ASSERT_NE(field().AtomAt(2, 2), nullptr);
    EXPECT_EQ(field().AtomAt(2, 2)->kind, BonusKind(POWER_ICE, 1));
    EXPECT_EQ(field().levelStats.bonusMade, 1);
    EXPECT_EQ(field().levelStats.bonusUpgraded, 1);
    // The first molecule brings 100 points and its upgrade to the next level 200.
    EXPECT_EQ(board.score, 100 + 200);
    // Made and upgraded molecules are counted per level; the flush carries those counts over into
    // the board's totals.
    field().FlushLevelStats();
    EXPECT_EQ(board.totals.bonusMade, 1);
    EXPECT_EQ(board.totals.bonusUpgraded, 1);
}

// Effects that also record where lightning bolts land.
class BoltEffects : public RecordingEffects {
public:
    // The first point is where the jump starts and is ignored, since the test asks only about the
    // cells that are hit.
    void LightningJump(FieldPoint, FieldPoint to) override { landings.push_back(to); }
    std::vector<FieldPoint> landings;
};

TEST_F(BonusTest, ADoubleClickReleasesThePowerAndTheMoleculeDissolves) {
    struct Case {
        int power;
        int level;
    };
    for (Case c : {Case{POWER_FIRE, 0}, Case{POWER_ICE, 1}, Case{POWER_LIGHTNING, 2}, Case{POWER_WIND, 1},
                   Case{POWER_ETHER, 2}}) {
        SCOPED_TRACE(c.power);
        Board& b = board;
        // All cases share one board, so the runs started by the case before are dropped to keep
        // the counts below exact.
        b.runs.Clear();
        Molecule(c.power, c.level, 4, 4);
        // An upgrade of this molecule was on offer: using it closes the window.
        Offer(BONUS_PATTERNS_PER_LEVEL * (c.level + 1) % BONUS_PATTERN_COUNT + 2 * c.power);
        const int vortex = effects.vortexAtoms;
        const int whooshes = host.CountSound(Sound::Whoosh);
        Click(4, 4);
        Click(4, 4, 2);
        EXPECT_EQ(field().AtomAt(4, 4), nullptr);
        EXPECT_EQ(field().selection.atom, nullptr);
        // The one extra vortex atom is the molecule itself, which leaves as soon as its power is
        // released.
        EXPECT_EQ(effects.vortexAtoms, vortex + 1);
        EXPECT_EQ(host.CountSound(Sound::Whoosh), whooshes + 1);
        // The mascot's lines for the powers follow one another in the order of the powers.
        EXPECT_EQ(effects.mascot.back(), MASCOT_FIRE + c.power);
        // A molecule of the highest level is not the base of the pattern on offer, so the window
        // is not checked for it.
        if (c.level < 2) {
            EXPECT_EQ(window().moleculeEvents, 0);
        }
        // Strength grows in step with the level: ice at level 1 lasts 3 * 2 = 6 turns, and
        // lightning at level 2 sends 3 bolts.
        const int n = c.level + 1;
        switch (c.power) {
        case POWER_FIRE:
            ASSERT_EQ(b.runs.blasts.size(), 1u);
            EXPECT_FLOAT_EQ(b.runs.blasts[0].growth, 1.125f * static_cast<float>(n));
            break;
        case POWER_ICE:
            EXPECT_EQ(b.powers.iceTurns, 3 * n);
            break;
        case POWER_LIGHTNING:
            EXPECT_EQ(b.runs.bolts.size(), size_t(n));
            break;
        case POWER_WIND:
            EXPECT_EQ(b.runs.tornadoes.size(), size_t(n));
            break;
        default:
            EXPECT_EQ(b.powers.etherTurns, 3 * n);
            EXPECT_EQ(b.powers.etherGlow, 255);
            break;
        }
    }
}

TEST_F(BonusTest, FireDestroysEveryRealAtomItsRadiusReaches) {
    struct Case {
        int level;
        int destroyed;
        std::vector<GridCell> kept;
        std::vector<GridCell> gone;
    };
    const std::vector<Case> cases = {
        {0, 8, {{2, 4}, {4, 2}, {6, 6}}, {{3, 3}, {5, 5}, {4, 5}}},
        {1, 36, {{7, 6}, {1, 2}}, {{7, 5}, {4, 1}}}, // 180.3 pixels away stays, 158.1 goes
        {2, 69, {{0, 0}, {8, 0}}, {{0, 7}, {8, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        RecordingHost caseHost;
        RecordingEffects caseEffects;
        Board caseBoard(caseHost);
        caseBoard.SetEffects(&caseEffects);
        caseBoard.flow.levelStartCountdown = -1;
        PlayField& grid = caseBoard.Field();
        for (int x = 0; x < GRID_COLUMNS; ++x) {
            for (int y = 0; y < GRID_ROWS; ++y) {
                Atom* atom = (x == 4 && y == 4) ? grid.CreateBonusMolecule(BonusKind(POWER_FIRE, c.level),
                                                                           BonusOrigin::Formed)
                                                : grid.CreateAtom((x + y) % 2, true);
                atom->PlaceAt(x, y, true);
                atom->arriving = false;
            }
        }
        grid.AtomAt(4, 4)->Activate();
        for (int k = 0; k < 100; ++k) {
            caseBoard.Tick();
        }
        EXPECT_TRUE(caseBoard.runs.blasts.empty());
        EXPECT_EQ(grid.CountAtoms(false), GRID_CELLS - 1 - c.destroyed);
        EXPECT_EQ(caseHost.CountSound(Sound::NukeBlast), c.destroyed);
        for (GridCell cell : c.kept) {
            EXPECT_NE(grid.AtomAt(cell.x, cell.y), nullptr) << cell.x << "," << cell.y;
        }
        for (GridCell cell : c.gone) {
            EXPECT_EQ(grid.AtomAt(cell.x, cell.y), nullptr) << cell.x << "," << cell.y;
        }
        // Atoms destroyed by fire bring no points.
        EXPECT_EQ(caseBoard.score, 0);
    }
}

TEST_F(BonusTest, FireSparesPreviewsButNotBonusMolecules) {
    // The blast starts before its neighbours are placed. It takes atoms as it grows during the
    // ticks, so the wind molecule is still destroyed.
    Molecule(POWER_FIRE, 0, 4, 4)->Activate();
    Preview(1, 3, 4);
    Molecule(POWER_WIND, 2, 5, 4);
    RunOut();
    EXPECT_EQ(Grid()[4], "...p.....");
}

TEST_F(BonusTest, TheSecondIceReplacesTheTurnsLeft) {
    // Level 2 gives 3 * 3 = 9 turns. The later molecule of level 0 sets the count to its own 3,
    // even though more turns were left, and does not add to it.
    Molecule(POWER_ICE, 2, 0, 0)->Activate();
    EXPECT_EQ(board.powers.iceTurns, 9);
    board.CountDownPowers();
    Molecule(POWER_ICE, 0, 0, 0)->Activate();
    EXPECT_EQ(board.powers.iceTurns, 3);
}

TEST_F(BonusTest, LightningTakesWhateverStandsWhereItLands) {
    BoltEffects bolts;
    board.SetEffects(&bolts);
    for (int x = 0; x < GRID_COLUMNS; ++x) {
        for (int y = 0; y < GRID_ROWS; ++y) {
            if (x != 4 || y != 4) {
                // The grid holds nothing but previews around the molecule, which shows that bolts,
                // unlike fire and tornadoes, do not spare them.
                Preview(x % 3, x, y);
            }
        }
    }
    Molecule(POWER_LIGHTNING, 2, 4, 4)->Activate();
    RunOut();
    ASSERT_FALSE(bolts.landings.empty());
    int inside = 0;
    for (FieldPoint at : bolts.landings) {
        const GridCell cell = PixelToCell(at.x, at.y);
        if (InsideGrid(cell.x, cell.y)) {
            ++inside;
            EXPECT_EQ(field().AtomAt(cell.x, cell.y), nullptr);
        }
    }
    // Every bolt ends by landing outside.
    EXPECT_EQ(static_cast<int>(bolts.landings.size()) - inside, 3);
    EXPECT_LT(field().atoms.Count(), GRID_CELLS - 1);
}

TEST_F(BonusTest, AWindTornadoCarriesOffRealAtomsOnlyAndDiesOut) {
    for (int x = 0; x < GRID_COLUMNS; ++x) {
        for (int y = 0; y < GRID_ROWS; ++y) {
            if ((x + y) % 2 == 0) {
                // With x + y even, x and y are both even or both odd, so the kinds here are just 0
                // and 3, and diagonal neighbours always differ.
                Real(x % 2 + 2 * (y % 2), x, y);
            } else {
                Preview(5, x, y);
            }
        }
    }
    // Frees the centre for the molecule. It comes before the vortex count is noted, so this atom
    // is not taken for one of the tornado's.
    field().SendToVortex(field().AtomAt(4, 4));
    const int previews = 36;
    const int vortex = effects.vortexAtoms;
    Molecule(POWER_WIND, 0, 4, 4)->Activate();
    ASSERT_EQ(board.runs.tornadoes.size(), 1u);
    Ticks(TORNADO_LIFE);
    ASSERT_EQ(board.runs.tornadoes.size(), 1u);
    // The 1 is the wind molecule itself, which goes to the vortex when activated. Its activation
    // also accounts for the extra whoosh below.
    const int taken = effects.vortexAtoms - vortex - 1;
    EXPECT_GT(taken, 0);
    EXPECT_EQ(host.CountSound(Sound::Whoosh), taken + 1);
    int previewsLeft = 0;
    for (const Atom* atom : field().atoms) {
        previewsLeft += atom->IsReal() ? 0 : 1;
    }
    EXPECT_EQ(previewsLeft, previews);
    // Its swirl dies out, taking nothing more.
    Ticks(TORNADO_FADE_TICKS);
    EXPECT_TRUE(board.runs.tornadoes.empty());
    EXPECT_EQ(effects.vortexAtoms - vortex - 1, taken);
}

TEST_F(BonusTest, ACompletedTurnBasedLevelStopsTheTornadoes) {
    Molecule(POWER_WIND, 1, 4, 4)->Activate();
    ASSERT_EQ(board.runs.tornadoes.size(), 2u);
    board.progress.complete = true;
    // One update after completion the tornadoes are dead but still listed, as their swirls have
    // yet to fade.
    board.Update();
    for (const Tornado& tornado : board.runs.tornadoes) {
        EXPECT_FALSE(tornado.Alive());
    }
    Real(0, 4, 4);
    Real(0, 3, 3);
    Real(0, 5, 5);
    const int vortex = effects.vortexAtoms;
    // Stops short of the tick at which a completed level clears its grid, so the clearing cannot
    // disturb the vortex count.
    for (int k = 0; k < COMPLETE_CLEAR_TICK - 10; ++k) {
        board.Update();
    }
    EXPECT_EQ(effects.vortexAtoms, vortex); // the swirls die out without taking anything
    // Goes on from where the first loop stopped, until the swirls have had their full fading time.
    for (int k = COMPLETE_CLEAR_TICK - 10; k < TORNADO_FADE_TICKS; ++k) {
        board.Update();
    }
    EXPECT_TRUE(board.runs.tornadoes.empty());
}

TEST_F(RealTimeBonusTest, PowersKnockTheMeterBackPerAtom) {
    struct Case {
        int power;
        float cost;
    };
    for (Case c : {Case{POWER_FIRE, 5}, Case{POWER_LIGHTNING, 5}, Case{POWER_WIND, 10}}) {
        SCOPED_TRACE(c.power);
        RecordingHost caseHost(GAMETYPE_ACTION);
        RecordingEffects caseEffects;
        Board caseBoard(caseHost);
        caseBoard.SetEffects(&caseEffects);
        PlayField& grid = caseBoard.Field();
        for (int x = 0; x < GRID_COLUMNS; ++x) {
            for (int y = 0; y < GRID_ROWS; ++y) {
                Atom* atom = (x == 4 && y == 4)
                                 ? grid.CreateBonusMolecule(BonusKind(c.power, 0), BonusOrigin::Restored)
                                 : grid.CreateAtom((x + y) % 2, true);
                atom->PlaceAt(x, y, true);
                atom->arriving = false;
            }
        }
        // Leaves room on both sides: even 71 atoms at 10 each cost 710, so the value stays well
        // above 0 and the cost per atom can be read off exactly.
        caseBoard.progress.capacity = 10000;
        caseBoard.progress.value = 5000;
        grid.AtomAt(4, 4)->Activate();
        caseBoard.flow.levelStartCountdown = -1;
        for (int k = 0; k < TORNADO_LIFE; ++k) {
            caseBoard.Update();
        }
        const int taken = GRID_CELLS - 1 - grid.CountAtoms(false);
        EXPECT_GT(taken, 0);
        // Fire of level 0 takes the eight neighbours, for example, so the meter ends at 5000 - 5 *
        // 8 = 4960.
        EXPECT_FLOAT_EQ(caseBoard.progress.value, 5000 - c.cost * static_cast<float>(taken));
    }
}

} // namespace
