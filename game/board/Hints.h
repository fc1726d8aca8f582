#pragma once

// Shown flags are kept for this many identities; 0-27 are used.
constexpr int HINT_FLAGS = 255;

// The tutorial hints and information panels, by the identity the hint dialog shows and the shown
// flags are kept under.
enum Hint {
    HINT_PLAYING = 0,
    HINT_MOLECULE_METER = 1,
    HINT_COMBOS = 2,
    HINT_FIRST_COMBO = 3,
    HINT_COMBO_CHARGE = 4,
    HINT_BOMB_READY = 5,
    HINT_BONUS_WINDOW = 6,
    HINT_BONUS_MOLECULE = 7,
    HINT_FIRE = 8,
    HINT_ICE = 9,
    HINT_LIGHTNING = 10,
    HINT_WIND = 11,
    HINT_ETHER = 12,
    HINT_BIOHAZARD = 13,
    HINT_CHROMIUM = 14,
    HINT_DANGER = 15,
    HINT_MOLECULAR_SOUP = 16,
    HINT_BIOGRAPHY = 17,
    HINT_BOMB_NOT_READY_INFO = 18,
    HINT_BOMB_READY_INFO = 19,
    HINT_GEIGER_INFO = 20,
    HINT_METER_STRATEGY_INFO = 21,
    HINT_METER_ACTION_INFO = 22,
    HINT_RADIATION_ROUND = 23,
    HINT_MAGNET_ROUND = 24,
    HINT_CONTAMINATION = 25,
    HINT_HOTSPOT_ROUND = 26,
    HINT_CHROMELAND = 27,
};
