#pragma once

#include "game/board/Atom.h"

#include <array>

class PlayField;

// The five powers, in the order of the bonus kinds: kind = KIND_FIRST_BONUS + 3 * power + level.
enum Power {
    POWER_FIRE = 0,
    POWER_ICE = 1,
    POWER_LIGHTNING = 2,
    POWER_WIND = 3,
    POWER_ETHER = 4,
};
constexpr int POWER_COUNT = 5;
constexpr int POWER_LEVELS = 3;

[[nodiscard]] constexpr bool IsBonusKind(int kind) {
    return kind >= KIND_FIRST_BONUS && kind < KIND_COUNT;
}
[[nodiscard]] constexpr int BonusKind(int power, int level) {
    return KIND_FIRST_BONUS + POWER_LEVELS * power + level;
}

// How a bonus molecule comes into being: formed by a fusion (the mascot speaks, the level counts it,
// the real-time meter is halved) or restored from a saved game (none of that).
enum class BonusOrigin { Formed, Restored };

// A bonus molecule: an atom of kind 12..26 that stores a power and its level (0..2) and releases
// it on a double click. It moves, dissolves and is saved like any atom.
class BonusMolecule : public Atom {
public:
    BonusMolecule(PlayField& field, int kind, BonusOrigin origin);

    void Update() override;
    // Releases the power, then dissolves into the vortex; the molecule is gone afterwards.
    void Activate() override;
    [[nodiscard]] bool IsBonus() const override { return true; }
    // The atom record, then the molecule's own fields; reading refuses a power or level that does
    // not match the kind.
    void Save(SaveWriter& file) const override;
    void Load(SaveReader& file) override;

    float powerTimer = 0; // 0..16 by 0.1 per tick while real; past 8 the molecule asks for its hints
    std::array<float, 5> ringPhases{}; // 0..32
    std::array<float, 5> ringSpeeds{}; // 0.1, 0.15, 0.2 or 0.25 per tick
    int power = POWER_FIRE;
    int powerLevel = 0; // 0 is level 1
    int reserved = 0;   // kept in saved games, not otherwise used
};
