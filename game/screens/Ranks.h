#pragma once

#include <array>
#include <cstdint>

// The rank titles a final score earns, from "Test Tube Baby" up to "Super Brainwell".
inline constexpr int RANK_COUNT = 22;

// The lowest final score of each rank, lowest rank first, ending with -1.
inline constexpr std::array<int32_t, RANK_COUNT + 1> RANK_THRESHOLDS = {
    0,     1000,  2000,  3000,  4000,  5000,   6000,   7000,   8000,   10000,  12000, 15000,
    20000, 30000, 40000, 60000, 80000, 100000, 125000, 150000, 300000, 500000, -1};

// The highest rank whose score is reached; 0 below 1000 (negative scores too).
[[nodiscard]] int RankOf(int32_t score);
// The rank's title and the comment shown with it; rank is 0..RANK_COUNT - 1.
[[nodiscard]] const char* RankTitle(int rank);
[[nodiscard]] const char* RankComment(int rank);
