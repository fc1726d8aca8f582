// Arrivals and the flow of a level on the grid: turns, the materialized signal, the real-time
// timer and meter, level preparation and clearing.
#include "game/board/Board.h"
#include "game/board/BoardHooks.h"
#include "game/board/PlayField.h"
#include "game/board/RandomSource.h"

#include <algorithm>

// Starts the growth of the waiting previews, leaving out those pushed off their cell. With
// fromZero they grow from nothing, otherwise from the size they have shrunk to.
void PlayField::ReleasePreviews(bool fromZero) {
    for (Atom* atom : atoms) {
        if (atom->arriving && !atom->displaced) {
            if (fromZero) {
                atom->arrivalSize = 0;
            }
            atom->StartMaterializing();
        }
    }
}

// One turn: Atom::EndMove calls it with timed false after a move, UpdateRealTime with true when
// the drop timer runs out. Powers count down here in strategy play alone; real time does that by
// its own tick count.
void PlayField::AdvanceTurn(bool timed) {
    bool strategy = !RealTime();
    int level = board.progress.level;
    if (strategy) {
        board.CountDownPowers();
    }
    // When CheckMolecules answers true the turn ends here, without new atoms or replication.
    if (CheckMolecules()) {
        if ((strategy && level == 1 && movesThisLevel <= 1) || !strategy || radiationRound) {
            return;
        }
        if (CountAtoms(true) == 0) {
            releaseNow = false;
            ReleasePreviews(true);
        }
        return;
    }
    // In real time a move by itself brings no atoms. One that reaches this point only breaks the
    // combo.
    if (!strategy && !timed) {
        combo = 0;
        board.SetGeigerLevel(0);
        return;
    }
    bool arrive = true;
    bool replicate = true;
    // Under ice biohazards do not replicate, and atoms arrive only if CountAtoms(true) is 0.
    if (board.powers.iceTurns >= 1) {
        arrive = CountAtoms(true) == 0;
        replicate = false;
    }
    if (strategy && level == 1 && movesThisLevel <= 1) {
        arrive = false;
    }
    if (arrive) {
        // The old previews are started before new ones are made, so the new ones normally wait a
        // turn. A preview whose cell reads empty is entered there again before it grows.
        for (Atom* atom : atoms) {
            if (atom->arriving && !atom->displaced && atom->onGrid) {
                if (AtomAt(atom->x, atom->y) == nullptr) {
                    cells[CellIndex(atom->x, atom->y)] = atom;
                }
                atom->StartMaterializing();
            }
        }
        int placed = 0;
        for (int k = 0; k < atomsPerTurn; ++k) {
            Atom* atom = CreateAtom(Random().Range(colorCount), false);
            if (atom->PlaceAtRandomEmptyCell()) {
                ++placed;
            } else {
                atom->displaced = true;
            }
        }
        // With at most one preview placed, as on a nearly full grid, previews do not wait for the
        // next turn: Atom::UpdateArrival starts them once they have shrunk to nothing.
        releaseNow = atomsPerTurn <= 0 || placed <= 1;
    }
    if (replicate) {
        // Children are appended as previews and never replicate in the same turn.
        int count = atoms.Count();
        for (int k = 0; k < count; ++k) {
            atoms.Get(k)->Replicate();
        }
    }
}

void PlayField::AnswerMaterialized() {
    if (!materialized) {
        return;
    }
    // Lowered before the check, so several atoms that turned real since the last call are answered
    // by a single check.
    materialized = false;
    (void)CheckMolecules();
    if (lastCheckEmpty) {
        combo = 0;
        board.SetGeigerLevel(0);
    }
    // Counted after CheckMolecules, so the grid is judged as that check leaves it.
    if (CountAtoms(false) == GRID_CELLS && !gameOver) {
        EndGame(0);
    }
}

void PlayField::UpdateRealTime() {
    if (!RealTime() || !gridLit || board.flow.levelIntroTimer > 5 || board.fades.gameOver > 5 || gameOver) {
        return;
    }
    LevelProgress& progress = board.progress;
    bool ice = board.powers.iceTurns >= 1;
    // Ice stops only the meter's own growth: a meter pushed past its capacity still overflows, and
    // the chances and the rate keep rising.
    if (!ice) {
        progress.Fill(meterRate);
    }
    if (progress.value > progress.capacity) {
        RealTimeOverflow();
    }
    chromiumChance = std::min(chromiumChance + 0.0001f, 3.0f);
    biohazardChance = std::min(biohazardChance + 0.0001f, 8.0f);
    meterRate = std::min(meterRate + 0.000001f, 0.6f);
    // The overflow above calls into the board, so the state is looked at again before atoms may
    // drop.
    if (progress.complete || !gridLit) {
        return;
    }
    if (!ice) {
        dropTimer -= 1.25f;
        if (progress.value / progress.capacity > 0.5f || progress.level > 1) {
            // The emptier the grid, the sooner the next drop. From 300, the base rate of 1.25
            // takes 240 updates; with this term a half-full grid loses 1.75 an update and takes
            // 172.
            dropTimer -= 1 - static_cast<float>(CountAtoms(false)) / GRID_CELLS;
        }
        if (dropTimer <= 0) {
            dropTimer = dropInterval;
            AdvanceTurn(true);
        }
    }
    // This stands outside the ice test, so powers go on counting down under ice, once every 301
    // updates.
    if (++turnTicks > 300) {
        turnTicks = 0;
        board.CountDownPowers();
    }
}

void PlayField::RealTimeOverflow() {
    Effects().Mascot(MASCOT_LEVEL_UP);
    colorCount = std::min(colorCount + 1, ORDINARY_KINDS_MAX);
    // The biohazard chance and the meter's rate start over with each overflow, while the chromium
    // chance keeps what it has reached.
    biohazardChance = 0;
    meterRate = 0.05f;
    board.RealTimeLevelUp();
}

void PlayField::StartLevel(int colors) {
    magnetDx = 0;
    magnetDy = 0;
    magnetCountdown = 0;
    hotspotRound = false;
    hotspot.fill(0);
    unsolvable = false;
    unsolvableTicks = 0;
    ClearSelection();
    DeleteAllAtoms();
    colorCount = colors;
    gridLit = false;
    // Zeroed after the atoms are deleted, because the destructor of a real biohazard may still
    // call LoseBiohazard.
    biohazardCount = 0;
    dropTimer = 300;
    dropInterval = 300;
    turnTicks = 0;
    // A nearly full grid (or a radiation round) at the end of the last level must not release the
    // new level's previews at once.
    releaseNow = false;
    Host().PlaySound(Sound::Whoosh);
    particles.clear();
    SetAllLights(LIGHT_LEVEL_PREPARED);
    for (int x = 0; x < GRID_COLUMNS; ++x) {
        LaunchSparks(x, 0, 3, 175, 1, true);
        LaunchSparks(x, GRID_ROWS - 1, 3, 175, 1, true);
    }
    lightingSweep = true;
    // Both chances are cleared before the set-up below, so whatever it sets for the level stands.
    chromiumChance = 0;
    biohazardChance = 0;
    if (RealTime()) {
        SetUpActionLevel();
    } else {
        SetUpStrategyLevel(board.progress.level);
    }
    combo = 0;
    FlushLevelStats();
}

void PlayField::ClearGrid() {
    lightingSweep = false;
    unsolvable = false;
    unsolvableTicks = 0;
    combo = 0;
    board.SetGeigerLevel(0);
    Host().PlaySound(Sound::Whoosh);
    // The first atom is taken until none is left, so SendToVortex has to remove it from the list
    // or this would never end.
    while (!atoms.Empty()) {
        Atom* atom = atoms.Get(0);
        if (!gameOver && InsideGrid(atom->x, atom->y)) {
            LaunchSparks(atom->x, atom->y, 1, 255, 1, false);
        }
        SendToVortex(atom);
    }
    SetAllLights(LIGHT_CLEARED);
    board.Bonus().SetMoleculeEvents(0);
}

void PlayField::FlushLevelStats() {
    board.AddLevelStats(levelStats);
    // Emptied once handed over, so that the flushes in EndGame and StartLevel do not count the
    // same numbers twice.
    levelStats = {};
}

void PlayField::EndGame(int fromTick) {
    gameOver = true;
    gameOverTicks = fromTick;
    FlushLevelStats();
}

int PlayField::GameOverTick() {
    ClearSelection();
    hover.atom = nullptr;
    hover.cell = {-1, -1};
    combo = 0;
    // Counted up before it is returned: after EndGame(0) the first call gives 1.
    return ++gameOverTicks;
}
