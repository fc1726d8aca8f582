#pragma once

#include <array>
#include <cstddef>
#include <vector>

class Board;
class PlayField;
class SaveReader;
class SaveWriter;

// The bonus window's frame is this wide; hidden, its x is minus this.
constexpr int BONUS_FRAME_WIDTH = 140;
constexpr int BONUS_PATTERN_SIZE = 5;
constexpr int BONUS_PATTERN_CELLS = BONUS_PATTERN_SIZE * BONUS_PATTERN_SIZE;
constexpr int BONUS_PATTERN_COUNT = 30;
constexpr int BONUS_PATTERNS_PER_LEVEL = 10;

// A 5 x 5 arrangement of atoms that fuses into a bonus molecule. Cell codes, column by column: 0
// matches anything, 1..11 an atom of ordinary kind code - 1, 13 and up a bonus molecule of kind
// code - 1. The fusion makes a bonus molecule of kind result - 1.
struct BonusPattern {
    int id = 0;
    std::array<int, BONUS_PATTERN_CELLS> cells{};
    int result = 0;

    [[nodiscard]] int CodeAt(int column, int row) const {
        return cells[std::size_t(column * BONUS_PATTERN_SIZE + row)];
    }
};

// The thirty patterns, ids 0..29: ten level-1 patterns, then ten level-2 and ten level-3 ones.
[[nodiscard]] const std::array<BonusPattern, BONUS_PATTERN_COUNT>& BonusPatterns();

// The bonus pattern window: after enough molecule checks it slides in from the left with a pattern
// the grid can form; a match anywhere on the grid, previews included, starts a fusion and closes it.
class BonusPatternWindow {
public:
    explicit BonusPatternWindow(Board& board);

    // One more molecule check made molecules.
    void CountMoleculeEvent();
    // Molecule events needed before the window opens.
    void SetThreshold(int events) { threshold = events; }
    // Sets the molecule event count (0 closes the window).
    void SetMoleculeEvents(int events) { moleculeEvents = events; }
    // Every code of the pattern can be met now: its colours arrive this level and the bonus
    // molecule it upgrades is real on the grid.
    [[nodiscard]] bool IsAvailable(const BonusPattern& pattern) const;
    // Closes the window when its pattern can no longer be formed.
    void Validate();
    // Picks the pattern to show: the tutorial's first one, or a random available one of the
    // highest level; none closes the window.
    void ChoosePattern();
    // After a saved game's fields are read: the current pattern is the one with patternId when
    // hasPattern is set (none for an id outside 0..29), and the highlight does not blink again.
    void RestorePattern(bool hasPattern);
    // Looks for the pattern on the grid before a molecule scan; every match starts a fusion.
    void Match(PlayField& field);
    // One tick of the slide and the blink.
    void Tick();
    // The saved fields. Reading takes the pattern back by its id and counts the window as
    // settled; an unknown pattern fails the reader.
    void Save(SaveWriter& file) const;
    void Load(SaveReader& file);

    [[nodiscard]] bool Open() const { return moleculeEvents >= threshold; }
    [[nodiscard]] bool FullyOpen() const { return slideX == 0; }

    // Written by the window only (saved with the game). Drawing reads slideX, shown, settled and
    // blinkOn.
    int slideX = -BONUS_FRAME_WIDTH;              // the frame's x: -BONUS_FRAME_WIDTH hidden .. 0 open
    int moleculeEvents = 0;                       // checks that made molecules since the window last closed
    int threshold = 3;                            // events needed to open
    int eventsSinceStart = 0;                     // events counted for the highlight
    std::array<int, BONUS_PATTERN_CELLS> shown{}; // the codes displayed, column by column
    const BonusPattern* current = nullptr;        // none while closed or with nothing to offer
    int reserved = 0;                             // 6000 once a pattern is chosen; kept, not used
    int patternId = -1;                           // the current pattern's id, for saving
    bool settled = false;                         // the highlight behind the window has done its job
    bool blinkOn = false;
    int blinkTimer = 0;

private:
    [[nodiscard]] bool MatchesAt(const PlayField& field, int x0, int y0) const;
    void StartFusion(PlayField& field, int x0, int y0);
    void MakeCurrent(const BonusPattern* pattern);

    Board& board;
};
