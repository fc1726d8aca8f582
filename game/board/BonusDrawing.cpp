// The bonus game on the screen: the pattern window, fusions, the timed powers and their effects.
#include "framework/fonts/ImageFont.h"
#include "framework/graphics/Graphics.h"
#include "game/app/MoltrixApp.h"
#include "game/board/BoardLayout.h"
#include "game/board/BoardWidget.h"
#include "game/board/BonusEffects.h"
#include "game/board/ElectricArc.h"
#include "game/board/SpriteEffects.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int PATTERN_CELL_STEP = 20;
constexpr Kivo::Point PATTERN_FIRST_CELL{30, 30}; // from the frame's top-left
constexpr int PATTERN_ATOM_FRAME = 16;            // an 18-pixel atom in a 20-pixel cell
constexpr int PATTERN_SYMBOL_DROP = 2;
constexpr int FUSION_BURST_SPARKS = 180;
constexpr int ETHER_EVERY = 3;     // ticks between drift particles
constexpr int ETHER_SPEED_MAX = 5; // pixels per tick
constexpr int TORNADO_PARTICLES = 100;
constexpr int TORNADO_CYCLE = 200; // ticks a swirl particle takes to rise and widen
constexpr float TORNADO_RADIUS = 10;
constexpr float TORNADO_WIDENING = 1.0085f;
constexpr AtomColor WIND_COLOR{228, 228, 228, 255};
constexpr AtomColor BOLT_COLOR{255, 172, 254, 255};

FPoint ToScreen(FieldPoint p) {
    const Kivo::Point s = FieldToScreen(p);
    return {static_cast<float>(s.x), static_cast<float>(s.y)};
}

// The casts cut off the fraction, so a bolt at 12.9 is placed as if at 12.
Kivo::Point ScreenOf(FPoint field) {
    return FieldToScreen({static_cast<int>(field.x), static_cast<int>(field.y)});
}

} // namespace

void BoardWidget::DrawBonusWindow(Kivo::Graphics& g) {
    const BonusPatternWindow& window = board.Bonus();
    // At minus its own width the window lies wholly beyond the left edge, so nothing needs
    // drawing.
    if (window.slideX <= -BONUS_FRAME_WIDTH) {
        return;
    }
    const int left = window.slideX;
    if (!window.settled && window.blinkOn && app.PausingDialogCount() == 0) {
        Kivo::Graphics glow(g);
        glow.SetColor({255, 255, 120, 90});
        glow.SetDrawMode(Kivo::DRAWMODE_ADDITIVE);
        // The frame is square, so its width serves as the height too; the glow reaches 4 pixels
        // past it on each side, hence the + 8.
        glow.FillRect(left - 4, BONUS_FRAME_AT.y - 4, BONUS_FRAME_WIDTH + 8, BONUS_FRAME_WIDTH + 8);
    }
    if (app.images.bonusFrame != nullptr) {
        app.images.bonusFrame->Draw(g, left, BONUS_FRAME_AT.y);
    }
    // A null font means no symbols: they are drawn only with the colour-blind option on.
    Kivo::ImageFont* font = app.colorblindFix ? app.fonts.stencilFont.get() : nullptr;
    for (int column = 0; column < BONUS_PATTERN_SIZE; ++column) {
        for (int row = 0; row < BONUS_PATTERN_SIZE; ++row) {
            // The pattern is stored column by column, so column 1 starts at index
            // BONUS_PATTERN_SIZE.
            const int code = window.shown[size_t(column * BONUS_PATTERN_SIZE + row)];
            // A code is the atom kind plus one and 0 is an empty cell. The upper check keeps code
            // - 1 a valid kind for the image lookup below.
            if (code <= 0 || code > KIND_COUNT) {
                continue;
            }
            // Column 2, for example, lies at left + 30 + 2 * 20 = left + 70.
            const float x = static_cast<float>(left + PATTERN_FIRST_CELL.x + PATTERN_CELL_STEP * column);
            const float y =
                static_cast<float>(BONUS_FRAME_AT.y + PATTERN_FIRST_CELL.y + PATTERN_CELL_STEP * row);
            DrawTinted(g, app.atomImages.atomShrink[code - 1][PATTERN_ATOM_FRAME], x, y,
                       {255, 255, 255, 255});
            // Only the plain kinds get a symbol: code 12 is kind 11, the last of them, while code
            // 13 is kind 12, the first bonus kind.
            if (font != nullptr && code <= KIND_FIRST_BONUS) {
                const std::string symbol = KindSymbol(code - 1);
                Kivo::Graphics text(g);
                text.SetFont(font);
                text.SetColor({255, 255, 255, 150});
                text.DrawString(symbol, static_cast<int>(x) - text.StringWidth(symbol) / 2,
                                static_cast<int>(y) + PATTERN_SYMBOL_DROP);
            }
        }
    }
}

// Drawn with the effects, over the machine frame.
void BoardWidget::DrawBonusRuns(Kivo::Graphics& g) {
    const BonusRuns& runs = board.runs;
    for (const Fusion& fusion : runs.fusions) {
        for (const Fusion::Gathered& gathered : fusion.atoms) {
            const Atom& atom = *gathered.atom;
            // The kind indexes the image table below, so one outside its slots is skipped.
            if (atom.kind < 0 || atom.kind >= ATOM_KIND_SLOTS) {
                continue;
            }
            // The scale is the atom's size, 24 at full size, as while it arrives.
            const int frame = std::clamp(ATOM_SHRINK_FRAMES - 1 - static_cast<int>(atom.fusionScale), 0,
                                         ATOM_SHRINK_FRAMES - 1);
            const FPoint at = ToScreen({atom.px, atom.py});
            DrawTinted(g, app.atomImages.atomShrink[atom.kind][frame], at.x, at.y, {255, 255, 255, 255});
        }
    }
    for (const FireBlast& blast : runs.blasts) {
        // Each FIRE_GROWTH of growth is one image size: three of them give size 2. The clamp keeps
        // a blast that has barely begun at size 0 and a large one at the last size.
        const int size = std::clamp(static_cast<int>(blast.growth / FIRE_GROWTH) - 1, 0, EXPLOSION_SIZES - 1);
        // The ticks count down, so the difference is the time already burnt. Multiplying first
        // keeps the integer division from giving 0 until the end, and the cap holds the last frame
        // when ticks reaches 0.
        const int frame =
            std::min((FIRE_TICKS - blast.ticks) * EXPLOSION_FRAMES / FIRE_TICKS, EXPLOSION_FRAMES - 1);
        const FPoint at = ToScreen(blast.centre);
        Kivo::Graphics fire(g);
        fire.SetDrawMode(Kivo::DRAWMODE_ADDITIVE);
        DrawTinted(fire, app.atomImages.explosionFrames[size][frame], at.x, at.y, {255, 255, 255, 255});
    }
    for (const LightningBolt& bolt : runs.bolts) {
        const Kivo::Point at = ScreenOf(bolt.at);
        DrawTinted(g, app.images.spark, static_cast<float>(at.x), static_cast<float>(at.y),
                   {BOLT_COLOR.red, BOLT_COLOR.green, BOLT_COLOR.blue, 255});
    }
    for (const Tornado& tornado : runs.tornadoes) {
        DrawTornado(g, tornado);
    }
}

// A funnel of particles that rise and widen in 200-tick cycles, fading out once its life is over.
void BoardWidget::DrawTornado(Kivo::Graphics& g, const Tornado& tornado) {
    const Kivo::Point base = ScreenOf(tornado.at);
    // With half of the fade ticks left, the whole funnel is drawn at 127 of 255.
    const int fade = tornado.Alive() ? 255 : 255 * tornado.fade / TORNADO_FADE_TICKS;
    for (int k = 0; k < TORNADO_PARTICLES; ++k) {
        // Particles start 2 ticks apart, so 100 of them fill the 200-tick cycle evenly. At age 50,
        // particle 80 is at (50 + 160) % 200 = 10, near the foot again.
        const int t = (tornado.age + 2 * k) % TORNADO_CYCLE;
        // The radius grows from 10 pixels at the foot to about 54 at t = 199.
        const float radius = TORNADO_RADIUS * std::pow(TORNADO_WIDENING, static_cast<float>(t));
        // Neighbouring particles stand 36 apart and the funnel turns by 7 each tick. The angle is
        // not wrapped here, so UnitVector has to take values far beyond 360.
        const FPoint unit = UnitVector(app, k * 36 + tornado.age * 7);
        const float x = static_cast<float>(base.x) + radius * unit.x;
        // The factor 0.35 flattens each circle into an ellipse, as if seen from the side; 0.3 per
        // tick lifts a particle by almost 60 pixels in a cycle.
        const float y = static_cast<float>(base.y) + radius * unit.y * 0.35f - static_cast<float>(t) * 0.3f;
        // A particle pales as it rises: at t = 50 and full fade it has 150 * 255 / 200 = 191. It
        // is nearly invisible at the top, which hides its jump back to the foot.
        const int alpha = (TORNADO_CYCLE - t) * fade / TORNADO_CYCLE;
        DrawTinted(g, app.images.spark, x, y, {WIND_COLOR.red, WIND_COLOR.green, WIND_COLOR.blue, alpha});
    }
}

void BoardWidget::UpdateEther() {
    // Ticks 3, 6, 9 and so on each add a pair, one particle from either edge.
    if (++etherTicks % ETHER_EVERY != 0) {
        return;
    }
    // The + 1 gives speeds of 1 to 5. At speed 0 a particle would never leave the screen, and
    // leaving it is what ends an EtherDrift.
    const auto speed = [this] { return static_cast<float>(flicker.Range(ETHER_SPEED_MAX) + 1); };
    effects.push_back(
        std::make_unique<EtherDrift>(app, 0.0f, static_cast<float>(flicker.Range(height)), speed()));
    effects.push_back(std::make_unique<EtherDrift>(app, static_cast<float>(width),
                                                   static_cast<float>(flicker.Range(height)), -speed()));
}

void BoardWidget::FusionSpark(FieldPoint at, AtomColor color) {
    const FPoint p = ToScreen(at);
    // Both speeds are zero, so the spark is given no motion of its own.
    effects.push_back(std::make_unique<TintedSpark>(app, p.x, p.y, color, 0.0f, 0.0f));
}

void BoardWidget::FusionBurst(FieldPoint centre) {
    const FPoint p = ToScreen(centre);
    for (int k = 0; k < FUSION_BURST_SPARKS; ++k) {
        // The directions run from 0 to 537, one and a half turns, so 0 to 177 get a second spark.
        const int direction = 3 * k;
        // Range gives 0 to 5, so speeds run from 1.25 to 2.5 in quarter steps.
        const float speed = static_cast<float>(flicker.Range(6) + 5) / 4;
        const FPoint unit = UnitVector(app, direction);
        effects.push_back(std::make_unique<TintedSpark>(app, p.x, p.y, AtomColor{255, 255, 255, 255},
                                                        speed * unit.x, speed * unit.y));
    }
}

void BoardWidget::FireBurn(const Atom& atom) {
    // Inside the class the method's name hides the effect class of the same name, so the leading
    // :: is required; PowerFlash below needs it too.
    effects.push_back(std::make_unique<::FireBurn>(app, atom));
}

void BoardWidget::PowerFlash(const Atom& molecule) {
    effects.push_back(std::make_unique<::PowerFlash>(app, molecule));
}

void BoardWidget::LightningJump(FieldPoint from, FieldPoint to) {
    effects.push_back(std::make_unique<ElectricArc>(app, effects, ToScreen(from), ToScreen(to), false, 150));
}

void BoardWidget::LightningSpark(FieldPoint at) {
    const FPoint p = ToScreen(at);
    auto spark = std::make_unique<SpriteParticle>(app, app.images.miniSpark, p.x, p.y, 255, 4);
    // The spark leaves in a random direction with a speed of length 1. It is set before the push,
    // since the move leaves the local pointer empty.
    const FPoint unit = UnitVector(app, flicker.Range(360));
    spark->vx = unit.x;
    spark->vy = unit.y;
    effects.push_back(std::move(spark));
}
