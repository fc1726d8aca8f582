/*
 * Fixed tables give ordinary kinds their colour, rings and symbol, while bonus kinds take a colour
 * by power and share one pair of rings.
 */
#include "game/board/AtomKinds.h"

namespace {

struct KindInfo {
    AtomColor color;
    uint8_t rings;
    const char* symbol;
};

// One bit per ring style, which Atom::MakeRings tests with 1 << style.
constexpr uint8_t R0 = 1, R1 = 2, R2 = 4, R3 = 8, R4 = 16;

// Indexed directly by kind, so the row order must follow the kind numbers.
constexpr KindInfo ORDINARY[12] = {
    {{255, 0, 0, 255}, R0, "H"},
    {{0, 255, 0, 255}, R0 | R1, "He"},
    {{255, 255, 0, 255}, R1, "O"},
    {{150, 150, 255, 255}, R1 | R2, "Fe"},
    {{255, 0, 255, 255}, R0 | R1 | R2, "N"},
    {{252, 134, 0, 255}, R0 | R2 | R4, "Au"},
    {{255, 189, 189, 255}, R3 | R4, "Ne"},
    {{228, 235, 142, 112}, R0 | R1 | R2 | R3 | R4, "Mg"},
    {{20, 20, 20, 20}, R0 | R2 | R3 | R4, "Na"},
    {{160, 160, 241, 207}, R0 | R2 | R4, "Be"},
    {{160, 241, 160, 167}, R0 | R4, "K"},
    {{192, 192, 192, 192}, R0 | R1 | R2 | R4, "Cr"},
};

// Fire, ice, lightning, wind, ether.
constexpr AtomColor POWER_COLORS[5] = {
    {255, 110, 18, 255},  {23, 233, 252, 255},  {255, 172, 254, 255},
    {228, 228, 228, 255}, {100, 255, 100, 255},
};

} // namespace

AtomColor KindColor(int kind) {
    if (kind >= 0 && kind < KIND_FIRST_BONUS) {
        return ORDINARY[kind].color;
    }
    if (kind >= KIND_FIRST_BONUS && kind < KIND_COUNT) {
        // Three consecutive bonus kinds share a power: 12 to 14 give index 0, 15 gives 1 and 26
        // gives 4.
        return POWER_COLORS[(kind - KIND_FIRST_BONUS) / 3];
    }
    return {255, 255, 255, 255};
}

uint8_t KindRings(int kind) {
    if (kind >= 0 && kind < KIND_FIRST_BONUS) {
        return ORDINARY[kind].rings;
    }
    return R0 | R1;
}

const char* KindSymbol(int kind) {
    if (kind >= 0 && kind < KIND_FIRST_BONUS) {
        return ORDINARY[kind].symbol;
    }
    return "";
}
