/*
 * Creates, ages and draws the short-lived pictures and texts of the board. Each effect holds a
 * strength that shrinks: Update lowers it, moves the effect unless it is the flash, and returns
 * false once it has run out, while Draw turns what is left into alpha. Images go through
 * DrawTinted, which copes with strengths above 255 and missing images, so effects can hand over
 * raw values. Atom positions are converted with FieldToScreen on creation, whereas grid sparks are
 * drawn at their field coordinates.
 */
#include "game/board/SpriteEffects.h"

#include "framework/fonts/ImageFont.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Graphics.h"
#include "game/app/ImagePool.h"
#include "game/app/MoltrixApp.h"
#include "game/board/Angles.h"
#include "game/board/Atom.h"
#include "game/board/AtomPainter.h"
#include "game/board/BoardLayout.h"

#include <algorithm>
#include <cstdio>

namespace {

// The atom's own picture at full size.
const ImageRef* KindImage(const MoltrixApp& app, int kind) {
    // A kind outside the table gives null, which DrawTinted turns into no picture at all.
    if (kind < 0 || kind >= ATOM_KIND_SLOTS) {
        return nullptr;
    }
    return app.atomImages.atomShrink[kind][0];
}

Kivo::Color WithAlpha(int alpha) {
    return {255, 255, 255, alpha};
}

} // namespace

void DrawTinted(Kivo::Graphics& g, const ImageRef* image, float x, float y, const Kivo::Color& tint) {
    // Effects keep fractional positions and lose the fraction only here, so a drift of 0.25 a tick
    // still adds up to a pixel every four ticks.
    DrawCentredTinted(g, image, {static_cast<int>(x), static_cast<int>(y)},
                      {tint.red, tint.green, tint.blue, std::min(tint.alpha, 255)}, g.GetDrawMode());
}

SpriteParticle::SpriteParticle(MoltrixApp& app, const ImageRef* image, float x, float y, int alpha, int fade)
    : BoardEffect(app), image(image), alpha(alpha), fade(fade) {
    this->x = x;
    this->y = y;
}

std::unique_ptr<SpriteParticle> SpriteParticle::Trail(MoltrixApp& app, const Atom& atom) {
    Kivo::Point at = FieldToScreen({atom.px, atom.py});
    return std::make_unique<SpriteParticle>(app, KindImage(app, atom.kind), at.x, at.y, 100, 20);
}

std::unique_ptr<SpriteParticle> SpriteParticle::Starburst(MoltrixApp& app, FieldPoint centre) {
    Kivo::Point at = FieldToScreen(centre);
    return std::make_unique<SpriteParticle>(app, app.images.starburst, at.x, at.y, 150, 10);
}

std::unique_ptr<SpriteParticle> SpriteParticle::Spore(MoltrixApp& app, const Atom& atom) {
    Kivo::Point at = FieldToScreen({atom.px, atom.py});
    FPoint d = UnitVector(app, app.random.Range(360));
    // One unit vector sets both start and drift, so the spore moves straight away from the atom;
    // 120 less 8 a tick ends it on the fifteenth update.
    auto spore =
        std::make_unique<SpriteParticle>(app, app.images.spark, at.x + 25 * d.x, at.y + 25 * d.y, 120, 8);
    spore->vx = 0.4f * d.x;
    spore->vy = 0.4f * d.y;
    return spore;
}

void SpriteParticle::AddMagnetTrail(MoltrixApp& app, EffectList& effects, const Atom& atom, int dx, int dy) {
    constexpr int SHADOWS = 5;
    Kivo::Point at = FieldToScreen({atom.px, atom.py});
    for (int k = 0; k < SHADOWS; ++k) {
        const int back = 10 * k;
        // Shadow 0 lies on the atom at alpha 255; shadow 4 lies 40 pixels back per cell moved, at
        // alpha 95. Losing 20 a tick, the farthest ends on the fifth update and the nearest on the
        // thirteenth, so the trail closes up towards the atom.
        effects.push_back(std::make_unique<SpriteParticle>(app, KindImage(app, atom.kind), at.x - back * dx,
                                                           at.y - back * dy, 255 - 40 * k, 20));
    }
}

bool SpriteParticle::Update() {
    x += vx;
    y += vy;
    alpha -= fade;
    return alpha > 0;
}

void SpriteParticle::Draw(Kivo::Graphics& g) {
    DrawTinted(g, image, x, y, WithAlpha(alpha));
}

TintedSpark::TintedSpark(MoltrixApp& app, float x, float y, AtomColor color, float vx, float vy)
    : BoardEffect(app), color(color) {
    this->x = x;
    this->y = y;
    this->vx = vx;
    this->vy = vy;
}

bool TintedSpark::Update() {
    life -= 4;
    x += vx;
    y += vy;
    // From 350 the life stays above 255 for 23 updates and ends the spark at -2 on the 88th.
    return life >= 0;
}

void TintedSpark::Draw(Kivo::Graphics& g) {
    DrawTinted(g, app.images.gridBug, x, y, {color.red, color.green, color.blue, life});
}

NukeFlash::NukeFlash(MoltrixApp& app, float x, float y) : BoardEffect(app) {
    this->x = x;
    this->y = y;
}

bool NukeFlash::Update() {
    value -= 2;
    return value > 0;
}

void NukeFlash::Draw(Kivo::Graphics& g) {
    // The drawn alpha drops at once from 255 to 175 on the 40th update, then fades until the flash
    // ends on the 128th.
    DrawTinted(g, app.images.nukeFlash, x, y, WithAlpha(value >= 176 ? 255 : value));
}

FloatingText::FloatingText(MoltrixApp& app, FieldPoint at, int points, AtomColor color)
    : BoardEffect(app), color(color) {
    Kivo::Point screen = FieldToScreen(at);
    x = static_cast<float>(screen.x);
    y = static_cast<float>(screen.y);
    vy = -0.25f;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "+%d", points);
    text = buffer;
    if (app.fonts.floatyFont != nullptr) {
        halfWidth = app.fonts.floatyFont->StringWidth(text) / 2;
    }
}

bool FloatingText::Update() {
    life -= 2;
    x += vx;
    y += vy;
    return life > 0;
}

void FloatingText::Draw(Kivo::Graphics& g) {
    if (app.fonts.floatyFont == nullptr) {
        return;
    }
    // Font and colours are set on a copy, so the caller's g is not given them.
    Kivo::Graphics pen(g);
    pen.SetFont(app.fonts.floatyFont.get());
    const int alpha = std::min(life, 255);
    const int left = static_cast<int>(x) - halfWidth;
    const int baseline = static_cast<int>(y);
    pen.SetColor({0, 0, 0, alpha});
    pen.DrawString(text, left + 3, baseline + 3);
    pen.SetColor({color.red, color.green, color.blue, alpha});
    pen.DrawString(text, left, baseline);
}

void DrawGridSparks(Kivo::Graphics& g, const MoltrixApp& app, const std::vector<GridSpark>& sparks) {
    const ImageRef* dot = app.images.gridBug;
    auto draw = [&](int x, int y, int alpha) {
        if (y > 0 && y < FIELD_HEIGHT) {
            DrawTinted(g, dot, static_cast<float>(x), static_cast<float>(y), WithAlpha(alpha));
        }
    };
    for (const GridSpark& spark : sparks) {
        draw(spark.x, spark.y, spark.alpha);
        // The tail fades from half the head's brightness, newest first.
        const int step = spark.alpha / 80;
        // At alpha 255 the step is 3 and the tail runs 124, 121, 118; below 80 the step is 0 and
        // the whole tail has one brightness.
        int alpha = spark.alpha / 2 - step;
        for (int k = 1; k <= spark.tailCount; ++k) {
            // The newest tail point lies just before tailHead. Adding TAIL keeps the index from
            // going negative: tailHead 0 with k = 1 reads slot TAIL - 1. This needs tailCount to
            // be no more than TAIL.
            const FieldPoint& at =
                spark.tail[static_cast<size_t>((spark.tailHead - k + GridSpark::TAIL) % GridSpark::TAIL)];
            draw(at.x, at.y, alpha);
            alpha -= step;
        }
    }
}
