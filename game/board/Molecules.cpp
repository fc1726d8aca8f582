// Molecules: finding rectangles of one kind, taking them off the grid, scoring and combos.
#include "game/board/Board.h"
#include "game/board/BoardHooks.h"
#include "game/board/PlayField.h"

#include <algorithm>

const char* ComboName(int combo) {
    static constexpr const char* NAMES[] = {"No Combo!",   "No Combo!",    "Combo!",       "Super Combo!",
                                            "Mega Combo!", "Ultra Combo!", "Hyper Combo!", "Giga Combo!"};
    if (combo < 0) {
        return NAMES[0];
    }
    return combo < 8 ? NAMES[combo] : "Max Combo!";
}

// Takes one-kind rectangles off in a single pass over the grid, building up the combo as it goes.
// The combo is a field, so it starts from what earlier checks left; a six adds 2 and a four adds
// 1. From 0, a six scores 80 * 2 = 160 and a four after it 80 * 3 = 240.
bool PlayField::CheckMolecules() {
    MouseMoved(hover.mouse.x, hover.mouse.y, true);
    board.Bonus().Match(*this);

    struct Shape {
        int width, height;
    };
    // The six-atom shapes come before the 2 by 2; otherwise a square inside one would be taken
    // first and the six lost.
    static constexpr Shape SHAPES[3] = {{3, 2}, {2, 3}, {2, 2}};

    bool made = false;
    for (int x = 0; x < GRID_COLUMNS - 1; ++x) {
        for (int y = 0; y < GRID_ROWS - 1; ++y) {
            for (const Shape& shape : SHAPES) {
                int x1 = x + shape.width - 1;
                int y1 = y + shape.height - 1;
                if (x1 >= GRID_COLUMNS || y1 >= GRID_ROWS || CountKindsInRect(x, y, x1, y1) != 1) {
                    continue;
                }
                bool six = shape.width * shape.height == 6;
                made = true;
                combo += six ? 2 : 1;
                Host().PlaySound(Sound::CreateMolecule);
                playWhoosh = true;
                // Must run before the lines below: it sets allOnHotspots, moleculeCentre and
                // moleculeColor, which they read.
                int removed = RemoveMolecule(x, y, x1, y1);
                levelStats.atoms += removed;
                if (!hotspotRound || allOnHotspots) {
                    float amount = radiationRound ? static_cast<float>(removed) : (six ? 2.0f : 1.0f);
                    board.progress.Add(amount, combo);
                }
                ++levelStats.molecules;
                board.AddScore(moleculeCentre, 80 * combo, moleculeColor);
            }
        }
    }

    if (made) {
        lastCheckEmpty = false;
        dropTimer += 100;
    } else {
        lastCheckEmpty = true;
    }
    if (RealTime()) {
        lastCheckEmpty = false;
    }
    levelStats.biggestCombo = std::max(levelStats.biggestCombo, combo);
    if (made) {
        if (combo > 1) {
            board.AddBombCharge(static_cast<float>(combo - 1));
        }
        Effects().MascotCombo(combo);
        // Capped only after the statistics, the bomb charge and the mascot have had the full
        // value. The next check starts from at most 7, and the Geiger level set here is at most
        // 84.
        combo = std::min(combo, 7);
        board.SetGeigerLevel(static_cast<float>(combo * 12));
        board.Bonus().CountMoleculeEvent();
    }
    if (board.progress.complete) {
        levelSeconds = levelStats.ticks / 100;
    }
    return made;
}

// Moves the atoms from the grid and the field's list into a new dissolving group and returns how
// many there were. Empty cells are skipped before the hotspot test, so only occupied squares
// decide allOnHotspots.
int PlayField::RemoveMolecule(int x0, int y0, int x1, int y1) {
    allOnHotspots = true;
    int sumX = 0, sumY = 0;
    int red = 0, green = 0, blue = 0;
    AtomGroup* group = new AtomGroup;
    for (int y = std::max(y0, 0); y <= std::min(y1, GRID_ROWS - 1); ++y) {
        for (int x = std::max(x0, 0); x <= std::min(x1, GRID_COLUMNS - 1); ++x) {
            Atom* atom = cells[CellIndex(x, y)];
            if (atom == nullptr) {
                continue;
            }
            if (!IsHotspot(x, y)) {
                allOnHotspots = false;
            }
            LaunchSparks(x, y, 2, 255, 3, true);
            red += atom->color.red;
            green += atom->color.green;
            blue += atom->color.blue;
            atom->RemoveFromGrid();
            atoms.Remove(atom);
            atom->dissolveTicks = 50;
            group->Append(atom);
            FieldPoint centre = CellToPixel(x, y);
            sumX += centre.x;
            sumY += centre.y;
        }
    }
    int count = group->Count();
    // An empty group was not handed to the dissolving list, so it is deleted here; returning now
    // also avoids dividing by zero below.
    if (count == 0) {
        delete group;
        return 0;
    }
    dissolving.push_back(group);
    moleculeCentre = {sumX / count, sumY / count};
    moleculeColor = {red / count, green / count, blue / count, moleculeColor.alpha};
    return count;
}
