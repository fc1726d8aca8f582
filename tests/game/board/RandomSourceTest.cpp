#include "game/board/RandomSource.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Values worked out by hand from the seeding rule: for seed 0 the words are the Fibonacci numbers,
// so the first draw is F(31) >> 6; draws 55 and later read words the generator rewrote itself.
TEST(RandomSource, NextFollowsTheLaggedSum) {
    struct Case {
        uint32_t seed;
        std::array<uint32_t, 5> values; // draws 0, 1, 54, 55, 100
    };
    const Case cases[] = {
        {0, {21035, 34036, 6143987, 652823, 2192515}},
        {12345, {9518999, 8058464, 13115452, 15400474, 12651584}},
    };
    for (const Case& c : cases) {
        RandomSource random(c.seed);
        std::array<uint32_t, 101> draws{};
        for (uint32_t& draw : draws) {
            draw = random.Next();
            EXPECT_LT(draw, 1u << 24);
        }
        EXPECT_EQ(draws[0], c.values[0]) << c.seed;
        EXPECT_EQ(draws[1], c.values[1]) << c.seed;
        EXPECT_EQ(draws[54], c.values[2]) << c.seed;
        EXPECT_EQ(draws[55], c.values[3]) << c.seed;
        EXPECT_EQ(draws[100], c.values[4]) << c.seed;
    }
}

TEST(RandomSource, ReseedingReplaysTheSequence) {
    RandomSource random(77);
    uint32_t first = random.Next();
    (void)random.Next();
    random.Seed(77);
    EXPECT_EQ(random.Next(), first);
    // Only the low 30 bits of a seed matter.
    RandomSource high(77 | 0x40000000u);
    random.Seed(77);
    EXPECT_EQ(high.Next(), random.Next());
}

TEST(RandomSource, RangeMasksThenReduces) {
    RandomSource random(5);
    constexpr int DRAWS = 40000;
    int three[3] = {};
    int four[4] = {};
    for (int k = 0; k < DRAWS; ++k) {
        EXPECT_EQ(random.Range(1), 0);
        ++three[random.Range(3)];
        ++four[random.Range(4)];
    }
    // Range(3) masks with 3: 0 and 3 both give 0.
    EXPECT_NEAR(three[0] / double(DRAWS), 0.5, 0.02);
    EXPECT_NEAR(three[1] / double(DRAWS), 0.25, 0.02);
    EXPECT_NEAR(three[2] / double(DRAWS), 0.25, 0.02);
    for (int count : four) {
        EXPECT_NEAR(count / double(DRAWS), 0.25, 0.02);
    }
}

TEST(RandomSource, RangeOfZeroDrawsNothing) {
    RandomSource a(9);
    RandomSource b(9);
    EXPECT_EQ(a.Range(0), 0);
    EXPECT_EQ(a.Range(0, true), 0);
    EXPECT_EQ(a.Next(), b.Next());
}

TEST(RandomSource, SignedRangeCoversBothSides) {
    RandomSource random(3);
    int seen[9] = {};
    for (int k = 0; k < 20000; ++k) {
        int r = random.Range(5, true);
        ASSERT_GE(r, -4);
        ASSERT_LE(r, 4);
        ++seen[r + 4];
    }
    for (int count : seen) {
        EXPECT_GT(count, 0);
    }
    // Zero comes from both signs of a 0 draw.
    EXPECT_GT(seen[4], seen[8]);
}

TEST(RandomSource, SignedRangeDrawsTheSignAfterTheValue) {
    RandomSource random(11);
    RandomSource reference(11);
    int r = random.Range(6, true);
    int magnitude = static_cast<int>((reference.Next() & 7) % 6);
    int sign = static_cast<int>((reference.Next() & 1) % 2);
    EXPECT_EQ(r, sign == 1 ? -magnitude : magnitude);
}

} // namespace
