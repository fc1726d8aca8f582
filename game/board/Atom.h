#pragma once

#include "game/board/AtomKinds.h"
#include "game/board/PathFinder.h"
#include "game/board/PointerList.h"

#include <vector>

class PlayField;
class SaveReader;
class SaveWriter;

// One electron ring of an atom.
struct AtomRing {
    float phase = 0;
    float speed = 0;
    int style = 0;
};

// An atom on the grid: a preview while arriving, then real; walks routes, dissolves in molecules.
// The play field owns every atom through its atom list; cells and the selection only refer to it.
class Atom {
public:
    // Makes a preview of the kind. Unless fixedKind is set it may turn into chromium or a
    // biohazard by the field's current chances.
    Atom(PlayField& field, int kind, bool fixedKind);
    // Clears every cell and reference of the field that still points at this atom.
    virtual ~Atom();
    Atom(const Atom&) = delete;
    Atom& operator=(const Atom&) = delete;

    // One tick of the atom's life: animation, materializing, walking.
    virtual void Update();
    // Releases a bonus molecule's power; plain atoms do nothing.
    virtual void Activate() {}
    [[nodiscard]] virtual bool IsBonus() const { return false; }
    // The atom's saved record (the field saves no displaced atom).
    virtual void Save(SaveWriter& file) const;
    // Reads the record written by Save, refusing kinds, cells and values no atom has (the reader
    // then fails and the atom is left half read). A plain atom gets fresh rings of its kind.
    virtual void Load(SaveReader& file);

    // Puts the atom into cell (x, y). Fails, marking this atom displaced, when a real atom is
    // there; a different preview there is displaced instead. With reorder the atom moves to the
    // end of the atom list (drawn on top).
    bool PlaceAt(int cellX, int cellY, bool reorder);
    // Takes the atom out of its cell (and out of the selection).
    void RemoveFromGrid();
    // Places the atom (reordered) at a random empty cell; false on a full grid.
    bool PlaceAtRandomEmptyCell();
    // Begins walking a copy of the route; the atom leaves its cell.
    void StartMove(const std::vector<RouteSegment>& segments);
    // Biohazards: one turn of the replication countdown; replicates into an empty neighbour at 0.
    void Replicate();
    // The preview starts materializing from its current size.
    void StartMaterializing();

    [[nodiscard]] bool IsReal() const { return !arriving; }
    [[nodiscard]] bool IsBiohazard() const { return special == SPECIAL_BIOHAZARD; }
    [[nodiscard]] bool IsChromium() const { return special == SPECIAL_CHROMIUM; }
    [[nodiscard]] PlayField& Field() const { return field; }
    // The atom has left the play field for good (handed to the vortex); deleting it then touches
    // nothing of the field.
    void Detach() { detached = true; }

    bool arriving = true;
    bool materializing = false;
    bool displaced = false;
    int x = 0, y = 0;
    int px = 0, py = 0;
    float leanDx = 0, leanDy = 0;
    float leanDistance = 0;
    float glow = 0.01f;
    int leanAngle = 0;
    bool onGrid = false;
    bool moving = false;
    bool hasStep = false;
    RouteSegment currentStep;
    int pathLength = 0;
    AtomColor color;
    std::vector<AtomRing> rings;
    std::vector<RouteSegment> path;
    std::size_t pathNext = 0;
    int pulse = 0;
    int pulseStep = 2;
    int kind = 0;
    float arrivalSize = 24;
    float flightAngle = 0, flightRadius = 0, flightTargetRadius = 0, flightSpeed = 0, fusionScale = 0;
    int flashAlpha = 255;
    bool releaseEarly = false;
    bool waitForLight = false;
    float spinLimit = 0;
    float hoverBob = 0;
    float hoverBobStep = 1;
    int hoverTicks = 0;
    int special = SPECIAL_PLAIN;
    int replicateCountdown = 0;
    float spin = 0;
    int fadeIn = 0;
    float heartbeat = 255;
    float heartbeatStep = -2.5f;
    bool onPreviewPath = false;
    int alpha = 255;
    bool isBonus = false;
    int dissolveTicks = 0;
    int jitterX = 0, jitterY = 0;

protected:
    // The fields every atom saves, in their order.
    void SaveRecord(SaveWriter& file) const;
    void LoadRecord(SaveReader& file, int firstKind, int lastKind);

    PlayField& field;

private:
    void MakeRings();
    void UpdateBiohazard();
    void UpdateHoverBob();
    // False when the rest of the tick is skipped (a preview waiting for its cell's light).
    bool UpdateArrival();
    void UpdateMaterializing();
    void UpdateReal();
    void UpdateGlow();
    void Walk();
    void EndMove();
    void UpdatePreviewPath();

    bool appearAnnounced = false;
    bool detached = false;
};
