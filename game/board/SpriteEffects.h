#pragma once

#include "game/board/AtomKinds.h"
#include "game/board/BoardEffect.h"
#include "game/board/Coordinates.h"
#include "game/board/GridSpark.h"

#include <memory>
#include <string>
#include <vector>

class Atom;
class ImageRef;

namespace Kivo {
struct Color;
}

// Draws the image centred on (x, y), colorized with `tint` (an alpha above 255 drawn as 255). Nothing
// for a missing image or an alpha of 0 or less.
void DrawTinted(Kivo::Graphics& g, const ImageRef* image, float x, float y, const Kivo::Color& tint);

// An image that drifts and fades out: trails, starbursts, spores, magnet shadows and arc sparks.
class SpriteParticle : public BoardEffect {
public:
    SpriteParticle(MoltrixApp& app, const ImageRef* image, float x, float y, int alpha, int fade);

    // A moving atom's trail at its position.
    [[nodiscard]] static std::unique_ptr<SpriteParticle> Trail(MoltrixApp& app, const Atom& atom);
    // The burst where a move ended.
    [[nodiscard]] static std::unique_ptr<SpriteParticle> Starburst(MoltrixApp& app, FieldPoint centre);
    // A spore breathed out by a biohazard, 25 pixels out in a random direction and drifting on.
    [[nodiscard]] static std::unique_ptr<SpriteParticle> Spore(MoltrixApp& app, const Atom& atom);
    // The five fading shadows of an atom the magnet moved by (dx, dy) cells.
    static void AddMagnetTrail(MoltrixApp& app, EffectList& effects, const Atom& atom, int dx, int dy);

    bool Update() override;
    void Draw(Kivo::Graphics& g) override;

    const ImageRef* image; // owned by the image pool; nothing is drawn without one
    int alpha;             // the tint's alpha
    int fade;              // alpha lost per tick; the particle ends at 0
};

// A coloured dot of the fusion that moves and fades; brighter than opaque at first, drawn opaque then.
class TintedSpark : public BoardEffect {
public:
    TintedSpark(MoltrixApp& app, float x, float y, AtomColor color, float vx, float vy);

    bool Update() override;
    void Draw(Kivo::Graphics& g) override;

    AtomColor color;
    int life = 350; // falls by 4 per tick; the spark ends below 0
};

// The white flash of a destroyed atom, opaque until its value falls below 176.
class NukeFlash : public BoardEffect {
public:
    NukeFlash(MoltrixApp& app, float x, float y);

    bool Update() override;
    void Draw(Kivo::Graphics& g) override;

    int value = 255; // falls by 2 per tick; the flash ends at 0
};

// The points a molecule scored, rising from where it was made.
class FloatingText : public BoardEffect {
public:
    // `at` in play-field pixels.
    FloatingText(MoltrixApp& app, FieldPoint at, int points, AtomColor color);

    bool Update() override;
    void Draw(Kivo::Graphics& g) override;

    std::string text; // "+" and the points
    AtomColor color;
    int life = 350;    // falls by 2 per tick; opaque above 255, the text ends at 0
    int halfWidth = 0; // the text is centred on x
};

// Draws the play field's grid sparks with their tails, in play-field pixels.
void DrawGridSparks(Kivo::Graphics& g, const MoltrixApp& app, const std::vector<GridSpark>& sparks);
