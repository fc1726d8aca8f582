/*
 * Steps sparks over the fixture's field and checks the path they take, the corner they start from
 * and the cells they light. Where a spark moves, Update is called until it returns false or a tick
 * limit is reached. The random source is reseeded before each moving spark, so a reported seed can
 * be run again.
 */
#include "tests/game/board/BoardFixture.h"

#include "game/board/GridSpark.h"

#include <gtest/gtest.h>

namespace {

class GridSparkTest : public BoardTest {
protected:
    // A spark that never fades, so that only the field's edges can end it.
    GridSpark Endless(int cellX, int cellY, int corner, bool lightsCells = false) {
        // 1 << 30 is about a billion, so the fade cannot run out within the 20000 ticks the path
        // test allows.
        return GridSpark(field(), cellX, cellY, corner, 1 << 30, 1, lightsCells);
    }
};

TEST_F(GridSparkTest, RunsOnTheGridLinesOneWayUpOrDownAndTurnsBackOnlyAtTheSides) {
    constexpr int MAX_SPEED = 4;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        host.random.Seed(seed);
        GridSpark spark = Endless(4, 3, static_cast<int>(seed % 4));
        int lastX = spark.x, lastY = spark.y;
        int horizontal = 0, vertical = 0; // the last directions seen
        int ticks = 0;
        while (spark.Update(field())) {
            ASSERT_LT(++ticks, 20000);
            ASSERT_TRUE(spark.x % CELL_SIZE == 0 || spark.y % CELL_SIZE == 0) << spark.x << ", " << spark.y;
            ASSERT_TRUE(spark.x >= 0 && spark.x <= FIELD_WIDTH) << spark.x;
            const int dx = (spark.x > lastX) - (spark.x < lastX);
            const int dy = (spark.y > lastY) - (spark.y < lastY);
            // lastX is the turning point, since spark.x has already moved away; the margin covers
            // a step that stops short of the side.
            if (dx != 0 && horizontal != 0 && dx != horizontal) {
                ASSERT_TRUE(lastX <= MAX_SPEED || lastX >= FIELD_WIDTH - MAX_SPEED)
                    << "turned back at " << lastX;
            }
            ASSERT_FALSE(dy != 0 && vertical != 0 && dy != vertical) << "turned round at y " << lastY;
            // A zero keeps the older direction, so a reversal is still noticed after a leg along
            // the other axis.
            horizontal = dx != 0 ? dx : horizontal;
            vertical = dy != 0 ? dy : vertical;
            lastX = spark.x;
            lastY = spark.y;
        }
        // It ended at its next leg after leaving the field by a cell at the top or the bottom.
        EXPECT_TRUE(spark.y == -CELL_SIZE || spark.y == FIELD_HEIGHT + CELL_SIZE) << spark.y;
    }
}

TEST_F(GridSparkTest, StartsAtTheCornerItIsGivenWithAnEmptyTail) {
    struct Case {
        int corner;
        int x, y;
    } cases[] = {{0, 100, 150}, {1, 150, 150}, {2, 100, 200}, {3, 150, 200}};
    for (const Case& c : cases) {
        // Cell (2, 3) begins at (100, 150); bit 0 of the corner adds 50 across and bit 1 adds 50
        // down, so corner 3 is (150, 200).
        GridSpark spark(field(), 2, 3, c.corner, 175, 1, true);
        EXPECT_EQ(spark.x, c.x) << c.corner;
        EXPECT_EQ(spark.y, c.y) << c.corner;
        EXPECT_EQ(spark.tailCount, 0) << c.corner;
    }
}

TEST_F(GridSparkTest, LightsADarkCellOnceAndLeavesBrighterCellsAlone) {
    field().SetAllLights(LIGHT_LEVEL_PREPARED);
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        host.random.Seed(seed);
        GridSpark spark = Endless(4, 3, 0, true);
        // The spark starts over cell (4, 3), which at -100 is not dark enough to be lit.
        field().SetLight(4, 3, -100);
        for (int tick = 0; tick < 60 && spark.Update(field()); ++tick) {
        }
        EXPECT_EQ(field().Light(4, 3), -100) << seed;
    }
    int lit = 0;
    // The board is not ticked here, so no light pass shifts the values and a lit cell stays at
    // exactly 64.
    for (int value : field().light) {
        EXPECT_TRUE(value == LIGHT_LEVEL_PREPARED || value == 64 || value == -100) << value;
        lit += value == 64;
    }
    EXPECT_GT(lit, 0);
}

} // namespace
