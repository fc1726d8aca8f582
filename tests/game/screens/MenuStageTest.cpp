/*
 * Steps the door and panel animation without any application or widgets, then checks the rank
 * lookup and the score colours against fixed tables. A stage is a small state machine: Arrive
 * closes the doors and lowers the panel, Leave raises it and opens them, and FallAway drops it out
 * at the bottom. Each call is one tick and returns the moments that happened in it, which the
 * tests count to show that they are reported once.
 */
#include "game/screens/MenuStage.h"
#include "game/screens/MainMenuScreen.h"
#include "game/screens/Ranks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The raised offset is this height plus 10, so 430 throughout these tests.
constexpr int PANEL_HEIGHT = 420;

// Steps until the condition holds; the number of steps taken, or -1 after `limit`.
template <class Step, class Done> int StepsUntil(Step step, Done done, int limit = 1000) {
    for (int n = 1; n <= limit; ++n) {
        step();
        // Tested after the step, so a condition that already holds still costs one step and the
        // result is at least 1.
        if (done()) {
            return n;
        }
    }
    return -1;
}

TEST(MenuStageTest, TheDoorsCloseIn47TicksAndThePanelWaitsTheDelayBeforeDropping) {
    MenuStage stage(PANEL_HEIGHT);
    EXPECT_EQ(stage.panelOffset, PANEL_HEIGHT + 10);
    EXPECT_TRUE(stage.ShowsBeneath());
    int closedMoments = 0;
    const int closedAfter = StepsUntil([&] { closedMoments += stage.Arrive(75).doorsClosed ? 1 : 0; },
                                       [&] { return stage.doorOffset == 0; });
    EXPECT_EQ(closedAfter, 47);
    EXPECT_EQ(closedMoments, 1);
    EXPECT_FALSE(stage.ShowsBeneath());
    EXPECT_EQ(stage.delay, 74); // the closing tick counts as the first of the delay

    // 73 more ticks bring the delay from 74 to 1 with the panel unmoved. The tick after that
    // reaches 0 and already takes the first step down.
    for (int n = 0; n < 73; ++n) {
        EXPECT_FALSE(stage.Arrive(75).doorsClosed);
    }
    EXPECT_EQ(stage.panelOffset, PANEL_HEIGHT + 10);
    EXPECT_EQ(stage.alpha, 0);
    stage.Arrive(75);
    EXPECT_EQ(stage.delay, 0);
    // The float 0.9 is slightly below 0.9, so the product is just above -387 and is cut to -386.
    // The new offset is -1 + 386 = 385, down from 430.
    EXPECT_EQ(stage.panelOffset, -1 - int(-0.9f * double(PANEL_HEIGHT + 10)));
    EXPECT_EQ(stage.alpha, 3);
}

TEST(MenuStageTest, ThePanelLandsOnceWhileItsContentsFadeInToFullOpacity) {
    MenuStage stage(PANEL_HEIGHT);
    int landings = 0;
    const int landedAfter = StepsUntil([&] { landings += stage.Arrive(0).panelLanded ? 1 : 0; },
                                       [&] { return stage.doorOffset == 0 && stage.panelOffset == 0; });
    // Landing has to come after the 47 ticks of the doors; this also rejects the -1 of a panel
    // that never lands.
    ASSERT_GT(landedAfter, 47);
    // Fading in by 3 a tick takes 85 ticks to reach 255, so 100 more are enough however early the
    // panel landed.
    for (int n = 0; n < 100; ++n) {
        landings += stage.Arrive(0).panelLanded ? 1 : 0;
        EXPECT_EQ(stage.panelOffset, 0);
    }
    EXPECT_EQ(landings, 1);
    EXPECT_EQ(stage.alpha, 255);
    EXPECT_EQ(stage.PanelY(), MenuStage::PANEL_TOP);
}

TEST(MenuStageTest, LeavingRaisesThePanelOutOfSightThenOpensTheDoorsIn21Ticks) {
    MenuStage stage(PANEL_HEIGHT);
    // Starts from the fully arrived state: doors closed, panel down, contents opaque.
    stage.doorOffset = 0;
    stage.panelOffset = 0;
    stage.alpha = 255;
    int opening = 0;
    const int raisedAfter = StepsUntil([&] { opening += stage.Leave().doorsOpening ? 1 : 0; },
                                       [&] { return stage.panelOffset == stage.RaisedOffset(); });
    ASSERT_GT(raisedAfter, 0);
    EXPECT_EQ(opening, 1);
    EXPECT_EQ(stage.alpha, 255 - 3 * raisedAfter);
    // The doors moved on the tick the panel got out of sight.
    EXPECT_EQ(stage.doorOffset, 1);

    // Starts at 1 because the tick that raised the panel has already moved the doors by one.
    int ticks = 1;
    bool open = false;
    while (!open && ticks < 100) {
        const MenuStage::Moments m = stage.Leave();
        EXPECT_FALSE(m.doorsOpening);
        open = m.doorsOpen;
        ++ticks;
    }
    EXPECT_EQ(ticks, 21);
    EXPECT_EQ(stage.doorOffset, MenuStage::DOORS_OPEN);
    // Unlike the start of the opening, the open state is reported again on later calls, and the
    // doors stay where they are.
    EXPECT_TRUE(stage.Leave().doorsOpen);
    EXPECT_EQ(stage.doorOffset, MenuStage::DOORS_OPEN);
}

TEST(MenuStageTest, AFallingPanelLeavesTheBottomAndHangsAboveTheScreenAgain) {
    MenuStage stage(PANEL_HEIGHT);
    stage.doorOffset = 0;
    stage.panelOffset = 0;
    stage.alpha = 255;
    stage.FallAway();
    EXPECT_EQ(stage.panelOffset, -1);
    stage.FallAway();
    EXPECT_EQ(stage.panelOffset, -2);
    int fallen = 0;
    int lowest = 0;
    const int ticks = StepsUntil(
        [&] {
            // Sampled before the step, because the step that ends the fall resets the offset to
            // the raised position and would hide the lowest point.
            lowest = std::min(lowest, stage.panelOffset);
            fallen += stage.FallAway().panelFallen ? 1 : 0;
        },
        [&] { return fallen > 0; });
    ASSERT_GT(ticks, 0);
    EXPECT_GE(lowest, MenuStage::FALLEN);
    EXPECT_EQ(stage.panelOffset, stage.RaisedOffset());
    EXPECT_EQ(stage.alpha, 0);
    EXPECT_EQ(stage.doorOffset, 0);
}

TEST(RanksTest, TheRankIsTheHighestWhoseScoreIsReached) {
    struct Case {
        int32_t score;
        int rank;
        const char* title;
        const char* comment;
    } cases[] = {
        {-5, 0, "Test Tube Baby", "You must be joking."},
        {999, 0, "Test Tube Baby", "You must be joking."},
        {1000, 1, "Atomic Mutant", "Are you even awake?"},
        {9999, 8, "Research Assistant", "Not too bad."},
        {12000, 10, "Professor", "You know what you're doing."},
        {100000, 17, "Mad Scientist!", "Good heavens! It's not possible!"},
        {499999, 20, "Brainwell", "Can this really be happening?"},
        {500000, 21, "Super Brainwell", "Impossible, but it's true!"},
        {2000000000, 21, "Super Brainwell", "Impossible, but it's true!"},
    };
    for (const Case& c : cases) {
        const int rank = RankOf(c.score);
        EXPECT_EQ(rank, c.rank) << c.score;
        EXPECT_STREQ(RankTitle(rank), c.title) << c.score;
        EXPECT_STREQ(RankComment(rank), c.comment) << c.score;
    }
    EXPECT_EQ(RANK_THRESHOLDS.back(), -1);
}

TEST(ScoreColourCycleTest, ChannelsBounceAtTheirBoundsAndNegativeValuesShowAsZero) {
    const auto cycle = ScoreColourCycle(77);
    // Green rises by 5 an entry from 185 to 255 at entry 14, then turns and is 250 at entry 16.
    // Blue moves by 25: 245 at entry 20 would become 270, is held at 255, and falls to 230 at
    // entry 22. Red is 5 at entry 10 and would then go below zero, which is shown as 0. The alpha
    // of 77 is passed through unchanged.
    struct Case {
        int entry;
        Kivo::Color color;
    } cases[] = {
        {0, {255, 185, 0, 77}},  {1, {230, 190, 0, 77}},  {10, {5, 235, 0, 77}},   {14, {0, 255, 95, 77}},
        {15, {0, 255, 120, 77}}, {16, {0, 250, 145, 77}}, {21, {0, 225, 255, 77}}, {22, {0, 220, 230, 77}},
        {29, {0, 185, 55, 77}},  {30, {0, 185, 30, 77}},  {31, {0, 190, 5, 77}},   {42, {255, 245, 0, 77}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cycle[size_t(c.entry)], c.color) << "entry " << c.entry;
    }
}

} // namespace
