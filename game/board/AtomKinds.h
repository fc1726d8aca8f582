#pragma once

#include <cstdint>

// A colour of the rules: red, green, blue and alpha, 0..255 each.
struct AtomColor {
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 255;
    bool operator==(const AtomColor&) const = default;
};

// Kinds 0..11 are ordinary atoms (11 only as chromium), 12..26 bonus molecules.
constexpr int KIND_CHROMIUM = 11;
constexpr int KIND_FIRST_BONUS = 12;
constexpr int KIND_COUNT = 27;
constexpr int ORDINARY_KINDS_MAX = 11;

// Special kinds of an atom.
constexpr int SPECIAL_PLAIN = 0;
constexpr int SPECIAL_CHROMIUM = 1;
constexpr int SPECIAL_BIOHAZARD = 2;

constexpr int RING_STYLES = 5;
constexpr uint8_t RINGS_ALL = 0x1F;

// The colour of a kind (white for out-of-range kinds).
[[nodiscard]] AtomColor KindColor(int kind);
// The electron rings of a kind as a bit mask of ring styles 0..4.
[[nodiscard]] uint8_t KindRings(int kind);
// The colour-blind symbol of kinds 0..11; an empty string for bonus kinds.
[[nodiscard]] const char* KindSymbol(int kind);
