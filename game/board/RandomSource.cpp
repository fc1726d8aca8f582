/*
 * Draws numbers from a ring of 55 words: each draw adds the words at two positions kept 31 apart,
 * stores the sum over one of them and steps both on.
 */
#include "game/board/RandomSource.h"

namespace {
constexpr uint32_t MASK30 = 0x3FFFFFFF;
}

RandomSource::RandomSource(uint32_t seed) {
    Seed(seed);
}

void RandomSource::Seed(uint32_t seed) {
    word[0] = seed & MASK30;
    word[1] = 1;
    for (int k = 2; k < WORDS; ++k) {
        word[k] = (word[k - 2] + word[k - 1]) & MASK30;
    }
    i = 0;
    j = 31;
}

void RandomSource::SeedMixed(uint32_t seed) {
    seed ^= seed >> 16;
    seed *= 0x7FEB352Du;
    seed ^= seed >> 15;
    seed *= 0x846CA68Bu;
    seed ^= seed >> 16;
    Seed(seed);
}

uint32_t RandomSource::Next() {
    uint32_t v = (word[j] + word[i]) & MASK30;
    word[i] = v;
    i = (i + 1) % WORDS;
    j = (j + 1) % WORDS;
    return v >> 6;
}

int RandomSource::Range(int n, bool isSigned) {
    if (n <= 0) {
        return 0;
    }
    // For n = 5, m becomes 8; a masked draw of 6 then gives 6 % 5 = 1. For n = 1 the result is 0,
    // yet a number is still drawn. A signed call draws a second number for the sign.
    uint32_t m = 2;
    while (m < static_cast<uint32_t>(n)) {
        m <<= 1;
    }
    int r = static_cast<int>((Next() & (m - 1)) % static_cast<uint32_t>(n));
    if (isSigned && Range(2) == 1) {
        r = -r;
    }
    return r;
}
