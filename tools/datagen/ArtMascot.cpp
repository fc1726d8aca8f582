#include "tools/datagen/Art.h"
#include "tools/datagen/Dsp.h"

#include <cmath>

namespace Datagen {
namespace {

const Rgba SKIN = Rgb(250, 206, 170);
const Rgba SKIN_SHADE = Rgb(214, 160, 128);
const Rgba HAIR = Rgb(246, 246, 250);

struct Pose {
    float turn = 0; // -1 facing left .. 1 facing right
    float nod = 0;  // 0 upright .. 1 chin down
};

// Where the mouth sits on a head cel of a pose: the mouth cels are centred there.
void MouthCentre(Pose p, float& x, float& y) {
    x = 56 + p.turn * 12;
    y = 84 + p.nod * 6;
}

Shader SkinShade(float cx, float cy, float r) {
    return [=](float x, float y) {
        float dx = (x - cx) / r + 0.35f, dy = (y - cy) / r + 0.4f;
        float l = std::clamp(1.0f - (dx * dx + dy * dy) * 0.35f, 0.0f, 1.0f);
        return Mix(SKIN_SHADE, SKIN, l);
    };
}

void HairTuft(Canvas& c, float x, float y, float r, float dir) {
    for (int k = 0; k < 5; ++k) {
        float a = dir * (0.3f + 0.35f * float(k)) - float(PI) / 2 * (1 - dir * dir);
        float px = x + std::cos(a) * r * 0.6f * dir, py = y - 6 + float(k) * r * 0.35f;
        c.Shape(Circle(px + 1, py + 1.5f, r * 0.5f + 1.0f), Rgb(150, 150, 165));
        c.Shape(Circle(px, py, r * 0.5f), HAIR);
    }
}

// The mascot's head: bald crown, wild white hair, round glasses, big friendly nose, a smile.
void Head(Canvas& c, Pose p, bool withMouth) {
    const float cx = 56 + p.turn * 3, cy = 58 + p.nod * 3;
    const float f = p.turn * 12; // features shift towards the side he faces
    const float down = p.nod * 6;
    // Neck and ears.
    c.Shape(RoundBox(cx - 14, cy + 30, 28, 40, 8), SkinShade(cx, cy + 40, 30));
    float earL = cx - 33 + std::max(0.0f, f) * 0.4f, earR = cx + 33 + std::min(0.0f, f) * 0.4f;
    c.Shape(Ellipse(earL, cy + 6 + down * 0.5f, 6, 9), SKIN_SHADE);
    c.Shape(Ellipse(earR, cy + 6 + down * 0.5f, 6, 9), SKIN_SHADE);
    // Hair behind the head.
    HairTuft(c, cx - 30 + std::max(0.0f, f) * 0.5f, cy - 4, 18 - std::max(0.0f, p.turn) * 5, -1);
    HairTuft(c, cx + 30 + std::min(0.0f, f) * 0.5f, cy - 4, 18 + std::min(0.0f, p.turn) * 5, 1);
    // The head itself.
    c.Shadow(Ellipse(cx, cy, 31, 37), 2, 3, 3, 0.35f);
    c.Shape(Ellipse(cx, cy, 31, 37), SkinShade(cx, cy, 34));
    c.Shape(Ellipse(cx - 10 + f * 0.3f, cy - 24, 9, 5), Rgba{1, 1, 1, 0.35f});
    // Eyebrows, glasses and eyes.
    for (int side = -1; side <= 1; side += 2) {
        float squeeze = 1.0f - 0.35f * std::max(0.0f, -float(side) * p.turn);
        float ex = cx + f + float(side) * 13 * squeeze, ey = cy - 2 + down;
        c.Shape(Circle(ex, ey, 9.5f * squeeze + 0.5f), Rgba{1, 1, 1, 0.9f});
        c.Shape(Ring(Circle(ex, ey, 9.5f * squeeze), 1.3f), Rgb(50, 40, 40));
        c.Shape(Circle(ex + p.turn * 3, ey + 1, 3.2f), Rgb(40, 60, 110));
        c.Shape(Circle(ex + p.turn * 3, ey + 1, 1.6f), Rgb(10, 10, 16));
        c.Shape(Circle(ex + p.turn * 3 - 1, ey, 0.8f), Rgb(255, 255, 255));
        c.Shape(Ellipse(ex - float(side) * 1.5f, ey - 13, 9 * squeeze, 3.5f), HAIR);
    }
    c.Line(cx + f - 4, cy - 3 + down, cx + f + 4, cy - 3 + down, 1.5f, Rgb(50, 40, 40));
    // Nose and cheeks.
    c.Shape(Circle(cx + f * 1.25f + 1.5f, cy + 14 + down + 1.5f, 7.5f), Rgba{0, 0, 0, 0.12f});
    c.Sphere(cx + f * 1.25f, cy + 14 + down, 7.5f, Rgb(244, 160, 130), 0.6f);
    c.Shape(Circle(cx + f - 18, cy + 16 + down, 5), Rgba{1.0f, 0.5f, 0.45f, 0.25f});
    c.Shape(Circle(cx + f + 18, cy + 16 + down, 5), Rgba{1.0f, 0.5f, 0.45f, 0.25f});
    if (withMouth) {
        float mx, my;
        MouthCentre(p, mx, my);
        c.Shape(Ring(Ellipse(mx, my - 5, 11, 6), 1.1f),
                [=](float, float y) { return y > my - 4 ? Rgb(120, 50, 50) : Rgba{}; });
    }
}

Canvas HeadCel(Pose p, int width = 112) {
    Canvas c(width, 123);
    Head(c, p, true);
    return c;
}

} // namespace

Canvas PaintZandorHeads() {
    // Eleven cels turning from facing left (cel 0) through facing front (cel 5) to facing right
    // (cel 10). The mouth cels are centred at (56 + 12 turn, 84) of a cel, turn = -1 + cel / 5.
    Canvas sheet(11 * 112, 123);
    for (int cel = 0; cel < 11; ++cel)
        sheet.Draw(HeadCel({-1.0f + float(cel) / 5.0f, 0}), cel * 112, 0);
    return sheet;
}

Canvas PaintZandorNods(bool left) {
    // Five cels of a nod (upright to chin down) with the head turned to one side.
    const int width = left ? 110 : 112;
    Canvas sheet(5 * width, 123);
    for (int cel = 0; cel < 5; ++cel)
        sheet.Draw(HeadCel({left ? -1.0f : 1.0f, float(cel) / 4.0f}, width), cel * width, 0);
    return sheet;
}

Canvas PaintCoat() {
    // The lab coat, shoulders and tie, drawn below the head in the monitor.
    Canvas c(130, 64);
    c.Shape(RoundBox(2, 8, 126, 80, 28), [](float x, float) {
        float k = 1.0f - std::fabs(x - 65) / 65.0f;
        return Mix(Rgb(190, 196, 210), Rgb(250, 252, 255), k);
    });
    c.Shape(Polygon({{48, 6}, {82, 6}, {74, 64}, {56, 64}}), Rgb(110, 160, 220));
    c.Shape(Polygon({{62, 10}, {68, 10}, {72, 44}, {65, 54}, {58, 44}}), Rgb(210, 40, 40));
    c.Shape(Polygon({{40, 4}, {60, 8}, {54, 64}, {34, 64}}), Rgb(236, 240, 248));
    c.Shape(Polygon({{90, 4}, {70, 8}, {76, 64}, {96, 64}}), Rgb(236, 240, 248));
    c.Line(60, 8, 54, 64, 1.0f, Rgba{0, 0, 0, 0.25f});
    c.Line(70, 8, 76, 64, 1.0f, Rgba{0, 0, 0, 0.25f});
    c.Shape(RoundBox(92, 34, 16, 4, 1), Rgb(60, 90, 200));
    return c;
}

Canvas PaintMouths(bool left) {
    // Fifty mouth cels from closed (cel 0) to wide open (cel 49), on a patch of skin that covers
    // the head's own mouth; each is centred on the mouth point of the head turned to its side.
    Canvas sheet(10 * 50, 5 * 38);
    for (int cel = 0; cel < 50; ++cel) {
        Canvas c(50, 38);
        float o = float(cel) / 49.0f;
        float cx = 25 + (left ? -1.5f : 1.5f), cy = 16;
        c.Shape(Ellipse(25, 17, 22, 15), [](float x, float y) {
            float d = std::hypot((x - 25) / 22, (y - 17) / 15);
            Rgba s = Mix(SKIN, SKIN_SHADE, 0.25f);
            s.a = std::clamp((1.0f - d) * 4.0f, 0.0f, 1.0f);
            return s;
        });
        float w = 10.5f + 2.0f * std::sin(o * 3.0f), h = 1.0f + 11.0f * o;
        if (cel == 0) {
            c.Shape(Ring(Ellipse(cx, cy - 5, 11, 6), 1.1f),
                    [=](float, float y) { return y > cy - 4 ? Rgb(120, 50, 50) : Rgba{}; });
        } else {
            c.Shape(Ellipse(cx, cy + h * 0.3f, w, h * 0.7f + 1), Rgb(90, 20, 30));
            c.Shape(Ellipse(cx, cy + h * 0.85f, w * 0.6f, h * 0.3f + 0.5f), Rgb(220, 90, 100));
            if (o > 0.25f)
                c.Shape(RoundBox(cx - w * 0.6f, cy - h * 0.35f, w * 1.2f, 2.5f + o, 1), Rgb(255, 255, 250));
            c.Shape(Ring(Ellipse(cx, cy + h * 0.3f, w, h * 0.7f + 1), 0.8f), Rgb(150, 60, 60));
        }
        sheet.Draw(c, (cel % 10) * 50, (cel / 10) * 38);
    }
    return sheet;
}

Canvas PaintGreenZandor() {
    // The mascot on the green monitor of the game-over screen.
    Canvas full(130, 190);
    full.Draw(PaintCoat(), 0, 124);
    Canvas head(112, 123);
    Head(head, {0.3f, 0.1f}, true);
    full.Draw(head, 9, 10);
    Canvas c(90, 130);
    c.DrawScaled(full, 0, 0, 90, 130);
    Canvas out(90, 130);
    for (int y = 0; y < 130; ++y)
        for (int x = 0; x < 90; ++x) {
            Rgba p = c.Get(x, y);
            float v = 0.3f * p.r + 0.59f * p.g + 0.11f * p.b;
            float scan = (y % 2) ? 0.8f : 1.0f;
            out.Set(x, y,
                    Rgba{v * 0.35f * scan, std::min(1.0f, v * 1.05f) * scan, v * 0.4f * scan, p.a * 0.95f});
        }
    out.Glow(Ellipse(45, 60, 36, 50), Rgba{0.1f, 0.5f, 0.15f, 0.12f}, 10.0f);
    return out;
}

} // namespace Datagen
