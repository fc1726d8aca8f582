#pragma once

#include "game/board/AtomKinds.h"
#include "game/board/BoardEffect.h"

class Atom;
class ImageRef;

// The emblem of a released power, flaring over the molecule in its colour and fading for 300 ticks.
class PowerFlash : public BoardEffect {
public:
    // `molecule` is a bonus molecule; its position is in play-field pixels.
    PowerFlash(MoltrixApp& app, const Atom& molecule);
    bool Update() override;
    void Draw(Kivo::Graphics& g) override;

    int power = 0;
    AtomColor color; // the molecule's colour, each component tripled up to 255
    int life = 300;  // the alpha; the flash ends at 0
};

// The small explosion of an atom destroyed by fire: 80 ticks of explosion frames.
class FireBurn : public BoardEffect {
public:
    FireBurn(MoltrixApp& app, const Atom& atom);
    bool Update() override;
    void Draw(Kivo::Graphics& g) override;

    int ticks = 0; // 0..80
};

// A particle of ether drifting across the screen at a steady speed; it ends once off the screen.
class EtherDrift : public BoardEffect {
public:
    EtherDrift(MoltrixApp& app, float x, float y, float vx);
    bool Update() override;
    void Draw(Kivo::Graphics& g) override;

    int alpha = 150;
};
