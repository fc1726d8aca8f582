/*
 * Offers the player one bonus pattern at a time and turns matches on the grid into fusions. The
 * pictures are parsed once into a table of numeric codes, which everything else works from. One
 * counter drives the window: molecule events raise it, the window counts as open once it reaches
 * the threshold, and setting it to 0 is how the code here closes it. Tick acts on that state,
 * sliding the frame and choosing or dropping the pattern, so a reset shows at the next tick. Match
 * scans the grid while a pattern is held and hands the matched atoms to the board's runs.
 */
#include "game/board/BonusPatternWindow.h"

#include "game/board/Board.h"
#include "game/board/BonusMolecule.h"
#include "game/board/BonusRuns.h"
#include "game/board/PlayField.h"
#include "game/board/RandomSource.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr int BLINK_ON_TICKS = 50;
constexpr int BLINK_OFF_TICKS = 150;
constexpr int SETTLE_EVENTS = 3;
constexpr int RESERVED_ON_CHOICE = 6000;
constexpr int SLIDE_STEP = 2;

// A pattern as it looks: five rows from the top, cells separated by spaces. "." matches anything,
// a digit is that ordinary code, F I L W E followed by 1 or 2 the bonus molecule of that power and
// level.
struct PatternPicture {
    int result; // the bonus kind made, plus one
    const char* rows[BONUS_PATTERN_SIZE];
};

// The plus one keeps code 0 free for "matches anything". Levels count from 0 here, so
// Result(POWER_ICE, 1) makes the molecule that a picture writes as I2.
constexpr int Result(int power, int level) {
    return BonusKind(power, level) + 1;
}

// clang-format off
constexpr PatternPicture PICTURES[BONUS_PATTERN_COUNT] = {
    {Result(POWER_FIRE, 0),      {". . . . .", ". . 3 . .", ". 3 1 3 .", ". . 3 . .", ". . . . ."}},
    {Result(POWER_FIRE, 0),      {". . . . .", ". 3 3 3 .", ". 3 1 3 .", ". 3 3 3 .", ". . . . ."}},
    {Result(POWER_ICE, 0),       {". . . . .", ". 4 . 4 .", ". 4 4 4 .", ". 4 . 4 .", ". . . . ."}},
    {Result(POWER_ICE, 0),       {". . . . .", ". 4 4 4 .", ". 4 . 4 .", ". 4 4 4 .", ". . . . ."}},
    {Result(POWER_LIGHTNING, 0), {". . . . .", ". 5 . 5 .", ". . 5 . .", ". 5 . 5 .", ". . . . ."}},
    {Result(POWER_LIGHTNING, 0), {". . . . .", ". . 5 . .", ". 5 5 5 .", ". . 5 . .", ". . . . ."}},
    {Result(POWER_WIND, 0),      {". . . . .", ". 3 . 3 .", ". . 3 . .", ". 3 . 3 .", ". . . . ."}},
    {Result(POWER_WIND, 0),      {". . . . .", ". 3 3 3 .", ". 3 . 3 .", ". 3 3 3 .", ". . . . ."}},
    {Result(POWER_ETHER, 0),     {". . . . .", ". . 2 . .", ". 2 . 2 .", ". . 2 . .", ". . . . ."}},
    {Result(POWER_ETHER, 0),     {". . . . .", ". 2 . 2 .", ". . . . .", ". 2 . 2 .", ". . . . ."}},
    {Result(POWER_FIRE, 1),      {". . 1 . .", ". . 3 . .", "1 3 F1 3 1", ". . 3 . .", ". . 1 . ."}},
    {Result(POWER_FIRE, 1),      {". . . . .", ". 1 3 1 .", ". 3 F1 3 .", ". 1 3 1 .", ". . . . ."}},
    {Result(POWER_ICE, 1),       {"4 . . . 4", ". 4 . 4 .", ". . I1 . .", ". 4 . 4 .", "4 . . . 4"}},
    {Result(POWER_ICE, 1),       {". . . . .", "4 4 4 4 4", "4 . I1 . 4", "4 4 4 4 4", ". . . . ."}},
    {Result(POWER_LIGHTNING, 1), {". . . 5 .", "5 5 . 5 .", ". . L1 . .", ". 5 . 5 5", ". 5 . . ."}},
    {Result(POWER_LIGHTNING, 1), {". . 5 . .", ". 5 . 5 .", "5 . L1 . 5", ". 5 . 5 .", ". . 5 . ."}},
    {Result(POWER_WIND, 1),      {"3 . . . 3", ". 3 . 3 .", ". . W1 . .", ". 3 . 3 .", "3 . . . 3"}},
    {Result(POWER_WIND, 1),      {"3 3 . 3 3", "3 6 . 6 3", ". . W1 . .", "3 6 . 6 3", "3 3 . 3 3"}},
    {Result(POWER_ETHER, 1),     {". . . . .", ". 1 2 1 .", ". 2 E1 2 .", ". 1 2 1 .", ". . . . ."}},
    {Result(POWER_ETHER, 1),     {". . . . .", ". 2 2 2 .", ". 2 E1 2 .", ". 2 2 2 .", ". . . . ."}},
    {Result(POWER_FIRE, 2),      {"3 1 . 1 3", "1 . 3 . 1", ". 3 F2 3 .", "1 . 3 . 1", "3 1 . 1 3"}},
    {Result(POWER_FIRE, 2),      {"3 3 . 3 3", "3 . 1 . 3", ". 1 F2 1 .", "3 . 1 . 3", "3 3 . 3 3"}},
    {Result(POWER_ICE, 2),       {"4 . 2 . 4", ". 4 2 4 .", "2 2 I2 2 2", ". 4 2 4 .", "4 . 2 . 4"}},
    {Result(POWER_ICE, 2),       {"4 4 4 4 4", "4 . . . 4", "4 . I2 . 4", "4 . . . 4", "4 4 4 4 4"}},
    {Result(POWER_LIGHTNING, 2), {". 5 . 5 .", "5 5 . 5 5", ". . L2 . .", "5 5 . 5 5", ". 5 . 5 ."}},
    {Result(POWER_LIGHTNING, 2), {"5 . . . 5", ". 5 5 5 .", ". 5 L2 5 .", ". 5 5 5 .", "5 . . . 5"}},
    {Result(POWER_WIND, 2),      {"3 3 . . 3", ". . 3 . 3", ". 3 W2 3 .", "3 . 3 . .", "3 . . 3 3"}},
    {Result(POWER_WIND, 2),      {"3 . . 3 3", "3 . 3 . .", ". 3 W2 3 .", ". . 3 . 3", "3 3 . . 3"}},
    {Result(POWER_ETHER, 2),     {". 1 . 2 .", "1 1 2 2 2", ". 1 E2 2 .", "1 1 1 2 2", ". 1 . 2 ."}},
    {Result(POWER_ETHER, 2),     {"2 2 1 2 2", "2 . . . 2", "1 . E2 . 1", "2 . . . 2", "2 2 1 2 2"}},
};
// clang-format on

int CodeOf(std::string_view token) {
    if (token == ".") {
        return 0;
    }
    // The letter's position is passed on as the power number, so this order has to agree with the
    // POWER_ constants. "L2" gives position 2 and level '2' - '1' = 1.
    constexpr std::string_view POWERS = "FILWE";
    const std::size_t power = POWERS.find(token[0]);
    if (power != std::string_view::npos) {
        return BonusKind(static_cast<int>(power), token[1] - '1') + 1;
    }
    // Only the first character is read, so a picture cannot hold a two-digit code: "10" would come
    // out as 1.
    return token[0] - '0';
}

// Parses the rows from left to right but stores them column by column, the order CodeAt expects.
BonusPattern Build(int id, const PatternPicture& picture) {
    BonusPattern pattern;
    pattern.id = id;
    pattern.result = picture.result;
    for (int row = 0; row < BONUS_PATTERN_SIZE; ++row) {
        std::string_view line = picture.rows[row];
        for (int column = 0; column < BONUS_PATTERN_SIZE; ++column) {
            // The last cell of a row has no space after it; find then returns npos, and the min
            // turns that into the end of the text.
            const std::size_t end = std::min(line.find(' '), line.size());
            // The 3 in row 1, column 2 of the first picture lands at index 2 * 5 + 1 = 11.
            pattern.cells[size_t(column * BONUS_PATTERN_SIZE + row)] = CodeOf(line.substr(0, end));
            // Skips the cell and its space. After the last cell end + 1 would pass the end of the
            // text, which remove_prefix does not allow, hence the min.
            line.remove_prefix(std::min(end + 1, line.size()));
        }
    }
    return pattern;
}

} // namespace

// Built on the first call and kept until the program ends, so pointers into the table, such as
// current, stay valid.
const std::array<BonusPattern, BONUS_PATTERN_COUNT>& BonusPatterns() {
    static const std::array<BonusPattern, BONUS_PATTERN_COUNT> patterns = [] {
        std::array<BonusPattern, BONUS_PATTERN_COUNT> built;
        for (int id = 0; id < BONUS_PATTERN_COUNT; ++id) {
            // The index in PICTURES becomes the id, and ChoosePattern finds a level by its block
            // of ten ids. A picture moved to another block would be offered at the wrong level,
            // and patternId would name a different pattern after any reordering.
            built[size_t(id)] = Build(id, PICTURES[id]);
        }
        return built;
    }();
    return patterns;
}

BonusPatternWindow::BonusPatternWindow(Board& board) : board(board) {}

// Counts first and validates last, so an event that has just made the pattern impossible leaves
// the counter at 0, not at 1.
void BonusPatternWindow::CountMoleculeEvent() {
    ++moleculeEvents;
    // The comparison is strict: with SETTLE_EVENTS at 3, the fourth event settles the highlight.
    if (++eventsSinceStart > SETTLE_EVENTS) {
        settled = true;
    }
    Validate();
}

bool BonusPatternWindow::IsAvailable(const BonusPattern& pattern) const {
    const PlayField& field = board.Field();
    for (int code : pattern.cells) {
        if (code == 0) {
            continue;
        }
        // An ordinary code is its kind plus one, so code <= colorCount means the kind is below
        // colorCount: with 4 colours, code 4 passes and code 5 fails. Higher codes are bonus
        // molecules, looked up by kind.
        if (code <= ORDINARY_KINDS_MAX ? code > field.colorCount : !field.HasActiveKind(code - 1)) {
            return false;
        }
    }
    return true;
}

void BonusPatternWindow::Validate() {
    if (current != nullptr && !IsAvailable(*current)) {
        // Resets the counter alone; current stays set until the next Tick finds the window closed.
        moleculeEvents = 0;
    }
}

void BonusPatternWindow::MakeCurrent(const BonusPattern* pattern) {
    current = pattern;
    patternId = pattern != nullptr ? pattern->id : -1;
    // With no pattern the old codes stay in shown, so the frame does not go blank while it slides
    // out.
    if (pattern != nullptr) {
        shown = pattern->cells;
    }
}

void BonusPatternWindow::RestorePattern(bool hasPattern) {
    // The range check comes before the indexing below, so an id outside the table ends as no
    // pattern. This bypasses MakeCurrent and leaves patternId and shown as they were.
    const bool known = hasPattern && patternId >= 0 && patternId < BONUS_PATTERN_COUNT;
    current = known ? &BonusPatterns()[size_t(patternId)] : nullptr;
    settled = true;
}

void BonusPatternWindow::ChoosePattern() {
    // MakeCurrent(nullptr) does not touch shown, so it is cleared here in case no pattern is
    // found.
    shown.fill(0);
    settled = true;
    const auto& patterns = BonusPatterns();
    const PlayField& field = board.Field();
    const GameHost& host = board.Host();
    // The tutorial case needs a turn-based game and a hint not yet shown on this field nor seen
    // according to the host. It takes pattern 0 without an availability test or a random draw.
    if (!board.RealTime() && field.hintShown[HINT_BONUS_MOLECULE] == 0 &&
        !host.HintSeen(HINT_BONUS_MOLECULE)) {
        MakeCurrent(&patterns[0]);
        return;
    }
    RandomSource& random = board.Host().Random();
    for (int level = POWER_LEVELS - 1; level >= 0; --level) {
        const int first = level * BONUS_PATTERNS_PER_LEVEL;
        // Starting at a random place and wrapping round tests each pattern of the level at most
        // once. With level 2 and start 7 the ids tried are 27, 28, 29, then 20 to 26.
        const int start = random.Range(BONUS_PATTERNS_PER_LEVEL);
        for (int k = 0; k < BONUS_PATTERNS_PER_LEVEL; ++k) {
            const BonusPattern& pattern = patterns[size_t(first + (start + k) % BONUS_PATTERNS_PER_LEVEL)];
            if (IsAvailable(pattern)) {
                MakeCurrent(&pattern);
                return;
            }
        }
    }
    MakeCurrent(nullptr);
    moleculeEvents = 0;
}

void BonusPatternWindow::Tick() {
    if (--blinkTimer < 0) {
        // The length is chosen by the phase being left, before the flip: going dark loads 50 and
        // lighting up loads 150. The switch comes when the timer drops below 0, so the phases last
        // 51 and 151 ticks.
        blinkTimer = blinkOn ? BLINK_ON_TICKS : BLINK_OFF_TICKS;
        blinkOn = !blinkOn;
    }
    if (!Open()) {
        MakeCurrent(nullptr);
        if (slideX > -BONUS_FRAME_WIDTH) {
            slideX = std::max(-BONUS_FRAME_WIDTH, slideX - SLIDE_STEP);
            // This position is reached only by the first step away from fully open, so the click
            // sounds once per closing.
            if (slideX == -SLIDE_STEP) {
                board.Host().PlaySound(Sound::CapClick);
            }
        }
        return;
    }
    if (slideX < 0) {
        // Has to be read before slideX moves, or the hidden position would no longer be
        // recognised.
        const bool fromHidden = slideX == -BONUS_FRAME_WIDTH;
        slideX = std::min(0, slideX + SLIDE_STEP);
        // A window asked to open again while it was still sliding out gets a pattern too, rather
        // than staying empty for the rest of the level.
        if (fromHidden || current == nullptr) {
            board.Host().PlaySound(Sound::CapClick);
            board.Effects().Mascot(MASCOT_BONUS_READY);
            ChoosePattern();
            reserved = RESERVED_ON_CHOICE;
        }
    }
}

// Needs a current pattern. A coded cell off the grid fails the match, while a "matches anything"
// cell may hang over the edge.
bool BonusPatternWindow::MatchesAt(const PlayField& field, int x0, int y0) const {
    for (int column = 0; column < BONUS_PATTERN_SIZE; ++column) {
        for (int row = 0; row < BONUS_PATTERN_SIZE; ++row) {
            const int code = current->CodeAt(column, row);
            if (code == 0) {
                continue;
            }
            const Atom* atom =
                InsideGrid(x0 + column, y0 + row) ? field.AtomAt(x0 + column, y0 + row) : nullptr;
            if (atom == nullptr || atom->kind != code - 1) {
                return false;
            }
        }
    }
    return true;
}

void BonusPatternWindow::StartFusion(PlayField& field, int x0, int y0) {
    std::vector<Atom*> matched;
    for (int column = 0; column < BONUS_PATTERN_SIZE; ++column) {
        for (int row = 0; row < BONUS_PATTERN_SIZE; ++row) {
            // Atoms under "matches anything" cells are left on the grid. The others exist, because
            // MatchesAt has just accepted this position.
            if (current->CodeAt(column, row) != 0) {
                matched.push_back(field.AtomAt(x0 + column, y0 + row));
            }
        }
    }
    board.runs.StartFusion(field, matched, current->result - 1);
    moleculeEvents = 0;
}

void BonusPatternWindow::Match(PlayField& field) {
    if (!Open() || current == nullptr) {
        return;
    }
    // Origins begin off the grid so that patterns with an empty border can match at the edge: the
    // first pattern fits its 3 x 3 core into the top-left corner at x0 = y0 = -1.
    for (int y0 = -BONUS_PATTERN_SIZE; y0 <= 12; ++y0) {
        for (int x0 = -BONUS_PATTERN_SIZE; x0 <= 13; ++x0) {
            if (MatchesAt(field, x0, y0)) {
                // The scan goes on after a match. Resetting the counter leaves current in place,
                // so further copies of the pattern fuse in the same pass.
                StartFusion(field, x0, y0);
            }
        }
    }
}
