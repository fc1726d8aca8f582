#pragma once

#include "game/board/BoardEffect.h"

#include <vector>

class Atom;
class ImageRef;

// A destroyed biohazard's picture breaking into 2 x 2 fragments that fly outward and fade.
class ShatterEffect : public BoardEffect {
public:
    // The atom's picture at its position; nothing to show when the picture is missing.
    ShatterEffect(MoltrixApp& app, const Atom& atom);

    bool Update() override;
    void Draw(Kivo::Graphics& g) override;

    struct Fragment {
        int sourceX = 0, sourceY = 0; // the block's top-left within the picture
        float dx = 0, dy = 0;         // offset from the effect's position
        int direction = 0;            // degrees; the fragment flies against it
        int divisor = 1;              // 1..5: the fragment moves 1 / divisor pixels per tick
    };

    const ImageRef* image;
    std::vector<Fragment> fragments;
    int alpha = 255; // falls by 2 per tick; the effect ends at 0
};

// The bomb's explosion over a destroyed atom: a fireball, and a mushroom cloud that rises from it.
class BombDebris : public BoardEffect {
public:
    BombDebris(MoltrixApp& app, const Atom& atom);

    bool Update() override;
    void Draw(Kivo::Graphics& g) override;

    float explosionFrame = 0; // +0.2 per tick; the fireball shows while below 20
    float cloudFrame = 0;     // +0.15 per tick; the cloud shows while below 16
    float rise = 5;           // +0.5 per tick: the cloud's height above the fireball
};

// A destroyed biohazard: flash and shattered picture.
void AddBiohazardBurst(MoltrixApp& app, EffectList& effects, const Atom& atom);
// An atom the bomb destroyed: flash and explosion.
void AddBombBlast(MoltrixApp& app, EffectList& effects, const Atom& atom);
