#pragma once

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"

#include <utility>
#include <vector>

// One line of a hint's text, at `offset` pixels below the panel's top; `highlight`, when set, is a
// phrase of the line drawn again in white over its own words.
struct HintLine {
    int offset = 0;
    const char* text = "";
    const char* highlight = nullptr;
};

// A marker picture pointing at what the hint explains: cel `cel` of the pointer strip, drawn in
// black at `shadow` and then in `color` at `at`.
struct HintPointer {
    int cel = 0;
    Kivo::Point shadow;
    Kivo::Point at;
    Kivo::Color color = Kivo::Color(255, 0, 0, 255);
};

// A row of the hint table. Hints about a bonus molecule place their panel and pointer by the
// molecule instead of by `panel` and `pointers`.
struct HintEntry {
    HintEntry(Kivo::Rect panel, const char* title, std::vector<HintLine> lines,
              std::vector<HintPointer> pointers = {}, bool nearMolecule = false, bool hasCheckBox = true)
        : panel(panel), title(title), lines(std::move(lines)), pointers(std::move(pointers)),
          nearMolecule(nearMolecule), hasCheckBox(hasCheckBox) {}

    Kivo::Rect panel;
    const char* title = "";
    std::vector<HintLine> lines;
    std::vector<HintPointer> pointers;
    bool nearMolecule = false; // panel and pointer follow the bonus molecule
    bool hasCheckBox = true;   // false for the explanation panels, which may open again and again
};

inline constexpr int HINT_COUNT = 28;

// The row of hint `id` (0-27); the first row for an id outside the table.
[[nodiscard]] const HintEntry& HintFor(int id);

// The panel of a hint about the bonus molecule at screen position (mx, my): beside it, inside the
// screen vertically.
[[nodiscard]] Kivo::Rect MoleculeHintPanel(int mx, int my);
// The pointer of such a hint, aimed at the molecule.
[[nodiscard]] HintPointer MoleculeHintPointer(int mx, int my);
