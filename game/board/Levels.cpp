// The turn-based level table, the level set-ups and the rules of the special rounds.
#include "game/board/Levels.h"

#include "game/board/Board.h"
#include "game/board/BoardHooks.h"
#include "game/board/PlayField.h"
#include "game/board/RandomSource.h"

#include <algorithm>
#include <bit>
#include <optional>

namespace {

// Entry i names level i + 1. The multiples of five carry the radiation names, in step with
// IsRadiationLevel, so moving an entry means changing that rule too.
constexpr const char* NAMES[42] = {
    "QUICK-N-EASY!",    "GET ATOMIC!",     "IT'S ALIVE!",      "REFLECTIONS",     "RADIATION ROUND",
    "MOLECULAR SOUP",   "GONE FISSION",    "MAGNET ROUND",     "NUKE IT!",        "RADIATION ROUND 2",
    "ATOMIC ATTACK",    "CONTAMINATION",   "MOLECULE MADNESS", "HOTSPOT ROUND",   "RADIATION ROUND 3",
    "SUPERCOLLIDER",    "MAGNET ROUND 2",  "CHAIN REACTION",   "CHROMELAND",      "RADIATION ROUND 4",
    "MELTDOWN",         "CONTAMINATION 2", "NUCLEAR WAR",      "MAGNET ROUND 3",  "RADIATION ROUND 5",
    "CONTAMINATION 3",  "NEUTRON DANCE",   "HOTSPOT ROUND 2",  "MAGNET ROUND 4",  "RADIATION ROUND 6",
    "HALF LIFE",        "QUANTUM CRAZE",   "MAGNET ROUND 5",   "CONTAMINATION 4", "RADIATION ROUND 7",
    "QUARK QUARK BABY", "CONTAMINATION 5", "MAGNET ROUND 6",   "PROTON PARTY",    "RADIATION ROUND 8",
    "ULTRA ZOT",        "GROUND ROUND",
};

// clang-format off
constexpr LevelRow ROWS[] = {
    // level colours perTurn capacity start released  set-up chances  play chances  special
    {1, 3, 3, 8, 0, 0, 0, 0, 0, 0, LEVEL_FIXED},
    {2, 4, 3, 12, 0, 0, 0, 0, 0, 0, LEVEL_FIXED},
    {3, 4, 3, 16, 0, 0, 0, 0, 0, 3, LEVEL_FIXED},
    {4, 5, 3, 20, 0, 0, 0, 0, 5, 0.1f, LEVEL_FIXED},
    {6, 5, 3, 25, 8, 5, 0, 0, 3, 1},
    {7, 6, 3, 30, 8, 5, 0, 0, 3, 2},
    {8, 5, 3, 12, 8, 5, 0, 0, 5, 0, LEVEL_MAGNET, 0, 1},
    {9, 7, 3, 30, 8, 5, 0, 0, 3, 3},
    {11, 7, 3, 35, 12, 9, 0, 0, 3, 3},
    {12, 4, 3, 25, 12, 9, 8, 90, 8, 25, LEVEL_CONTAMINATION},
    {13, 8, 3, 40, 12, 9, 0, 0, 3, 4},
    {14, 7, 3, 16, 12, 9, 0, 0, 0, 0, LEVEL_HOTSPOT},
    {16, 8, 3, 45, 15, 12, 0, 0, 6, 4},
    {17, 6, 3, 16, 8, 5, 0, 0, 6, 0, LEVEL_MAGNET, 1, 0},
    {18, 9, 3, 45, 15, 12, 0, 0, 7, 4},
    {19, 6, 3, 25, 0, 0, 0, 0, 100, 0, LEVEL_FIXED},
    {21, 10, 3, 45, 15, 12, 0, 0, 2, 2},
    {22, 6, 3, 25, 12, 9, 8, 90, 8, 25, LEVEL_CONTAMINATION},
    {23, 11, 3, 45, 15, 12, 0, 0, 2, 4},
    {24, 8, 3, 16, 8, 5, 0, 0, 6, 0, LEVEL_MAGNET, 0, -1},
    {26, 7, 3, 25, 12, 9, 8, 90, 8, 35, LEVEL_CONTAMINATION},
    {27, 11, 3, 50, 15, 12, 0, 0, 2, 4},
    {28, 8, 3, 25, 12, 9, 0, 0, 0, 0, LEVEL_HOTSPOT},
    {29, 9, 3, 16, 8, 5, 0, 0, 6, 0, LEVEL_MAGNET, -1, 0},
    {31, 6, 4, 25, 15, 12, 0, 0, 2, 4},
    {32, 7, 4, 30, 15, 12, 0, 0, 2, 4},
    {33, 9, 4, 20, 8, 5, 0, 0, 6, 0, LEVEL_MAGNET, -1, 0},
    {34, 9, 3, 35, 12, 9, 8, 90, 8, 35, LEVEL_CONTAMINATION},
    {36, 8, 4, 40, 15, 12, 0, 0, 2, 4},
    {37, 11, 3, 35, 12, 9, 8, 90, 8, 45, LEVEL_CONTAMINATION},
    {38, 11, 4, 20, 8, 5, 0, 0, 6, 0, LEVEL_MAGNET, 0, 1},
    {39, 9, 5, 40, 15, 12, 0, 0, 2, 4},
    {41, 11, 6, 40, 15, 12, 0, 0, 2, 4},
};
// clang-format on

constexpr int HOTSPOTS[20][2] = {{1, 2}, {2, 2}, {1, 3}, {2, 3}, {1, 4}, {2, 4}, {4, 1},
                                 {5, 1}, {4, 2}, {5, 2}, {5, 5}, {6, 5}, {7, 5}, {5, 6},
                                 {6, 6}, {7, 6}, {2, 6}, {3, 6}, {2, 7}, {3, 7}};

constexpr int CYCLE_FIRST = 32;
constexpr int CYCLE_LENGTH = 10;

// Levels above the table replay levels 32..41, one pass after another.
int TemplateLevel(int level) {
    // The first level past DESIGNED_LEVELS gives 32, the tenth gives 41 and the eleventh 32 again.
    return level > DESIGNED_LEVELS ? CYCLE_FIRST + (level - DESIGNED_LEVELS - 1) % CYCLE_LENGTH : level;
}

int CyclePass(int level) {
    // 0 for a designed level, 1 for the first ten levels after those, 2 for the next ten.
    return level > DESIGNED_LEVELS ? (level - DESIGNED_LEVELS - 1) / CYCLE_LENGTH + 1 : 0;
}

bool IsRadiationLevel(int level) {
    return level % 5 == 0;
}

// Bounds the search in PlaceRadiationAtom, which could otherwise go on forever on a crowded grid.
constexpr int RADIATION_PLACEMENT_DRAWS = 1000;

} // namespace

const char* LevelName(int level) {
    if (level >= 1 && level <= 42) {
        return NAMES[level - 1];
    }
    return NAMES[TemplateLevel(std::max(level, 1)) - 1];
}

// Radiation levels have no row in ROWS; they get a default row with the special mark, and
// SetUpRadiationRound works out the rest. The test uses base, so a replay of level 35 is a
// radiation round whatever its own number is.
LevelRow LevelRowFor(int level) {
    int base = TemplateLevel(level);
    LevelRow row;
    row.level = base;
    if (IsRadiationLevel(base)) {
        row.special = LEVEL_RADIATION;
    } else {
        for (const LevelRow& each : ROWS) {
            if (each.level == base) {
                row = each;
            }
        }
    }
    int pass = CyclePass(level);
    row.level = level;
    if (pass > 0 && row.special != LEVEL_RADIATION) {
        // Level 32 has capacity 30, its first replay 35 and its second 40. The colours stop
        // growing at ORDINARY_KINDS_MAX.
        row.colors = std::min(row.colors + pass, ORDINARY_KINDS_MAX);
        row.capacity += 5 * pass;
        row.playBiohazard += static_cast<float>(pass);
    }
    return row;
}

// Sets common defaults first, because the radiation branch returns early and the other branches
// change just what differs. colorCount must be ready before atoms are made, as AddStartAtoms takes
// kinds modulo it.
void PlayField::SetUpStrategyLevel(int level) {
    board.Bonus().SetThreshold(3);
    radiationRound = false;
    atomsPerTurn = 3;
    movesThisLevel = 0;
    noMoveYet = true;
    hotspotRound = false;
    if (std::optional<MusicPiece> piece = LevelMusic(level)) {
        Host().PlayMusic(*piece);
    }
    LevelRow row = LevelRowFor(level);
    if (row.special == LEVEL_RADIATION) {
        // The template level is passed, so later passes repeat the same round instead of growing.
        SetUpRadiationRound(TemplateLevel(level));
        return;
    }
    colorCount = row.colors;
    atomsPerTurn = row.perTurn;
    board.progress.Prepare(static_cast<float>(row.capacity), false);
    if (row.special == LEVEL_FIXED) {
        SetUpFixedLevel(level);
    } else {
        // These chances hold while the start atoms are created; the play chances replace them
        // afterwards, so the two steps cannot be swapped.
        chromiumChance = row.setUpChromium;
        biohazardChance = row.setUpBiohazard;
        AddStartAtoms(row.startAtoms, row.startReleased, true);
    }
    chromiumChance = row.playChromium;
    biohazardChance = row.playBiohazard;
    if (row.special == LEVEL_MAGNET) {
        magnetDx = row.magnetDx;
        magnetDy = row.magnetDy;
        magnetCountdown = 5;
        board.Bonus().SetThreshold(3000);
    } else if (row.special == LEVEL_HOTSPOT) {
        hotspotRound = true;
        for (const auto& cell : HOTSPOTS) {
            hotspot[CellIndex(cell[0], cell[1])] = 1;
        }
    }
}

// With cycleKinds, 8 atoms and 5 colours get kinds 0, 1, 2, 3, 4, 0, 1, 2; without it the kinds
// are random. An atom that finds no empty cell is kept and marked displaced. colorCount must be
// above 0.
void PlayField::AddStartAtoms(int count, int released, bool cycleKinds) {
    for (int i = 0; i < count; ++i) {
        int kind = cycleKinds ? i % colorCount : Random().Range(colorCount);
        Atom* atom = CreateAtom(kind, false);
        atom->waitForLight = true;
        atom->releaseEarly = i < released;
        if (!atom->PlaceAtRandomEmptyCell()) {
            atom->displaced = true;
        }
    }
}

void PlayField::PlaceFixed(int kind, int x, int y, bool released) {
    Atom* atom = CreateAtom(kind, false);
    atom->waitForLight = true;
    atom->releaseEarly = released;
    atom->PlaceAt(x, y, true);
}

// Both chances start at 0 so that placed atoms come out ordinary. A case raises one to 100 just
// for the atoms that are to be special, so the order of the blocks matters. SetUpStrategyLevel
// sets the play chances after this returns.
void PlayField::SetUpFixedLevel(int level) {
    chromiumChance = 0;
    biohazardChance = 0;
    switch (level) {
    case 1:
        for (const auto& cell : {GridCell{4, 3}, GridCell{5, 3}, GridCell{5, 4}, GridCell{1, 5}}) {
            PlaceFixed(0, cell.x, cell.y, true);
        }
        board.Bonus().SetThreshold(1000);
        break;
    case 2: {
        struct Start {
            int kind, x, y;
            bool released;
        };
        static constexpr Start STARTS[] = {
            {0, 6, 2, true}, {0, 7, 2, true},  {0, 7, 3, true},  {0, 5, 3, true},
            {1, 1, 1, true}, {1, 2, 1, true},  {1, 1, 2, true},  {1, 3, 2, true},
            {2, 2, 5, true}, {2, 2, 6, true},  {2, 3, 6, true},  {2, 3, 4, true},
            {1, 7, 6, true}, {1, 0, 5, false}, {2, 5, 6, false}, {3, 5, 0, false},
        };
        for (const Start& start : STARTS) {
            PlaceFixed(start.kind, start.x, start.y, start.released);
        }
        board.Bonus().SetMoleculeEvents(-3);
        break;
    }
    case 3:
        biohazardChance = 100;
        PlaceFixed(0, 4, 4, true);
        biohazardChance = 0;
        for (const auto& cell : {GridCell{4, 6}, GridCell{4, 2}, GridCell{6, 4}, GridCell{2, 4}}) {
            PlaceFixed(0, cell.x, cell.y, true);
        }
        for (const auto& cell : {GridCell{1, 1}, GridCell{1, 7}, GridCell{7, 1}, GridCell{7, 7}}) {
            PlaceFixed(2, cell.x, cell.y, true);
        }
        for (const auto& cell : {GridCell{2, 2}, GridCell{2, 6}, GridCell{6, 2}, GridCell{6, 6}}) {
            PlaceFixed(1, cell.x, cell.y, false);
        }
        break;
    case 4:
        chromiumChance = 100;
        for (const auto& cell : {GridCell{3, 3}, GridCell{4, 3}, GridCell{5, 3}, GridCell{3, 4},
                                 GridCell{4, 4}, GridCell{5, 4}}) {
            PlaceFixed(Random().Range(5), cell.x, cell.y, true);
        }
        chromiumChance = 0;
        for (const auto& cell : {GridCell{1, 1}, GridCell{7, 1}, GridCell{1, 6}, GridCell{7, 6}}) {
            PlaceFixed(Random().Range(5), cell.x, cell.y, true);
        }
        for (const auto& cell : {GridCell{4, 1}, GridCell{4, 6}, GridCell{4, 0}}) {
            PlaceFixed(Random().Range(5), cell.x, cell.y, false);
        }
        break;
    default: // 19, chromeland
        biohazardChance = 100;
        for (int kind = 0; kind < 3; ++kind) {
            Atom* atom = CreateAtom(kind, false);
            atom->waitForLight = true;
            atom->releaseEarly = true;
            if (!atom->PlaceAtRandomEmptyCell()) {
                atom->displaced = true;
            }
        }
        biohazardChance = 0;
        chromiumChance = 100;
        AddStartAtoms(6, 3, false);
        break;
    }
}

// The meter runs in reverse mode, so molecules push it back. colorCount must be set before
// AddStartAtoms, which picks 15 random kinds from it and marks the first 12 for early release.
void PlayField::SetUpActionLevel() {
    board.progress.Prepare(150, true);
    colorCount = Host().ExpertMode() ? 6 : 4;
    atomsPerTurn = 3;
    chromiumChance = 0;
    biohazardChance = 0;
    AddStartAtoms(15, 12, false);
    meterRate = 0.04f;
    movesThisLevel = 0;
}

// Looks at the up to four 2 x 2 squares that contain the cell; in a corner of the grid one
// remains.
bool PlayField::CompletesSquare(int x, int y) const {
    // Placed atoms are still previews here, so the squares are judged with every atom counted as
    // the real atom it will become.
    for (int sx = x - 1; sx <= x; ++sx) {
        for (int sy = y - 1; sy <= y; ++sy) {
            if (sx < 0 || sy < 0 || sx + 1 >= GRID_COLUMNS || sy + 1 >= GRID_ROWS) {
                continue;
            }
            // One bit per kind, with chromium left out as it matches any kind. Three atoms of kind
            // 2 and a chromium give 4, one bit, so the square counts; kinds 1 and 2 give 6, two
            // bits; four chromium atoms give 0 and do not count.
            uint32_t kinds = 0;
            bool full = true;
            for (int cx = sx; cx <= sx + 1; ++cx) {
                for (int cy = sy; cy <= sy + 1; ++cy) {
                    const Atom* atom = cells[CellIndex(cx, cy)];
                    if (atom == nullptr) {
                        full = false;
                    } else if (!atom->IsChromium()) {
                        kinds |= 1u << atom->kind;
                    }
                }
            }
            if (full && std::popcount(kinds) == 1) {
                return true;
            }
        }
    }
    return false;
}

// Tries random cells for one where the atom completes no square. CompletesSquare reads the grid,
// so the atom has to be placed before the test and removed if it fails. After 1000 draws a random
// empty cell will do, even one that completes a square; a full grid leaves the atom displaced.
void PlayField::PlaceRadiationAtom(Atom* atom) {
    atom->releaseEarly = true;
    atom->waitForLight = true;
    for (int draw = 0; draw < RADIATION_PLACEMENT_DRAWS; ++draw) {
        int x = Random().Range(GRID_COLUMNS);
        int y = Random().Range(GRID_ROWS);
        if (AtomAt(x, y) != nullptr) {
            continue;
        }
        atom->PlaceAt(x, y, true);
        if (!CompletesSquare(x, y)) {
            return;
        }
        atom->RemoveFromGrid();
    }
    if (!atom->PlaceAtRandomEmptyCell()) {
        atom->displaced = true;
    }
}

void PlayField::SetUpRadiationRound(int level) {
    colorCount = std::min(level / 5 + 3, ORDINARY_KINDS_MAX);
    board.Bonus().SetMoleculeEvents(-1000);
    chromiumChance = 0;
    biohazardChance = 0;
    atomsPerTurn = 0;

    std::vector<Atom*> made;
    auto make = [&](int kind) { made.push_back(CreateAtom(kind, false)); };
    // 8 groups of four up to level 14, then 9, 10 from level 20, 11 from 25 and 12 from 30. At
    // level 5 that is 32 atoms, plus 2 to 10 in pairs and the last 4, so 38 to 46.
    int groups = 8 + (level > 14) + (level >= 20) + (level > 24) + (level >= 30);
    int highest = 0;
    for (int g = 0, kind = 0; g < groups; ++g, kind = (kind + 1) % colorCount) {
        for (int k = 0; k < 4; ++k) {
            make(kind);
        }
        highest = std::max(highest, kind);
    }
    int pairs = Random().Range(5) + 1;
    for (int p = 0; p < pairs; ++p) {
        // highest itself is excluded, so at level 5, with kinds 0 to 3, the extra pairs take kinds
        // 0 to 2.
        int kind = Random().Range(highest);
        make(kind);
        make(kind);
    }
    int lastKind = Random().Range(highest);
    make(lastKind);
    make(lastKind);
    chromiumChance = 100;
    make(lastKind);
    make(lastKind);
    chromiumChance = 0;

    int placed = 0;
    for (Atom* atom : made) {
        PlaceRadiationAtom(atom);
        if (atom->onGrid) {
            ++placed;
        }
    }
    board.Bonus().SetThreshold(3000);
    for (Atom* atom : made) {
        atom->displaced = false;
    }
    // LevelProgress::Add completes a level when the value exceeds the capacity. With 40 atoms
    // placed the capacity is 39, so a value of 40 completes it; atoms without a cell do not count.
    board.progress.Prepare(static_cast<float>(placed - 1), false);
    radiationRound = true;
}

void PlayField::AfterMove() {
    ++movesThisLevel;
    noMoveYet = false;
    if (RealTime()) {
        return;
    }
    if (radiationRound) {
        CheckUnsolvable();
    }
    if (board.progress.level == 1 && movesThisLevel == 1) {
        // Level 1 has 3 colours, so the six atoms get kinds 0, 1, 2, 0, 1, 2 and the first three
        // are released early.
        for (int i = 0; i < 6; ++i) {
            Atom* atom = CreateAtom(i % colorCount, false);
            atom->waitForLight = true;
            atom->releaseEarly = i < 3;
            if (!atom->PlaceAtRandomEmptyCell()) {
                atom->displaced = true;
            }
        }
    }
    if (atoms.Empty()) {
        AddStartAtoms(6, 3, false);
    }
}

// From 5 the countdown needs five calls to reach 0 and the sixth pulls, so pulls come every six
// calls.
void PlayField::UpdateMagnet() {
    if (magnetDx == 0 && magnetDy == 0) {
        return;
    }
    if (magnetCountdown > 0) {
        --magnetCountdown;
        return;
    }
    magnetCountdown = 5;
    ApplyMagnet();
}

// Moves an atom at most one cell per pull. An atom behind another is blocked until that one has
// moved, so passes repeat until one moves nothing: with a pull to the right and x 5 free, atoms at
// x 3 and 4 end at 4 and 5 whichever is visited first. The moved list keeps an atom from being
// carried further and makes the loop end.
void PlayField::ApplyMagnet() {
    std::vector<Atom*> moved;
    auto hasMoved = [&](const Atom* atom) {
        return std::find(moved.begin(), moved.end(), atom) != moved.end();
    };
    bool movedInPass = true;
    while (movedInPass) {
        movedInPass = false;
        for (int index = 0; index < GRID_CELLS; ++index) {
            Atom* atom = cells[index];
            if (atom == nullptr || !atom->IsReal() || hasMoved(atom) || !atoms.Contains(atom)) {
                continue;
            }
            int nx = atom->x + magnetDx;
            int ny = atom->y + magnetDy;
            if (!InsideGrid(nx, ny) || AtomAt(nx, ny) != nullptr) {
                continue;
            }
            atom->RemoveFromGrid();
            atom->PlaceAt(nx, ny, true);
            Effects().MagnetTrail(*atom, magnetDx, magnetDy);
            moved.push_back(atom);
            movedInPass = true;
        }
    }
    if (moved.empty()) {
        return;
    }
    Host().PlaySound(Sound::Magnet);
    // CheckMolecules can change lastCheckEmpty; a pull that forms nothing must leave it as it was.
    bool before = lastCheckEmpty;
    if (!CheckMolecules()) {
        lastCheckEmpty = before;
    }
}

// Counts the atoms on the grid by kind, chromium towards each kind, and ignores where they stand.
// Two of kind 0 and two chromium reach 4, so the round goes on; three of kind 0 and three of kind
// 1 do not.
bool PlayField::UnsolvableNow() const {
    if (colorCount == 0) {
        return true;
    }
    for (int kind = 0; kind < colorCount; ++kind) {
        int count = 0;
        for (const Atom* atom : cells) {
            if (atom != nullptr && (atom->kind == kind || atom->IsChromium())) {
                ++count;
            }
        }
        if (count >= 4) {
            return false;
        }
    }
    return true;
}

// Returning while the flag is set keeps the tick count in UpdateUnsolvable from starting over.
void PlayField::CheckUnsolvable() {
    if (RealTime() || !radiationRound || board.progress.complete || unsolvable) {
        return;
    }
    if (UnsolvableNow()) {
        unsolvable = true;
        unsolvableTicks = 0;
    }
}

void PlayField::UpdateUnsolvable() {
    if (!unsolvable) {
        // Runs the count back down, from 401 to 0 in 41 calls.
        unsolvableTicks = std::max(0, unsolvableTicks - 10);
        return;
    }
    // The 401st tick ends the round. A radiation round's capacity is at most 61, so the credit of
    // 500 completes the meter; clearing radiationRound keeps CheckUnsolvable from raising the flag
    // again.
    if (++unsolvableTicks > 400) {
        unsolvable = false;
        board.progress.Add(500, 0);
        radiationRound = false;
    }
}
