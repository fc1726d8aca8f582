#pragma once

#include "game/board/Angles.h"
#include "game/board/AtomKinds.h"
#include "game/board/BoardEffect.h"
#include "game/board/Coordinates.h"
#include "game/board/RandomSource.h"

class Atom;
class Board;
class PlayField;

namespace Kivo {
struct Color;
}

// Draws the spark image (the small one with `small`) tinted, centred on `from` and then on every
// second pixel of the straight line to `to`.
void DrawSparkLine(Kivo::Graphics& g, const MoltrixApp& app, FPoint from, FPoint to, bool small,
                   const Kivo::Color& tint);

// An electric discharge between two screen points. An orbiting arc circles ever wider around its
// end, throws sparks from both ends and bursts into sparks when it ends; the bends of the bolt are
// chosen afresh every frame, so it flickers.
class ElectricArc : public BoardEffect {
public:
    // Sparks the arc throws go into `effects`, the list the arc itself belongs to. Plays the three
    // electric sounds at once.
    ElectricArc(MoltrixApp& app, EffectList& effects, FPoint from, FPoint to, bool orbiting, int life);
    // A biohazard spreading into a new cell.
    ElectricArc(MoltrixApp& app, EffectList& effects, const Atom& from, const Atom& to);

    bool Update() override;
    void Draw(Kivo::Graphics& g) override;

    static constexpr int BURST_SPARKS = 150;

    FPoint origin, target; // where the arc was aimed from and to
    FPoint start, end;     // the bolt's ends this tick
    int life;              // ticks left
    int brightness = 360;  // falls by 3 per tick; drawn opaque above 255
    bool orbiting;
    int orbitAngle = 0;      // degrees around the target
    float orbitRadius = 0;   // grows by 0.28 per tick
    int soundCountdown = 10; // ticks to the next crackle

private:
    void Crackle();
    void Orbit();
    void Burst();

    EffectList& effects;
    // The bends of each frame, new each tick (so that they follow the ticks, not the frames drawn);
    // drawing never touches the game's random source.
    uint32_t flickerSeed;
    RandomSource flicker;
};

// A flickering link between two equal real atoms side by side; it ends when either cell empties.
class AtomLink : public BoardEffect {
public:
    AtomLink(MoltrixApp& app, const Board& board, GridCell a, GridCell b, AtomColor color);

    // One tick's chance of links: a random cell's real atom links to each equal real neighbour,
    // each link with one electric sound.
    static void Sparkle(MoltrixApp& app, EffectList& effects, const Board& board);

    bool Update() override;
    void Draw(Kivo::Graphics& g) override;

    GridCell a, b;
    AtomColor color;
    int bend = 60; // how far the strands bow sideways; the link ends below -70

private:
    const Board& board;
    uint32_t flickerSeed;
    uint32_t ticks = 0;
    RandomSource flicker; // the scattered dots of each frame, new each tick
};

// Draws the two strands of an electric link between two points, bowing to one side by a third (the
// faint outer one) and a sixth (the inner one) of `bend` at their middle, with dots scattered
// around both ends.
void DrawLinkStrands(Kivo::Graphics& g, const MoltrixApp& app, RandomSource& flicker, FPoint from, FPoint to,
                     int bend, AtomColor color);

// Draws the strands between every two atoms of each dissolving molecule that share a row or a
// column and are less than 60 pixels apart, in play-field pixels.
void DrawMoleculeStrands(Kivo::Graphics& g, const MoltrixApp& app, RandomSource& flicker,
                         const PlayField& field);
