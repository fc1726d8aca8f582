/*
 * Runs a single atom from preview to real atom, along its route and, for a biohazard, through its
 * spreading. The atom shares the field's cells, atom list, selection and random source and changes
 * them directly, so x, y and onGrid must agree with the cell that points to it. Update drives the
 * arrival, the animation and the walk once per call. A finished walk puts the atom back on the
 * grid and then has the field play the turn, which may create new atoms.
 */
#include "game/board/Atom.h"

#include "game/board/Board.h"
#include "game/board/BoardHooks.h"
#include "game/board/PlayField.h"
#include "game/board/RandomSource.h"

#include <algorithm>

namespace {
constexpr float RING_SPEEDS[4] = {0.1f, 0.15f, 0.2f, 0.25f};
constexpr float ARRIVAL_FULL = 24;
} // namespace

Atom::Atom(PlayField& field, int kind, bool fixedKind) : kind(kind), field(field) {
    // Kind, rings and pulse all draw from the field's random source, so an added, dropped or
    // reordered draw changes everything that follows from the same seed.
    RandomSource& random = field.Random();
    pulse = random.Range(128);
    color = KindColor(kind);
    if (!fixedKind) {
        int r = random.Range(100000);
        // The chance is in percent: 3.0 becomes 3000 out of 100000. Biohazard is rolled only when
        // chromium was missed, and keeps the ordinary kind and colour.
        if (field.chromiumChance * 1000 >= static_cast<float>(r)) {
            color = {255, 255, 255, 255};
            this->kind = KIND_CHROMIUM;
            special = SPECIAL_CHROMIUM;
        } else {
            r = random.Range(100000);
            if (field.biohazardChance * 1000 >= static_cast<float>(r)) {
                special = SPECIAL_BIOHAZARD;
                replicateCountdown = 5;
            }
        }
    }
    MakeRings();
}

Atom::~Atom() {
    // A detached atom must not touch the field any more, neither its lists nor its count of
    // biohazards.
    if (detached) {
        return;
    }
    field.ForgetAtom(this);
    if (IsBiohazard() && !arriving) {
        field.LoseBiohazard();
    }
}

void Atom::MakeRings() {
    uint8_t set = special == SPECIAL_CHROMIUM ? RINGS_ALL : KindRings(kind);
    RandomSource& random = field.Random();
    rings.clear();
    for (int style = 0; style < RING_STYLES; ++style) {
        // Each bit of the set stands for one ring style: a set of 5 gives styles 0 and 2.
        if ((set & (1 << style)) != 0) {
            AtomRing ring;
            ring.phase = static_cast<float>(random.Range(32));
            ring.speed = 2 * RING_SPEEDS[random.Range(4)];
            ring.style = style;
            rings.push_back(ring);
        }
    }
}

bool Atom::PlaceAt(int cellX, int cellY, bool reorder) {
    Atom* there = field.AtomAt(cellX, cellY);
    // A real atom holds its cell, so the newcomer is marked displaced and nothing else changes. A
    // preview gives way and is marked displaced itself.
    if (there != nullptr && there != this && there->IsReal()) {
        displaced = true;
        return false;
    }
    if (there != nullptr && there != this) {
        there->displaced = true;
    }
    // The old cell is emptied only if it still points to this atom; another may have taken it
    // since.
    if (onGrid && (x != cellX || y != cellY) && field.AtomAt(x, y) == this) {
        field.cells[CellIndex(x, y)] = nullptr;
    }
    if (reorder) {
        // Removing and appending moves the atom to the end of the list without a second entry.
        field.atoms.Remove(this);
        field.atoms.Append(this);
    }
    onGrid = true;
    x = cellX;
    y = cellY;
    field.cells[CellIndex(x, y)] = this;
    FieldPoint centre = CellToPixel(x, y);
    px = centre.x;
    py = centre.y;
    return true;
}

void Atom::RemoveFromGrid() {
    if (!onGrid) {
        return;
    }
    if (field.AtomAt(x, y) == this) {
        field.cells[CellIndex(x, y)] = nullptr;
    }
    if (field.selection.atom == this) {
        field.ClearSelection();
    }
    // x and y keep the last cell, which EndMove uses if the route turns out to be empty.
    onGrid = false;
}

bool Atom::PlaceAtRandomEmptyCell() {
    int empty[GRID_CELLS];
    int count = 0;
    for (int index = 0; index < GRID_CELLS; ++index) {
        // A cell with a preview is not empty here, so new atoms never push previews away.
        if (field.cells[index] == nullptr) {
            empty[count++] = index;
        }
    }
    if (count == 0) {
        return false;
    }
    int index = empty[field.Random().Range(count)];
    // Cells are numbered down the columns, which has to agree with CellIndex: with 9 rows, index
    // 20 would be column 2, row 2.
    return PlaceAt(index / GRID_ROWS, index % GRID_ROWS, true);
}

void Atom::StartMove(const std::vector<RouteSegment>& segments) {
    RemoveFromGrid();
    onGrid = false;
    path = segments;
    pathNext = 0;
    moving = true;
    hasStep = false;
    // Kept for the whole walk, as Walk takes its speed from it.
    pathLength = static_cast<int>(segments.size());
}

void Atom::StartMaterializing() {
    materializing = true;
}

void Atom::Update() {
    UpdateBiohazard();
    UpdateHoverBob();
    // False means that the atom still waits for its cell to light up; rings, glow and the rest
    // stand still until then. An atom that turns real here gets UpdateReal in the same update.
    if (arriving && !UpdateArrival()) {
        return;
    }
    if (!arriving) {
        UpdateReal();
    }
    for (AtomRing& ring : rings) {
        ring.phase += ring.speed;
        if (ring.phase >= 32) {
            ring.phase -= 32;
        }
    }
    UpdateGlow();
    if (moving) {
        Walk();
    }
    UpdatePreviewPath();
}

void Atom::UpdateBiohazard() {
    if (!IsBiohazard() || arriving) {
        return;
    }
    spin += 0.5f;
    if (spin >= 360) {
        spin -= 360;
    }
    // The heartbeat swings between 64 and 255, turning at both ends. Each peak plays the sound and
    // drops the flash to 128, from where it needs 64 updates to return to 255.
    heartbeat += heartbeatStep;
    if (heartbeat >= 255) {
        heartbeat = 255;
        heartbeatStep = -heartbeatStep;
        field.Host().PlaySoundAt(Sound::Heartbeat, px);
        flashAlpha = 128;
    } else if (heartbeat <= 64) {
        heartbeat = 64;
        heartbeatStep = -heartbeatStep;
    }
    flashAlpha = std::min(255, flashAlpha + 2);
    field.Effects().Spore(*this);
}

void Atom::UpdateHoverBob() {
    if (onGrid && field.hover.cell.x == x && field.hover.cell.y == y) {
        // While hovered, the bob moves on every fourth update and turns once past 5 or below 0.
        // Otherwise it sinks back by 1 an update.
        if (++hoverTicks % 4 == 0) {
            hoverBob += hoverBobStep;
            if (hoverBob > 5) {
                hoverBobStep = -1;
            } else if (hoverBob < 0) {
                hoverBobStep = 1;
            }
        }
        return;
    }
    hoverTicks = 0;
    hoverBob = std::max(0.0f, hoverBob - 1);
}

bool Atom::UpdateArrival() {
    if (waitForLight && onGrid && field.Light(x, y) != LIGHT_FULL) {
        return false;
    }
    if (!materializing) {
        // A waiting preview shrinks by half a unit an update, 48 updates from full size, and can
        // start by itself only after it has shrunk to nothing.
        arrivalSize = std::max(0.0f, arrivalSize - 0.5f);
        if (arrivalSize <= 0 && (releaseEarly || field.releaseNow)) {
            materializing = true;
        }
        return true;
    }
    UpdateMaterializing();
    return true;
}

void Atom::UpdateMaterializing() {
    if (!appearAnnounced) {
        appearAnnounced = true;
        field.RequestAppearSound();
    }
    float size = arrivalSize + 0.5f;
    if (size >= ARRIVAL_FULL && field.RealTime()) {
        // A preview does not turn real under an atom that is still on its way.
        for (Atom* other : field.atoms) {
            // Any real atom in the middle of a step holds this one back, wherever it is going;
            // between steps it does so only if its route ends here. Each takes off 1: with one
            // walking, 23.5 grows to 24 and falls to 23, so the preview stays short of full.
            if (other->moving && other->IsReal() &&
                (other->hasStep ||
                 (!other->path.empty() && other->path.back().x == x && other->path.back().y == y))) {
                size -= 1;
            }
        }
    }
    arrivalSize = std::min(size, ARRIVAL_FULL);
    if (arrivalSize < ARRIVAL_FULL) {
        return;
    }
    // Cleared before the field is told, so that the field already sees a real atom.
    arriving = false;
    field.AtomMaterialized(*this);
}

void Atom::UpdateReal() {
    pulse += pulseStep;
    if (pulse >= 128) {
        pulse = 128;
        pulseStep = -pulseStep;
    } else if (pulse <= 0) {
        pulse = 0;
        pulseStep = -pulseStep;
    }
    fadeIn = std::min(255, fadeIn + 3);
}

void Atom::UpdateGlow() {
    if (field.selection.atom == this) {
        glow = std::min(1.5f, glow + 0.035f);
    } else if (glow > 0.25f) {
        glow = std::max(0.25f, glow * 0.99f);
    }
}

void Atom::Walk() {
    if (!hasStep) {
        if (pathNext >= path.size()) {
            EndMove();
            return;
        }
        currentStep = path[pathNext++];
        hasStep = true;
    }
    // Each pass moves one pixel along each axis, and a longer route allows more passes: 4 segments
    // give 12 an update.
    for (int k = 0; k < pathLength * 3 && hasStep; ++k) {
        FieldPoint target = CellToPixel(currentStep.x, currentStep.y);
        int oldX = px;
        int oldY = py;
        px += (target.x > px) - (target.x < px);
        py += (target.y > py) - (target.y < py);
        if (k % 20 == 0) {
            field.Effects().Trail(*this);
        }
        if (field.selection.atom == nullptr || field.selection.atom == this) {
            field.MoveHighlight({px, py});
        }
        // A pass without movement means that the cell's centre is reached. Only now do x and y
        // change, and the next segment waits for the next update. A cell 30 pixels away takes 31
        // passes, the last one just noticing the arrival.
        if (px == oldX && py == oldY) {
            x = currentStep.x;
            y = currentStep.y;
            hasStep = false;
        }
    }
}

void Atom::EndMove() {
    moving = false;
    path.clear();
    pathNext = 0;
    // The atom must be back in its cell before the turn is played, or the molecule check would
    // miss it and a new atom could be given its place.
    PlaceAt(x, y, true);
    field.AfterMove();
    field.AdvanceTurn(false);
    field.Effects().Starburst(CellToPixel(x, y));
}

void Atom::UpdatePreviewPath() {
    onPreviewPath = false;
    if (field.EtherActive() && onGrid) {
        for (const RouteSegment& segment : field.pathFinder.preview) {
            if (segment.x == x && segment.y == y) {
                onPreviewPath = true;
                break;
            }
        }
    }
    int target = onPreviewPath ? 127 : 255;
    // Fades by 2 an update without overshooting: from 255 to 127 takes 64 updates.
    alpha = alpha < target ? std::min(target, alpha + 2) : std::max(target, alpha - 2);
}

void Atom::Replicate() {
    if (!IsBiohazard() || arriving || !onGrid) {
        return;
    }
    // Counts turns, not updates: from 5, the atom spreads on the fifth call.
    if (--replicateCountdown >= 1) {
        return;
    }
    static constexpr int NEIGHBOURS[8][2] = {{-1, 0},  {1, 0},  {0, -1}, {0, 1},
                                             {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    GridCell empty[8];
    int count = 0;
    for (const auto& offset : NEIGHBOURS) {
        int nx = x + offset[0];
        int ny = y + offset[1];
        if (InsideGrid(nx, ny) && field.AtomAt(nx, ny) == nullptr) {
            empty[count++] = {nx, ny};
        }
    }
    if (count > 0) {
        GridCell cell = empty[field.Random().Range(count)];
        // The kind is fixed, so the child cannot come out as chromium. It grows from size 0 at
        // once instead of waiting a turn as a preview.
        Atom* child = field.CreateAtom(field.Random().Range(field.colorCount), true);
        child->special = SPECIAL_BIOHAZARD;
        child->replicateCountdown = 5;
        child->arrivalSize = 0;
        child->materializing = true;
        child->PlaceAt(cell.x, cell.y, true);
        field.Effects().Spreading(*this, *child);
    }
    // Starts over even when no neighbour was empty, so a hemmed-in biohazard tries again five
    // turns later.
    replicateCountdown = 5;
}
