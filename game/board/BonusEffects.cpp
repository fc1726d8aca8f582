/*
 * Holds three short-lived effects of the bonus powers: the emblem flash, the burn of an atom and
 * the ether drift. Each one moves its state on in Update, whose false result says that it is over,
 * and Draw only reads that state. The flash counts its life down, the burn counts its ticks up,
 * and the drift ends by its position.
 */
#include "game/board/BonusEffects.h"

#include "framework/graphics/Graphics.h"
#include "game/app/MoltrixApp.h"
#include "game/board/BoardLayout.h"
#include "game/board/BonusMolecule.h"
#include "game/board/SpriteEffects.h"

#include <algorithm>

namespace {
constexpr int FLASH_TICKS = 300;
constexpr int FLASH_SIZE = 110;   // the emblem is shown at twice a cell and more
constexpr int EMBLEM_FRAMES = 16; // per power in images\elemental
constexpr int BURN_TICKS = 80;
constexpr int SCREEN_MARGIN = 20; // drift particles go this far past the edges before ending

Kivo::Point ScreenOf(const Atom& atom) {
    return FieldToScreen({atom.px, atom.py});
}
} // namespace

PowerFlash::PowerFlash(MoltrixApp& app, const Atom& molecule) : BoardEffect(app) {
    const Kivo::Point at = ScreenOf(molecule);
    x = static_cast<float>(at.x);
    y = static_cast<float>(at.y);
    // Kind 19 gives (19 - 12) / 3 = 2, lightning. The clamp keeps the emblem index in Draw within
    // the five powers.
    power = std::clamp((molecule.kind - KIND_FIRST_BONUS) / POWER_LEVELS, 0, POWER_COUNT - 1);
    const AtomColor& c = molecule.color;
    // Tripling brightens dark colours: 40 becomes 120, while 100 stops at 255.
    color = {std::min(255, 3 * c.red), std::min(255, 3 * c.green), std::min(255, 3 * c.blue), 255};
    life = FLASH_TICKS;
}

bool PowerFlash::Update() {
    return --life > 0;
}

void PowerFlash::Draw(Kivo::Graphics& g) {
    // At life 150 this is 150 * 16 / 300 = frame 8; the cap below matters only at life 0, which
    // would give 16.
    const int frame = (FLASH_TICKS - life) * EMBLEM_FRAMES / FLASH_TICKS;
    const ImageRef* emblem =
        app.images.elementalCels[size_t(power * EMBLEM_FRAMES + std::min(frame, EMBLEM_FRAMES - 1))];
    if (emblem == nullptr) {
        return;
    }
    Kivo::Graphics tinted(g);
    tinted.SetColorizeImages(true);
    // The flash stays at full alpha until life falls below 255, then loses 1 per tick.
    tinted.SetColor({color.red, color.green, color.blue, std::min(life, 255)});
    tinted.SetDrawMode(Kivo::DRAWMODE_ADDITIVE);
    emblem->DrawStretched(tinted, {static_cast<int>(x) - FLASH_SIZE / 2, static_cast<int>(y) - FLASH_SIZE / 2,
                                   FLASH_SIZE, FLASH_SIZE});
}

FireBurn::FireBurn(MoltrixApp& app, const Atom& atom) : BoardEffect(app) {
    const Kivo::Point at = ScreenOf(atom);
    x = static_cast<float>(at.x);
    y = static_cast<float>(at.y);
}

bool FireBurn::Update() {
    // The 80th call returns false.
    return ++ticks < BURN_TICKS;
}

void FireBurn::Draw(Kivo::Graphics& g) {
    const int frame = std::min(ticks * EXPLOSION_FRAMES / BURN_TICKS, EXPLOSION_FRAMES - 1);
    DrawTinted(g, app.atomImages.explosionFrames[0][frame], x, y, {255, 255, 255, 255});
}

EtherDrift::EtherDrift(MoltrixApp& app, float x, float y, float vx) : BoardEffect(app) {
    this->x = x;
    this->y = y;
    this->vx = vx;
}

bool EtherDrift::Update() {
    x += vx;
    // The margin lets a particle start right on an edge and slide fully out of view before it
    // ends.
    return x > -SCREEN_MARGIN && x < 640 + SCREEN_MARGIN;
}

void EtherDrift::Draw(Kivo::Graphics& g) {
    DrawTinted(g, app.images.spark, x, y, {100, 255, 100, alpha});
}
