/*
 * Sets up, ages and releases the molecules that carry a power. The constructor splits the kind
 * into power and level and announces only a newly formed molecule to the field. Update runs the
 * hint timer and turns the rings, and Activate starts the power before giving the molecule away.
 */
#include "game/board/BonusMolecule.h"

#include "game/board/Board.h"
#include "game/board/PlayField.h"
#include "game/board/RandomSource.h"

namespace {
constexpr float RING_SPEEDS[4] = {0.1f, 0.15f, 0.2f, 0.25f};
constexpr float POWER_TIMER_HINT = 8;
constexpr float POWER_TIMER_WRAP = 16;
constexpr float RING_WRAP = 32;
} // namespace

BonusMolecule::BonusMolecule(PlayField& field, int kind, BonusOrigin origin) : Atom(field, kind, true) {
    // The molecule turns its own five rings; the plain atom's rings would only be a second copy.
    rings.clear();
    isBonus = true;
    alpha = 255;
    // Kind 19 is 7 past the first bonus kind: 7 / 3 = power 2, 7 % 3 = level 1.
    power = (kind - KIND_FIRST_BONUS) / POWER_LEVELS;
    powerLevel = (kind - KIND_FIRST_BONUS) % POWER_LEVELS;
    RandomSource& random = field.Random();
    for (std::size_t k = 0; k < ringPhases.size(); ++k) {
        ringPhases[k] = static_cast<float>(random.Range(3));
        ringSpeeds[k] = RING_SPEEDS[random.Range(4)];
    }
    if (origin == BonusOrigin::Restored) {
        return;
    }
    field.BonusMoleculeFormed(*this);
}

void BonusMolecule::Update() {
    Atom::Update();
    if (IsReal()) {
        powerTimer += 0.1f;
        // The request is repeated each tick until the timer wraps at 16, about 80 ticks.
        if (powerTimer > POWER_TIMER_HINT) {
            field.RequestBonusHints(*this);
        }
        if (powerTimer >= POWER_TIMER_WRAP) {
            powerTimer = 0;
        }
    }
    for (std::size_t k = 0; k < ringPhases.size(); ++k) {
        ringPhases[k] += ringSpeeds[k];
        if (ringPhases[k] >= RING_WRAP) {
            // Subtracting keeps the overshoot, so the ring turns on without a jump.
            ringPhases[k] -= RING_WRAP;
        }
    }
}

void BonusMolecule::Activate() {
    // Copied to locals first, because the last line still needs the board when the molecule may be
    // gone.
    PlayField& grid = field;
    Board& board = grid.GetBoard();
    board.runs.Release(*this);
    board.Effects().PowerFlash(*this);
    grid.LaunchSparks(x, y, 45, 175, 1, true);
    board.Host().PlaySound(Sound::Whoosh);
    board.Effects().Mascot(static_cast<MascotLine>(MASCOT_FIRE + power));
    // The vortex may delete the molecule at once: nothing of it is touched after this.
    grid.SendToVortex(this);
    board.Bonus().Validate();
}
