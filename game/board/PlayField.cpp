/*
 * Carries the grid's state through mouse input, atom removal and the tick. Mouse movement rebuilds
 * the route preview for the selected atom, and a later press either starts that atom walking along
 * the preview or selects another. Update then advances hover, rounds, atoms, sounds, lights and
 * dissolving molecules in a fixed order, so a flag set by one step is seen by a later step in the
 * same tick, or by an earlier one in the next. Cells, the hover and the selection hold plain
 * pointers, so an atom that leaves must be dropped from them as well as from its owning container.
 */
#include "game/board/PlayField.h"

#include "game/board/Board.h"
#include "game/board/BoardHooks.h"
#include "game/board/RandomSource.h"

#include <algorithm>
#include <bit>

// Members are built in declaration order, pathFinder before board. That works because PathFinder's
// constructor only stores the reference and does not use the unfinished field.
PlayField::PlayField(Board& board) : pathFinder(*this), board(board) {}

PlayField::~PlayField() {
    DeleteAllAtoms();
}

// An atom must be in either the list or one dissolving group, not both, or it would be deleted
// twice here. The cells own nothing, so they are just emptied at the end.
void PlayField::DeleteAllAtoms() {
    while (!atoms.Empty()) {
        Atom* atom = atoms.Get(0);
        atoms.Remove(atom);
        delete atom;
    }
    for (AtomGroup* group : dissolving) {
        while (!group->Empty()) {
            Atom* atom = group->Get(0);
            group->Remove(atom);
            delete atom;
        }
        delete group;
    }
    dissolving.clear();
    cells.fill(nullptr);
}

GameHost& PlayField::Host() const {
    return board.Host();
}
BoardEffects& PlayField::Effects() const {
    return board.Effects();
}
RandomSource& PlayField::Random() const {
    return board.Host().Random();
}
bool PlayField::RealTime() const {
    return board.RealTime();
}
bool PlayField::EtherActive() const {
    return board.powers.etherTurns >= 1;
}
bool PlayField::Paused() const {
    return board.Paused();
}

// Gives null both for an empty cell and for a position outside the grid, so callers can pass a
// converted mouse position unchecked.
Atom* PlayField::AtomAt(int x, int y) const {
    return InsideGrid(x, y) ? cells[CellIndex(x, y)] : nullptr;
}

int PlayField::CountAtoms(bool excludeBonus) const {
    int count = 0;
    for (const Atom* atom : cells) {
        if (atom != nullptr && atom->IsReal() && !(excludeBonus && atom->IsBonus())) {
            ++count;
        }
    }
    return count;
}

bool PlayField::HasActiveKind(int kind) const {
    for (const Atom* atom : cells) {
        if (atom != nullptr && atom->IsReal() && atom->kind == kind) {
            return true;
        }
    }
    return false;
}

int PlayField::CountKindsInRect(int x0, int y0, int x1, int y1) const {
    // The bit just above the kind bits, so emptiness counts as one more kind. Kinds 2 and 2 with
    // chromium set one bit and give 1; an empty cell among them adds this bit and gives 2.
    constexpr uint32_t EMPTY = 1u << KIND_COUNT;
    uint32_t entries = 0;
    for (int x = std::max(x0, 0); x <= std::min(x1, GRID_COLUMNS - 1); ++x) {
        for (int y = std::max(y0, 0); y <= std::min(y1, GRID_ROWS - 1); ++y) {
            const Atom* atom = cells[CellIndex(x, y)];
            if (atom == nullptr || !atom->IsReal()) {
                entries |= EMPTY;
            } else if (!atom->IsChromium()) {
                entries |= 1u << atom->kind;
            }
        }
    }
    // Without this case a rectangle with nothing in it but empty cells would return 1 and pass for
    // a molecule.
    if (entries == EMPTY) {
        return 0;
    }
    return std::popcount(entries);
}

Atom* PlayField::CreateAtom(int kind, bool fixedKind) {
    Atom* atom = new Atom(*this, kind, fixedKind);
    atoms.Append(atom);
    return atom;
}

BonusMolecule* PlayField::CreateBonusMolecule(int kind, BonusOrigin origin) {
    auto* molecule = new BonusMolecule(*this, kind, origin);
    atoms.Append(molecule);
    return molecule;
}

void PlayField::BonusMoleculeFormed(const BonusMolecule& molecule) {
    if (molecule.powerLevel == 0) {
        Effects().Mascot(MASCOT_BONUS_MOLECULE);
        ++levelStats.bonusMade;
    } else {
        Effects().Mascot(MASCOT_BONUS_UPGRADED);
        ++levelStats.bonusUpgraded;
    }
    if (RealTime()) {
        board.progress.value /= 2;
    }
}

void PlayField::RequestBonusHints(const BonusMolecule& molecule) {
    bonusHints.molecule = true;
    bonusHints.power = molecule.power + 1;
    bonusHints.at = {molecule.px, molecule.py};
}

// The light is set while the atom still has its cell. UpdateLights later lifts the value to 0 and
// brightens the cell again. The atom is not deleted here: the field drops its own pointers first
// and the effects take it over.
void PlayField::SendToVortex(Atom* atom) {
    if (InsideGrid(atom->x, atom->y)) {
        SetLight(atom->x, atom->y, LIGHT_LEFT_FOR_VORTEX);
    }
    atom->RemoveFromGrid();
    atoms.Remove(atom);
    // Previews are skipped because a biohazard enters the count when it materializes.
    if (atom->IsBiohazard() && atom->IsReal()) {
        LoseBiohazard();
    }
    ForgetAtom(atom);
    atom->moving = false;
    atom->Detach();
    Effects().TakeIntoVortex(atom);
}

void PlayField::DestroyAtom(Atom* atom) {
    atom->RemoveFromGrid();
    atoms.Remove(atom);
    // The effect, like the sound below, reads the atom, so the delete has to come last.
    Effects().BombBlast(*atom);
    if (radiationRound) {
        board.progress.Add(1, 0);
    }
    Host().PlaySoundAt(Sound::NukeBlast, atom->px);
    delete atom;
}

void PlayField::BurnAtom(Atom* atom) {
    atom->RemoveFromGrid();
    atoms.Remove(atom);
    Effects().FireBurn(*atom);
    Host().PlaySoundAt(Sound::NukeBlast, atom->px);
    delete atom;
}

void PlayField::ForgetAtom(Atom* atom) {
    // Searches all cells instead of using the atom's coordinates, so a pointer left in another
    // cell is found too.
    for (Atom*& cell : cells) {
        if (cell == atom) {
            cell = nullptr;
        }
    }
    if (hover.atom == atom) {
        hover.atom = nullptr;
    }
    if (selection.atom == atom) {
        ClearSelection();
    }
}

void PlayField::AtomMaterialized(const Atom& atom) {
    materialized = true;
    // The mascot speaks when the count goes from 0 to 1. A second biohazard is silent, but one
    // arriving after the count has fallen back to 0 is announced again.
    if (atom.IsBiohazard() && ++biohazardCount == 1) {
        Effects().Mascot(MASCOT_BIOHAZARD);
    }
}

void PlayField::LoseBiohazard() {
    if (biohazardCount > 0) {
        --biohazardCount;
    }
}

void PlayField::ClearSelection() {
    selection.atom = nullptr;
    pathFinder.ClearPreview();
}

// With refresh set, the tooltip and its timer survive and just the hovered cell and route are
// worked out anew.
void PlayField::MouseMoved(int x, int y, bool refresh) {
    if (!refresh) {
        hover.ticks = 0;
        hover.atom = nullptr;
    }
    if (gameOver) {
        return;
    }
    pathFinder.ClearPreview();
    hover.cell = PixelToCell(x, y);
    hover.mouse = {x, y};
    if (selection.atom != nullptr && selection.atom->onGrid) {
        pathFinder.PreviewRoute(selection.atom->x, selection.atom->y, hover.cell.x, hover.cell.y);
    }
}

void PlayField::OnMouseDown(int x, int y, int clickCount) {
    hover.ticks = 0;
    hover.atom = nullptr;
    if (gameOver || Host().PausingDialogCount() > 0) {
        return;
    }
    // Tested before selecting, because SelectAt on the atom already selected would drop the
    // selection. The first click of a pair selects the atom and the second activates it.
    if (clickCount >= 2 && selection.atom != nullptr) {
        Atom* atom = selection.atom;
        atom->Activate();
        ClearSelection();
        return;
    }
    if (clickCount < 0) {
        ClearSelection();
        return;
    }
    if (board.progress.complete || (selection.atom != nullptr && !selection.atom->onGrid)) {
        return;
    }
    // The destination is the cell of the last mouse movement, since the preview was built there; x
    // and y of the press play no part. The selection is kept, so the marker can follow the walk.
    if (!pathFinder.preview.empty() && selection.atom != nullptr) {
        Host().PlaySoundAt(selection.atom->IsBiohazard() ? Sound::MoveBioAtom : Sound::MoveAtom,
                           selection.atom->px);
        // A copy, so the segments handed over do not change when the preview is cleared or
        // rebuilt.
        std::vector<RouteSegment> route = pathFinder.preview;
        selection.atom->StartMove(route);
        pathFinder.ClearPreview();
        // A combo outlives the start of a move just when the last molecule check made something.
        if (lastCheckEmpty) {
            combo = 0;
            board.SetGeigerLevel(0);
        }
        return;
    }
    SelectAt(x, y);
    if (selection.atom == nullptr) {
        Effects().BoardPress({x, y});
    }
}

void PlayField::SelectAt(int x, int y) {
    pathFinder.ClearPreview();
    GridCell cell = PixelToCell(x, y);
    Atom* atom = AtomAt(cell.x, cell.y);
    // An empty cell, a preview or a second click on the selected atom all deselect.
    if (atom == nullptr || atom == selection.atom || !atom->IsReal()) {
        ClearSelection();
        return;
    }
    selection.atom = atom;
    // Moving the atom to the end of the list puts it last in drawing order, over the others.
    atoms.Remove(atom);
    atoms.Append(atom);
    selection.highlight = CellToPixel(cell.x, cell.y);
    selection.highlightAlpha = 0;
    selection.color = atom->color;
    selection.cell = cell;
    Host().PlaySoundAt(Sound::SelectAtom, atom->px);
}

void PlayField::OnMouseUp(int x, int y) {
    hover.ticks = 0;
    hover.atom = nullptr;
    // Releasing outside the field cancels the selection; releasing inside leaves it for the next
    // press.
    if (!gameOver && (x < 0 || y < 0 || x >= FIELD_WIDTH || y >= FIELD_HEIGHT)) {
        ClearSelection();
    }
}

// With a step of 2 the pulse takes 50 ticks from 100 to 0 and 50 back. The clamp keeps it on the
// limit when the step turns round.
void PlayField::UpdatePulse() {
    pulse += pulseStep;
    if (pulse <= 0 || pulse >= 100) {
        pulse = std::clamp(pulse, 0, 100);
        pulseStep = -pulseStep;
    }
}

// The marker brightens while an atom is picked up or walking and fades once nothing is.
void PlayField::UpdateHighlight() {
    bool walking = std::any_of(atoms.begin(), atoms.end(), [](const Atom* atom) { return atom->moving; });
    // From 0 the marker is full after 26 ticks, the last step being clamped from 260 to 255.
    int step = selection.atom != nullptr || walking ? 10 : -10;
    selection.highlightAlpha = std::clamp(selection.highlightAlpha + step, 0, 255);
}

void PlayField::Update() {
    if (Paused()) {
        return;
    }
    UpdateHover();
    // The timer runs down from 100 and flips on passing below 0, so the toggle changes every 101
    // ticks. Outside a hotspot round the timer is not touched.
    if (hotspotRound && --hotspotTimer < 0) {
        hotspotTimer = 100;
        hotspotToggle = !hotspotToggle;
    }
    UpdateMagnet();
    UpdateUnsolvable();
    AnswerMaterialized();
    UpdateAtoms();
    // Placed after UpdateAtoms, so sounds requested there are heard in the same tick, once each
    // however many atoms asked.
    PlayRequestedSounds();
    Effects().SparkleLinks(*this);
    UpdateGeiger();
    UpdatePulse();
    UpdateParticles();
    UpdateHighlight();
    UpdateLights();
    UpdateDissolving();
    UpdateRealTime();
    if (!gameOver && !board.progress.complete) {
        ++levelStats.ticks;
    }
    Effects().FieldTicked(*this);
}

void PlayField::UpdateHover() {
    ++hover.ticks;
    // Once found, the tooltip atom stays until the mouse input resets it. Until then the cell is
    // looked at again each tick, so a special atom arriving under a resting mouse still gets its
    // tooltip.
    if (hover.ticks < HOVER_TOOLTIP_TICKS || hover.atom != nullptr) {
        return;
    }
    Atom* atom = AtomAt(hover.cell.x, hover.cell.y);
    if (atom != nullptr && atom->IsReal() && (atom->IsBonus() || atom->special != SPECIAL_PLAIN)) {
        hover.atom = atom;
    }
}

void PlayField::UpdateAtoms() {
    // The one loop that uses the list's cursor: atoms removed from the list by the turn that a
    // finished move triggers keep the loop on the right next atom.
    atoms.ResetCursor();
    while (Atom* atom = atoms.Next()) {
        // Deletion waits for this loop, and the atom leaves the list first so that the cursor
        // stays valid.
        if (atom->displaced) {
            atoms.Remove(atom);
            delete atom;
            continue;
        }
        atom->Update();
    }
}

void PlayField::PlayRequestedSounds() {
    if (playAppearSound) {
        playAppearSound = false;
        Host().PlaySound(Sound::AtomAppear);
    }
    if (playWhoosh) {
        playWhoosh = false;
        Host().PlaySound(Sound::Whoosh);
    }
}

void PlayField::UpdateGeiger() {
    float volume1 = geigerVolume1;
    float volume2 = geigerVolume2;
    if (combo < 2) {
        volume1 = std::max(0.0f, volume1 - 0.01f);
        volume2 = std::max(0.0f, volume2 - 0.01f);
    } else {
        // The first loop starts at combo 2 and the second at combo 4. Combo 5 aims at 4/12 and
        // 2/8; volumes climb by 0.1 a tick but drop to a lower target at once. Below combo 2 they
        // fade by 0.01 a tick.
        float target1 = static_cast<float>(combo - 1) / 12;
        float target2 = combo < 4 ? 0 : static_cast<float>(combo - 3) / 8;
        volume1 = std::min(volume1 + 0.1f, target1);
        volume2 = std::min(volume2 + 0.1f, target2);
    }
    if (volume1 != geigerVolume1) {
        geigerVolume1 = volume1;
        Host().SetLoopVolume(Sound::Geiger1, volume1);
    }
    if (volume2 != geigerVolume2) {
        geigerVolume2 = volume2;
        Host().SetLoopVolume(Sound::Geiger2, volume2);
    }
}

void PlayField::UpdateParticles() {
    // Living sparks are moved forward in place, in order; kept never passes k, so no unread spark
    // is overwritten.
    size_t kept = 0;
    for (size_t k = 0; k < particles.size(); ++k) {
        if (particles[k].Update(*this)) {
            particles[kept++] = particles[k];
        }
    }
    particles.erase(particles.begin() + static_cast<std::ptrdiff_t>(kept), particles.end());
    // The sweep's random paths miss a cell about once in a thousand level starts; such a cell
    // would take a quarter of an hour to brighten on its own and hold the level back, so it is
    // lit as if the last spark had crossed it.
    if (lightingSweep && particles.empty()) {
        lightingSweep = false;
        for (int& value : light) {
            // The bound picks out cells still at the deep dark values. A cell at
            // LIGHT_LEFT_FOR_VORTEX is not caught and is raised by UpdateLights instead.
            if (value < -100) {
                value = 64;
            }
        }
    }
}

void PlayField::LaunchSparks(int cellX, int cellY, int perCorner, int alpha, int fade, bool lightsCells) {
    for (int round = 0; round < perCorner; ++round) {
        for (int corner = 0; corner < 4; ++corner) {
            particles.emplace_back(*this, cellX, cellY, corner, alpha, fade, lightsCells);
        }
    }
}

void PlayField::UpdateLights() {
    allLit = true;
    for (int& value : light) {
        // Slightly negative values jump to 0 and start brightening, while values below -999 climb
        // one per tick and stay dark until something lights them. At game over the brightening
        // stops.
        if (value >= -999 && value <= -1) {
            value = 0;
        }
        if (value > LIGHT_FULL) {
            value = LIGHT_FULL;
        }
        if (!gameOver && value < LIGHT_FULL) {
            ++value;
        }
        if (value < 150) {
            allLit = false;
        }
    }
    if (allLit && !gridLit) {
        gridLit = true;
        Effects().Mascot(MASCOT_GO);
    }
}

void PlayField::UpdateDissolving() {
    // True once an atom has departed in this tick, not when some remain; the unsolvable check then
    // runs once for all departures.
    bool anyLeft = false;
    for (size_t g = 0; g < dissolving.size();) {
        AtomGroup* group = dissolving[g];
        for (int k = 0; k < group->Count();) {
            Atom* atom = group->Get(k);
            // The jitter bound shrinks with the time left: 50 ticks give 10, and fewer than 5 give
            // 0.
            atom->jitterX = Random().Range(atom->dissolveTicks / 5, true);
            atom->jitterY = Random().Range(atom->dissolveTicks / 5, true);
            // The atom goes on the tick that finds its count at 1, so a count of 3 lasts three
            // ticks. The count must start at 1 or more to get there. After a removal k stays, as
            // the next atom moves into that index.
            if (atom->dissolveTicks-- != 1) {
                ++k;
                continue;
            }
            group->Remove(atom);
            anyLeft = true;
            if (atom->IsBiohazard()) {
                Host().PlaySoundAt(Sound::NukeBlast, atom->px);
                Effects().BiohazardBurst(*atom);
                delete atom;
            } else {
                SendToVortex(atom);
            }
        }
        if (group->Empty()) {
            delete group;
            dissolving.erase(dissolving.begin() + static_cast<std::ptrdiff_t>(g));
        } else {
            ++g;
        }
    }
    if (anyLeft) {
        CheckUnsolvable();
    }
}
