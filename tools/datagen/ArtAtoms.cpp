/*
 * Computes the pictures of atoms, bonus molecules, explosions and related effects from distance
 * shapes, glows and noise. Each painter starts from an empty canvas and returns it; the sheets are
 * built by drawing every cel on a canvas of its own and copying it to its column and row, so a
 * glow cannot spill into the neighbouring cel. Within a cel the order of calls decides what covers
 * what: shadows and outlines come first, highlights last. Noise uses fixed seeds, and the painters
 * share only constant tables, so they can be called in any order.
 */
#include "tools/datagen/Art.h"
#include "tools/datagen/Dsp.h"

#include <cmath>

namespace Datagen {
namespace {

// Side of a square cel in pixels. The atom centre below works out at (27, 26), so a sphere of
// radius 20.5 spans 6.5 to 47.5 across and 5.5 to 46.5 down, which leaves a margin for shadow and
// glow inside the kept area.
constexpr int CEL = 55;
// Atom cels keep their picture in the 50 × 50 area that the loader's trim at (+2, +1) keeps.
constexpr float AX = 2 + 25, AY = 1 + 25, AR = 20.5f;

// Indexed directly by kind, 0 to 11. Higher kinds are bonus molecules and take their colour from
// the power table instead.
const int KIND_RGB[12][3] = {{255, 0, 0},   {0, 255, 0},     {255, 255, 0},   {150, 150, 255},
                             {255, 0, 255}, {252, 134, 0},   {255, 189, 189}, {228, 235, 142},
                             {20, 20, 20},  {160, 160, 241}, {160, 241, 160}, {192, 192, 192}};
// Indexed by power, 0 to 4, in the same order as the cases of PowerEmblem and Satellite;
// reordering one means reordering all three.
const int POWER_RGB[5][3] = {
    {255, 110, 18}, {23, 233, 252}, {255, 172, 254}, {228, 228, 228}, {100, 255, 100}};

// The sphere colour of a kind: the table colour, lifted a little where it is too dark to light.
Rgba SphereColour(int kind) {
    Rgba c = KindColour(kind);
    // The table holds 20, 20, 20 for kind 8, which leaves shading almost no range. Only the
    // painted sphere is lifted; KindColour still returns the table colour.
    if (kind == 8)
        return Rgb(58, 52, 70);
    return c;
}

void AtomShadow(Canvas& c, float cx, float cy, float r) {
    c.Shadow(Circle(cx, cy + 1, r * 0.95f), 2.0f, 3.0f, 3.0f, 0.45f);
}

// A glossy sphere with a faint halo: the atom as it sits on the grid.
void PlainAtom(Canvas& c, float cx, float cy, int kind) {
    AtomShadow(c, cx, cy, AR);
    // Kind 11 is a mirror, drawn as in PaintChromiumAtom, so its table colour plays no part here.
    // TexturedAtom still uses that colour for the marbling it lays on top.
    if (kind == 11)
        c.MirrorSphere(cx, cy, AR);
    else
        c.Sphere(cx, cy, AR, SphereColour(kind));
}

// The spinning cel: the same sphere with a marbled core whose swirls show the rotation.
void TexturedAtom(Canvas& c, float cx, float cy, int kind) {
    PlainAtom(c, cx, cy, kind);
    Rgba base = SphereColour(kind);
    c.Shape(Circle(cx, cy, AR * 0.82f), [&](float x, float y) {
        float dx = (x - cx) / AR, dy = (y - cy) / AR;
        float ang = std::atan2(dy, dx), rad = std::sqrt(dx * dx + dy * dy);
        // Three arms, wound by the distance from the centre. The factor on the angle must stay a
        // whole number, or a seam would show on the left where atan2 jumps from pi to -pi.
        float swirl = 0.5f + 0.5f * std::sin(ang * 3.0f + rad * 7.0f);
        float n = Fractal(x * 0.18f, y * 0.18f, uint32_t(kind + 5), 3);
        float v = swirl * 0.6f + n * 0.4f;
        Rgba light = Mix(base, Rgb(255, 255, 255), 0.55f);
        Rgba dark = Scale(base, 0.45f);
        Rgba m = Mix(dark, light, v);
        // The marbling is translucent so that the sphere's shading shows through: opacity is 0.55
        // at the centre and falls to about 0.33 at the rim of the core, where rad is 0.82.
        m.a = 0.55f * (1.0f - rad * rad * 0.6f);
        return m;
    });
    // Keep the gloss on top of the core.
    float hx = cx - AR * 0.38f, hy = cy - AR * 0.45f;
    c.Shape(Ellipse(hx, hy, AR * 0.35f, AR * 0.22f), [&](float x, float y) {
        // d is 0 in the middle of the highlight and 1 on its rim, so the white fades out instead
        // of ending in a hard edge.
        float d = std::hypot((x - hx) / (AR * 0.35f), (y - hy) / (AR * 0.22f));
        return Rgba{1, 1, 1, 0.55f * (1.0f - d)};
    });
}

void GlowAtom(Canvas& c, float cx, float cy, Rgba colour) {
    c.Glow(Circle(cx, cy, AR * 0.55f), Rgba{colour.r, colour.g, colour.b, 0.9f}, 9.0f);
    c.Glow(Circle(cx, cy, AR * 0.2f), Rgba{1, 1, 1, 0.8f}, 6.0f);
}

// The power emblems on the bonus molecules.
void PowerEmblem(Canvas& c, float cx, float cy, float s, int power, Rgba ink) {
    // Every emblem is scaled by s, roughly its half-size, and drawn around (cx, cy), so the same
    // code serves the small emblem on a molecule and the large flash in PaintElemental.
    switch (power) {
    case 0: { // flame
        std::vector<std::pair<float, float>> pts;
        for (int i = 0; i <= 40; ++i) {
            float t = float(i) / 40.0f * float(TWO_PI);
            float r = s * (0.55f + 0.45f * std::pow(std::fabs(std::sin(t / 2)), 3.0f));
            float y = -std::cos(t) * r * 1.15f;
            float x = std::sin(t) * r * 0.7f * (1.0f - 0.35f * std::max(0.0f, -std::cos(t)));
            pts.push_back({cx + x, cy + y * 0.9f + s * 0.1f});
        }
        c.Shape(Polygon(pts), ink);
        c.Shape(Ellipse(cx, cy + s * 0.3f, s * 0.28f, s * 0.38f), Rgb(255, 250, 200));
        break;
    }
    case 1: { // snow crystal
        // Three strokes through the centre, 60 degrees apart, make six arms.
        for (int k = 0; k < 3; ++k) {
            float a = float(k) * float(PI) / 3.0f;
            float dx = std::cos(a) * s, dy = std::sin(a) * s;
            c.Line(cx - dx, cy - dy, cx + dx, cy + dy, s * 0.22f, ink);
            // e picks one of the two opposite arms. It flips both the branch's root, at 0.6 of the
            // arm, and its direction, so both ends carry twigs that point outwards, 0.8 radians to
            // either side of the arm.
            for (int e = -1; e <= 1; e += 2) {
                float bx = cx + e * dx * 0.6f, by = cy + e * dy * 0.6f;
                c.Line(bx, by, bx + e * (std::cos(a + 0.8f) * s * 0.35f),
                       by + e * (std::sin(a + 0.8f) * s * 0.35f), s * 0.14f, ink);
                c.Line(bx, by, bx + e * (std::cos(a - 0.8f) * s * 0.35f),
                       by + e * (std::sin(a - 0.8f) * s * 0.35f), s * 0.14f, ink);
            }
        }
        break;
    }
    case 2: // lightning bolt
        c.Shape(Polygon({{cx + s * 0.25f, cy - s},
                         {cx - s * 0.55f, cy + s * 0.1f},
                         {cx - s * 0.05f, cy + s * 0.1f},
                         {cx - s * 0.3f, cy + s},
                         {cx + s * 0.55f, cy - s * 0.15f},
                         {cx + s * 0.05f, cy - s * 0.15f}}),
                ink);
        break;
    case 3: // whirlwind
        // Three flat loops stacked from top to bottom, at -0.6 s, 0 and +0.6 s. They narrow from s
        // to 0.75 s to 0.5 s and drift slightly to the right, which gives the funnel.
        for (int k = 0; k < 3; ++k) {
            float y = cy - s * 0.6f + float(k) * s * 0.6f;
            float w = s * (1.0f - 0.25f * float(k));
            c.Shape(Ring(Ellipse(cx + float(k) * s * 0.08f, y, w, s * 0.2f), s * 0.09f), ink);
        }
        break;
    default: // ether: a ghostly eye of three orbits
        for (int k = 0; k < 3; ++k) {
            float a = float(k) * float(PI) / 3.0f;
            // The sample point is turned into the orbit's own axes, u along its length and v
            // across, and measured against an unrotated ellipse at the origin. An ellipse looks
            // the same after half a turn, so three steps of 60 degrees spread the orbits evenly.
            c.Shape(Ring(
                        [=](float x, float y) {
                            float dx = x - cx, dy = y - cy;
                            float u = dx * std::cos(a) + dy * std::sin(a),
                                  v = -dx * std::sin(a) + dy * std::cos(a);
                            return Ellipse(0, 0, s, s * 0.38f)(u, v);
                        },
                        s * 0.07f),
                    ink);
        }
        c.Shape(Circle(cx, cy, s * 0.22f), ink);
        break;
    }
}

// The satellites give each power its own outline: flames, ice crystals, stars, swirls, wisps.
void Satellite(Canvas& c, float x, float y, float r, int power, float angle, Rgba colour) {
    // (ux, uy) points outwards along the angle and (px, py) is the same vector turned a quarter.
    // Shapes written in these two directions keep facing away from the molecule wherever the
    // satellite sits.
    float ux = std::cos(angle), uy = std::sin(angle), px = -uy, py = ux;
    Sdf shape;
    switch (power) {
    case 0: // a flame licking outwards
        shape = Union(Circle(x, y, r * 0.8f), Polygon({{x + px * r * 0.8f, y + py * r * 0.8f},
                                                       {x + ux * r * 1.7f, y + uy * r * 1.7f},
                                                       {x - px * r * 0.8f, y - py * r * 0.8f}}));
        break;
    case 1: // a diamond of ice
        shape = Polygon({{x + ux * r * 1.5f, y + uy * r * 1.5f},
                         {x + px * r, y + py * r},
                         {x - ux * r * 1.2f, y - uy * r * 1.2f},
                         {x - px * r, y - py * r}});
        break;
    case 2: { // a four-pointed spark
        std::vector<std::pair<float, float>> pts;
        for (int k = 0; k < 8; ++k) {
            float a = angle + float(k) * float(PI) / 4.0f;
            // Even corners reach 1.5 r and odd ones only 0.45 r, so eight corners give four
            // points, the first of them facing outwards.
            float rr = (k % 2) ? r * 0.45f : r * 1.5f;
            pts.push_back({x + std::cos(a) * rr, y + std::sin(a) * rr});
        }
        shape = Polygon(pts);
        break;
    }
    case 3: // a curl of wind
        shape = Subtract(Circle(x, y, r * 1.1f), Circle(x + px * r * 0.5f, y + py * r * 0.5f, r * 0.75f));
        break;
    default: // a ghostly wisp
        shape = Ring(Circle(x, y, r * 0.9f), r * 0.3f);
        break;
    }
    // Subtracting 1 from the distance grows the shape by a pixel. Drawn before the coloured shape,
    // this leaves a dark outline that separates the satellite from the core behind it.
    c.Shape([&](float sx, float sy) { return shape(sx, sy) - 1.0f; }, Rgba{0, 0, 0, 0.35f});
    c.Shape(shape, [&](float sx, float sy) {
        // A highlight centred 0.4 r up and to the left. It is 1 there and falls with the squared
        // distance to 0 at about 1.41 r, so the colour goes from 60 percent white to the plain
        // darkened tone.
        float k = std::clamp(
            1.0f - ((sx - x + r * 0.4f) * (sx - x + r * 0.4f) + (sy - y + r * 0.4f) * (sy - y + r * 0.4f)) /
                       (r * r * 2.0f),
            0.0f, 1.0f);
        return Mix(Scale(colour, 0.75f), Rgb(255, 255, 255), k * 0.6f);
    });
}

// A bonus molecule: a faceted core in the power's colour with 1-3 satellites by level.
void BonusAtom(Canvas& c, float cx, float cy, int power, int level, bool glowCel, int variant) {
    Rgba colour = PowerColour(power);
    // The glow cel depends on the power alone; level and variant make no difference to it.
    if (glowCel) {
        GlowAtom(c, cx, cy, colour);
        return;
    }
    AtomShadow(c, cx, cy, AR);
    // Levels 0, 1 and 2 give one, two and three satellites.
    const int satellites = level + 1;
    for (int i = 0; i < satellites; ++i) {
        // The first satellite sits straight up, because y grows downwards, and the rest are spread
        // evenly: level 2 gives -90, 30 and 150 degrees. Each variant turns the whole set by 0.35
        // radians, about 20 degrees, so the two cels differ. The later satellite loop repeats this
        // formula and must stay identical, or the spheres would leave their rods.
        float a = float(TWO_PI) * float(i) / float(satellites) - float(PI) / 2 + float(variant) * 0.35f;
        float sx = cx + std::cos(a) * AR * 0.82f, sy = cy + std::sin(a) * AR * 0.82f;
        c.Line(cx, cy, sx, sy, 3.0f, Rgb(220, 220, 230));
    }
    // The core grows with the level, from about 16 to 17 to 18 pixels, and covers the inner ends
    // of the rods drawn before it. The satellites, centred 16.8 pixels out, are drawn afterwards
    // and overlap its rim.
    float core = AR * (0.78f + 0.05f * float(level));
    if (power == 4)
        c.Sphere(cx, cy, core, Rgba{colour.r, colour.g, colour.b, 0.8f}, 1.3f);
    else
        c.Sphere(cx, cy, core, colour);
    PowerEmblem(c, cx, cy, core * 0.55f, power, Rgba{1, 1, 1, 0.85f});
    for (int i = 0; i < satellites; ++i) {
        float a = float(TWO_PI) * float(i) / float(satellites) - float(PI) / 2 + float(variant) * 0.35f;
        float sx = cx + std::cos(a) * AR * 0.82f, sy = cy + std::sin(a) * AR * 0.82f;
        Satellite(c, sx, sy, 4.5f + 0.7f * float(level), power, a, Mix(colour, Rgb(255, 255, 255), 0.35f));
    }
    if (level == 2)
        c.Shape(Ring(Circle(cx, cy, AR + 1.0f), 1.0f), Rgba{1.0f, 0.95f, 0.6f, 0.8f});
}

} // namespace

// Accepts kinds 0 to 26. From 12 on, three consecutive kinds share one power, one for each level:
// kind 20 gives (20 - 12) / 3 = 2.
Rgba KindColour(int kind) {
    if (kind >= 12)
        return PowerColour((kind - 12) / 3);
    return Rgb(KIND_RGB[kind][0], KIND_RGB[kind][1], KIND_RGB[kind][2]);
}

// The power must be 0 to 4, since it indexes the table directly.
Rgba PowerColour(int power) {
    return Rgb(POWER_RGB[power][0], POWER_RGB[power][1], POWER_RGB[power][2]);
}

Canvas PaintAtoms() {
    // One row per kind and three columns: the spinning cel, the resting cel and the glow.
    Canvas sheet(3 * CEL, 27 * CEL);
    for (int kind = 0; kind < 27; ++kind)
        for (int cel = 0; cel < 3; ++cel) {
            Canvas c(CEL, CEL);
            if (kind < 12) {
                if (cel == 0)
                    TexturedAtom(c, AX, AY, kind);
                else if (cel == 1)
                    PlainAtom(c, AX, AY, kind);
                else
                    GlowAtom(c, AX, AY, kind == 11 ? Rgb(230, 235, 255) : SphereColour(kind));
            } else {
                // The inverse of numbering kinds as 12 + 3 * power + level: kind 20 is power 2 at
                // level 2. The column doubles as the variant, so cels 0 and 1 show the satellites
                // at two angles.
                int power = (kind - 12) / 3, level = (kind - 12) % 3;
                BonusAtom(c, AX, AY, power, level, cel == 2, cel);
            }
            // Glows and shadows fade out at the edge of the kept area rather than being cut there.
            Canvas keep(CEL, CEL);
            // This box lies 1.5 pixels inside the kept area on every side, and its soft edge does
            // the fading. The mask has to be applied before the cel is copied into the sheet.
            keep.Shape(RoundBox(3.5f, 2.5f, 47, 47, 6), Rgb(255, 255, 255), 3.0f);
            c.MaskWith(keep);
            sheet.Draw(c, cel * CEL, kind * CEL);
        }
    return sheet;
}

Canvas PaintAtomMask() {
    // The round backing the spinning atoms are drawn on; its alpha keeps their outline round.
    Canvas c(50, 50);
    // Half a pixel wider than the sphere. The centre (25, 25) is the atom centre (27, 26) after
    // the loader's trim of (2, 1), so this picture lines up with the trimmed cels.
    c.Shape(Circle(25, 25, AR + 0.5f), Rgb(24, 24, 32));
    return c;
}

Canvas PaintPreatom() {
    // A preview: a hollow shimmer of energy where an atom is about to appear.
    Canvas c(50, 50);
    c.Glow(Ring(Circle(25, 25, 16), 1.2f), Rgba{0.55f, 0.85f, 1.0f, 0.9f}, 3.5f);
    for (int k = 0; k < 3; ++k) {
        float a = float(k) * float(PI) / 3.0f;
        // The same construction as the ether emblem: one ellipse measured in axes turned by 0, 60
        // and 120 degrees.
        c.Shape(Ring(
                    [=](float x, float y) {
                        float dx = x - 25, dy = y - 25;
                        float u = dx * std::cos(a) + dy * std::sin(a),
                              v = -dx * std::sin(a) + dy * std::cos(a);
                        return Ellipse(0, 0, 18, 6)(u, v);
                    },
                    0.6f),
                Rgba{0.8f, 0.95f, 1.0f, 0.7f});
    }
    c.Glow(Circle(25, 25, 3), Rgba{1, 1, 1, 1}, 4.0f);
    return c;
}

Canvas PaintChromiumAtom() {
    Canvas c(50, 50);
    // Painted at the trimmed size, hence the centre (25, 25) instead of AX and AY.
    AtomShadow(c, 25, 25, AR);
    c.MirrorSphere(25, 25, AR);
    c.Shape(Ring(Circle(25, 25, AR - 0.5f), 0.6f), Rgba{1, 1, 1, 0.5f});
    return c;
}

Canvas PaintGameIcon(int size) {
    // A fused square of four atoms on a dark tile: the game's moment of reward, readable at 16 px.
    Canvas c(size, size);
    // The layout is written for a 64 pixel tile and every length is multiplied by k. At 16 pixels
    // k is 0.25, and an atom has a radius of about 2.6 pixels.
    const float k = float(size) / 64.0f;
    c.Shape(RoundBox(1 * k, 1 * k, 62 * k, 62 * k, 12 * k), Rgb(22, 30, 52));
    // The outline stops thinning at 0.6, which takes effect below 32 pixels; at 16 it would
    // otherwise shrink to 0.3 and all but vanish.
    c.Shape(Ring(RoundBox(1.5f * k, 1.5f * k, 61 * k, 61 * k, 12 * k), std::max(0.6f, 1.2f * k)),
            Rgb(90, 130, 200, 200));
    c.Glow(RoundBox(18 * k, 18 * k, 28 * k, 28 * k, 6 * k), Rgb(120, 220, 255, 150), 10 * k);
    const float centres[4][2] = {{21, 21}, {43, 21}, {21, 43}, {43, 43}};
    for (int i = 0; i < 4; ++i) {
        const float cx = centres[i][0] * k, cy = centres[i][1] * k;
        c.Shadow(Circle(cx, cy + 1 * k, 10 * k), 1.0f * k, 1.5f * k, 1.5f * k, 0.45f);
        c.Sphere(cx, cy, 10.5f * k, SphereColour(0));
    }
    return c;
}

Canvas PaintAdjacentReflections() {
    // Cels 0-3: the glint a neighbour casts on a chromium atom from above, right, below and left.
    Canvas sheet(4 * CEL, CEL);
    // Unit vectors towards the neighbour with y growing downwards, so (0, -1) is above. Their
    // order fixes the cel numbers.
    const float dirs[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (int d = 0; d < 4; ++d) {
        Canvas c(CEL, CEL);
        float dx = dirs[d][0], dy = dirs[d][1];
        c.Shape(Circle(AX, AY, AR - 1), [=](float x, float y) {
            float nx = (x - AX) / AR, ny = (y - AY) / AR;
            float facing = nx * dx + ny * dy;
            // Nothing shows until the surface lies 0.35 of a radius towards the neighbour, and
            // full strength comes at 0.95, close to the rim. Squaring k softens the start: facing
            // 0.65 gives k = 0.5 and an opacity of about 0.21.
            float k = std::clamp((facing - 0.35f) / 0.6f, 0.0f, 1.0f);
            return Rgba{1, 1, 1, k * k * 0.85f};
        });
        sheet.Draw(c, d * CEL, 0);
    }
    return sheet;
}

Canvas PaintColorize(int pattern) {
    // Greyscale patterns subtracted from three atom kinds so they read apart without colour.
    Canvas c(50, 50);
    // Black subtracts nothing, so the atom keeps its colour wherever no pattern is painted over
    // this ground.
    c.Fill(Rgb(0, 0, 0));
    auto grey = [](float v) { return Rgba{v, v, v, 1.0f}; };
    if (pattern == 0) {
        c.Shape(Circle(25, 25, 20), [&](float x, float y) {
            float dx = x - 25, dy = y - 25;
            float a = std::atan2(dy, dx), r = std::hypot(dx, dy);
            // The doubled angle gives two arms and the distance term bends them into a spiral. The
            // third power below thins the bright arms and widens the dark gaps.
            float s = 0.5f + 0.5f * std::sin(a * 2.0f - r * 0.45f);
            return grey(std::pow(s, 3.0f) * 0.55f);
        });
    } else if (pattern == 1) {
        // The outline runs left to right along the lower edge and back along the upper one, which
        // lies 6 pixels higher at every corner (32 against 26, 18 against 12). Going back in
        // reverse order keeps the polygon from crossing itself.
        std::vector<std::pair<float, float>> zig;
        for (int i = 0; i <= 8; ++i)
            zig.push_back({5.0f + 5.0f * float(i), (i % 2) ? 18.0f : 32.0f});
        for (int i = 8; i >= 0; --i)
            zig.push_back({5.0f + 5.0f * float(i), (i % 2) ? 12.0f : 26.0f});
        c.Shape(Polygon(zig), grey(0.5f));
        // Paints black over everything more than 20 pixels from the centre, trimming the band to
        // the atom. The outer radius of 40 is enough, as the corners are about 35 pixels away.
        // This must follow the band.
        c.Shape(Subtract(Circle(25, 25, 40), Circle(25, 25, 20)), grey(0.0f));
    } else {
        // The cutting circle is shifted up and to the right, which leaves a crescent that is
        // thickest at the lower left.
        c.Shape(Subtract(Circle(25, 25, 16), Circle(31, 21, 13)), grey(0.55f));
    }
    return c;
}

Canvas PaintElectron() {
    Canvas c(13, 13);
    c.Glow(Circle(6.5f, 6.5f, 1.5f), Rgba{0.6f, 0.9f, 1.0f, 1.0f}, 3.0f);
    c.Shape(Circle(6.5f, 6.5f, 1.8f), Rgb(255, 255, 255));
    return c;
}

Canvas PaintGridbug() {
    Canvas c(7, 7);
    c.Glow(Circle(3.5f, 3.5f, 0.8f), Rgba{1, 1, 1, 1}, 2.2f);
    return c;
}

Canvas PaintBiohazard() {
    // Six frames of the turning biohazard sign (the sign repeats every 120 degrees).
    Canvas sheet(6 * CEL, CEL);
    for (int f = 0; f < 6; ++f) {
        Canvas c(CEL, CEL);
        // Steps of 20 degrees: frame 5 stands at 100, and the next step, 120, looks like frame 0,
        // so the loop has no jump.
        float rot = float(f) * 20.0f * float(PI) / 180.0f;
        // Three crescents opening outwards, a broken ring through them and a hole at the hub.
        Sdf sign = [=](float x, float y) {
            float dx = x - AX, dy = y - AY;
            // Start values larger than any distance in the cel, so that the first min replaces
            // them.
            float lobes = 1e9f, cuts = 1e9f, slits = 1e9f;
            for (int k = 0; k < 3; ++k) {
                float a = rot + float(k) * float(TWO_PI) / 3.0f - float(PI) / 2;
                float ux = std::cos(a), uy = std::sin(a);
                lobes = std::min(lobes, std::hypot(dx - ux * 8.5f, dy - uy * 8.5f) - 10.5f);
                // The cutting discs are smaller than the lobes but sit further out, reaching 21
                // pixels against 19, so each lobe is left open at its outer side.
                cuts = std::min(cuts, std::hypot(dx - ux * 13.5f, dy - uy * 13.5f) - 7.5f);
                slits = std::min(slits, Capsule(AX, AY, AX + ux * 5.5f, AY + uy * 5.5f, 0.9f)(x, y));
            }
            float r = std::hypot(dx, dy);
            float ring = std::fabs(r - 11.5f) - 1.8f;
            // On signed distances min joins two shapes, max intersects them and a minus sign turns
            // one inside out. This is the lobes without the cuts, joined with the ring; the ring
            // is interrupted within 1.2 pixels of each cut's edge, which makes the gaps.
            float body = std::min(std::max(lobes, -cuts), std::max(ring, 1.2f - std::fabs(cuts)));
            // The hub hole and the slits come off last so that they pass through lobes and ring
            // alike.
            return std::max(std::max(body, -(r - 3.2f)), -slits);
        };
        // The sign grown by 1.6 pixels and drawn first serves as a dark outline.
        c.Shape([&](float x, float y) { return sign(x, y) - 1.6f; }, Rgba{0, 0, 0, 0.75f});
        c.Shape(sign, Rgb(255, 214, 0));
        sheet.Draw(c, f * CEL, 0);
    }
    return sheet;
}

Canvas PaintBioCountdown() {
    Canvas sheet(6 * 15, 20);
    // The column equals the digit shown, 0 to 5.
    for (int d = 0; d < 6; ++d) {
        Canvas c(15, 20);
        c.Shape(RoundBox(0.5f, 0.5f, 14, 19, 4), Rgba{0.1f, 0.05f, 0.0f, 0.85f});
        c.Shape(Ring(RoundBox(0.5f, 0.5f, 14, 19, 4), 0.7f), Rgb(255, 214, 0));
        c.TextCentred(FONT_SANS_BOLD, 15, 7.5f, 15.5f, std::to_string(d), Rgb(255, 230, 60));
        sheet.Draw(c, d * 15, 0);
    }
    return sheet;
}

Canvas PaintBadRing() {
    Canvas sheet(2 * 48, 49);
    for (int f = 0; f < 2; ++f) {
        Canvas c(48, 49);
        // The second frame is thicker and brighter than the first, so alternating the two makes
        // the ring pulse.
        float w = f ? 2.2f : 1.4f;
        c.Glow(Ring(Circle(24, 24.5f, 20), w), Rgba{1.0f, 0.2f, 0.1f, f ? 0.9f : 0.55f}, f ? 4.0f : 2.5f);
        c.Shape(Ring(Circle(24, 24.5f, 20), w), Rgb(255, 80, 60, f ? 255 : 200));
        sheet.Draw(c, f * 48, 0);
    }
    return sheet;
}

Canvas PaintBonusFrame() {
    // The bonus pattern window: a 5 × 5 lit grid with centres at (30 + 20 c, 30 + 20 r).
    Canvas c(140, 140);
    c.Shape(RoundBox(2, 2, 132, 136, 10),
            [](float, float y) { return Mix(Rgb(90, 94, 104), Rgb(40, 42, 50), y / 140); });
    c.Shape(Ring(RoundBox(2, 2, 132, 136, 10), 1.2f), Rgb(160, 166, 180));
    c.Shape(RoundBox(16, 16, 108, 108, 5), Rgb(8, 16, 26));
    // Six lines enclose five cells. They stand at 20, 40 and so on to 120, so the first cell runs
    // from 20 to 40 and has its centre at 30.
    for (int i = 0; i <= 5; ++i) {
        c.FillRect(20 + 20 * i, 20, 1, 100, Rgba{0.2f, 0.6f, 0.9f, 0.35f});
        c.FillRect(20, 20 + 20 * i, 100, 1, Rgba{0.2f, 0.6f, 0.9f, 0.35f});
    }
    c.Glow(Ring(RoundBox(16, 16, 108, 108, 5), 0.5f), Rgba{0.3f, 0.8f, 1.0f, 0.6f}, 2.0f);
    for (float x : {8.0f, 128.0f})
        for (float y : {8.0f, 130.0f})
            c.Sphere(x, y, 2.5f, Rgb(200, 200, 210));
    c.TextCentred(FONT_CONDENSED_BOLD, 9, 70, 13, "BONUS PATTERN", Rgb(255, 230, 120));
    return c;
}

Canvas PaintStarburst() {
    Canvas c(64, 64);
    for (int k = 0; k < 12; ++k) {
        float a = float(k) * float(TWO_PI) / 12.0f;
        // Long and short rays alternate, 29 and 18 pixels, and stay inside the 32 pixels between
        // centre and edge.
        float len = (k % 2) ? 18.0f : 29.0f;
        c.Glow(Capsule(32, 32, 32 + std::cos(a) * len, 32 + std::sin(a) * len, 0.6f), Rgba{1, 1, 0.85f, 0.8f},
               2.0f);
    }
    c.Glow(Circle(32, 32, 4), Rgba{1, 1, 1, 1}, 6.0f);
    return c;
}

Canvas PaintSpark(int size) {
    Canvas c(size, size);
    float m = float(size) / 2;
    // Core and glow are fractions of the size, so every size gives the same spark: at 10 pixels
    // the radius is 0.8 and the glow 2.8.
    c.Glow(Circle(m, m, float(size) * 0.08f), Rgba{1, 1, 1, 1}, float(size) * 0.28f);
    return c;
}

Canvas PaintNukeFlash() {
    Canvas c(128, 128);
    c.Glow(Circle(64, 64, 8), Rgba{1.0f, 0.95f, 0.8f, 1.0f}, 30.0f);
    for (int k = 0; k < 8; ++k) {
        float a = float(k) * float(PI) / 4.0f + 0.2f;
        c.Glow(Capsule(64, 64, 64 + std::cos(a) * 56, 64 + std::sin(a) * 56, 0.5f), Rgba{1, 1, 1, 0.5f},
               3.0f);
    }
    return c;
}

namespace {

// One frame of a fireball: hot core, flame fringe, then smoke, all broken up by noise.
Canvas Fireball(int size, float t, uint32_t seed, bool mushroom) {
    // t runs from 0 at the first frame to 1 at the last. The shader works in coordinates where the
    // picture's edges lie at -1 and 1, so the frame size does not affect the form.
    Canvas c(size, size);
    float m = float(size) / 2;
    // A distance of -1 everywhere counts every pixel as inside, which leaves the outline and the
    // opacity entirely to the shader.
    c.Shape([](float, float) { return -1.0f; },
            [&](float x, float y) {
                float dx = (x - m) / m, dy = (y - m) / m;
                float r;
                if (mushroom) {
                    // A rising cap over a column of smoke.
                    float capY = 0.55f - 1.0f * t;
                    // The cap's centre rises from 0.55 below the middle to 0.45 above it, while
                    // its half-width grows from 0.35 to 0.8 and its half-height from 0.22 to 0.47.
                    // The result is 1 on the cap's rim.
                    float cap = std::hypot(dx / (0.35f + 0.45f * t), (dy - capY) / (0.22f + 0.25f * t));
                    // The factors of 10 end the column sharply: a tenth of a unit above the cap's
                    // centre or below 0.85 already adds 1, which puts the pixel outside.
                    float stem = std::fabs(dx) / (0.08f + 0.12f * t) + std::max(0.0f, capY - dy) * 10.0f +
                                 std::max(0.0f, dy - 0.85f) * 10.0f;
                    r = std::min(cap, std::max(stem, 0.0f));
                } else {
                    // The square root makes the ball burst out fast and then slow down: its radius
                    // is 0.25 at the start, 0.6 at a quarter of the time and 0.95 at the end.
                    r = std::hypot(dx, dy) / (0.25f + 0.7f * std::sqrt(t));
                }
                // Moving the sampling point with t makes the flames change from frame to frame,
                // while the constant seed keeps them part of one field.
                float n = Fractal(x * 0.09f + t * 3.0f, y * 0.09f - t * 2.0f, seed, 4);
                float d = r + (n - 0.5f) * 0.6f;
                if (d >= 1.0f)
                    return Rgba{};
                // Heat falls towards the rim and with time. At the very centre it is clamped to 1
                // in the first frame but only 0.32 in the last, so a late fireball is mostly dull
                // red and smoke.
                float heat = std::clamp((1.0f - d) * (1.3f - t * 1.1f) * 1.6f, 0.0f, 1.0f);
                Rgba smoke = Rgb(70, 62, 58);
                // The two ramps meet at a heat of 0.66, where both give practically the same
                // yellow, so no band shows. A new threshold needs new factors on both sides.
                Rgba fire = heat > 0.66f ? Mix(Rgb(255, 200, 60), Rgb(255, 255, 230), (heat - 0.66f) * 3)
                                         : Mix(Rgb(150, 40, 10), Rgb(255, 200, 60), heat * 1.5f);
                Rgba col = Mix(smoke, fire, std::clamp(heat * 1.8f, 0.0f, 1.0f));
                // The first factor softens the rim over the outer third. The second fades the
                // whole ball: full strength until t = 0.25, then down to a quarter in the last
                // frame.
                float alpha = std::clamp((1.0f - d) * 3.0f, 0.0f, 1.0f) * std::clamp(1.25f - t, 0.0f, 1.0f);
                col.a = alpha;
                return col;
            });
    return c;
}

} // namespace

Canvas PaintBigExplosion() {
    Canvas sheet(5 * 110, 4 * 110);
    // Dividing by 19 makes the twentieth frame land exactly on t = 1. Frames fill the sheet row by
    // row: frame 7 goes to column 2 of row 1, at (220, 110).
    for (int f = 0; f < 20; ++f)
        sheet.Draw(Fireball(110, float(f) / 19.0f, 211, false), (f % 5) * 110, (f / 5) * 110);
    return sheet;
}

Canvas PaintAtomicExplosion() {
    Canvas sheet(4 * 100, 4 * 100);
    for (int f = 0; f < 16; ++f)
        sheet.Draw(Fireball(100, float(f) / 15.0f, 223, true), (f % 4) * 100, (f / 4) * 100);
    return sheet;
}

Canvas PaintClouds() {
    Canvas sheet(6 * 100, 100);
    for (int f = 0; f < 6; ++f) {
        Canvas c(100, 100);
        // A seed for each cel, so these are six different clouds, not six stages of one.
        uint32_t seed = 300u + uint32_t(f);
        c.Shape([](float, float) { return -1.0f; },
                [&](float x, float y) {
                    float d = std::hypot(x - 50, y - 50) / 44.0f;
                    float n = Fractal(x * 0.06f, y * 0.06f, seed, 5);
                    // The first term is dense in the middle and reaches 0 at 44 pixels; the noise
                    // then adds or removes cover, which frays the outline.
                    float v = std::clamp((1.0f - d) * 1.6f + (n - 0.5f) * 1.2f, 0.0f, 1.0f);
                    float shade = 0.7f + 0.3f * (1.0f - y / 100.0f);
                    return Rgba{0.85f * shade, 0.85f * shade, 0.88f * shade, v * 0.9f};
                });
        sheet.Draw(c, f * 100, 0);
    }
    return sheet;
}

Canvas PaintFreeze() {
    // Frost over the play field, drawn additively: black where clear, icy light at the edges.
    Canvas c(450, 400);
    c.Shape([](float, float) { return -1.0f; },
            [](float x, float y) {
                // Distance to the nearest border of the field.
                float edge = std::min(std::min(x, 450 - x), std::min(y, 400 - y));
                float n = Fractal(x * 0.03f, y * 0.03f, 401, 5);
                // The sixth power leaves only narrow ridges where the product of the waves is near
                // 1, and the noise inside the waves bends those ridges out of a regular grid.
                float crystals = std::pow(
                    std::fabs(std::sin(x * 0.11f + n * 9.0f) * std::cos(y * 0.13f - n * 7.0f)), 6.0f);
                // With noise at its middle value, frost is full at the border, half at 35 pixels
                // and gone at 70; the noise makes that limit ragged.
                float frost = std::clamp(1.0f - edge / 70.0f + (n - 0.5f) * 0.8f, 0.0f, 1.0f);
                float v = std::clamp(frost * (0.55f + 0.45f * crystals) + crystals * 0.15f, 0.0f, 1.0f);
                // Strength is carried by the colour while alpha stays 1, because in additive
                // drawing black already leaves the field unchanged.
                return Rgba{0.55f * v, 0.8f * v, 1.0f * v, 1.0f};
            });
    return c;
}

Canvas PaintGeigerGlow() {
    Canvas c(80, 50);
    c.Glow(Ellipse(40, 30, 22, 10), Rgba{0.6f, 1.0f, 0.3f, 0.8f}, 10.0f);
    return c;
}

Canvas PaintAtomicBombSymbol() {
    Canvas c(64, 64);
    c.Shape(Circle(32, 32, 30), Rgb(255, 214, 0));
    c.Shape(Ring(Circle(32, 32, 30), 1.2f), Rgb(40, 30, 0));
    for (int k = 0; k < 3; ++k) {
        // Each blade spans 1.05 radians, about 60 degrees, and the first is centred straight up.
        // Three blades therefore leave gaps as wide as themselves.
        float a0 = float(k) * float(TWO_PI) / 3.0f - float(PI) / 2 - 0.52f, a1 = a0 + 1.05f;
        // The outline starts on the inner radius of 7, follows the outer arc at 26 and returns to
        // 7. The hub has a radius of 5, so a yellow ring of 2 pixels stays visible around it.
        std::vector<std::pair<float, float>> blade = {{32 + std::cos(a0) * 7, 32 + std::sin(a0) * 7}};
        for (int i = 0; i <= 10; ++i) {
            float a = a0 + (a1 - a0) * float(i) / 10.0f;
            blade.push_back({32 + std::cos(a) * 26, 32 + std::sin(a) * 26});
        }
        blade.push_back({32 + std::cos(a1) * 7, 32 + std::sin(a1) * 7});
        c.Shape(Polygon(blade), Rgb(20, 16, 10));
    }
    c.Shape(Circle(32, 32, 5), Rgb(20, 16, 10));
    return c;
}

Canvas PaintElemental() {
    // Per power (rows), sixteen frames of its emblem flaring up: the flash of a released power.
    Canvas sheet(16 * CEL, 5 * CEL);
    for (int p = 0; p < 5; ++p)
        for (int f = 0; f < 16; ++f) {
            Canvas c(CEL, CEL);
            float t = float(f) / 15.0f;
            // A quarter of a sine wave: the emblem grows from 10 to 22, quickly at first and then
            // easing out.
            float s = 10.0f + 12.0f * std::sin(t * float(PI) * 0.5f);
            c.Glow(Circle(27.5f, 27.5f, s * 0.5f), Rgba{1, 1, 1, 0.7f * (1 - t * 0.5f)}, 8.0f);
            PowerEmblem(c, 27.5f, 27.5f, s, p, Rgba{1, 1, 1, 1.0f - t * 0.3f});
            sheet.Draw(c, f * CEL, p * CEL);
        }
    return sheet;
}

Canvas PaintBonusLevels(bool nucleus) {
    // Per power (rows), 32 phases of the bonus molecule's orbit (the back half, with its electron
    // when it passes behind) or, for the nucleus sheet, the front half and the turning emblem.
    Canvas sheet(32 * 61, 5 * 61);
    for (int p = 0; p < 5; ++p) {
        Rgba colour = PowerColour(p);
        // Each power has its own tilt, so the orbits can be told apart by angle as well as by
        // colour.
        float tilt = 0.35f + 0.25f * float(p);
        for (int ph = 0; ph < 32; ++ph) {
            Canvas c(61, 61);
            float spin = float(ph) / 32.0f * float(TWO_PI);
            Sdf orbit = [=](float x, float y) {
                float dx = x - 30.5f, dy = y - 30.5f;
                float u = dx * std::cos(tilt) + dy * std::sin(tilt),
                      v = -dx * std::sin(tilt) + dy * std::cos(tilt);
                return std::fabs(Ellipse(0, 0, 28, 9)(u, v)) - 0.8f;
            };
            auto front = [=](float x, float y) {
                float dx = x - 30.5f, dy = y - 30.5f;
                float v = -dx * std::sin(tilt) + dy * std::cos(tilt);
                // v is the distance across the tilted orbit, and its positive side counts as the
                // near half.
                return v > 0;
            };
            Rgba ring = Mix(colour, Rgb(255, 255, 255), 0.5f);
            c.Shape(orbit, [&](float x, float y) {
                bool f = front(x, y);
                Rgba r = ring;
                // Keeps only the half that belongs to this sheet. The two sheets complement each
                // other, so the molecule can be drawn between them.
                r.a = (f == nucleus) ? 0.9f : 0.0f;
                return r;
            });
            // The electron's place on the flat ellipse, turned by the opposite of the rotation
            // used in orbit, so that it lands on the drawn line.
            float ex = std::cos(spin) * 28, ey = std::sin(spin) * 9;
            float px = 30.5f + ex * std::cos(tilt) - ey * std::sin(tilt);
            float py = 30.5f + ex * std::sin(tilt) + ey * std::cos(tilt);
            bool electronFront = std::sin(spin) > 0;
            // Puts the electron on exactly one of the two sheets in each phase: phase 8 has a sine
            // of 1 and goes to the front sheet, while phase 0 has 0 and counts as behind.
            if (electronFront == nucleus) {
                c.Glow(Circle(px, py, 1.5f), Rgba{ring.r, ring.g, ring.b, 1.0f}, 3.0f);
                c.Shape(Circle(px, py, 2.2f), Rgb(255, 255, 255));
            }
            if (nucleus) {
                float pulse = 0.5f + 0.5f * std::sin(spin);
                c.Glow(Circle(30.5f, 30.5f, 4), Rgba{colour.r, colour.g, colour.b, 0.25f + 0.2f * pulse},
                       6.0f);
            }
            sheet.Draw(c, ph * 61, p * 61);
        }
    }
    return sheet;
}

Canvas PaintMagnetSheet() {
    // Cels 0-3: the magnet pulling right, left, down and up; cels 4-7 the same, energised.
    Canvas sheet(8 * 77, 77);
    const float dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (int cel = 0; cel < 8; ++cel) {
        Canvas c(77, 77);
        // The remainder picks the direction, so cels 4 to 7 repeat the order of 0 to 3.
        float dx = dirs[cel % 4][0], dy = dirs[cel % 4][1];
        bool lit = cel >= 4;
        float cx = 38.5f, cy = 38.5f;
        // A horseshoe magnet at the far side of the pull, its poles facing the grid, and arrows
        // on the grid side pointing at it.
        Sdf shoe = [=](float x, float y) {
            // u runs along the pull, starting 12 pixels past the centre, and v runs across it. One
            // formula thus draws the magnet in all four directions.
            float u = (x - cx) * dx + (y - cy) * dy - 12.0f, v = -(x - cx) * dy + (y - cy) * dx;
            float ring = std::fabs(std::hypot(u - 4, v) - 15.0f) - 6.0f;
            // A ring 12 pixels thick, cut off where u drops below -4, which opens the horseshoe on
            // the side facing the arrows.
            return std::max(ring, -u - 4.0f);
        };
        c.Shadow(shoe, 2, 2, 2.5f, 0.5f);
        c.Shape(shoe, [=](float x, float y) {
            float u = (x - cx) * dx + (y - cy) * dy - 12.0f;
            // The ends of the horseshoe are pale metal and the rest is red. The limit of 3 is in
            // the same shifted u as the shape.
            return u < 3 ? Rgb(225, 225, 235) : Rgb(220, 40, 40);
        });
        for (int k = 0; k < 3; ++k) {
            // The arrows stand 6, 14 and 22 pixels behind the centre and fade with distance from
            // the magnet: 0.95, 0.75 and 0.55 when lit.
            float off = -6.0f - 8.0f * float(k);
            float ax = cx + dx * off, ay = cy + dy * off;
            float px = -dy, py = dx;
            c.Shape(
                Polygon({{ax + dx * 5, ay + dy * 5}, {ax + px * 5, ay + py * 5}, {ax - px * 5, ay - py * 5}}),
                Rgba{1.0f, 0.9f, 0.3f, lit ? 0.95f - 0.2f * float(k) : 0.45f - 0.1f * float(k)});
        }
        if (lit)
            c.Glow(shoe, Rgba{0.5f, 0.7f, 1.0f, 0.4f}, 4.0f);
        sheet.Draw(c, cel * 77, 0);
    }
    return sheet;
}

Canvas PaintMouseOver() {
    Canvas c(64, 64);
    c.Glow(Ring(Circle(32, 32, 25), 1.5f), Rgba{1, 1, 1, 0.8f}, 3.5f);
    for (int k = 0; k < 4; ++k) {
        // The extra quarter of pi puts the four dots on the diagonals.
        float a = float(k) * float(PI) / 2 + float(PI) / 4;
        float x = 32 + std::cos(a) * 27, y = 32 + std::sin(a) * 27;
        c.Shape(Circle(x, y, 2.5f), Rgb(255, 255, 255));
    }
    return c;
}

Canvas PaintMakeGroups() {
    // "Make groups of four": four red atoms in a square, an arrow, the molecule they become.
    Canvas c(200, 70);
    for (int i = 0; i < 4; ++i) {
        // The remainder gives the column and the quotient the row. Centres are 26 pixels apart
        // with a radius of 11, which leaves 4 pixels between atoms.
        float x = 20 + float(i % 2) * 26, y = 9 + float(i / 2) * 26;
        c.Sphere(x + 6, y + 13, 11, KindColour(0));
    }
    c.Shape(Polygon({{88, 30}, {112, 30}, {112, 22}, {128, 35}, {112, 48}, {112, 40}, {88, 40}}),
            Rgb(255, 255, 255));
    c.Glow(Circle(165, 35, 14), Rgba{1.0f, 0.3f, 0.3f, 0.7f}, 12.0f);
    c.Sphere(165, 35, 15, Mix(KindColour(0), Rgb(255, 255, 255), 0.2f));
    return c;
}

} // namespace Datagen
