#pragma once

#include "game/board/Atom.h"
#include "game/board/AtomKinds.h"
#include "game/board/BonusMolecule.h"
#include "game/board/Coordinates.h"
#include "game/board/GameStats.h"
#include "game/board/GridSpark.h"
#include "game/board/Hints.h"
#include "game/board/PathFinder.h"
#include "game/board/PointerList.h"

#include <array>
#include <vector>

class Board;
class BoardEffects;
class GameHost;
class RandomSource;
class SaveReader;
class SaveWriter;

// The mouse must rest this many ticks over a special atom before its tooltip shows.
constexpr int HOVER_TOOLTIP_TICKS = 50;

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
    // Makes a bonus molecule of kind 12..26 (a preview, like any new atom) and appends it to the
    // atom list.
    BonusMolecule* CreateBonusMolecule(int kind, BonusOrigin origin);
    // Hands an atom on the grid or in the list to the vortex.
    void SendToVortex(Atom* atom);
    // Destroys an atom at once with an explosion (the bomb).
    void DestroyAtom(Atom* atom);
    // Destroys an atom at once with a small explosion (fire).
    void BurnAtom(Atom* atom);
    // Forgets every reference to an atom that is being deleted.
    void ForgetAtom(Atom* atom);
    // Grid sparks from the corners of a cell, perCorner from each of the four.
    void LaunchSparks(int cellX, int cellY, int perCorner, int alpha, int fade, bool lightsCells);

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
    // The level has started: the field's pulse begins again from the top.
    void RestartPulse() {
        pulse = 100;
        pulseStep = -2;
    }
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

    // Game over.
    // Starts the end of the game at `fromTick` of its sequence (0 when the grid filled) and hands
    // the level's counts to the board.
    void EndGame(int fromTick);
    // One tick of the end sequence: the selection, the hover and the combo are dropped. Returns the
    // tick count of the sequence after this tick.
    [[nodiscard]] int GameOverTick();

    // The saved game: the field's pulse and marker, its atoms (but those displaced, which go in the
    // next tick), then the rest of its state.
    void Save(SaveWriter& file) const;
    // Reads what Save wrote into a field that has just been made, refusing values out of range.
    // Atoms that were walking a route are not restored.
    void Load(SaveReader& file);

    // Signals from the atoms, consumed by the field's own tick.
    // The selected atom (or any atom while nothing is selected) drags the marker along as it walks.
    void MoveHighlight(FieldPoint at) { selection.highlight = at; }
    // A preview starts materializing; the appear sound plays once in the next tick.
    void RequestAppearSound() { playAppearSound = true; }
    // A preview turned real: the molecule check runs in the next tick, and the first real
    // biohazard of the grid makes the mascot speak.
    void AtomMaterialized(const Atom& atom);
    // A real biohazard left the grid or was deleted.
    void LoseBiohazard();
    // A fusion formed a bonus molecule: the mascot's line, the level's count of bonus molecules made
    // or upgraded, and in real-time play the meter's value halved.
    void BonusMoleculeFormed(const BonusMolecule& molecule);
    // A real bonus molecule asks for the bonus-molecule hint and its power's hint, about itself.
    void RequestBonusHints(const BonusMolecule& molecule);

    // The state groups. Each is written only by this class (the atoms through the signals above,
    // and by their own placement for cells); the board widget reads them to draw.

    // The grid. Drawing reads cells, light, hotspot (with hotspotToggle), atoms and particles.
    std::array<Atom*, GRID_CELLS> cells{};     // column-major (CellIndex), previews too; none when empty
    std::array<int, GRID_CELLS> light{};       // 0..LIGHT_FULL, or one of the LIGHT_ values below 0
    std::array<uint8_t, GRID_CELLS> hotspot{}; // 1 on a hotspot round's marked squares
    PointerList<Atom> atoms;                   // every atom, previews and walking ones too, in drawing order
    bool allLit = false;                       // every cell's light has reached 150
    std::vector<GridSpark> particles;          // sparks running along the grid lines
    bool lightingSweep = false;                // the sparks of the level start are still lighting the grid
    bool gridLit = false;                      // the grid was all lit this level (the go signal)

    // The selection. Drawing reads all of it and the route in pathFinder.preview.
    struct Selection {
        Atom* atom = nullptr;   // the selected real atom; none when nothing is selected
        FieldPoint highlight;   // the marker's centre; it follows the selected atom as it walks
        int highlightAlpha = 0; // 0..255, the marker's brightness; 0 on each new selection
        AtomColor color;        // the selected atom's colour, which tints the marker
        GridCell cell;          // the cell the atom was selected in
    } selection;
    PathFinder pathFinder; // its preview is the route shown from the selection to the hovered cell

    // The field's own animation, saved with the game. Drawing reads both.
    int pulse = 100;    // 0..100, bouncing by pulseStep; the level start restarts it at 100
    int pulseStep = -2; // +-2

    // The mouse over the grid. Drawing reads cell (the hovered cell) and atom (the atom tooltip).
    struct Hover {
        GridCell cell{-1, -1};    // the cell under the mouse; outside the grid when the mouse is off it
        FieldPoint mouse{-1, -1}; // the last mouse position
        int ticks = 0;            // ticks since the mouse last moved; the tooltip waits HOVER_TOOLTIP_TICKS
        Atom* atom = nullptr;     // the special atom the tooltip describes; none until then
    } hover;

    // Molecules and combos. Drawing reads dissolving (with each atom's jitter) and combo.
    int combo = 0;                              // molecules of consecutive checks, counting a six as two
    bool lastCheckEmpty = false;                // the last molecule check made nothing
    FieldPoint moleculeCentre;                  // the centre of the last molecule taken off
    AtomColor moleculeColor;                    // its average colour
    bool allOnHotspots = false;                 // every atom of the last molecule lay on a hotspot
    std::vector<AtomGroup*> dissolving;         // molecules shaking before they leave; owned
    float geigerVolume1 = 0, geigerVolume2 = 0; // the geiger loops' volumes, 0..1
    bool playAppearSound = false;               // see RequestAppearSound
    bool playWhoosh = false;                    // a molecule was made: the whoosh plays next tick
    bool materialized = false;                  // see AtomMaterialized
    int biohazardCount = 0;                     // real biohazards on the grid

    // The tutorial hints opened in this game, 1 by hint identity; saved with the game. Set by whoever
    // opens a hint, so a hint opens once per game.
    std::array<uint8_t, HINT_FLAGS> hintShown{};
    // Hint requests of the bonus molecules, consumed by the tutorial hints.
    struct BonusHints {
        bool molecule = false; // a bonus molecule has been on the grid for a while
        int power = 0;         // its power + 1; 0 for none
        FieldPoint at;         // where it is, for placing the hint panel
    } bonusHints;

    // This level's counts for the level-complete screen; FlushLevelStats hands them to the board.
    GameStats levelStats;
    int levelSeconds = 0; // the level's time in whole seconds, set when it completes

    // Arrivals and turns.
    int colorCount = 3;        // kinds arriving this level
    int atomsPerTurn = 3;      // previews placed per turn
    float chromiumChance = 0;  // percent per new atom
    float biohazardChance = 0; // percent per new atom
    bool releaseNow = false;   // previews turn real as soon as they are placed
    float dropTimer = 300;     // real-time: a turn when it reaches 0
    float dropInterval = 300;  // real-time: what dropTimer restarts at
    int turnTicks = 0;         // real-time: the powers count a turn every 300 ticks
    float meterRate = 0;       // real-time: the meter's rise per tick
    int movesThisLevel = 0;
    bool noMoveYet = false;

    // Game over. Drawing reads both (the trembling atoms, the game-over image).
    bool gameOver = false; // the grid filled or the player gave up
    int gameOverTicks = 0; // ticks of the end sequence (GAME_OVER_*_TICK in Board.h)

    // Special rounds. Drawing reads the magnet's direction, hotspotToggle, unsolvable and its ticks.
    int magnetDx = 0, magnetDy = 0; // the direction the magnet pulls, one of them +-1; 0, 0 for none
    int magnetCountdown = 0;
    bool hotspotRound = false;
    // Hotspot rounds: counts 100 ticks down and flips the toggle (the squares' blink).
    int hotspotTimer = 0;
    bool hotspotToggle = false;
    bool radiationRound = false; // no atoms arrive; the grid must be cleared
    bool unsolvable = false;     // a radiation round with no kind of four atoms left
    int unsolvableTicks = 0;     // ticks it has been unsolvable; after 400 the round counts as won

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
    void UpdatePulse();
    void UpdateParticles();
    void UpdateHighlight();
    void UpdateLights();
    void UpdateDissolving();
    void UpdateRealTime();
    void RealTimeOverflow();
    void ReleasePreviews(bool fromZero);
    void AddStartAtoms(int count, int released, bool cycleKinds);
    [[nodiscard]] bool UnsolvableNow() const;
    [[nodiscard]] bool CompletesSquare(int x, int y) const;
    void PlaceRadiationAtom(Atom* atom);
    void ApplyLevelRow(int level);
    void SetUpFixedLevel(int level);
    void PlaceFixed(int kind, int x, int y, bool released);
    void DeleteAllAtoms();
    void SaveTail(SaveWriter& file) const;
    void LoadTail(SaveReader& file);
    [[nodiscard]] Atom* LoadAtom(SaveReader& file);

    Board& board;
};
