/*
 * Pins down the board's screen geometry: conversion between field and screen points, the meter's
 * bands, the hit regions and the sound pan. The expected values are mostly literal pixels, so a
 * changed layout constant shows up here.
 */
#include "game/board/BoardLayout.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(BoardLayoutTest, FieldPointsAndScreenPointsConvertBothWays) {
    EXPECT_EQ(FieldToScreen({0, 0}), Kivo::Point(FIELD_X, FIELD_Y));
    // Cells are 50 pixels wide and high, so the centre of (8, 7) is 8 * 50 + 25 = 425 and 7 * 50 +
    // 25 = 375.
    EXPECT_EQ(FieldToScreen(CellToPixel(8, 7)), Kivo::Point(165 + 425, 40 + 375));
    // A screen point just above and left of the field is outside the grid, not in cell (0, 0).
    FieldPoint outside = ScreenToField({164, 39});
    EXPECT_EQ(outside, (FieldPoint{-1, -1}));
    // Plain integer division would turn -1 / 50 into 0 and put this point in the first cell.
    EXPECT_EQ(PixelToCell(outside.x, outside.y), (GridCell{-1, -1}));
}

TEST(BoardLayoutTest, TheMeterBandsGrowFromBothEnds) {
    MeterBand left = MeterBandAt(0.5f, 0);
    MeterBand right = MeterBandAt(0.5f, 3);
    EXPECT_EQ(left.x, 217);
    EXPECT_EQ(left.width, 56);
    EXPECT_EQ(left.y, 18);
    EXPECT_EQ(right.width, 59);
    // This band is anchored at its right end, 570, so its x moves left as it widens.
    EXPECT_EQ(right.x, 570 - 59);
    EXPECT_EQ(right.y, 26);
    EXPECT_EQ(right.height, 6);
    EXPECT_EQ(MeterBandAt(0, 2).width, 0);
}

TEST(BoardLayoutTest, RegionsHoldTheirLastPixelAndNoMore) {
    struct Case {
        const char* what;
        Kivo::Rect region;
        Kivo::Point first, last;
    };
    const Case cases[] = {
        {"geiger counter", GEIGER_REGION, {358, 11}, {418, 55}},
        {"molecule meter", METER_REGION, {216, 16}, {571, 34}},
        {"mascot's monitor", MASCOT_MONITOR_REGION, {26, 305}, {133, 436}},
        {"left bomb bar", BOMB_BAR_LEFT_REGION, {212, 440}, {343, 459}},
        {"right bomb bar", BOMB_BAR_RIGHT_REGION, {437, 440}, {568, 459}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(InRegion(c.region, c.first)) << c.what;
        EXPECT_TRUE(InRegion(c.region, c.last)) << c.what;
        // Each probe leaves the region by one pixel on one axis and stays inside on the other, so
        // a failure points to a single edge.
        EXPECT_FALSE(InRegion(c.region, {c.first.x - 1, c.first.y})) << c.what;
        EXPECT_FALSE(InRegion(c.region, {c.first.x, c.first.y - 1})) << c.what;
        EXPECT_FALSE(InRegion(c.region, {c.last.x + 1, c.last.y})) << c.what;
        EXPECT_FALSE(InRegion(c.region, {c.last.x, c.last.y + 1})) << c.what;
    }
}

TEST(BoardLayoutTest, SoundsLeanToTheSideOfTheScreenTheyComeFrom) {
    // The pan is (x - 320) * 600 / 320, so 160 gives -300; positions off the screen are held at
    // -600 or 600.
    const std::pair<int, int> cases[] = {{-50, -600}, {0, -600},  {160, -300}, {320, 0},
                                         {480, 300},  {640, 600}, {900, 600}};
    for (auto [x, pan] : cases) {
        EXPECT_EQ(PanAtScreenX(x), pan) << x;
    }
}

} // namespace
