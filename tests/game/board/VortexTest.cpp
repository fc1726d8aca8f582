/*
 * Exercises the vortex that swallows atoms: how successive swirls are aimed, how the funnel fills
 * and covers the screen, what ice holds still, and how carried atoms are drawn, deleted and heard.
 * Atoms are built on a real board, lifted off its grid and handed over through TakeAtom; Update
 * then moves the swirls, and one that reaches its end leaves the list together with its atoms. The
 * tests look straight into the vortex's state and count on its newest swirl being at the back of
 * the list.
 */
#include "tests/game/board/EffectsTestSupport.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/board/BoardLayout.h"
#include "game/board/VortexSwirl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace EffectTesting;

class VortexTest : public EffectsTest {
protected:
    VortexTest() : board(app), vortex(app) {}

    // A real atom of the kind at the cell, taken off the grid into the vortex as the rules do.
    void SendAtom(int kind, int x, int y, AtomColor color = {}) {
        // Nothing in the fixture deletes this atom: the vortex takes it over, and the deleted
        // counter goes up when the swirl carrying it ends.
        Atom* atom = new CountedAtom(board.Field(), kind, deleted);
        atom->color = color;
        atom->PlaceAt(x, y, false);
        atom->RemoveFromGrid();
        atom->Detach();
        vortex.TakeAtom(atom);
    }
    [[nodiscard]] int CarryingSwirls() const {
        return static_cast<int>(std::count_if(vortex.swirls.begin(), vortex.swirls.end(),
                                              [](const auto& swirl) { return swirl->carrying; }));
    }
    // Ticks until no swirl carries atoms.
    void RunDown() {
        // The cap turns a swirl that never ends into a failed assertion below instead of an
        // endless loop.
        for (int tick = 0; tick < 2000 && CarryingSwirls() > 0; ++tick) {
            vortex.Update(false);
        }
        ASSERT_EQ(CarryingSwirls(), 0);
    }

    Board board;
    Vortex vortex;
    int deleted = 0;
};

TEST_F(VortexTest, EverySwirlReadsTheSharedTargetAndEndDistanceThenAdvancesThem) {
    SwirlPattern pattern;
    // From one swirl to the next the angle grows by 4, the radius moves by 3 and the end distance
    // by 2. The last two turn round independently: the radius falls to 99 at swirl 17 and is 102
    // at 18, while the end distance falls to 28 at swirl 11 and is 30 at 12. Swirl 90 comes to 90
    // x 4 = 360, which wraps to angle 0.
    struct Case {
        int swirl;
        int angle;
        float radius, end;
    } cases[] = {
        {0, 0, 150, 50},  {1, 4, 147, 48},   {10, 40, 120, 30},  {11, 44, 117, 28},  {12, 48, 114, 30},
        {17, 68, 99, 40}, {18, 72, 102, 42}, {51, 204, 201, 40}, {52, 208, 198, 42}, {90, 0, 114, 50},
    };
    int made = 0;
    for (const Case& c : cases) {
        std::unique_ptr<VortexSwirl> swirl;
        // Building a swirl is what advances the pattern, so the skipped ones are built too and
        // only the last is kept; going from swirl 1 to swirl 10 builds nine. The cases must be in
        // rising order, or the loop would not run and swirl would stay null.
        while (made <= c.swirl) {
            swirl = std::make_unique<VortexSwirl>(app, pattern);
            ++made;
        }
        const auto angle = static_cast<size_t>(c.angle);
        EXPECT_FLOAT_EQ(swirl->target.x, 320 + c.radius * app.sinTable[angle]) << c.swirl;
        EXPECT_FLOAT_EQ(swirl->target.y, 240 + c.radius * app.cosTable[angle]) << c.swirl;
        EXPECT_EQ(swirl->endDistance, c.end) << c.swirl;
        EXPECT_EQ(swirl->distance, 650);
        EXPECT_LT(std::abs(swirl->offset.x), 20);
    }
}

TEST_F(VortexTest, TheFirstTickFillsTheFunnelUntilItsFirstSwirlEnds) {
    // Ice does not hold the prewarm back.
    vortex.Update(true);
    EXPECT_FALSE(vortex.prewarm);
    ASSERT_GT(vortex.swirls.size(), 10u);
    for (size_t k = 1; k < vortex.swirls.size(); ++k) {
        EXPECT_LT(vortex.swirls[k - 1]->distance, vortex.swirls[k]->distance) << k;
    }
    EXPECT_LT(vortex.swirls.front()->distance, 100);
    EXPECT_FLOAT_EQ(vortex.rotation, 0.1f);
}

TEST_F(VortexTest, TheFunnelCoversTheWholeScreenWithoutGaps) {
    vortex.Update(false);
    for (int tick = 0; tick <= 600; ++tick) {
        // Looks at three frames, after 1, 301 and 601 updates.
        if (tick % 300 == 0) {
            Kivo::MemoryImage screen(640, 480);
            Kivo::Graphics g(&screen);
            // Any pixel that still has this colour after drawing was not covered by the funnel.
            const Kivo::Color marker(255, 0, 255);
            g.SetColor(marker);
            g.FillRect(0, 0, 640, 480);
            vortex.Draw(g);
            int untouched = 0;
            for (int y = 0; y < 480; ++y) {
                for (int x = 0; x < 640; ++x) {
                    untouched += screen.GetPixel(x, y) == marker.ToPixel();
                }
            }
            EXPECT_EQ(untouched, 0) << tick;
        }
        vortex.Update(false);
    }
}

TEST_F(VortexTest, IceFreezesEmptySwirlsAndNewOnesButAtomsStillLeave) {
    vortex.Update(false);
    SendAtom(3, 4, 4);
    ASSERT_EQ(CarryingSwirls(), 1);
    std::vector<float> before;
    for (const auto& swirl : vortex.swirls) {
        before.push_back(swirl->distance);
    }
    const size_t count = vortex.swirls.size();
    const int countdown = vortex.swirlCountdown;
    // RunDown would not do here, because it ticks without ice.
    for (int tick = 0; tick < 2000 && CarryingSwirls() > 0; ++tick) {
        vortex.Update(true);
    }
    EXPECT_EQ(vortex.swirlCountdown, countdown);
    EXPECT_EQ(CarryingSwirls(), 0);
    EXPECT_EQ(deleted, 1);
    // Comparing by index works because the atom's swirl was the last in the list, so its removal
    // shifts none of the others.
    ASSERT_EQ(vortex.swirls.size(), count - 1);
    for (size_t k = 0; k < vortex.swirls.size(); ++k) {
        EXPECT_EQ(vortex.swirls[k]->distance, before[k]) << k;
    }
    vortex.Update(false);
    EXPECT_EQ(vortex.swirlCountdown, countdown - 1);
}

TEST_F(VortexTest, ASwirlThatEndsDeletesItsAtomsWithAWhooshOnlyWhenItCarriedMoreThanSix) {
    struct Case {
        int atoms;
        int whooshes;
    } cases[] = {{1, 0}, {6, 0}, {7, 1}};
    for (const Case& c : cases) {
        vortex.Update(false);
        // The vortex and the app are shared by all the cases, so the counts start afresh here,
        // after the tick that may have made sounds of its own.
        app.sounds.clear();
        deleted = 0;
        // Atoms leaving in the same tick ride one swirl; the last one's colour lights the core.
        for (int k = 0; k < c.atoms; ++k) {
            SendAtom(k % 5, k % GRID_COLUMNS, k / GRID_COLUMNS, {10 * k, 200, 100, 255});
        }
        EXPECT_EQ(CarryingSwirls(), 1) << c.atoms;
        RunDown();
        EXPECT_EQ(deleted, c.atoms);
        EXPECT_EQ(app.CountSound(Sound::Whoosh), c.whooshes) << c.atoms;
        EXPECT_EQ(app.CountSound(Sound::LowWhoosh), c.atoms) << c.atoms;
        EXPECT_EQ(vortex.core.green, 195) << "fades by 5 in the tick it was lit";
        // The last atom's red is 10 x (atoms - 1): seven atoms give 60 - 5 = 55, while a single
        // one gives 0, which must not fade below zero.
        EXPECT_EQ(vortex.core.red, std::max(0, 10 * (c.atoms - 1) - 5));
    }
    // Atoms of a later tick get a swirl of their own.
    SendAtom(0, 0, 0);
    vortex.Update(false);
    SendAtom(0, 1, 0);
    EXPECT_EQ(CarryingSwirls(), 2);
}

TEST_F(VortexTest, ACarriedAtomStartsWhereItLeftTheGridAndShrinksAsItNearsTheCentre) {
    for (int step = 0; step < ATOM_SHRINK_FRAMES; ++step) {
        // Every frame has its own image and size, so the recorded blit tells which step was drawn.
        app.atomImages.atomShrink[3][step] = app.Blank(50 - 2 * step, 50 - 2 * step);
    }
    vortex.Update(false);
    SendAtom(3, 2, 5);
    const VortexSwirl& swirl = *vortex.swirls.back();
    RecordingImage image;
    Kivo::Graphics g(&image);
    vortex.Draw(g);
    const Kivo::Point leftAt = FieldToScreen(CellToPixel(2, 5));
    const auto& drawn = image.blts.back();
    // From distance 375 outwards the atom keeps frame 0; halfway in, at 187.5, it is at frame 12.
    // The clamp catches the negative values that larger distances give.
    const int step = std::clamp(static_cast<int>((1 - swirl.distance / 375) * 24), 0, 24);
    EXPECT_EQ(drawn.src, static_cast<Kivo::Image*>(app.atomImages.atomShrink[3][step]->image));
    // Blits record the top left corner, so half the picture is added to get its centre. The
    // pictures are square, so the width serves for both axes.
    const int half = app.atomImages.atomShrink[3][step]->width / 2;
    // The atom is drawn around the swirl's offset centre, so it starts out shifted by the offset.
    EXPECT_NEAR(drawn.x + half, leftAt.x + swirl.offset.x, 2);
    EXPECT_NEAR(drawn.y + half, leftAt.y + swirl.offset.y, 2);
    // At distance 30, near the end of any swirl, the picture is frame 22: (1 - 30 / 375) x 24, truncated.
    vortex.swirls.back()->distance = 30;
    // Without this, a draw that produced nothing would leave the earlier blit to be checked.
    image.blts.clear();
    vortex.Draw(g);
    EXPECT_EQ(image.blts.back().src, static_cast<Kivo::Image*>(app.atomImages.atomShrink[3][22]->image));
}

} // namespace
