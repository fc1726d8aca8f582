/*
 * Turns a final score into a rank index and the index into a title and a comment. RankOf looks the
 * score up in RANK_THRESHOLDS, and its result is the index that RankTitle and RankComment expect.
 */
#include "game/screens/Ranks.h"

#include <cstddef>

namespace {

struct Rank {
    const char* title;
    const char* comment;
};

// In the order of RANK_THRESHOLDS, as both are read with the same index. A row too few would still
// compile and leave null texts at the end.
constexpr Rank RANKS[RANK_COUNT] = {
    {.title = "Test Tube Baby", .comment = "You must be joking."},
    {.title = "Atomic Mutant", .comment = "Are you even awake?"},
    {.title = "Lab Accident", .comment = "Not trying very hard?"},
    {.title = "Guinea Pig", .comment = "Better luck next time."},
    {.title = "Experimenter", .comment = "Nice try."},
    {.title = "Drop-out", .comment = "Some room for improvement."},
    {.title = "Undergrad", .comment = "Getting better..."},
    {.title = "Grad Student", .comment = "Keep practicing!"},
    {.title = "Research Assistant", .comment = "Not too bad."},
    {.title = "Associate Professor", .comment = "Pretty good."},
    {.title = "Professor", .comment = "You know what you're doing."},
    {.title = "Professor Emeritus", .comment = "Good work!"},
    {.title = "Rocket Scientist", .comment = "Terrific job!"},
    {.title = "Nuclear Physicist", .comment = "Stupendous!"},
    {.title = "Particle Man", .comment = "Awe-inspiring!"},
    {.title = "Quantum Mechanic", .comment = "That's incredible!"},
    {.title = "Molecule Master", .comment = "Totally unbelievable!"},
    {.title = "Mad Scientist!", .comment = "Good heavens! It's not possible!"},
    {.title = "Genius", .comment = "I can't believe it!"},
    {.title = "Super Genius", .comment = "My head's going to explode!"},
    {.title = "Brainwell", .comment = "Can this really be happening?"},
    {.title = "Super Brainwell", .comment = "Impossible, but it's true!"},
};

} // namespace

int RankOf(int32_t score) {
    int rank = 0;
    // The closing -1 ends the loop, so no real threshold may be -1. The last one reached wins:
    // 12500 passes 10000 and 12000 but not 15000, which gives rank 10, "Professor".
    for (int i = 0; RANK_THRESHOLDS[std::size_t(i)] != -1; ++i) {
        if (score >= RANK_THRESHOLDS[std::size_t(i)]) {
            rank = i;
        }
    }
    return rank;
}

const char* RankTitle(int rank) {
    // The index is not checked; RankOf yields only 0..21.
    return RANKS[rank].title;
}

const char* RankComment(int rank) {
    return RANKS[rank].comment;
}
