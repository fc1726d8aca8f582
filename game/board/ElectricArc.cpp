/*
 * Draws and ages the board's electric effects: free bolts between two screen points, bowed links
 * between neighbouring atoms of one kind, and the strands inside dissolving molecules. Update
 * reseeds a bolt's or link's own generator from a stored seed plus a tick number; Draw takes its
 * jitter from that generator, so drawing leaves the game's random sequence alone. The lines all
 * end up in DrawSparkLine, which stamps one spark image along them. Sparks thrown by a bolt join
 * the shared effect list as independent particles.
 */
#include "game/board/ElectricArc.h"

#include "framework/graphics/Color.h"
#include "game/app/MoltrixApp.h"
#include "game/board/Atom.h"
#include "game/board/Board.h"
#include "game/board/BoardLayout.h"
#include "game/board/SpriteEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

constexpr int ARC_SOUND_TICKS = 10;
constexpr int LINK_END_BEND = -70;

FPoint Along(FPoint from, FPoint direction, float distance) {
    return {from.x + distance * direction.x, from.y + distance * direction.y};
}

FPoint ScreenCentre(const Atom& atom) {
    Kivo::Point at = FieldToScreen({atom.px, atom.py});
    return {static_cast<float>(at.x), static_cast<float>(at.y)};
}

FPoint ScreenCentre(GridCell cell) {
    Kivo::Point at = FieldToScreen(CellToPixel(cell.x, cell.y));
    return {static_cast<float>(at.x), static_cast<float>(at.y)};
}

// One of the three crackles, leaning to the side of the screen x it comes from.
void PlayElectric(MoltrixApp& app, int which, float screenX) {
    // Electric1 and the two sounds after it must stay consecutive in Sound, and which must lie in
    // 0..2.
    app.PlaySoundPanned(static_cast<Sound>(static_cast<int>(Sound::Electric1) + which),
                        PanAtScreenX(static_cast<int>(screenX)));
}

Kivo::Color Tint(AtomColor color, int alpha) {
    return {color.red, color.green, color.blue, alpha};
}

} // namespace

void DrawSparkLine(Kivo::Graphics& g, const MoltrixApp& app, FPoint from, FPoint to, bool small,
                   const Kivo::Color& tint) {
    const ImageRef* image = small ? app.images.miniSpark : app.images.spark;
    if (image == nullptr) {
        return;
    }
    int x = static_cast<int>(from.x);
    int y = static_cast<int>(from.y);
    const int x2 = static_cast<int>(to.x);
    const int y2 = static_cast<int>(to.y);
    DrawTinted(g, image, static_cast<float>(x), static_cast<float>(y), tint);
    const int dx = std::abs(x2 - x);
    const int dy = -std::abs(y2 - y);
    const int sx = x < x2 ? 1 : -1;
    const int sy = y < y2 ? 1 : -1;
    // Integer line stepping: error tells which axis is behind, and one step may move both. From
    // (0, 0) to (4, 2) it starts at 4 - 2 = 2 and the walk goes (1, 1), (2, 1), (3, 2), (4, 2), so
    // images land on (0, 0), (2, 1) and (4, 2).
    int error = dx + dy;
    for (int pixel = 1; x != x2 || y != y2; ++pixel) {
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
        // An odd number of steps leaves the end point itself without an image.
        if (pixel % 2 == 0) {
            DrawTinted(g, image, static_cast<float>(x), static_cast<float>(y), tint);
        }
    }
}

// Creating an arc advances the game's random sequence. flicker is built from flickerSeed and
// relies on that field being declared first.
ElectricArc::ElectricArc(MoltrixApp& app, EffectList& effects, FPoint from, FPoint to, bool orbiting,
                         int life)
    : BoardEffect(app), origin(from), target(to), start(from), end(to), life(life), orbiting(orbiting),
      effects(effects), flickerSeed(app.random.Next()), flicker(flickerSeed) {
    orbitAngle = app.random.Range(360);
    for (int which = 0; which < 3; ++which) {
        PlayElectric(app, which, (from.x + to.x) / 2);
    }
}

// Takes both positions once, so the arc stays where it was aimed if the atoms move or vanish
// afterwards.
ElectricArc::ElectricArc(MoltrixApp& app, EffectList& effects, const Atom& from, const Atom& to)
    : ElectricArc(app, effects, ScreenCentre(from), ScreenCentre(to), true, 90) {}

// life goes into the seed before it is counted down, which gives each tick its own bends. An arc
// made with 90 gets 90 updates; the last one bursts and returns false. Brightness falls from 360
// to 90 in that time and stays at 255 or more for the first 35 ticks.
bool ElectricArc::Update() {
    flicker.SeedMixed(flickerSeed + uint32_t(life));
    Crackle();
    if (orbiting) {
        Orbit();
    } else {
        start = origin;
        end = target;
    }
    brightness = std::max(0, brightness - 3);
    if (--life > 0) {
        return true;
    }
    if (orbiting) {
        Burst();
    }
    return false;
}

void ElectricArc::Crackle() {
    if (--soundCountdown <= 0) {
        PlayElectric(app, app.random.Range(3), (start.x + end.x) / 2);
        soundCountdown = ARC_SOUND_TICKS;
    }
}

// The end must move first, because the start is then set 24 pixels from the origin towards it. At
// 8 degrees a tick a circle takes 45 ticks, and over 90 ticks the radius grows to about 25 pixels,
// the distance at which Burst places its sparks.
void ElectricArc::Orbit() {
    RandomSource& random = app.random;
    orbitAngle = (orbitAngle + 8) % 360;
    end = Along(target, UnitVector(app, orbitAngle), orbitRadius);
    orbitRadius += 0.28f;
    const int towardsEnd = AngleBetween(origin.x, origin.y, end.x, end.y);
    start = Along(origin, UnitVector(app, towardsEnd), 24);
    auto spark = [&](FPoint at, int direction, float speed) {
        auto particle = std::make_unique<SpriteParticle>(app, app.images.miniSpark, at.x, at.y, 255, 2);
        FPoint d = UnitVector(app, direction);
        particle->vx = speed * d.x;
        particle->vy = speed * d.y;
        effects.push_back(std::move(particle));
    };
    float speed = static_cast<float>(random.Range(10) + 1) * 0.02f;
    spark(start, towardsEnd + random.Range(60, true), speed);
    speed = static_cast<float>(random.Range(10) + 1) * 0.02f;
    spark(end, random.Range(360), speed);
}

// Position and velocity share the direction d, so the sparks start on a circle around the target
// and fly straight outwards.
void ElectricArc::Burst() {
    RandomSource& random = app.random;
    for (int k = 0; k < BURST_SPARKS; ++k) {
        FPoint d = UnitVector(app, random.Range(360));
        FPoint at = Along(target, d, 25);
        auto particle = std::make_unique<SpriteParticle>(app, app.images.miniSpark, at.x, at.y, 255, 2);
        const float speed = static_cast<float>(random.Range(10) + 1) / 30;
        particle->vx = speed * d.x;
        particle->vy = speed * d.y;
        effects.push_back(std::move(particle));
    }
}

void ElectricArc::Draw(Kivo::Graphics& g) {
    const Kivo::Color tint{255, 255, 255, std::min(brightness, 255)};
    // A quarter of the bolt's length spaces the three bends. For 100 pixels, a lies 25 from the
    // start, b 50 from the end and d 25 from the end, each swung off the straight line by a random
    // angle.
    const float t = std::hypot(end.x - start.x, end.y - start.y) / 4;
    const int forward = AngleBetween(start.x, start.y, end.x, end.y);
    const int back = AngleBetween(end.x, end.y, start.x, start.y);
    const FPoint a = Along(start, UnitVector(app, forward + flicker.Range(55, true)), t);
    const FPoint b = Along(end, UnitVector(app, back + flicker.Range(55, true)), 2 * t);
    const FPoint d = Along(end, UnitVector(app, back + flicker.Range(55, true)), t);
    DrawSparkLine(g, app, start, a, false, tint);
    DrawSparkLine(g, app, a, b, false, tint);
    DrawSparkLine(g, app, b, d, false, tint);
    DrawSparkLine(g, app, d, end, false, tint);
}

// Keeps a reference to the board, which must outlive the link, and cells rather than atoms, so an
// atom may be deleted while the link runs.
AtomLink::AtomLink(MoltrixApp& app, const Board& board, GridCell a, GridCell b, AtomColor color)
    : BoardEffect(app), a(a), b(b), color(color), board(board), flickerSeed(app.random.Next()),
      flicker(flickerSeed) {}

void AtomLink::Sparkle(MoltrixApp& app, EffectList& effects, const Board& board) {
    const PlayField& field = board.Field();
    if (app.random.Range(field.gameOver ? 2 : 50) != 0) {
        return;
    }
    const GridCell cell{app.random.Range(GRID_COLUMNS), app.random.Range(GRID_ROWS)};
    const Atom* atom = field.AtomAt(cell.x, cell.y);
    if (atom == nullptr || !atom->IsReal()) {
        return;
    }
    constexpr GridCell NEIGHBOURS[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    // The loop does not stop at the first match, so one cell can start up to four links. At the
    // border it relies on AtomAt returning null for cells such as x = -1.
    for (GridCell step : NEIGHBOURS) {
        const GridCell other{cell.x + step.x, cell.y + step.y};
        const Atom* neighbour = field.AtomAt(other.x, other.y);
        if (neighbour == nullptr || !neighbour->IsReal() || neighbour->kind != atom->kind) {
            continue;
        }
        effects.push_back(std::make_unique<AtomLink>(app, board, cell, other, atom->color));
        PlayElectric(app, app.random.Range(3), ScreenCentre(cell).x);
    }
}

bool AtomLink::Update() {
    flicker.SeedMixed(flickerSeed + ++ticks);
    const PlayField& field = board.Field();
    if (field.AtomAt(a.x, a.y) == nullptr || field.AtomAt(b.x, b.y) == nullptr) {
        return false;
    }
    RandomSource& random = app.random;
    // A fall of 4 to 7 a tick takes bend from 60 to below -70 in 19 to 33 ticks, or longer when
    // the jump of 25 occurs. As bend passes zero the strands swing over to the other side.
    bend -= random.Range(4) + 4;
    if (random.Range(10) == 5 && bend < 30) {
        bend += 25;
    }
    return bend >= LINK_END_BEND;
}

void AtomLink::Draw(Kivo::Graphics& g) {
    DrawLinkStrands(g, app, flicker, ScreenCentre(a), ScreenCentre(b), bend, color);
}

void DrawLinkStrands(Kivo::Graphics& g, const MoltrixApp& app, RandomSource& flicker, FPoint from, FPoint to,
                     int bend, AtomColor color) {
    const float length = std::hypot(to.x - from.x, to.y - from.y);
    // Coinciding points have no direction to bow across, and the division below would be by zero.
    if (length <= 0) {
        return;
    }
    // Both strands bow to the same side; the outer one bows further and glows fainter.
    const FPoint side{-(to.y - from.y) / length, (to.x - from.x) / length};
    const FPoint middle{(from.x + to.x) / 2, (from.y + to.y) / 2};
    struct Strand {
        float bow;
        int alpha;
    };
    for (Strand strand :
         {Strand{static_cast<float>(bend) / 3, 32}, Strand{static_cast<float>(bend) / 6, 128}}) {
        // From (0, 0) to (40, 0) with bend 60, side is (0, 1) and the knees lie at (20, 20) and
        // (20, 10).
        const FPoint knee = Along(middle, side, strand.bow);
        // The coloured large sparks go first so that the small white ones lie on top.
        for (bool small : {false, true}) {
            const Kivo::Color tint =
                small ? Kivo::Color{255, 255, 255, strand.alpha} : Tint(color, strand.alpha);
            DrawSparkLine(g, app, from, knee, small, tint);
            DrawSparkLine(g, app, knee, to, small, tint);
        }
    }
    constexpr int DOTS_PER_END = 3;
    constexpr int DOT_SCATTER = 6;
    for (FPoint end : {from, to}) {
        for (int k = 0; k < DOTS_PER_END; ++k) {
            const float dx = static_cast<float>(flicker.Range(DOT_SCATTER + 1, true));
            const float dy = static_cast<float>(flicker.Range(DOT_SCATTER + 1, true));
            DrawTinted(g, app.images.miniSpark, end.x + dx, end.y + dy, {255, 255, 255, 128});
        }
    }
}

void DrawMoleculeStrands(Kivo::Graphics& g, const MoltrixApp& app, RandomSource& flicker,
                         const PlayField& field) {
    constexpr int STRAND_REACH = 60;
    for (const AtomGroup* molecule : field.dissolving) {
        for (int i = 0; i < molecule->Count(); ++i) {
            const Atom* one = molecule->Get(i);
            for (int j = i + 1; j < molecule->Count(); ++j) {
                const Atom* other = molecule->Get(j);
                const bool lined = one->x == other->x || one->y == other->y;
                const float apart = std::hypot(static_cast<float>(one->px - other->px),
                                               static_cast<float>(one->py - other->py));
                if (!lined || apart >= STRAND_REACH) {
                    continue;
                }
                // These are field pixels without FieldToScreen, unlike the points in
                // AtomLink::Draw, so g must already be set up for the field.
                const FPoint from{static_cast<float>(one->px), static_cast<float>(one->py)};
                const FPoint to{static_cast<float>(other->px), static_cast<float>(other->py)};
                DrawLinkStrands(g, app, flicker, from, to, flicker.Range(STRAND_REACH, true), one->color);
            }
        }
    }
}
