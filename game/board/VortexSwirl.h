#pragma once

#include "framework/graphics/Rect.h"
#include "game/board/Angles.h"
#include "game/board/Atom.h"
#include "game/board/AtomKinds.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class MoltrixApp;

namespace Kivo {
class Graphics;
struct Color;
} // namespace Kivo

// What every new swirl reads and then advances, so that the funnel's far end wanders: the target's
// angle and radius around the screen's centre and the distance at which a swirl ends.
struct SwirlPattern {
    int targetAngle = 0;      // degrees, +4 per swirl
    float targetRadius = 150; // swings between 100 and 200
    float targetRadiusStep = -3;
    float endDistance = 50; // swings between 30 and 60
    float endDistanceStep = -2;

    // The values for the next swirl; they advance afterwards.
    void Advance();
};

// One ring of the vortex, the funnel behind the grid: 20 points on a circle that shrinks towards its
// centre while the centre drifts towards a target. A carrying swirl takes atoms leaving the game
// down with it, seven steps a tick and slowing less than the others; it owns them until it ends.
class VortexSwirl {
public:
    static constexpr int RING_POINTS = 20;

    // A new empty swirl at the outside of the funnel; reads and advances the shared pattern and draws
    // its offset, decay and shading from the game's random source.
    VortexSwirl(MoltrixApp& app, SwirlPattern& pattern);
    // A carrying copy of `newest`, with no atoms yet.
    [[nodiscard]] static std::unique_ptr<VortexSwirl> CarryingCopy(const VortexSwirl& newest);

    // One step; false once the swirl has reached its end distance. With `frozen` (ice) a swirl
    // without atoms stands still.
    [[nodiscard]] bool Update(bool frozen);
    // Takes an atom that has left the grid, its position already in screen pixels, and sets it
    // spinning down from where it is.
    void Carry(std::unique_ptr<Atom> atom);

    // The screen position of ring point k at the vortex's rotation.
    [[nodiscard]] FPoint RingPoint(int k, float rotation) const;
    // The carried atoms at their places, shrinking as they near the centre.
    void DrawAtoms(Kivo::Graphics& g) const;

    MoltrixApp& app;
    FPoint centre{320, 240};
    FPoint offset;        // of the ring from the centre, -19..19 each
    FPoint target;        // where the centre drifts to
    float distance = 650; // the ring's radius
    float speed = 1.5f;   // distance lost per step, never below 0.15
    float endDistance = 50;
    float decay = 1.003f; // 1.0026..1.003: a carrying swirl's speed is divided by it every step
    bool carrying = false;
    bool fresh = false; // a carrying swirl not stepped yet: atoms of the same tick join it
    std::array<int8_t, RING_POINTS> shade{};  // per-segment brightness jitter of the band, -6..6
    std::vector<std::unique_ptr<Atom>> atoms; // carried, detached from the field

private:
    explicit VortexSwirl(MoltrixApp& app) : app(app) {}
    void DriftCentre();
    void SpinAtoms();
};

// The vortex: the list of swirls, oldest (innermost) first, the spawning of new ones, the atoms that
// leave the game, the funnel's rotation and the flash of colour of the last atom it swallowed.
class Vortex {
public:
    explicit Vortex(MoltrixApp& app) : app(app) {}

    // The board's tick of the vortex. Carrying swirls are steered along the funnel and move seven
    // steps, the others one; ended swirls go, with their atoms. No new swirl appears while
    // iceActive. The first call fills the funnel until its first swirl ends.
    void Update(bool iceActive);
    // Takes over an atom leaving the game, off the grid, its position in play-field pixels.
    void TakeAtom(Atom* atom);
    // The funnel's bands, with the carried atoms over them.
    void Draw(Kivo::Graphics& g) const;

    static constexpr int SPAWN_TICKS = 95;
    static constexpr int CARRY_STEPS = 7;

    std::vector<std::unique_ptr<VortexSwirl>> swirls; // oldest first
    int swirlCountdown = SPAWN_TICKS;                 // ticks to the next new swirl
    bool prewarm = true;                              // until the first swirl has ended
    float rotation = 0;                               // degrees, +0.1 per tick
    AtomColor core{0, 0, 0, 255};           // the last swallowed atom's colour, fading by 5 per tick
    const VortexSwirl* iceCursor = nullptr; // the swirl drawn in the ice colour; none when gone
    SwirlPattern pattern;                   // what the next new swirl reads

private:
    void Step(bool iceActive);
    void Steer();
    void EndSwirl(std::unique_ptr<VortexSwirl> swirl);
    void DrawCore(Kivo::Graphics& g, const VortexSwirl& innermost) const;
    void DrawBand(Kivo::Graphics& g, const VortexSwirl& outer, const VortexSwirl& inner) const;
    // Fills the pixels whose centres lie inside a convex polygon of at most RING_POINTS corners (any
    // further ones are ignored), as PolyFill does, but with one run per row found straight from the
    // edges and handed to the image at once: the funnel is a few hundred of them every frame.
    void FillConvex(Kivo::Graphics& g, const FPoint* points, int count, const Kivo::Color& color) const;

    MoltrixApp& app;
    mutable std::vector<Kivo::Span> spans; // FillConvex's rows, kept to save allocating every frame
};
