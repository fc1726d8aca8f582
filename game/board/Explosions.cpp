/*
 * Builds the effects shown where a biohazard or a bombed atom disappears. The two Add functions
 * put a NukeFlash and then a picture effect into the caller's list, which owns both from then on.
 * The picture effects take the atom's screen position when constructed and keep no link to the
 * atom, so it may be deleted straight afterwards.
 */
#include "game/board/Explosions.h"

#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "game/app/ImagePool.h"
#include "game/app/MoltrixApp.h"
#include "game/board/Angles.h"
#include "game/board/Atom.h"
#include "game/board/BoardLayout.h"
#include "game/board/SpriteEffects.h"

#include <memory>

namespace {

void PlaceAtAtom(BoardEffect& effect, const Atom& atom) {
    Kivo::Point at = FieldToScreen({atom.px, atom.py});
    effect.x = static_cast<float>(at.x);
    effect.y = static_cast<float>(at.y);
}

} // namespace

// The range check on kind guards the table lookup. Without a picture no fragments are made, but
// the effect still runs its full time.
ShatterEffect::ShatterEffect(MoltrixApp& app, const Atom& atom)
    : BoardEffect(app),
      image(atom.kind >= 0 && atom.kind < ATOM_KIND_SLOTS ? app.atomImages.atomShrink[atom.kind][0]
                                                          : nullptr) {
    PlaceAtAtom(*this, atom);
    if (image == nullptr) {
        return;
    }
    for (int i = 0; i < image->width; i += 2) {
        for (int j = 0; j < image->height; j += 2) {
            Fragment f;
            f.sourceX = i;
            f.sourceY = j;
            f.dx = static_cast<float>(i - image->width / 2);
            f.dy = static_cast<float>(j - image->height / 2);
            // The angle points from the fragment to the centre, give or take a few degrees; Update
            // subtracts the motion, which turns it outwards.
            f.direction = AngleBetween(f.dx, f.dy, 0, 0) + app.random.Range(4, true);
            f.divisor = app.random.Range(5) + 1;
            fragments.push_back(f);
        }
    }
}

bool ShatterEffect::Update() {
    // From 255, steps of 2 lead to 1 and then -1, so the 128th tick ends the effect.
    alpha -= 2;
    for (Fragment& f : fragments) {
        FPoint d = UnitVector(app, f.direction);
        f.dx -= d.x / static_cast<float>(f.divisor);
        f.dy -= d.y / static_cast<float>(f.divisor);
    }
    return alpha > 0;
}

void ShatterEffect::Draw(Kivo::Graphics& g) {
    if (image == nullptr) {
        return;
    }
    Kivo::Graphics tinted(g);
    tinted.SetColorizeImages(true);
    tinted.SetColor({255, 255, 255, alpha});
    for (const Fragment& f : fragments) {
        tinted.DrawImage(image->image, static_cast<int>(x + f.dx), static_cast<int>(y + f.dy),
                         {image->src.x + f.sourceX, image->src.y + f.sourceY, 2, 2});
    }
}

BombDebris::BombDebris(MoltrixApp& app, const Atom& atom) : BoardEffect(app) {
    PlaceAtAtom(*this, atom);
}

bool BombDebris::Update() {
    explosionFrame += 0.2f;
    cloudFrame += 0.15f;
    rise += 0.5f;
    // The fireball runs about 100 ticks and the cloud about 107, so Draw tests both counters
    // before using them as cel indices 0..19 and 0..15.
    return explosionFrame < 20 || cloudFrame < 16;
}

void BombDebris::Draw(Kivo::Graphics& g) {
    const Kivo::Color opaque{255, 255, 255, 255};
    if (explosionFrame < 20) {
        DrawTinted(g, app.images.bigExplosionCels[static_cast<size_t>(explosionFrame)], x, y, opaque);
    }
    if (cloudFrame < 16) {
        DrawTinted(g, app.images.atomicExplosionCels[static_cast<size_t>(cloudFrame)], x, y - rise, opaque);
    }
}

void AddBiohazardBurst(MoltrixApp& app, EffectList& effects, const Atom& atom) {
    Kivo::Point at = FieldToScreen({atom.px, atom.py});
    effects.push_back(std::make_unique<NukeFlash>(app, at.x, at.y));
    effects.push_back(std::make_unique<ShatterEffect>(app, atom));
}

void AddBombBlast(MoltrixApp& app, EffectList& effects, const Atom& atom) {
    Kivo::Point at = FieldToScreen({atom.px, atom.py});
    effects.push_back(std::make_unique<NukeFlash>(app, at.x, at.y));
    effects.push_back(std::make_unique<BombDebris>(app, atom));
}
