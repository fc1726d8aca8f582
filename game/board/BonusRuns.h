#pragma once

#include "game/board/Atom.h"
#include "game/board/Directions.h"

#include <memory>
#include <vector>

class Board;
class BonusMolecule;
class PlayField;

// The play field's centre in play-field pixels, which the tornadoes orbit.
constexpr FPoint FIELD_CENTRE{FIELD_WIDTH / 2.0f, FIELD_HEIGHT / 2.0f};

constexpr int FUSION_TIMER = 255; // steps of gathering; three steps a tick
constexpr int FUSION_STEPS_PER_TICK = 3;
constexpr int FIRE_TICKS = 80;           // the fire explosion grows this long
constexpr float FIRE_GROWTH = 1.125f;    // pixels per tick and power level
constexpr int BOLT_JUMP_TICKS = 4;       // a lightning bolt jumps every so many ticks
constexpr int BOLT_JUMP = 50;            // pixels per jump
constexpr int TORNADO_LIFE = 2000;       // ticks a tornado takes atoms
constexpr int TORNADO_STILL_TICKS = 200; // before it starts to roam
constexpr int TORNADO_FADE_TICKS = 200;  // its swirl dies out after its life

// Atoms spiralling together into a bonus molecule. The gathered atoms are off the grid and out of
// the atom list; the fusion owns them and they are drawn from here.
struct Fusion {
    struct Gathered {
        std::unique_ptr<Atom> atom;
        float angle = 0;    // degrees from the centre
        float distance = 0; // pixels from the centre
    };
    FPoint centre;
    std::vector<Gathered> atoms;
    int timer = FUSION_TIMER; // counts down while gathering, then back up to 254
    bool gathering = true;
    int resultKind = 0;
};

// Fire: a blast that grows from a cell's centre and destroys every real atom it reaches.
struct FireBlast {
    FieldPoint centre;
    float radius = 0;
    float growth = 0; // per tick
    int ticks = FIRE_TICKS;
};

// Lightning: a bolt jumping across the field, taking whatever stands where it lands.
struct LightningBolt {
    FPoint at;
    int dx = 0, dy = 0;
    int countdown = BOLT_JUMP_TICKS;
};

// Wind: a tornado orbiting the field's centre, carrying off the real atom under it.
struct Tornado {
    FPoint at;
    float angle = 0;    // degrees around FIELD_CENTRE
    float distance = 0; // pixels from FIELD_CENTRE
    float speed = 0;    // degrees per tick
    float targetSpeed = 0;
    float targetDistance = 0;
    int age = 0;
    int life = TORNADO_LIFE;
    int roamCountdown = 0;
    int fade = TORNADO_FADE_TICKS; // counts down once the life is over; the tornado ends at 0

    [[nodiscard]] bool Alive() const { return life > 0; }
};

// What bonus molecules set going on the grid: fusions and the timed powers. Owned by the board and
// ticked with its effects, so it runs without a screen; the board widget draws it from here.
class BonusRuns {
public:
    explicit BonusRuns(Board& board) : board(board) {}

    // Takes the matched atoms off the grid into a fusion that makes a bonus molecule of resultKind
    // at their average position.
    void StartFusion(PlayField& field, const std::vector<Atom*>& matched, int resultKind);
    // Releases a bonus molecule's power (n = level + 1) at its cell.
    void Release(const BonusMolecule& molecule);
    // One tick of every run; ended ones go.
    void Tick();
    // A turn-based level completed: the tornadoes stop taking atoms.
    void EndTornadoes();
    // A new game: everything running is dropped.
    void Clear();

    std::vector<Fusion> fusions;
    std::vector<FireBlast> blasts;
    std::vector<LightningBolt> bolts;
    std::vector<Tornado> tornadoes;

private:
    [[nodiscard]] bool StepFusion(Fusion& fusion);
    void FinishGathering(Fusion& fusion);
    [[nodiscard]] bool TickBlast(FireBlast& blast);
    [[nodiscard]] bool TickBolt(LightningBolt& bolt);
    [[nodiscard]] bool TickTornado(Tornado& tornado);
    void PickDirection(LightningBolt& bolt);
    void Roam(Tornado& tornado);

    Board& board;
};
