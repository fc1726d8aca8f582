/*
 * Checks the mapping between cells, indices and pixels, then the life of an atom on the grid and
 * the light pass that brightens the cells. Placing an atom settles at once who holds a cell, but a
 * displaced atom leaves the list at the next board tick, so those tests look both before and after
 * a tick. Timed behaviour is pinned by tick counts that stop just short of a change and then step
 * over it.
 */
#include "BoardFixture.h"

#include "game/board/Atom.h"
#include "game/board/PlayField.h"

namespace {

TEST(Grid, CellIndexIsColumnMajor) {
    struct Case {
        int x, y, index;
    };
    // A column holds 8 cells, so the index is x * 8 + y: (1, 0) gives 8 and (8, 7) gives 71, the
    // last one.
    for (Case c : {Case{0, 0, 0}, Case{0, 7, 7}, Case{1, 0, 8}, Case{8, 7, 71}}) {
        EXPECT_EQ(CellIndex(c.x, c.y), c.index) << c.x << "," << c.y;
    }
}

TEST(Grid, PixelToCellAtTheBorders) {
    struct Case {
        int px, py, x, y;
        bool inside;
    };
    // Negative pixels must round down: -1 belongs to cell -1 and -51 to cell -2. Plain integer
    // division would turn -1 into 0 and let a point left of the field pass as inside.
    const Case cases[] = {
        {0, 0, 0, 0, true},     {49, 49, 0, 0, true},    {50, 0, 1, 0, true},
        {449, 399, 8, 7, true}, {450, 10, 9, 0, false},  {10, 400, 0, 8, false},
        {-1, 10, -1, 0, false}, {10, -50, 0, -1, false}, {-51, 0, -2, 0, false},
    };
    for (const Case& c : cases) {
        GridCell cell = PixelToCell(c.px, c.py);
        EXPECT_EQ(cell.x, c.x) << c.px;
        EXPECT_EQ(cell.y, c.y) << c.py;
        EXPECT_EQ(InsideGrid(cell.x, cell.y), c.inside) << c.px << "," << c.py;
    }
    // The pixel is the cell's centre: 8 * 50 + 25 = 425 and 7 * 50 + 25 = 375.
    EXPECT_EQ(CellToPixel(8, 7).x, 425);
    EXPECT_EQ(CellToPixel(8, 7).y, 375);
}

class AtomTest : public BoardTest {};

TEST_F(AtomTest, PlacingOntoARealAtomFailsAndDisplacesTheNewcomer) {
    Atom* real = Real(1, 2, 3);
    Atom* newcomer = field().CreateAtom(0, true);
    EXPECT_FALSE(newcomer->PlaceAt(2, 3, true));
    EXPECT_TRUE(newcomer->displaced);
    EXPECT_FALSE(real->displaced);
    EXPECT_EQ(field().AtomAt(2, 3), real);
    // The tick drops the displaced atom, so from here on newcomer is just an address to look up
    // and must not be dereferenced.
    board.Tick();
    EXPECT_FALSE(field().atoms.Contains(newcomer));
    EXPECT_EQ(field().atoms.Count(), 1);
}

TEST_F(AtomTest, APreviewOnAPreviewDisplacesTheOlderOne) {
    Atom* older = Preview(0, 4, 4);
    Atom* newer = field().CreateAtom(1, true);
    // Unlike a real atom, a preview gives up its cell: the newcomer's placement succeeds and the
    // older one is marked displaced.
    EXPECT_TRUE(newer->PlaceAt(4, 4, true));
    EXPECT_TRUE(older->displaced);
    EXPECT_EQ(field().AtomAt(4, 4), newer);
    EXPECT_EQ(newer->px, 225);
    EXPECT_EQ(newer->py, 225);
    board.Tick();
    EXPECT_FALSE(field().atoms.Contains(older));
    EXPECT_EQ(field().AtomAt(4, 4), newer);
}

TEST_F(AtomTest, ReorderMovesTheAtomToTheEndOfTheList) {
    Atom* first = Real(0, 0, 0);
    Atom* second = Real(1, 1, 0);
    // Passing true also moves the atom to the end of the list; the false further down changes the
    // cell and leaves the list order as it was.
    first->PlaceAt(0, 1, true);
    EXPECT_EQ(field().atoms.Get(0), second);
    EXPECT_EQ(field().atoms.Get(1), first);
    EXPECT_EQ(field().AtomAt(0, 0), nullptr);
    second->PlaceAt(2, 0, false);
    EXPECT_EQ(field().atoms.Get(0), second);
}

TEST_F(AtomTest, RandomPlacementFindsTheLastEmptyCellAndFailsOnAFullGrid) {
    for (int index = 0; index < GRID_CELLS; ++index) {
        // Index 37 is cell (4, 5), as 37 / 8 is 4 and 37 % 8 is 5. It is the one gap the random
        // placement can find.
        if (index != 37) {
            Real(0, index / GRID_ROWS, index % GRID_ROWS);
        }
    }
    Atom* atom = field().CreateAtom(1, true);
    ASSERT_TRUE(atom->PlaceAtRandomEmptyCell());
    EXPECT_EQ(CellIndex(atom->x, atom->y), 37);
    Atom* late = field().CreateAtom(1, true);
    EXPECT_FALSE(late->PlaceAtRandomEmptyCell());
    EXPECT_FALSE(late->onGrid);
}

TEST_F(AtomTest, ChromiumWinsOverBiohazard) {
    // With both chances at 100 either special could apply, so the result shows which one takes
    // precedence. Chromium also replaces the requested kind, its rings and its colour, while
    // biohazard below keeps kind 3 and its colour.
    field().chromiumChance = 100;
    field().biohazardChance = 100;
    for (int k = 0; k < 50; ++k) {
        Atom* atom = field().CreateAtom(k % 5, false);
        EXPECT_EQ(atom->kind, KIND_CHROMIUM);
        EXPECT_EQ(atom->special, SPECIAL_CHROMIUM);
        EXPECT_EQ(atom->rings.size(), 5u);
        EXPECT_EQ(atom->color, (AtomColor{255, 255, 255, 255}));
    }
    field().chromiumChance = 0;
    Atom* bio = field().CreateAtom(3, false);
    EXPECT_EQ(bio->kind, 3);
    EXPECT_EQ(bio->special, SPECIAL_BIOHAZARD);
    EXPECT_EQ(bio->replicateCountdown, 5);
    EXPECT_EQ(bio->color, KindColor(3));
}

TEST_F(AtomTest, ConstructionTakesTheKindsRings) {
    struct Case {
        int kind;
        std::vector<int> styles;
    };
    for (const Case& c : {Case{0, {0}}, Case{3, {1, 2}}, Case{6, {3, 4}}, Case{7, {0, 1, 2, 3, 4}}}) {
        Atom* atom = field().CreateAtom(c.kind, true);
        ASSERT_EQ(atom->rings.size(), c.styles.size()) << c.kind;
        for (size_t k = 0; k < c.styles.size(); ++k) {
            const AtomRing& ring = atom->rings[k];
            EXPECT_EQ(ring.style, c.styles[k]);
            // Phase, speed and pulse are not fixed by the kind, so they are checked against their
            // ranges instead of exact values.
            EXPECT_GE(ring.phase, 0);
            EXPECT_LT(ring.phase, 32);
            EXPECT_TRUE(ring.speed == 0.2f || ring.speed == 0.3f || ring.speed == 0.4f || ring.speed == 0.5f);
        }
        EXPECT_TRUE(atom->arriving);
        EXPECT_EQ(atom->arrivalSize, 24);
        EXPECT_LT(atom->pulse, 128);
    }
}

TEST_F(AtomTest, AReleasedPreviewShrinksThenGrowsIntoARealAtom) {
    Atom* atom = Preview(2, 3, 3);
    atom->releaseEarly = true;
    // The size falls by 0.5 a tick, so 24 takes 48 ticks to reach 0. Growing back takes another
    // 48, and the atom counts as real at tick 96, not at 95.
    Ticks(48);
    EXPECT_EQ(atom->arrivalSize, 0);
    EXPECT_TRUE(atom->materializing);
    EXPECT_EQ(field().CountAtoms(false), 0);
    Ticks(47);
    EXPECT_TRUE(atom->arriving);
    EXPECT_FALSE(field().HasActiveKind(2));
    board.Tick();
    EXPECT_FALSE(atom->arriving);
    EXPECT_TRUE(field().HasActiveKind(2));
    EXPECT_EQ(field().CountAtoms(false), 1);
    EXPECT_EQ(host.CountSound(Sound::AtomAppear), 1);
    // The materialized signal is answered (with a molecule check) on the next tick.
    EXPECT_TRUE(field().materialized);
    board.Tick();
    EXPECT_FALSE(field().materialized);
}

TEST_F(AtomTest, AnUnreleasedPreviewWaits) {
    Atom* atom = Preview(2, 3, 3);
    // 200 ticks are far more than the 48 the shrinking needs, which shows that the preview stops
    // at 0 until it is released, here by the field's flag instead of its own.
    Ticks(200);
    EXPECT_EQ(atom->arrivalSize, 0);
    EXPECT_FALSE(atom->materializing);
    field().releaseNow = true;
    board.Tick();
    EXPECT_TRUE(atom->materializing);
}

TEST_F(AtomTest, WaitForLightFreezesThePreviewUntilItsCellIsFullyLit) {
    Atom* atom = Preview(4, 6, 1);
    atom->waitForLight = true;
    atom->releaseEarly = true;
    field().SetLight(6, 1, 100);
    int pulse = atom->pulse;
    float phase = atom->rings[0].phase;
    // The light gains 1 a tick: 100 reaches 254 after 154 ticks and 255 after 155. The preview
    // starts to shrink one tick after that, hence 23.5 and not 23.
    Ticks(154);
    EXPECT_EQ(field().Light(6, 1), 254);
    EXPECT_EQ(atom->arrivalSize, 24);
    EXPECT_EQ(atom->pulse, pulse);
    EXPECT_EQ(atom->rings[0].phase, phase);
    board.Tick();
    EXPECT_EQ(field().Light(6, 1), 255);
    board.Tick();
    EXPECT_EQ(atom->arrivalSize, 23.5f);
    EXPECT_NE(atom->rings[0].phase, phase);
}

TEST_F(AtomTest, RealAtomsPulseAndFadeIn) {
    Atom* atom = Real(0, 0, 0);
    atom->pulse = 126;
    // Two ticks carry the pulse over its upper end and back to 126, now with a step of -2.
    Ticks(2);
    EXPECT_EQ(atom->pulse, 126);
    EXPECT_EQ(atom->pulseStep, -2);
    EXPECT_EQ(atom->fadeIn, 6);
    // At 3 a tick another 100 ticks would pass 300, so this also checks that fadeIn stops at 255.
    Ticks(100);
    EXPECT_EQ(atom->fadeIn, 255);
}

TEST_F(AtomTest, DestroyingAnAtomClearsEveryReference) {
    Atom* atom = Real(0, 5, 5);
    Click(5, 5);
    ASSERT_EQ(field().selection.atom, atom);
    field().hover.atom = atom;
    // The cell, the selection and the hover all point at the atom here; one left uncleared would
    // keep pointing at it after its destruction.
    field().DestroyAtom(atom);
    EXPECT_EQ(field().AtomAt(5, 5), nullptr);
    EXPECT_EQ(field().selection.atom, nullptr);
    EXPECT_EQ(field().hover.atom, nullptr);
    EXPECT_TRUE(field().atoms.Empty());
}

TEST_F(AtomTest, BiohazardCountFollowsRealBiohazards) {
    Atom* atom = Preview(0, 1, 1);
    atom->special = SPECIAL_BIOHAZARD;
    atom->releaseEarly = true;
    // The arrival takes 96 ticks, so the atom is real by now and has been counted and announced
    // once.
    Ticks(97);
    ASSERT_TRUE(atom->IsReal());
    EXPECT_EQ(field().biohazardCount, 1);
    EXPECT_EQ(std::count(effects.mascot.begin(), effects.mascot.end(), MASCOT_BIOHAZARD), 1);
    // A biohazard preview that is displaced never counted and takes nothing off.
    Atom* preview = Preview(1, 2, 2);
    preview->special = SPECIAL_BIOHAZARD;
    preview->displaced = true;
    board.Tick();
    EXPECT_EQ(field().biohazardCount, 1);
    field().DestroyAtom(atom);
    EXPECT_EQ(field().biohazardCount, 0);
}

TEST_F(AtomTest, BiohazardHeartbeatPeaksWithASound) {
    Atom* atom = Real(0, 1, 1);
    atom->special = SPECIAL_BIOHAZARD;
    // Down from 255 to 64 and back: 77 steps of 2.5 each way, counting the clamp.
    Ticks(200);
    // One swing down and up takes 154 ticks, so 200 ticks contain a single peak.
    EXPECT_EQ(host.CountSound(Sound::Heartbeat), 1);
    EXPECT_GE(atom->heartbeat, 64);
    EXPECT_LE(atom->heartbeat, 255);
    EXPECT_GT(atom->spin, 0);
}

class LightTest : public BoardTest {};

TEST_F(LightTest, LightPassClampsRisesAndRaisesTheGoSignalOnce) {
    field().gridLit = false;
    field().SetAllLights(200);
    // The -500 ends at 1, as if raised to 0 before the step, and 300 is cut to 255. The far darker
    // -100000 just gains 1, and while it stays dark allLit cannot be raised.
    field().SetLight(0, 0, -500);
    field().SetLight(1, 0, 300);
    field().SetLight(2, 0, -100000);
    board.Tick();
    EXPECT_EQ(field().Light(0, 0), 1);
    EXPECT_EQ(field().Light(1, 0), 255);
    EXPECT_EQ(field().Light(2, 0), -99999);
    EXPECT_FALSE(field().allLit);
    // 149 rises to 150 in the next tick, which is bright enough for allLit although it is well
    // below full light.
    field().SetLight(0, 0, 149);
    field().SetLight(2, 0, 149);
    board.Tick();
    EXPECT_TRUE(field().allLit);
    EXPECT_TRUE(field().gridLit);
    Ticks(5);
    EXPECT_EQ(std::count(effects.mascot.begin(), effects.mascot.end(), MASCOT_GO), 1);
    // After game over the lights stop rising.
    field().gameOver = true;
    int before = field().Light(0, 0);
    field().Update();
    EXPECT_EQ(field().Light(0, 0), before);
}

} // namespace
