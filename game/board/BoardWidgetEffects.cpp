/*
 * Answers the rules' events by appending particles, arcs and floating texts to the shared effects
 * list, which owns them from then on, and passes dissolving atoms to the vortex. It also draws the
 * vortex, the grid sparks and the strands between dissolving atoms. The vortex is clipped to a
 * rectangle measured from the rim image on the first clipped frame and kept for later ones.
 */
#include "game/board/BoardWidget.h"

#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "game/app/MoltrixApp.h"
#include "game/board/BoardLayout.h"
#include "game/board/ElectricArc.h"
#include "game/board/Explosions.h"
#include "game/board/SpriteEffects.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// The visible side of the rules' events: effects and the vortex.

void BoardWidget::UpdateVortex(bool iceActive) {
    vortex.Update(iceActive);
}

void BoardWidget::DrawVortex(Kivo::Graphics& g) {
    // The clip is set on a copy, so the layers drawn later through g are not cut.
    Kivo::Graphics shown(g);
    if (clipVortex) {
        // The scan visits every pixel of the board, so it runs once; the optional also remembers
        // an empty result.
        if (!rimOpening) {
            rimOpening = RimOpening();
        }
        shown.ClipRect(rimOpening->x, rimOpening->y, rimOpening->width, rimOpening->height);
    }
    vortex.Draw(shown);
}

// The rim's opaque pixels replace what is under them, tinted or not (its tint is opaque).
Kivo::Rect BoardWidget::RimOpening() const {
    const Kivo::Rect whole{0, 0, width, height};
    const ImageRef* rim = app.images.atomicRim;
    // The rim must cover the whole board: with RIM_AT.x at 5, columns 0 to 4 would lie open
    // without the scan noticing.
    if (rim == nullptr || RIM_AT.x > 0 || RIM_AT.y > 0 || RIM_AT.x + rim->width < width ||
        RIM_AT.y + rim->height < height) {
        return whole;
    }
    // The bounds start inside out, so the first pixel that is not opaque sets all four.
    int left = width, top = height, right = -1, bottom = -1;
    std::vector<uint32_t> scratch;
    for (int y = 0; y < height; ++y) {
        // RIM_AT is zero or negative here: at x = -3, board column 0 is the rim's fourth column.
        const uint32_t* row =
            rim->image->ReadRow(rim->src.x - RIM_AT.x, rim->src.y - RIM_AT.y + y, width, scratch);
        if (row == nullptr) {
            return whole;
        }
        for (int x = 0; x < width; ++x) {
            // The top byte is alpha; a half-transparent pixel counts as open because the vortex
            // shows through it.
            if (row[x] >> 24 != 255) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = y;
            }
        }
    }
    // Both bounds are inclusive, hence the + 1: left 10 and right 12 make a width of 3.
    return right < 0 ? Kivo::Rect{} : Kivo::Rect{left, top, right - left + 1, bottom - top + 1};
}

void BoardWidget::DrawFieldParticles(Kivo::Graphics& g) {
    DrawGridSparks(g, app, board.Field().particles);
}

void BoardWidget::DrawDissolvingLinks(Kivo::Graphics& g) {
    DrawMoleculeStrands(g, app, flicker, board.Field());
}

void BoardWidget::Trail(const Atom& atom) {
    effects.push_back(SpriteParticle::Trail(app, atom));
}

void BoardWidget::Starburst(FieldPoint centre) {
    effects.push_back(SpriteParticle::Starburst(app, centre));
}

void BoardWidget::Spore(const Atom& atom) {
    effects.push_back(SpriteParticle::Spore(app, atom));
}

void BoardWidget::MagnetTrail(const Atom& atom, int dx, int dy) {
    SpriteParticle::AddMagnetTrail(app, effects, atom, dx, dy);
}

void BoardWidget::BiohazardBurst(const Atom& atom) {
    AddBiohazardBurst(app, effects, atom);
}

void BoardWidget::BombBlast(const Atom& atom) {
    AddBombBlast(app, effects, atom);
}

void BoardWidget::FloatingScore(FieldPoint at, int points, AtomColor color) {
    effects.push_back(std::make_unique<FloatingText>(app, at, points, color));
}

void BoardWidget::Spreading(const Atom& from, const Atom& to) {
    effects.push_back(std::make_unique<ElectricArc>(app, effects, from, to));
}

void BoardWidget::SparkleLinks(const PlayField& /*field*/) {
    AtomLink::Sparkle(app, effects, board);
}

// The vortex may delete the atom during this call, so the caller must not use it afterwards.
void BoardWidget::TakeIntoVortex(Atom* atom) {
    vortex.TakeAtom(atom);
}
