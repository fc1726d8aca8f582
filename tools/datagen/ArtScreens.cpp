#include "tools/datagen/Art.h"
#include "tools/datagen/Dsp.h"

#include <cmath>

namespace Datagen {
namespace {

const Rgba STEEL = Rgb(205, 210, 220);
const Rgba WHITE = Rgb(255, 255, 255);

// An atom with three tilted orbits, as on the title and the icons.
void OrbitAtom(Canvas& c, float cx, float cy, float r, Rgba ring, float width) {
    for (int k = 0; k < 3; ++k) {
        float a = float(k) * float(PI) / 3.0f + 0.3f;
        c.Shape(Ring(
                    [=](float x, float y) {
                        float dx = x - cx, dy = y - cy;
                        float u = dx * std::cos(a) + dy * std::sin(a),
                              v = -dx * std::sin(a) + dy * std::cos(a);
                        return Ellipse(0, 0, r, r * 0.34f)(u, v);
                    },
                    width),
                ring);
    }
}

// Letters with a dark outline and a soft shadow (bold words on the board and screens).
void OutlinedText(Canvas& c, const FontFace& font, float size, float cx, float baseline,
                  const std::string& text, Rgba face, float outline) {
    Canvas layer(c.width, c.height);
    layer.TextCentred(font, size, cx, baseline, text, WHITE);
    Canvas shadow(c.width, c.height);
    for (int dy = -int(outline); dy <= int(outline); ++dy)
        for (int dx = -int(outline); dx <= int(outline); ++dx)
            if (dx * dx + dy * dy <= outline * outline)
                shadow.Draw(layer, dx, dy);
    Canvas tinted(c.width, c.height);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            Rgba s = shadow.Get(x, y);
            if (s.a > 0)
                tinted.Set(x, y, Rgba{0, 0, 0, s.a});
            Rgba l = layer.Get(x, y);
            if (l.a > 0) {
                float v = 1.0f - 0.35f * float(y % 64) / 64.0f;
                tinted.Blend(x, y, Rgba{face.r * v, face.g * v, face.b * v, 1.0f}, l.a);
            }
        }
    Canvas soft = tinted;
    soft.Blur(3);
    c.Draw(soft, 3, 4, 0.5f);
    c.Draw(tinted, 0, 0);
}

void Arrow(Canvas& c, float x0, float y0, float x1, float y1, float width, Rgba colour) {
    float dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
    float ux = dx / len, uy = dy / len, px = -uy, py = ux;
    float head = width * 2.2f;
    float bx = x1 - ux * head * 1.2f, by = y1 - uy * head * 1.2f;
    c.Shape(Union(Capsule(x0, y0, bx, by, width / 2),
                  Polygon({{x1, y1}, {bx + px * head, by + py * head}, {bx - px * head, by - py * head}})),
            colour);
}

} // namespace

Canvas PaintTitleScreen() {
    // The laboratory at night: a deep gradient, a glowing floor grid in perspective, a plasma
    // vortex and a great atom in the middle, leaving the logo, bar and texts room.
    Canvas c(640, 480);
    c.Shape([](float, float) { return -1.0f; },
            [](float x, float y) {
                float n = Fractal(x * 0.01f, y * 0.01f, 501, 4);
                float v = y / 480.0f;
                Rgba top = Rgb(8, 10, 40), bottom = Rgb(40, 8, 60);
                Rgba base = Mix(top, bottom, v);
                float nebula = std::pow(n, 2.0f) * 0.5f;
                return Rgba{base.r + nebula * 0.2f, base.g + nebula * 0.15f, base.b + nebula * 0.4f, 1.0f};
            });
    Rng rng(503);
    for (int i = 0; i < 140; ++i) {
        float x = float(rng.Uniform() * 640), y = float(rng.Uniform() * 300);
        c.Glow(Circle(x, y, 0.3f), Rgba{0.8f, 0.85f, 1.0f, float(0.3 + 0.5 * rng.Uniform())}, 1.2f);
    }
    // Floor grid.
    const float horizon = 300;
    for (int k = -12; k <= 12; ++k)
        c.Line(320 + float(k) * 8, horizon, 320 + float(k) * 90, 480, 1.2f, Rgba{0.2f, 1.0f, 0.6f, 0.35f});
    for (int k = 0; k < 9; ++k) {
        float y = horizon + 180.0f * std::pow(float(k) / 8.0f, 2.0f);
        c.FillRect(0, int(y), 640, 1, Rgba{0.2f, 1.0f, 0.6f, 0.3f});
    }
    // The vortex: spiral arms of light around the centre.
    c.Shape([](float, float) { return -1.0f; },
            [](float x, float y) {
                float dx = x - 320, dy = (y - 245) * 1.25f;
                float r = std::hypot(dx, dy), a = std::atan2(dy, dx);
                float arms = 0.5f + 0.5f * std::sin(a * 3.0f + r * 0.05f);
                float fall = std::exp(-r / 110.0f) * std::max(0.0f, 1.0f - r / 300.0f);
                float v = arms * fall;
                return Rgba{0.6f + 0.4f * v, 0.25f + 0.5f * v, 1.0f, std::clamp(v * 0.55f, 0.0f, 1.0f)};
            });
    c.Glow(Circle(320, 245, 40), Rgba{0.6f, 0.5f, 1.0f, 0.35f}, 40.0f);
    c.Sphere(320, 245, 38, Rgb(255, 70, 60));
    OrbitAtom(c, 320, 245, 95, Rgba{0.6f, 0.95f, 1.0f, 0.85f}, 1.6f);
    const float electrons[3][2] = {{228, 215}, {388, 320}, {360, 158}};
    for (auto [x, y] : electrons) {
        c.Glow(Circle(x, y, 2), Rgba{0.6f, 0.9f, 1.0f, 1.0f}, 6.0f);
        c.Shape(Circle(x, y, 3), WHITE);
    }
    // Smaller atoms drifting around it.
    const int kinds[6] = {1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 6; ++i) {
        float a = float(i) * 1.05f + 0.4f;
        float x = 320 + std::cos(a) * 200, y = 250 + std::sin(a) * 95;
        c.Sphere(x, y, 14.0f + float(i % 3) * 3, KindColour(kinds[i]));
    }
    return c;
}

Canvas PaintProgressBar() {
    Canvas c(332, 22);
    c.Shape(RoundBox(1, 1, 330, 20, 9), Rgb(10, 30, 10));
    c.Shape(RoundBox(3, 3, 326, 16, 7), [](float x, float y) {
        float k = 1.0f - std::fabs(y - 11) / 8.0f;
        float band = 0.85f + 0.15f * std::sin(x * 0.25f);
        return Rgba{0.2f * k, (0.55f + 0.45f * k) * band, 0.25f + 0.2f * k, 1.0f};
    });
    c.Shape(RoundBox(6, 4, 320, 5, 3), Rgba{1, 1, 1, 0.3f});
    c.Shape(Ring(RoundBox(1, 1, 330, 20, 9), 0.8f), Rgb(140, 255, 140));
    return c;
}

Canvas PaintMoltrixTitle() {
    // The logo in white, so that the title screen's gradient colours it: the word with an atom
    // for its O.
    Canvas c(608, 150);
    const FontFace& font = FONT_SANS_BOLD;
    const float size = 118, base = 118;
    const std::string left = "M", right = "LTRIX";
    float wl = Canvas::TextWidth(font, size, left), wr = Canvas::TextWidth(font, size, right);
    float oWidth = 92;
    float total = wl + oWidth + wr;
    float x = 304 - total / 2;
    Canvas letters(608, 150);
    letters.Text(font, size, x, base, left, WHITE);
    letters.Text(font, size, x + wl + oWidth, base, right, WHITE);
    float ocx = x + wl + oWidth / 2, ocy = base - 42;
    letters.Shape(Circle(ocx, ocy, 15), WHITE);
    OrbitAtom(letters, ocx, ocy, 44, WHITE, 4.0f);
    // A soft glow keeps the logo readable on any background (it recolours with the gradient).
    Canvas glow = letters;
    glow.Blur(5);
    c.Draw(glow, 0, 0, 0.6f);
    c.Draw(letters, 0, 0);
    return c;
}

Canvas PaintDeluxe() {
    Canvas c(250, 64);
    Canvas word(250, 64);
    word.TextCentred(FONT_SERIF_BOLD_ITALIC, 50, 125, 48, "Deluxe", WHITE);
    Canvas glow = word;
    glow.Blur(4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 250; ++x) {
            Rgba g = glow.Get(x, y);
            if (g.a > 0)
                c.Blend(x, y, Rgba{1.0f, 0.6f, 0.1f, 1.0f}, g.a * 0.7f);
            Rgba w = word.Get(x, y);
            if (w.a > 0) {
                float k = float(y - 10) / 40.0f;
                c.Blend(x, y, Mix(Rgb(255, 250, 200), Rgb(230, 150, 20), std::clamp(k, 0.0f, 1.0f)), w.a);
            }
        }
    return c;
}

Canvas PaintMakerLogo() {
    // The maker's mark: a bursting star and the name.
    Canvas c(150, 60);
    c.Shape(RoundBox(0.5f, 0.5f, 149, 59, 12), Rgb(14, 16, 30));
    std::vector<std::pair<float, float>> star;
    for (int k = 0; k < 16; ++k) {
        float a = float(k) * float(PI) / 8.0f;
        float r = (k % 2) ? 8.0f : 20.0f;
        star.push_back({30 + std::cos(a) * r, 30 + std::sin(a) * r});
    }
    c.Glow(Circle(30, 30, 6), Rgba{1.0f, 0.7f, 0.2f, 0.8f}, 10.0f);
    c.Shape(Polygon(star), Rgb(255, 200, 60));
    c.Text(FONT_SANS_BOLD, 19, 56, 37, "NUVARO", Rgb(240, 240, 255));
    c.Text(FONT_SANS, 9, 56, 51, "G A M E S", Rgb(255, 200, 60));
    return c;
}

Canvas PaintMakerUrl() {
    Canvas c(150, 14);
    c.TextCentred(FONT_SANS, 11, 75, 11, "www.nuvaro.example", Rgb(200, 210, 255));
    return c;
}

Canvas PaintSponsor() {
    Canvas c(170, 48);
    c.Shape(RoundBox(2, 2, 166, 44, 8), Rgba{0.05f, 0.05f, 0.12f, 0.75f});
    c.Shape(Ring(RoundBox(2, 2, 166, 44, 8), 0.8f), Rgb(120, 200, 255));
    c.Text(FONT_SANS, 10, 12, 18, "built with the", Rgb(180, 200, 230));
    c.Text(FONT_SANS_BOLD, 20, 12, 39, "KIVO", Rgb(120, 220, 255));
    c.Text(FONT_SANS, 10, 70, 38, "2D framework", Rgb(180, 200, 230));
    OrbitAtom(c, 148, 24, 13, Rgb(120, 220, 255), 0.8f);
    return c;
}

Canvas PaintMenuDoors() {
    // Two blast doors meeting at x 303: the left door 0-302, the right door 303-639.
    Canvas c(640, 480);
    for (int side = 0; side < 2; ++side) {
        float x0 = side ? 303.0f : 0.0f, w = side ? 337.0f : 303.0f;
        c.Clip(int(x0), 0, int(w), 480);
        c.Shape([](float, float) { return -1.0f; }, BrushedMetal(STEEL, uint32_t(601 + side), 0.95f));
        for (float y = 60; y < 480; y += 120) {
            c.FillRect(int(x0), int(y), int(w), 2, Rgba{0, 0, 0, 0.35f});
            c.FillRect(int(x0), int(y) + 2, int(w), 1, Rgba{1, 1, 1, 0.3f});
        }
        for (float y = 20; y < 480; y += 40) {
            Rivet(c, x0 + 12, y, 3);
            Rivet(c, x0 + w - 12, y, 3);
        }
        // Hazard stripes along the meeting edge.
        float sx = side ? 303.0f : 273.0f;
        c.Shape(RoundBox(sx, 0, 30, 480, 0), [](float x, float y) {
            return (int(std::floor((x + y) / 14.0f)) % 2) ? Rgb(240, 190, 20) : Rgb(30, 28, 24);
        });
        c.FillRect(int(side ? 333 : 272), 0, 1, 480, Rgba{0, 0, 0, 0.5f});
        c.NoClip();
    }
    // The emblem, split by the seam.
    c.Shape(Circle(303, 240, 70), Rgb(40, 42, 50));
    c.Shape(Circle(303, 240, 64),
            [](float x, float y) { return BrushedMetal(Rgb(230, 200, 120), 611)(x, y); });
    c.Shape(Circle(303, 240, 20), Rgb(200, 40, 30));
    OrbitAtom(c, 303, 240, 52, Rgb(40, 42, 50), 3.0f);
    c.FillRect(302, 0, 2, 480, Rgba{0, 0, 0, 0.8f});
    return c;
}

Canvas PaintMenuPanel() {
    // The menu's monitor panel, drawn centred at y 10 - offset: a phosphor screen whose glass
    // (16, 40)-(484, 410) holds every block the menu and game-over screen draw.
    Canvas c(500, 420);
    MetalPlate(c, 0, 0, 500, 420, 18, STEEL, 621);
    Recess(c, 16, 40, 468, 370, 12, Rgb(0, 0, 0));
    PhosphorGlass(c, 16, 40, 468, 370, 12);
    c.TextCentred(FONT_CONDENSED_BOLD, 16, 250, 27, "MOLTRIX CONTROL TERMINAL", Rgb(40, 42, 48));
    for (float x : {12.0f, 488.0f})
        for (float y : {14.0f, 408.0f})
            Rivet(c, x, y, 3);
    c.Shape(Circle(460, 21, 4), Rgb(80, 255, 80));
    c.Glow(Circle(460, 21, 3), Rgba{0.3f, 1, 0.3f, 0.6f}, 4.0f);
    return c;
}

Canvas PaintDialogMonitor() {
    // The dialog panel: a green monitor hanging from two arms. Dialog texts centre on x 205
    // (panel width / 2 - 10) between y 140 and 380; the glass spans (36, 126)-(394, 392).
    Canvas c(430, 410);
    for (float x : {120.0f, 310.0f}) {
        c.Shape(RoundBox(x - 8, 0, 16, 110, 4), BrushedMetal(STEEL, 631));
        c.Shape(RoundBox(x - 14, 96, 28, 16, 5), Rgb(80, 84, 92));
        Rivet(c, x, 104, 3);
    }
    MetalPlate(c, 14, 104, 402, 302, 22, STEEL, 633);
    Recess(c, 34, 124, 362, 270, 14, Rgb(0, 0, 0));
    PhosphorGlass(c, 36, 126, 358, 266, 12);
    c.Shape(Circle(396, 398, 3.5f), Rgb(80, 255, 80));
    for (float x : {26.0f, 404.0f})
        for (float y : {116.0f, 394.0f})
            Rivet(c, x, y, 2.5f);
    c.TextCentred(FONT_CONDENSED_BOLD, 9, 215, 402, "NUVARO LABS  MODEL Z-9", Rgb(40, 42, 48));
    return c;
}

Canvas PaintGameTypeImages() {
    // White icons for tinting: STRATEGY at (0, 0, 82, 78), ACTION at (0, 83, 82, 81), CONTINUE at
    // (0, 166, 82, 86).
    Canvas c(82, 252);
    for (int i = 0; i < 4; ++i) {
        float x = 24 + float(i % 2) * 30, y = 22 + float(i / 2) * 30;
        c.Shape(Ring(Circle(x, y, 12), 2.5f), WHITE);
        c.Shape(Circle(x - 3, y - 3, 3), WHITE);
    }
    c.Shape(Ring(RoundBox(5, 3, 72, 72, 10), 1.5f), Rgba{1, 1, 1, 0.7f});
    // Action: a lightning bolt over a stopwatch.
    c.Shape(Ring(Circle(41, 128, 30), 3.0f), WHITE);
    c.Shape(RoundBox(35, 88, 12, 8, 2), WHITE);
    c.Shape(Polygon({{48, 98}, {26, 130}, {40, 130}, {32, 160}, {58, 122}, {44, 122}, {52, 98}}), WHITE);
    // Continue: a disk with a curled arrow.
    c.Shape(Ring(RoundBox(8, 172, 66, 72, 8), 2.5f), WHITE);
    c.Shape(RoundBox(22, 172, 38, 22, 2), WHITE);
    c.Shape(Ring(Circle(41, 222, 15), 3.0f), WHITE);
    c.Shape(Polygon({{52, 200}, {64, 212}, {48, 216}}), WHITE);
    return c;
}

Canvas PaintExpertMode() {
    // The expert badge for STRATEGY at (0, 0, 60, 45) and for ACTION at (0, 100, 60, 49); white.
    Canvas c(60, 149);
    for (int i = 0; i < 2; ++i) {
        float y0 = i ? 100.0f : 0.0f, h = i ? 49.0f : 45.0f;
        std::vector<std::pair<float, float>> star;
        for (int k = 0; k < 10; ++k) {
            float a = float(k) * float(PI) / 5.0f - float(PI) / 2;
            float r = (k % 2) ? 7.0f : 15.0f;
            star.push_back({30 + std::cos(a) * r, y0 + 17 + std::sin(a) * r});
        }
        c.Shape(Polygon(star), WHITE);
        c.TextCentred(FONT_CONDENSED_BOLD, 11, 30, y0 + h - 3, "EXPERT", WHITE);
    }
    return c;
}

Canvas PaintRankStrip() {
    // 22 rank badges of 110 × 110 (11 per row): the metal climbs from tin through bronze,
    // silver and gold to glowing plasma, the emblem from a test tube to a brain.
    Canvas sheet(11 * 110, 2 * 110);
    const Rgba metals[5] = {Rgb(150, 150, 150), Rgb(205, 127, 50), Rgb(210, 214, 224), Rgb(250, 205, 70),
                            Rgb(150, 120, 255)};
    for (int rank = 0; rank < 22; ++rank) {
        Canvas c(110, 110);
        Rgba metal = metals[std::min(4, rank / 5)];
        c.Shadow(Circle(55, 55, 46), 3, 4, 4, 0.5f);
        if (rank >= 17)
            c.Glow(Circle(55, 55, 44), Rgba{metal.r, metal.g, metal.b, 0.5f}, 8.0f);
        c.Shape(Circle(55, 55, 46), BrushedMetal(metal, uint32_t(700 + rank), 1.5f));
        c.Shape(Ring(Circle(55, 55, 40), 1.5f), Scale(metal, 0.6f));
        c.Shape(Circle(55, 55, 38), Scale(metal, 0.35f));
        Rgba ink = Mix(metal, WHITE, 0.5f);
        switch (rank % 5) {
        case 0: // test tube
            c.Shape(RoundBox(47, 26, 16, 50, 8), Rgba{1, 1, 1, 0.25f});
            c.Shape(RoundBox(47, 50, 16, 26, 8), KindColour(1));
            c.Shape(Ring(RoundBox(47, 26, 16, 50, 8), 1.2f), ink);
            break;
        case 1: // atom
            c.Shape(Circle(55, 55, 7), KindColour(0));
            OrbitAtom(c, 55, 55, 26, ink, 1.5f);
            break;
        case 2: // flask
            c.Shape(Polygon({{49, 28}, {61, 28}, {61, 46}, {76, 76}, {34, 76}, {49, 46}}),
                    Rgba{1, 1, 1, 0.25f});
            c.Shape(Polygon({{42, 62}, {68, 62}, {76, 76}, {34, 76}}), KindColour(4));
            c.Shape(Ring(Polygon({{49, 28}, {61, 28}, {61, 46}, {76, 76}, {34, 76}, {49, 46}}), 1.2f), ink);
            break;
        case 3: // rocket
            c.Shape(Polygon({{55, 24}, {65, 44}, {65, 70}, {45, 70}, {45, 44}}), ink);
            c.Shape(Polygon({{45, 58}, {36, 76}, {45, 70}}), KindColour(0));
            c.Shape(Polygon({{65, 58}, {74, 76}, {65, 70}}), KindColour(0));
            c.Glow(Circle(55, 78, 4), Rgba{1, 0.6f, 0.2f, 0.9f}, 5.0f);
            c.Shape(Circle(55, 48, 4), Scale(metal, 0.3f));
            break;
        default: // brain
            for (int k = 0; k < 6; ++k)
                c.Shape(Circle(43 + float(k % 3) * 12, 48 + float(k / 3) * 12, 9), Rgb(240, 160, 180));
            c.Line(55, 40, 55, 68, 1.5f, Rgb(170, 90, 110));
            break;
        }
        // Stars for the steps within each metal.
        int stars = rank % 5 + 1;
        for (int s = 0; s < stars; ++s) {
            float x = 55 + (float(s) - float(stars - 1) / 2) * 11;
            std::vector<std::pair<float, float>> star;
            for (int k = 0; k < 10; ++k) {
                float a = float(k) * float(PI) / 5.0f - float(PI) / 2;
                float r = (k % 2) ? 2.2f : 5.0f;
                star.push_back({x + std::cos(a) * r, 90 + std::sin(a) * r});
            }
            c.Shape(Polygon(star), Rgb(255, 240, 150));
        }
        sheet.Draw(c, (rank % 11) * 110, (rank / 11) * 110);
    }
    return sheet;
}

Canvas PaintHighScoreArrows() {
    // Cel 0 points right (it stands left of the score), cel 1 points left; white, for tinting.
    Canvas c(48, 27);
    c.Shape(Polygon({{3, 3}, {21, 13.5f}, {3, 24}, {8, 13.5f}}), WHITE);
    c.Shape(Polygon({{45, 3}, {27, 13.5f}, {45, 24}, {40, 13.5f}}), WHITE);
    return c;
}

Canvas PaintTextEditFrame() {
    Canvas c(228, 32);
    c.Shape(RoundBox(1, 1, 226, 30, 6), Rgb(4, 20, 6, 230));
    c.Shape(Ring(RoundBox(1, 1, 226, 30, 6), 1.0f), Rgb(120, 255, 120));
    c.Glow(Ring(RoundBox(1, 1, 226, 30, 6), 0.5f), Rgba{0.3f, 1.0f, 0.3f, 0.4f}, 2.0f);
    return c;
}

Canvas PaintSliderBar() {
    // Three cells of 8 pixels: the left end, the middle (repeated) and the right end of the track.
    Canvas c(24, 13);
    c.Shape(RoundBox(1, 4, 22, 5, 2.5f), Rgb(20, 80, 20));
    c.Shape(RoundBox(8, 4, 8, 5, 0), Rgb(20, 80, 20));
    c.Shape(RoundBox(1, 4, 7, 5, 2.5f), Rgb(20, 80, 20));
    c.FillRect(0, 4, 24, 1, Rgba{0.5f, 1.0f, 0.5f, 0.6f});
    return c;
}

Canvas PaintSlider() {
    Canvas c(16, 13);
    c.Shape(RoundBox(1, 0.5f, 14, 12, 3),
            [](float, float y) { return Mix(Rgb(200, 255, 200), Rgb(40, 160, 40), y / 13); });
    c.Shape(Ring(RoundBox(1, 0.5f, 14, 12, 3), 0.6f), Rgb(10, 60, 10));
    c.FillRect(7, 3, 2, 7, Rgba{0, 0.3f, 0, 0.6f});
    return c;
}

Canvas PaintCancelTip() {
    Canvas c(170, 14);
    c.Text(FONT_SANS_BOLD, 11, 0, 11, "Don't show this tip again", WHITE);
    return c;
}

Canvas PaintTipGraphics() {
    // Pointer cels of 64 × 64, white for tinting: 0 an arrow pointing up and right, 1 a cross
    // marking a target, 2 an arrow pointing down, 3 an arrow pointing down and right, 4 an arrow
    // pointing left.
    Canvas c(5 * 64, 64);
    Arrow(c, 10, 54, 54, 10, 9, WHITE);
    c.Line(64 + 14, 14, 64 + 50, 50, 10, WHITE);
    c.Line(64 + 50, 14, 64 + 14, 50, 10, WHITE);
    Arrow(c, 128 + 32, 4, 128 + 32, 60, 10, WHITE);
    Arrow(c, 192 + 8, 8, 192 + 56, 56, 9, WHITE);
    Arrow(c, 256 + 60, 32, 256 + 4, 32, 10, WHITE);
    return c;
}

Canvas PaintBigWords() {
    // Three banners, in light grey with dark outlines so a tint colours them: the level banner
    // at (49, 31, 310, 125), LEVEL COMPLETE at (48, 230, 292, 128), GAME OVER at (26, 432, 335, 125).
    Canvas c(380, 560);
    OutlinedText(c, FONT_SANS_BOLD, 64, 204, 95, "GET", Rgb(245, 245, 245), 3);
    OutlinedText(c, FONT_SANS_BOLD, 64, 204, 150, "READY!", Rgb(245, 245, 245), 3);
    OutlinedText(c, FONT_SANS_BOLD, 60, 194, 290, "LEVEL", Rgb(245, 245, 245), 3);
    OutlinedText(c, FONT_CONDENSED_BOLD, 48, 194, 348, "COMPLETE!", Rgb(245, 245, 245), 3);
    OutlinedText(c, FONT_SANS_BOLD, 66, 193, 492, "GAME", Rgb(245, 245, 245), 3);
    OutlinedText(c, FONT_SANS_BOLD, 66, 193, 552, "OVER", Rgb(245, 245, 245), 3);
    return c;
}

Canvas PaintBonusWords() {
    // Five words of 278 × 50, top to bottom: FIRE, ICE, WIND, ETHER, LIGHTNING (the loader keeps
    // them in the order fire, ice, lightning, wind, ether).
    const char* words[5] = {"FIRE!", "ICE!", "WIND!", "ETHER!", "LIGHTNING!"};
    const int powers[5] = {0, 1, 3, 4, 2};
    Canvas c(278, 250);
    for (int i = 0; i < 5; ++i) {
        Canvas w(278, 50);
        OutlinedText(w, FONT_SANS_BOLD, 38, 139, 40, words[i], Mix(PowerColour(powers[i]), WHITE, 0.3f), 2);
        c.Draw(w, 0, i * 50);
    }
    return c;
}

Canvas PaintCursor(int which) {
    // 48 × 48 with the hot spot at the centre (24, 24), as the software cursor places it.
    Canvas c(48, 48);
    Rgba ink = WHITE, edge = Rgb(0, 0, 0);
    auto outlined = [&](const Sdf& s) {
        c.Shadow(s, 1.5f, 2, 1.5f, 0.4f);
        c.Shape([&](float x, float y) { return s(x, y) - 1.3f; }, edge);
        c.Shape(s, ink);
    };
    if (which == 0) {
        outlined(Polygon({{24, 24}, {24, 44}, {29, 39}, {33, 47}, {36, 45}, {32, 37}, {39, 37}}));
    } else if (which == 1 || which == 2) {
        // A pointing hand (index tip at the centre) or a closed, grabbing hand.
        Sdf palm = RoundBox(17, 32, 18, 14, 5);
        Sdf fingers = which == 1 ? Union(Capsule(24, 25, 24, 36, 3),
                                         Union(Capsule(29, 31, 29, 37, 2.8f), Capsule(33, 32, 33, 38, 2.6f)))
                                 : Union(Capsule(20, 28, 33, 28, 3.5f), Capsule(19, 31, 34, 31, 3));
        Sdf thumb = Capsule(17, 38, 13, 33, 2.6f);
        outlined(Union(palm, Union(fingers, thumb)));
    } else {
        Sdf beam = Union(RoundBox(23, 14, 2, 20, 0.5f),
                         Union(RoundBox(19, 13, 10, 2, 0.8f), RoundBox(19, 33, 10, 2, 0.8f)));
        c.Shape([&](float x, float y) { return beam(x, y) - 1.2f; }, WHITE);
        c.Shape(beam, edge);
    }
    return c;
}

} // namespace Datagen
