/*
 * Checks the board's visual effects: how many ticks they live, what they append to the list that
 * holds them, which sounds they ask for and what they draw. The life tests call Update directly or
 * through DrainTicks, and a false return means the effect is finished and can leave the list. An
 * arc keeps a reference to a list and adds sparks to it while it updates, so the size and order of
 * that list matter in its test. The drawing tests set fields by hand, draw once, and read back
 * recorded blits or the pixels of a memory image.
 */
#include "tests/game/board/EffectsTestSupport.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/board/Angles.h"
#include "game/board/BoardLayout.h"
#include "game/board/ElectricArc.h"
#include "game/board/Explosions.h"
#include "game/board/SpriteEffects.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace EffectTesting;

// Updates every effect once per tick as the board does, until the list is empty; the ticks it took.
int DrainTicks(EffectList& effects, int limit = 10000) {
    int ticks = 0;
    // The size is read again at each step because an Update may append to this same list, and the
    // newcomers then run in the same tick. The tick whose Update returns false is counted too. At
    // the limit the loop gives up, so an effect that never ends shows as a wrong count instead of
    // a hang.
    while (!effects.empty() && ticks < limit) {
        ++ticks;
        for (size_t i = 0; i < effects.size(); ++i) {
            if (!effects[i]->Update()) {
                effects[i].reset();
            }
        }
        // Erasing waits until the pass is over; doing it inside would shift the next effect into
        // the current index and skip its update.
        std::erase(effects, nullptr);
    }
    return ticks;
}

TEST(AngleBetweenTest, GivesTheDirectionInWholeDegreesClockwiseFromUp) {
    // Screen y grows downwards, so (10, -10) lies up and to the right, at 45 degrees. Two equal
    // points have no direction and are expected to give 270.
    struct Case {
        double x2, y2;
        int angle;
    } cases[] = {
        {10, -10, 45}, {10, 0, 90},  {-10, 10, 225}, {0, 0, 270},     {-10, 0, 270},
        {0, -10, 0},   {0, 10, 180}, {10, 10, 135},  {-10, -10, 315}, {1, -2, 26}, // 26.57, truncated
        {-1, -2, 333},                                                             // 333.43, truncated
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AngleBetween(0, 0, c.x2, c.y2), c.angle) << c.x2 << ", " << c.y2;
    }
    // The result depends on the difference between the points: (15, -5) minus (5, 5) is (10, -10)
    // again.
    EXPECT_EQ(AngleBetween(5, 5, 15, -5), 45);
}

class EffectTest : public EffectsTest {};

TEST_F(EffectTest, AnglesAreWrappedBeforeTheyIndexTheTable) {
    struct Case {
        int degrees, wrapped;
    } cases[] = {{0, 0}, {359, 359}, {360, 0}, {-1, 359}, {-52, 308}, {-720, 0}, {725, 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(WrapDegrees(c.degrees), c.wrapped) << c.degrees;
    }
    // -90 wraps to 270, whose sine is -1. The cosine there gets a tolerance because the computed
    // value need not be exactly zero.
    const FPoint left = UnitVector(app, -90);
    EXPECT_FLOAT_EQ(left.x, -1);
    EXPECT_NEAR(left.y, 0, 1e-6);
    const FPoint far = UnitVector(app, 1e9 + 0.5); // 1e9 is 280 modulo 360
    EXPECT_FLOAT_EQ(far.x, app.sinTable[280]);
    // The fraction is cut towards zero, so -0.5 reads entry 0; rounding down would give -1, which
    // wraps to entry 359.
    EXPECT_FLOAT_EQ(UnitVector(app, -0.5).y, app.cosTable[0]);
}

TEST_F(EffectTest, EveryEffectEndsAfterItsLife) {
    Board board(app);
    Atom& atom = *board.Field().CreateAtom(2, true);
    atom.PlaceAt(3, 4, true);
    // The lightning gets this separate list for anything it appends, so the drained list holds
    // just the arc and the count is the arc's own life.
    EffectList scratch;
    struct Case {
        const char* what;
        std::function<std::unique_ptr<BoardEffect>()> make;
        int ticks;
    } cases[] = {
        {"trail", [&] { return SpriteParticle::Trail(app, atom); }, 5},
        {"starburst",
         [&] {
             return SpriteParticle::Starburst(app, {25, 25});
         },
         15},
        {"spore", [&] { return SpriteParticle::Spore(app, atom); }, 15},
        {"arc spark", [&] { return std::make_unique<SpriteParticle>(app, nullptr, 0, 0, 255, 2); }, 128},
        {"tinted spark", [&] { return std::make_unique<TintedSpark>(app, 0, 0, AtomColor{}, 1, 0); }, 88},
        {"nuke flash", [&] { return std::make_unique<NukeFlash>(app, 0, 0); }, 128},
        {"floating score", [&] { return std::make_unique<FloatingText>(app, FieldPoint{}, 10, AtomColor{}); },
         175},
        {"shatter", [&] { return std::make_unique<ShatterEffect>(app, atom); }, 128},
        {"bomb debris", [&] { return std::make_unique<BombDebris>(app, atom); }, 107},
        {"lightning",
         [&] {
             return std::make_unique<ElectricArc>(app, scratch, FPoint{}, FPoint{50, 0}, false, 150);
         },
         150},
    };
    for (const Case& c : cases) {
        EffectList effects;
        effects.push_back(c.make());
        EXPECT_EQ(DrainTicks(effects), c.ticks) << c.what;
    }
    EffectList shadows;
    SpriteParticle::AddMagnetTrail(app, shadows, atom, 1, 0);
    ASSERT_EQ(shadows.size(), 5u);
    EXPECT_EQ(static_cast<SpriteParticle&>(*shadows[4]).x, static_cast<SpriteParticle&>(*shadows[0]).x - 40);
    // After 12 ticks that shadow has 255 - 240 = 15 left, and the 13th takes it below zero.
    EXPECT_EQ(DrainTicks(shadows), 13); // the first shadow, from 255 by 20
}

TEST_F(EffectTest, ABiohazardArcCracklesThrowsSparksAndBurstsAndTheListDrains) {
    Board board(app);
    Atom& from = *board.Field().CreateAtom(0, true);
    from.PlaceAt(2, 2, true);
    Atom& to = *board.Field().CreateAtom(0, true);
    to.PlaceAt(3, 2, true);
    EffectList effects;
    // The arc is handed the very list it is stored in, so its sparks land behind it and it stays
    // at index 0.
    effects.push_back(std::make_unique<ElectricArc>(app, effects, from, to));
    EXPECT_EQ(app.sounds, (std::vector<Sound>{Sound::Electric1, Sound::Electric2, Sound::Electric3}));
    ASSERT_EQ(app.pans.size(), 3u);
    // Cells 2 and 3 have their centres at screen x 290 and 340, which puts the arc's middle at
    // 315, against 320 for the screen.
    EXPECT_LT(app.pans[0], 0) << "the arc is left of the screen's middle";
    EXPECT_EQ(app.pans, std::vector<int>(3, app.pans[0]));
    size_t alive = effects.size();
    // Just the arc is updated here, so the sparks pile up without ageing. The list may reallocate
    // during the call, but that moves the pointers and leaves the arc itself in place.
    for (int tick = 1; tick <= 89; ++tick) {
        ASSERT_TRUE(effects[0]->Update()) << tick;
        alive += 2; // a spark from each end
        EXPECT_EQ(effects.size(), alive) << tick;
    }
    // The 90th update is the last: it still throws its two sparks, adds the burst, and then
    // reports the end.
    EXPECT_FALSE(effects[0]->Update());
    EXPECT_EQ(effects.size(), alive + 2 + ElectricArc::BURST_SPARKS);
    EXPECT_EQ(app.sounds.size(), 3u + 9u); // a crackle every tenth tick
    effects.erase(effects.begin());
    // None of the sparks has been updated yet, so the drain takes one full spark life, the same
    // 128 ticks as the arc spark in the life table.
    EXPECT_EQ(DrainTicks(effects), 128);
}

TEST_F(EffectTest, ALinkBetweenEqualNeighboursEndsAtOnceWhenACellEmpties) {
    Board board(app);
    PlayField& field = board.Field();
    for (int x = 0; x < GRID_COLUMNS; ++x) {
        for (int y = 0; y < GRID_ROWS; ++y) {
            // Column 0 differs from the rest, so the grid also offers unequal neighbours that a
            // link must not join.
            Atom* atom = field.CreateAtom(x == 0 ? 1 : 4, true);
            atom->PlaceAt(x, y, true);
            atom->arriving = false;
        }
    }
    EffectList effects;
    // Links appear by chance, so the call is repeated until one does, with a bound in case none
    // comes.
    for (int tick = 0; tick < 2000 && effects.empty(); ++tick) {
        AtomLink::Sparkle(app, effects, board);
    }
    ASSERT_FALSE(effects.empty());
    EXPECT_EQ(static_cast<size_t>(
                  std::count_if(app.sounds.begin(), app.sounds.end(),
                                [](Sound s) { return s >= Sound::Electric1 && s <= Sound::Electric3; })),
              effects.size());
    for (const auto& effect : effects) {
        const AtomLink& link = static_cast<const AtomLink&>(*effect);
        // A distance of 1 summed over both axes means the cells share a side; diagonal neighbours
        // would give 2.
        EXPECT_EQ(std::abs(link.a.x - link.b.x) + std::abs(link.a.y - link.b.y), 1);
        EXPECT_EQ(field.AtomAt(link.a.x, link.a.y)->kind, field.AtomAt(link.b.x, link.b.y)->kind);
    }
    const AtomLink& first = static_cast<const AtomLink&>(*effects[0]);
    Atom* gone = field.AtomAt(first.b.x, first.b.y);
    gone->RemoveFromGrid();
    EXPECT_FALSE(effects[0]->Update());
}

TEST_F(EffectTest, AFlashIsOpaqueUntilItFallsBelow176) {
    app.images.nukeFlash = app.Blank(10, 6);
    NukeFlash flash(app, 100, 50);
    RecordingImage image;
    Kivo::Graphics g(&image);
    struct Case {
        int value, alpha;
    } cases[] = {{255, 255}, {176, 255}, {174, 174}, {2, 2}};
    for (const Case& c : cases) {
        flash.value = c.value;
        flash.Draw(g);
        ASSERT_FALSE(image.blts.empty());
        EXPECT_EQ(image.blts.back().tint.alpha, c.alpha) << c.value;
        // The 10 by 6 image is centred on (100, 50): 100 - 5 = 95 and 50 - 3 = 47.
        EXPECT_EQ(image.blts.back().x, 95);
        EXPECT_EQ(image.blts.back().y, 47);
    }
}

TEST_F(EffectTest, ASparkLineDrawsItsStartAndEverySecondPixelOfTheLine) {
    // The sizes set the expected corners: a 3 by 3 spark is centred by moving it one pixel up and
    // left, while a 1 by 1 spark is not moved.
    app.images.spark = app.Blank(3, 3);
    app.images.miniSpark = app.Blank(1, 1);
    struct Case {
        const char* what;
        FPoint from, to;
        bool small;
        std::vector<Kivo::Point> at; // top-left corners of the draws
    } cases[] = {
        {"right", {10, 5}, {16, 5}, false, {{9, 4}, {11, 4}, {13, 4}, {15, 4}}},
        {"odd length", {10, 5}, {15, 5}, false, {{9, 4}, {11, 4}, {13, 4}}},
        {"diagonal up-left, small", {4, 4}, {0, 0}, true, {{4, 4}, {2, 2}, {0, 0}}},
        {"one point", {7, 7}, {7, 7}, true, {{7, 7}}},
    };
    // With an odd length the end is not reached: from 10 to 15 the draws are centred on 10, 12 and
    // 14. A line of no length still draws its one point.
    for (const Case& c : cases) {
        RecordingImage image;
        Kivo::Graphics g(&image);
        DrawSparkLine(g, app, c.from, c.to, c.small, {255, 0, 0, 32});
        std::vector<Kivo::Point> at;
        for (const auto& blt : image.blts) {
            at.emplace_back(blt.x, blt.y);
            EXPECT_EQ(blt.tint, Kivo::Color(255, 0, 0, 32)) << c.what;
        }
        EXPECT_EQ(at, c.at) << c.what;
    }
}

TEST_F(EffectTest, AGridSparkDrawsItsHeadAndATailFadingFromHalfItsBrightness) {
    ImageRef* dot = app.Blank(1, 1);
    dot->image->GetBits()[0] = 0xFFFFFFFF;
    dot->image->BitsChanged();
    app.images.gridBug = dot;
    Board board(app);
    GridSpark spark(board.Field(), 2, 2, 0, 160, 1, false);
    spark.x = 100;
    spark.y = 100;
    spark.tail[0] = {100, 94};
    spark.tail[1] = {100, 96};
    spark.tail[2] = {100, 98}; // the newest
    // The head index is one past the newest entry, so the tail is read backwards from slot 2.
    spark.tailHead = 3;
    spark.tailCount = 3;
    GridSpark onTheTopLine = spark;
    onTheTopLine.x = 200;
    onTheTopLine.y = 0;
    onTheTopLine.tailCount = 0;
    Kivo::MemoryImage screen(FIELD_WIDTH, FIELD_HEIGHT + 20);
    Kivo::Graphics g(&screen);
    g.SetColor(Kivo::Color::Black);
    g.FillRect(0, 0, screen.GetWidth(), screen.GetHeight());
    DrawGridSparks(g, app, {spark, onTheTopLine});
    // White drawn over black with a tint alpha of a, which enters the blend twice.
    auto white = [](uint32_t a) { return 255 * a * a / 65536; };
    struct Case {
        int y;
        uint32_t alpha;
    } cases[] = {{100, 160}, {98, 78}, {96, 76}, {94, 74}, {92, 0}};
    // The newest tail dot has 160 / 2 - 2 = 78, and older ones lose 2 more each. For the head, 255
    // * 160 * 160 / 65536 gives 99. Row 92 lies past the oldest dot and stays black.
    for (const Case& c : cases) {
        EXPECT_EQ(screen.GetPixel(100, c.y) & 0xFF, white(c.alpha)) << c.y;
    }
    EXPECT_EQ(screen.GetPixel(200, 0) & 0xFF, 0u); // not drawn on the field's top edge
}

} // namespace
