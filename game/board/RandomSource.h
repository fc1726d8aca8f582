#pragma once

#include <cstdint>

// The game's one random generator: an additive lagged generator over 55 words of 30 bits. Every
// random choice of the rules draws from it, so a seed replays a whole game.
class RandomSource {
public:
    explicit RandomSource(uint32_t seed);

    // Restarts the sequence from the given seed.
    void Seed(uint32_t seed);
    // The same from a seed whose bits are mixed first: seeds that follow each other (tick numbers)
    // start sequences that look unrelated.
    void SeedMixed(uint32_t seed);

    // Next 24-bit value of the sequence.
    [[nodiscard]] uint32_t Next();

    // A value in 0..n-1 (or -(n-1)..n-1 when isSigned); 0 for n <= 0. The draw is masked to the next
    // power of two and then reduced modulo n, so low values are favoured when n is not a power of two.
    [[nodiscard]] int Range(int n, bool isSigned = false);

    // Equal sources give the same sequence from here on.
    [[nodiscard]] bool operator==(const RandomSource&) const = default;

private:
    static constexpr int WORDS = 55;
    uint32_t word[WORDS];
    int i = 0;
    int j = 31;
};
