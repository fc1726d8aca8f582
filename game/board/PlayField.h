#pragma once

#include "game/board/Atom.h"
#include "game/board/AtomKinds.h"
#include "game/board/Coordinates.h"
#include "game/board/GridSpark.h"
#include "game/board/PathFinder.h"
#include "game/board/PointerList.h"

#include <array>
#include <vector>

class Board;
class BoardEffects;
class GameHost;
class RandomSource;

// Cell light values the rules set.
constexpr int LIGHT_FULL = 255;
constexpr int LIGHT_LEVEL_PREPARED = -100000;
constexpr int LIGHT_CLEARED = -1000000;
constexpr int LIGHT_LEFT_FOR_VORTEX = -50;

using AtomGroup = PointerList<Atom>;

// The 9 x 8 grid with its atoms and the rules that run on it: moves, molecules, arrivals, levels
// and special rounds. Input arrives through the mouse operations in play-field pixels; the tick is
// Update. Owns every atom through its atom list and the dissolving groups.
class PlayField {
public:
    explicit PlayField(Board& board);
    ~PlayField();
    PlayField(const PlayField&) = delete;
    PlayField& operator=(const PlayField&) = delete;

    // One tick of the grid (does nothing while the board is paused).
    void Update();

    // Mouse input in play-field pixels. A click count of 2 is a double click; negative counts
    // come from the right button.
    void OnMouseMove(int x, int y) { MouseMoved(x, y, false); }
    void OnMouseDrag(int x, int y) { MouseMoved(x, y, false); }
    void OnMouseDown(int x, int y, int clickCount);
    void OnMouseUp(int x, int y);

    // Grid queries.
    [[nodiscard]] Atom* AtomAt(int x, int y) const;
    [[nodiscard]] int CountAtoms(bool excludeBonus) const;
    [[nodiscard]] bool HasActiveKind(int kind) const;
    // Distinct kinds in the rectangle (clipped to the grid); previews and empty cells count as one
    // "empty" entry, chromium as nothing. 1 means the rectangle is a molecule.
    [[nodiscard]] int CountKindsInRect(int x0, int y0, int x1, int y1) const;
    [[nodiscard]] int Light(int x, int y) const { return light[CellIndex(x, y)]; }
    void SetLight(int x, int y, int value) { light[CellIndex(x, y)] = value; }
    void SetAllLights(int value) { light.fill(value); }
    [[nodiscard]] bool IsHotspot(int x, int y) const { return hotspot[CellIndex(x, y)] != 0; }

    // Makes an atom (with the chance rolls unless fixedKind) and appends it to the atom list.
    Atom* CreateAtom(int kind, bool fixedKind);
    // Hands an atom on the grid or in the list to the vortex.
    void SendToVortex(Atom* atom);
    // Destroys an atom at once with an explosion (the bomb).
    void DestroyAtom(Atom* atom);
    // Forgets every reference to an atom that is being deleted.
    void ForgetAtom(Atom* atom);

    // Moves and turns.
    // Drops the selection and the route shown for it.
    void ClearSelection();
    // The level's per-move rules, run when a move ends.
    void AfterMove();
    // One turn: the molecule check, then (when it made none) the previews materialize, new ones
    // arrive and biohazards count down. timed is set for the real-time timer's turns.
    void AdvanceTurn(bool timed);
    // Turns every rectangle of one kind into a molecule, largest first, scoring at the rising
    // combo; true when at least one was made.
    [[nodiscard]] bool CheckMolecules();
    // Takes the rectangle's atoms off the grid into a new dissolving group; returns how many.
    int RemoveMolecule(int x0, int y0, int x1, int y1);

    // Level flow.
    // Empties and darkens the grid, launches the lighting sparks and runs the mode's set-up.
    void StartLevel(int colors);
    // Sends every atom, previews included, to the vortex (level end and game over).
    void ClearGrid();
    // Adds this level's counters to the board's game totals and clears them.
    void FlushLevelStats();
    void SetUpStrategyLevel(int level);
    void SetUpActionLevel();
    // Fills the grid with atoms to be cleared; no placement completes a square.
    void SetUpRadiationRound(int level);
    // Shifts every real atom one cell towards the magnet as far as it can go this shift.
    void ApplyMagnet();
    // Marks a radiation round unsolvable when no kind has four atoms left (chromium counting).
    void CheckUnsolvable();

    [[nodiscard]] Board& GetBoard() const { return board; }
    [[nodiscard]] GameHost& Host() const;
    [[nodiscard]] BoardEffects& Effects() const;
    [[nodiscard]] RandomSource& Random() const;
    [[nodiscard]] bool RealTime() const;
    [[nodiscard]] bool EtherActive() const;
    [[nodiscard]] bool Paused() const;

    // Grid.
    std::array<Atom*, GRID_CELLS> cells{};
    std::array<int, GRID_CELLS> light{};
    std::array<uint8_t, GRID_CELLS> hotspot{};
    PointerList<Atom> atoms;
    bool allLit = false;
    std::vector<GridSpark> particles;
    // The sparks of the level start are still lighting the grid.
    bool lightingSweep = false;

    // Selection and hover.
    Atom* selected = nullptr;
    int hoverX = -1, hoverY = -1;
    int mouseX = -1, mouseY = -1;
    int highlightX = 0, highlightY = 0;
    int highlightAlpha = 0;
    AtomColor selectionColor;
    int selectedCellX = 0, selectedCellY = 0;
    int hoverTicks = 0;
    Atom* hoverAtom = nullptr;
    PathFinder pathFinder;

    // Molecules and combos.
    int combo = 0;
    bool lastCheckEmpty = false;
    int atomsRemoved = 0;
    int moleculesMade = 0;
    int biggestCombo = 0;
    int bonusMade = 0;
    int bonusUpgraded = 0;
    FieldPoint moleculeCentre;
    AtomColor moleculeColor;
    bool allOnHotspots = false;
    std::vector<AtomGroup*> dissolving;
    float geigerVolume1 = 0, geigerVolume2 = 0;
    bool playAppearSound = false;
    bool playWhoosh = false;
    bool materialized = false;
    int biohazardCount = 0;

    // Arrivals and turns.
    int colorCount = 3;
    int atomsPerTurn = 3;
    float chromiumChance = 0;
    float biohazardChance = 0;
    bool releaseNow = false;
    float dropTimer = 300;
    float dropInterval = 300;
    int turnTicks = 0;
    float meterRate = 0;
    int movesThisLevel = 0;
    bool noMoveYet = false;
    bool gridLit = false;
    bool gameOver = false;
    int gameOverTicks = 0;
    int levelTicks = 0;
    int levelSeconds = 0;

    // Special rounds.
    int magnetDx = 0, magnetDy = 0;
    int magnetCountdown = 0;
    bool hotspotRound = false;
    // Hotspot rounds: counts 100 ticks down and flips the toggle (the squares' blink).
    int hotspotTimer = 0;
    bool hotspotToggle = false;
    bool radiationRound = false;
    bool unsolvable = false;
    int unsolvableTicks = 0;

private:
    void MouseMoved(int x, int y, bool refresh);
    void SelectAt(int x, int y);
    void UpdateHover();
    void UpdateMagnet();
    void UpdateUnsolvable();
    void AnswerMaterialized();
    void UpdateAtoms();
    void PlayRequestedSounds();
    void UpdateGeiger();
    void UpdateParticles();
    void UpdateLights();
    void UpdateDissolving();
    void UpdateRealTime();
    void RealTimeOverflow();
    void LaunchSparks(int cellX, int cellY, int perCorner, int alpha, int fade, bool lightsCells);
    void ReleasePreviews(bool fromZero);
    void AddStartAtoms(int count, int released, bool cycleKinds);
    [[nodiscard]] bool UnsolvableNow() const;
    [[nodiscard]] bool CompletesSquare(int x, int y) const;
    void PlaceRadiationAtom(Atom* atom);
    void ApplyLevelRow(int level);
    void SetUpFixedLevel(int level);
    void PlaceFixed(int kind, int x, int y, bool released);
    void DeleteAllAtoms();

    Board& board;
};
