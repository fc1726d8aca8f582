#include "tools/datagen/Art.h"
#include "tools/datagen/Dsp.h"

#include "game/board/BoardLayout.h"

#include <cmath>

namespace Datagen {

Shader BrushedMetal(Rgba tint, uint32_t seed, float brightness) {
    return [=](float x, float y) {
        float grain = Noise2(x * 0.03f, y * 1.3f, seed) * 0.6f + Noise2(x * 0.4f, y * 2.1f, seed + 7) * 0.4f;
        float sheen = 0.5f + 0.5f * std::sin(x * 0.013f + y * 0.004f + float(seed));
        float v = (0.50f + 0.14f * grain + 0.08f * sheen) * brightness;
        return Rgba{std::min(1.0f, v * tint.r), std::min(1.0f, v * tint.g), std::min(1.0f, v * tint.b), 1.0f};
    };
}

void MetalPlate(Canvas& c, float x, float y, float w, float h, float radius, Rgba tint, uint32_t seed) {
    Sdf body = RoundBox(x, y, w, h, radius);
    c.Shape(Ring(body, 1.5f), Rgba{0, 0, 0, 0.5f});
    Shader metal = BrushedMetal(tint, seed);
    c.Shape(body, [=](float px, float py) {
        Rgba m = metal(px, py);
        float edgeTop = std::clamp(1.0f - (py - y) / 3.0f, 0.0f, 1.0f);
        float edgeBottom = std::clamp(1.0f - (y + h - py) / 3.0f, 0.0f, 1.0f);
        m = Mix(m, Rgb(255, 255, 255), edgeTop * 0.35f);
        m = Mix(m, Rgb(0, 0, 0), edgeBottom * 0.4f);
        return m;
    });
}

void Recess(Canvas& c, float x, float y, float w, float h, float radius, Rgba inside) {
    c.Shape(RoundBox(x - 2, y - 2, w + 4, h + 4, radius + 2), [=](float, float py) {
        return Mix(Rgb(30, 30, 34), Rgb(200, 202, 210), std::clamp((py - y) / h, 0.0f, 1.0f));
    });
    c.Shape(RoundBox(x, y, w, h, radius), inside);
}

void Rivet(Canvas& c, float x, float y, float r) {
    c.Shape(Circle(x + 0.8f, y + 0.8f, r + 0.6f), Rgba{0, 0, 0, 0.45f});
    c.Sphere(x, y, r, Rgb(190, 192, 200), 0.8f);
}

void PhosphorGlass(Canvas& c, float x, float y, float w, float h, float radius) {
    c.Shape(RoundBox(x, y, w, h, radius), [=](float px, float py) {
        float u = (px - x) / w - 0.5f, v = (py - y) / h - 0.5f;
        float vignette = 1.0f - (u * u + v * v) * 1.6f;
        float scan = (int(py) % 2) ? 0.82f : 1.0f;
        float g = std::clamp(0.16f * vignette * scan + 0.02f, 0.0f, 1.0f);
        return Rgba{g * 0.25f, g, g * 0.35f, 1.0f};
    });
    // A curved reflection across the upper glass.
    c.Shape(RoundBox(x + 6, y + 4, w - 12, h * 0.3f, radius), [=](float, float py) {
        return Rgba{0.8f, 1.0f, 0.85f, 0.07f * (1.0f - (py - y) / (h * 0.3f))};
    });
}

namespace {

const Rgba STEEL = Rgb(205, 210, 220);
const Rgba WARM = Rgb(215, 205, 190);

void HazardStripes(Canvas& c, const Sdf& area) {
    c.Shape(area, [](float x, float y) {
        return (int(std::floor((x + y) / 8.0f)) % 2) ? Rgb(240, 190, 20) : Rgb(30, 28, 24);
    });
}

} // namespace

Canvas PaintAtomicRim() {
    // The machine frame: steel everywhere around the grid, the grid itself left open.
    Canvas c(640, 480);
    c.Shape([](float, float) { return -1.0f; }, BrushedMetal(STEEL, 11, 0.9f));
    // Panel seams and rivets give the frame its bolted-together look.
    for (float x : {0.0f, 164.0f, 615.0f})
        c.FillRect(int(x), 0, 1, 480, Rgba{0, 0, 0, 0.35f});
    c.FillRect(0, 246, 165, 1, Rgba{0, 0, 0, 0.35f});
    c.FillRect(0, 247, 165, 1, Rgba{1, 1, 1, 0.25f});
    for (float y = 60; y < 440; y += 38) {
        Rivet(c, 627, y, 2.5f);
        Rivet(c, 8, y + 190 > 470 ? 470 : y + 190, 2.0f);
    }
    // Pipes along the right and the left edge.
    for (float x : {621.0f, 633.0f})
        c.Shape(RoundBox(x - 3, 46, 6, 388, 3), [=](float px, float) {
            float k = 1.0f - std::fabs(px - x) / 3.0f;
            return Rgba{0.35f + 0.5f * k, 0.37f + 0.5f * k, 0.42f + 0.5f * k, 1.0f};
        });
    // The rim of the grid: a dark bevel that drops into the funnel below.
    Sdf hole = RoundBox(FIELD_X, FIELD_Y, FIELD_WIDTH, FIELD_HEIGHT, 6);
    c.Glow(Ring(hole, 0.5f), Rgba{0, 0, 0, 0.6f}, 5.0f);
    c.Shape(Ring(RoundBox(162, 37, 456, 406, 8), 2.0f), Rgb(90, 94, 104));
    c.Shape(Ring(RoundBox(161, 36, 458, 408, 9), 0.7f), Rgb(230, 232, 240));
    for (float x = 180; x < 610; x += 72) {
        Rivet(c, x, 37, 2.0f);
        Rivet(c, x, 443, 2.0f);
    }
    // Open the grid.
    Canvas mask(640, 480);
    mask.Shape(Subtract([](float, float) { return -1.0f; }, hole), Rgb(255, 255, 255));
    c.MaskWith(mask);
    return c;
}

Canvas PaintMachineScore() {
    // The score housing at the top left, (0, 0): a plate with the score window (score centred on
    // x 65 at baseline 65) and the level window on its right.
    Canvas c(165, 106);
    MetalPlate(c, 2, 2, 160, 100, 8, WARM, 21);
    Recess(c, 12, 42, 106, 32, 5, Rgb(6, 18, 8));
    Recess(c, 120, 52, 34, 28, 4, Rgb(6, 18, 8));
    for (float x : {9.0f, 155.0f})
        for (float y : {9.0f, 95.0f})
            Rivet(c, x, y, 2.5f);
    return c;
}

Canvas PaintLevelAndScore() {
    // The labels and glass over the score housing, drawn at (0, 0) after the numbers.
    Canvas c(165, 106);
    c.TextCentred(FONT_CONDENSED_BOLD, 15, 65, 34, "SCORE", Rgb(40, 36, 30));
    c.TextCentred(FONT_CONDENSED_BOLD, 15, 64, 33, "SCORE", Rgb(250, 240, 210));
    c.TextCentred(FONT_CONDENSED_BOLD, 10, 137, 47, "LEVEL", Rgb(250, 240, 210));
    for (auto [x, y, w, h] :
         {std::tuple{12.0f, 42.0f, 106.0f, 32.0f}, std::tuple{120.0f, 52.0f, 34.0f, 28.0f}})
        c.Shape(RoundBox(x + 2, y + 2, w - 4, h * 0.4f, 3), Rgba{1, 1, 1, 0.08f});
    return c;
}

Canvas PaintLevelMeter() {
    // The top strip at (165, 0): the meter channel (bars at x 217-329 and 452-570, y 18-32 on
    // screen) with the geiger counter between them (dial centred on screen (389, 60)).
    Canvas c(475, 66);
    MetalPlate(c, 0, 0, 475, 40, 4, STEEL, 31);
    // The geiger housing hangs down over the grid's top edge.
    MetalPlate(c, 176, 0, 96, 64, 14, WARM, 33);
    Recess(c, 50, 16, 116, 18, 4, Rgb(4, 10, 6));
    Recess(c, 285, 16, 122, 18, 4, Rgb(4, 10, 6));
    // The dial, a half circle of radius 30 around (224, 60).
    c.Shape(Subtract(Circle(224, 60, 33), RoundBox(150, 61, 150, 20, 0)), Rgb(150, 152, 160));
    c.Shape(Subtract(Circle(224, 60, 30), RoundBox(150, 61, 150, 20, 0)), Rgb(12, 18, 14));
    for (int k = 0; k <= 10; ++k) {
        float a = float(PI) * (1.05f + 0.9f * float(k) / 10.0f);
        c.Line(224 + std::cos(a) * 22, 60 + std::sin(a) * 22, 224 + std::cos(a) * 28, 60 + std::sin(a) * 28,
               1.2f, k >= 8 ? Rgb(255, 80, 60) : Rgb(140, 255, 140));
    }
    c.TextCentred(FONT_CONDENSED_BOLD, 8, 224, 21, "GEIGER", Rgb(250, 240, 210));
    c.Shape(Circle(224, 60, 3.5f), Rgb(200, 200, 200));
    for (float x : {8.0f, 467.0f})
        Rivet(c, x, 20, 2.5f);
    c.TextCentred(FONT_CONDENSED_BOLD, 8, 108, 12, "MOLECULE METER", Rgb(40, 40, 44));
    c.TextCentred(FONT_CONDENSED_BOLD, 8, 346, 12, "MOLECULE METER", Rgb(40, 40, 44));
    return c;
}

Canvas PaintZandorMonitor() {
    // Drawn at (5, 250): the top 48 rows are the bay of the options button (22, 254); the region
    // (0, 48, 150, 150) is the mascot's monitor with its screen open at (21, 55, 107, 131), that
    // is screen (26, 305) to (133, 436).
    Canvas c(150, 198);
    MetalPlate(c, 2, 0, 146, 46, 6, STEEL, 41);
    Recess(c, 15, 2, 104, 36, 5, Rgb(20, 22, 26));
    MetalPlate(c, 0, 48, 150, 150, 14, WARM, 43);
    c.Shape(RoundBox(17, 51, 115, 139, 12), Rgb(30, 30, 34));
    for (float x : {8.0f, 142.0f})
        for (float y : {56.0f, 190.0f})
            Rivet(c, x, y, 2.5f);
    c.Shape(Circle(140, 120, 3), Rgb(80, 255, 80));
    c.Glow(Circle(140, 120, 2), Rgba{0.3f, 1, 0.3f, 0.6f}, 3.0f);
    Canvas mask(150, 198);
    mask.Shape(Subtract([](float, float) { return -1.0f; }, RoundBox(21, 55, 107, 131, 10)),
               Rgb(255, 255, 255));
    c.MaskWith(mask);
    return c;
}

Canvas PaintZandorMonitorMask() {
    // The shape of the monitor's screen, for the drawing surface of the same size placed over the
    // monitor region: opaque where the mascot may appear.
    Canvas c(150, 150);
    c.Shape(RoundBox(21, 7, 107, 131, 10), Rgb(255, 255, 255));
    return c;
}

Canvas PaintBomber() {
    // The bomb panel at (165, 400): two charge-bar slots (screen 212-343 and 437-568 at y 440-459)
    // and the bay of the bomb button (356, 427, 68, 46) under its glass cap.
    Canvas c(450, 80);
    MetalPlate(c, 0, 40, 450, 40, 4, STEEL, 51);
    MetalPlate(c, 165, 6, 120, 74, 18, WARM, 53);
    HazardStripes(c, Subtract(RoundBox(172, 12, 106, 68, 14), RoundBox(186, 22, 78, 58, 8)));
    Recess(c, 47, 40, 131, 19, 4, Rgb(10, 6, 4));
    Recess(c, 272, 40, 131, 19, 4, Rgb(10, 6, 4));
    c.Shape(RoundBox(189, 25, 72, 52, 8), Rgb(20, 20, 22));
    for (float x : {10.0f, 440.0f})
        Rivet(c, x, 60, 2.5f);
    c.TextCentred(FONT_CONDENSED_BOLD, 9, 112, 73, "BOMB CHARGE", Rgb(40, 40, 44));
    c.TextCentred(FONT_CONDENSED_BOLD, 9, 338, 73, "BOMB CHARGE", Rgb(40, 40, 44));
    return c;
}

Canvas PaintBomberMeter() {
    // A full charge bar, revealed by the charge.
    Canvas c(130, 20);
    c.Shape(RoundBox(1, 2, 128, 16, 3), [](float x, float y) {
        float k = 1.0f - std::fabs(y - 10) / 8.0f;
        float pulse = 0.85f + 0.15f * std::sin(x * 0.5f);
        return Rgba{1.0f, (0.25f + 0.6f * k) * pulse, 0.1f * k, 1.0f};
    });
    c.Glow(RoundBox(4, 7, 122, 6, 3), Rgba{1, 0.9f, 0.5f, 0.5f}, 2.0f);
    return c;
}

Canvas PaintBomberCharging() {
    // Cels 0 and 1: the two bars while charging (amber segments), left and right.
    Canvas c(130, 40);
    for (int cel = 0; cel < 2; ++cel)
        for (int s = 0; s < 16; ++s) {
            float x = 3 + float(s) * 8;
            float k = cel == 0 ? float(s) / 15.0f : 1.0f - float(s) / 15.0f;
            c.Shape(RoundBox(x, float(cel * 20) + 4, 6, 12, 1.5f), Rgba{1.0f, 0.55f + 0.35f * k, 0.1f, 0.9f});
        }
    return c;
}

namespace {

void BombButton(Canvas& c, float ox, float glow, bool pressed) {
    float cy = pressed ? 24.0f : 21.0f;
    c.Shape(Ellipse(ox + 34, 27, 32, 15), Rgb(40, 40, 44));
    c.Shape(RoundBox(ox + 4, 12, 60, 18, 9), Rgb(120, 10, 10));
    Rgba red = Mix(Rgb(200, 20, 20), Rgb(255, 120, 90), glow);
    c.Shape(Ellipse(ox + 34, cy, 29, 13), [=](float x, float y) {
        float nx = (x - ox - 34) / 29, ny = (y - cy) / 13;
        float l = std::clamp(1.0f - (nx + 0.3f) * (nx + 0.3f) - (ny + 0.5f) * (ny + 0.5f), 0.0f, 1.0f);
        return Mix(Scale(red, 0.7f), Rgb(255, 220, 210), l * 0.5f);
    });
    if (glow > 0)
        c.Glow(Ellipse(ox + 34, cy, 24, 10), Rgba{1.0f, 0.4f, 0.2f, 0.6f * glow}, 6.0f);
    c.TextCentred(FONT_SANS_BOLD, 10, ox + 34, cy + 4, "FIRE", Rgba{1, 1, 1, 0.85f});
}

} // namespace

Canvas PaintButtonSequence() {
    // Eleven frames of the bomb button glowing up when the bomb is ready.
    Canvas c(11 * 68, 43);
    for (int f = 0; f < 11; ++f)
        BombButton(c, float(f * 68), float(f) / 10.0f, false);
    return c;
}

Canvas PaintButtonPressed() {
    Canvas c(68, 43);
    BombButton(c, 0, 1.0f, true);
    return c;
}

Canvas PaintBomberCap() {
    // 24 frames of the glass safety cap over the bomb button swinging open as the bomb charges
    // (frame 0 shut, frame 23 fully open); drawn at (343, 394).
    Canvas sheet(6 * 94, 4 * 93);
    for (int f = 0; f < 24; ++f) {
        Canvas c(94, 93);
        float open = float(f) / 23.0f;
        float lift = open * 30.0f;
        float squash = 1.0f - open * 0.85f;
        float top = 36 - lift;
        c.Shape(RoundBox(12, top, 70, 48 * squash + 4, 10), [=](float x, float y) {
            float k = 1.0f - std::fabs(x - 47) / 35.0f;
            return Rgba{0.75f, 0.9f, 1.0f, 0.22f + 0.18f * k + 0.1f * (y < top + 6 ? 1.0f : 0.0f)};
        });
        c.Shape(Ring(RoundBox(12, top, 70, 48 * squash + 4, 10), 0.8f), Rgba{1, 1, 1, 0.6f});
        c.Shape(RoundBox(40, top - 4, 14, 6, 3), Rgb(180, 182, 190));
        c.Shape(RoundBox(8, 84, 78, 6, 3), Rgb(90, 92, 100));
        sheet.Draw(c, (f % 6) * 94, (f / 6) * 93);
    }
    return sheet;
}

Canvas PaintTopLights() {
    // Cel 0 a lamp off, cel 1 the lamp lit (the meter's warning lights at the channel's ends).
    Canvas c(34, 34);
    for (int cel = 0; cel < 2; ++cel) {
        float ox = float(cel * 17);
        c.Shape(RoundBox(ox + 1, 1, 15, 32, 5), Rgb(60, 62, 70));
        Rgba lamp = cel ? Rgb(255, 60, 40) : Rgb(90, 20, 16);
        c.Sphere(ox + 8.5f, 17, 5.5f, lamp, cel ? 1.2f : 0.5f);
        if (cel)
            c.Glow(Circle(ox + 8.5f, 17, 4), Rgba{1, 0.3f, 0.2f, 0.6f}, 5.0f);
    }
    return c;
}

Canvas PaintSidebarButtons() {
    // Cels 0-2: MENU normal, under the mouse, held; cels 3-5: OPTIONS the same.
    Canvas sheet(100, 6 * 32);
    const char* labels[2] = {"MENU", "OPTIONS"};
    for (int cel = 0; cel < 6; ++cel) {
        Canvas c(100, 32);
        int state = cel % 3;
        float dy = state == 2 ? 1.5f : 0.0f;
        MetalPlate(c, 1, 1 + dy, 98, 29, 8, state == 1 ? Rgb(200, 235, 200) : STEEL, uint32_t(61 + cel));
        Rgba ink = state == 1 ? Rgb(20, 90, 20) : Rgb(40, 40, 46);
        c.TextCentred(FONT_SANS_BOLD, 14, 50, 21 + dy, labels[cel / 3], ink);
        sheet.Draw(c, 0, cel * 32);
    }
    return sheet;
}

Canvas PaintLevelNumbers() {
    // Row 0: digits 0-9 (cels 0-9) in dim green; row 1: the same lit (cels 10-19); below them at
    // (2, 39, 28, 13) the word LEVEL.
    Canvas c(120, 52);
    for (int row = 0; row < 2; ++row)
        for (int d = 0; d < 10; ++d) {
            float x = float(d * 12) + 6, base = float(row * 19) + 16;
            Rgba ink = row ? Rgb(170, 255, 120) : Rgb(60, 200, 60);
            if (row)
                c.Glow(RoundBox(x - 4, base - 12, 8, 12, 2), Rgba{0.4f, 1, 0.3f, 0.35f}, 2.5f);
            c.TextCentred(FONT_MONO_BOLD, 17, x, base, std::to_string(d), ink);
        }
    c.TextCentred(FONT_CONDENSED_BOLD, 11, 16, 50, "LEVEL", Rgb(250, 240, 210));
    return c;
}

} // namespace Datagen
