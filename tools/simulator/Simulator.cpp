/*
 * Plays whole games without a screen, with a bot at the mouse, and checks after each step that the
 * board's data still agrees with itself. PlayGame builds a SimHost, a Board and a Bot, then loops:
 * the bot acts, the invariants are checked, the board ticks, a finished level is advanced and the
 * invariants are checked again. The bot lists candidate moves, scores them by the kin they would
 * join, and carries out the best reachable one through BotHands. SimulatedPlayer wraps the same
 * bot for callers that run their own board; its cooldown, idle count and dice persist between
 * calls.
 */
#include "tools/simulator/Simulator.h"

#include "game/board/Board.h"
#include "game/board/BonusMolecule.h"
#include "game/board/RandomSource.h"

#include <algorithm>
#include <vector>

namespace {

// Answers the board's questions with fixed settings and turns its callbacks into flags. The
// callbacks do no work themselves, so a level change happens in PlayGame's loop and not in the
// middle of a board call.
class SimHost : public GameHost {
public:
    SimHost(int type, bool expert, uint32_t seed) : random(seed), type(type), expert(expert) {}
    RandomSource& Random() override { return random; }
    int GameType() const override { return type; }
    bool ExpertMode() const override { return expert; }
    void OnLevelComplete() override { levelScreen = true; }
    void OnGameEnded() override { ended = true; }
    // A player who has read every hint before: the bonus window offers all its patterns at once.
    bool HintSeen(int /*hint*/) const override { return true; }

    // Seeded once per game, so the same seed gives the board the same sequence of draws.
    RandomSource random;
    int type;
    bool expert;
    // Raised by the board and cleared by PlayGame, which then calls NextLevel. Unlike it, ended
    // stays set, because the loop stops there.
    bool levelScreen = false;
    bool ended = false;
};

// The player's own dice, apart from the game's random source.
class BotDice {
public:
    // The + 1 gives seed 0 the state 1; a xorshift generator at state 0 would return 0 forever.
    explicit BotDice(uint32_t seed) : state(seed * 2654435761u + 1) {}
    uint32_t Next() {
        // A 32-bit xorshift step; the new state is also the result. From state 1 it goes to 8193,
        // stays there through the right shift, and ends at 270369.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Gives 0..n-1. For n of zero or less it returns 0 without drawing, so the sequence does not
    // advance.
    int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint32_t>(n)); }

private:
    uint32_t state;
};

// One possible move in grid cells, not pixels; TryMove converts it. A higher score is tried
// earlier.
struct Candidate {
    int fromX, fromY, toX, toY;
    int score;
};

// Atoms of the mover's kind (or chromium) the mover would join in the best square around (x, y).
int SquareScore(const PlayField& field, const Atom& mover, int x, int y) {
    // The result is 0..3, since a 2x2 square has three cells besides (x, y).
    int best = 0;
    for (int sx = x - 1; sx <= x; ++sx) {
        for (int sy = y - 1; sy <= y; ++sy) {
            // Squares that cross the border are skipped, which leaves a corner cell one square, an
            // edge cell two and an inner cell four.
            if (sx < 0 || sy < 0 || sx + 1 >= GRID_COLUMNS || sy + 1 >= GRID_ROWS) {
                continue;
            }
            int matches = 0;
            for (int cx = sx; cx <= sx + 1; ++cx) {
                for (int cy = sy; cy <= sy + 1; ++cy) {
                    const Atom* other = field.AtomAt(cx, cy);
                    // The mover is left out by address as well as by position: when a neighbouring
                    // cell is scored, the mover still stands in its old one and would otherwise
                    // count as its own kin.
                    if ((cx == x && cy == y) || other == nullptr || other == &mover || !other->IsReal()) {
                        continue;
                    }
                    // Chromium matches both ways, so a chromium mover counts every real atom in
                    // the square.
                    if (other->kind == mover.kind || other->IsChromium() || mover.IsChromium()) {
                        ++matches;
                    }
                }
            }
            best = std::max(best, matches);
        }
    }
    return best;
}

class Bot {
public:
    explicit Bot(uint32_t seed) : dice(seed) {}

    // One look at the board, meant to be called once per tick. It makes at most one move or power
    // release, though a bomb may be fired in the same call.
    void Act(Board& board, BotHands& hands) {
        PlayField& field = board.Field();
        // The cooldown is tested last, so it runs down only while the board is lit and in play. A
        // cooldown of 10 swallows ten such calls and the eleventh acts.
        if (field.gameOver || board.progress.complete || !field.gridLit || cooldown-- > 0) {
            return;
        }
        bool realTime = board.RealTime();
        // In turn-based play the bot waits until nothing moves, so its scores are taken from a
        // settled grid. In real time it plays on around moving atoms.
        for (const Atom* atom : field.atoms) {
            if (atom->moving && !realTime) {
                return;
            }
        }
        if (board.BombReady() && dice.Below(4) == 0) {
            hands.FireBomb(board);
        }
        // Releasing a molecule takes the whole turn; the candidates would otherwise be scored on a
        // grid that the release may have changed.
        if (UsePower(field, hands)) {
            return;
        }
        // Now and then the bot works on the bonus pattern rather than on squares.
        const std::vector<PatternCell> wanted =
            dice.Below(PATTERN_EVERY) == 0 ? WantedCells(board) : std::vector<PatternCell>{};
        std::vector<Candidate> candidates = Candidates(field, realTime, wanted);
        std::sort(candidates.begin(), candidates.end(),
                  [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
        for (const Candidate& move : candidates) {
            // Looking before pressing: only a reachable destination is worth the mouse.
            if (field.pathFinder.FindRoute(move.fromX, move.fromY, move.toX, move.toY, false,
                                           PathFinder::MAX_TURNS) &&
                TryMove(field, move, hands)) {
                // In real time the bot pauses for 20 to 49 calls between moves. Turn-based play
                // needs no pause, as the check for moving atoms already holds it back.
                cooldown = realTime ? 20 + dice.Below(30) : 0;
                idleTicks = 0;
                return;
            }
        }
        // No candidate worked, so the costly search over all atoms and cells rests for ten calls.
        // The idle count grows by the same ten, and PlayGame reads it to detect a stuck game.
        cooldown = 10;
        idleTicks += 10;
    }

    // Ticks in which the bot found no move at all.
    int idleTicks = 0;
    int powersUsed = 0;

private:
    static constexpr int PATTERN_EVERY = 3;   // one move in so many may go to the bonus pattern
    static constexpr int POWER_EVERY = 100;   // chance per look of releasing a bonus molecule
    static constexpr int PATTERN_SCORE = 150; // a move that fills a pattern cell beats most squares

    // A cell of the bonus pattern and whether an atom of its kind already stands there.
    struct PatternCell {
        int x, y, kind;
        bool filled;
    };

    // The cells of the pattern's placement on the grid that is nearest to complete.
    static std::vector<PatternCell> WantedCells(const Board& board) {
        // Tries every offset of the pattern over the grid. An empty result, from a closed window
        // or no fitting placement, simply means that no move earns the pattern bonus.
        const BonusPatternWindow& window = board.Bonus();
        const PlayField& field = board.Field();
        std::vector<PatternCell> best;
        // Starts below zero so that a fitting placement with nothing filled yet is still accepted.
        // On a tie the first one found stays.
        int bestFilled = -1;
        if (!window.Open() || window.current == nullptr) {
            return best;
        }
        // Offsets start negative because a pattern may hang over the edge as long as only its
        // empty cells lie outside.
        for (int y0 = -BONUS_PATTERN_SIZE; y0 < GRID_ROWS; ++y0) {
            for (int x0 = -BONUS_PATTERN_SIZE; x0 < GRID_COLUMNS; ++x0) {
                std::vector<PatternCell> cells;
                int filled = 0;
                bool fits = true;
                for (int c = 0; c < BONUS_PATTERN_SIZE && fits; ++c) {
                    for (int r = 0; r < BONUS_PATTERN_SIZE && fits; ++r) {
                        // Code 0 is an empty pattern cell; otherwise the wanted kind is the code
                        // less one, so code 3 asks for kind 2.
                        const int code = window.current->CodeAt(c, r);
                        if (code == 0) {
                            continue;
                        }
                        // A cell outside the grid ends both loops, and the grid is not read there.
                        // The half-built list is dropped by the fits test below.
                        fits = InsideGrid(x0 + c, y0 + r);
                        const Atom* there = fits ? field.AtomAt(x0 + c, y0 + r) : nullptr;
                        const bool ok = there != nullptr && there->kind == code - 1;
                        // A cell held by the wrong real atom cannot be filled by a move.
                        fits = fits && (ok || there == nullptr || !there->IsReal());
                        filled += ok ? 1 : 0;
                        cells.push_back({x0 + c, y0 + r, code - 1, ok});
                    }
                }
                if (fits && filled > bestFilled) {
                    bestFilled = filled;
                    best = cells;
                }
            }
        }
        return best;
    }

    // Now and then a real bonus molecule on the grid is released with a double click.
    bool UsePower(PlayField& field, BotHands& hands) {
        // Passes in one call out of a hundred on average, and only then searches the grid.
        if (dice.Below(POWER_EVERY) != 0) {
            return false;
        }
        for (const Atom* atom : field.cells) {
            if (atom != nullptr && atom->IsBonus() && atom->IsReal()) {
                const FieldPoint at = CellToPixel(atom->x, atom->y);
                hands.ClearSelection(field);
                hands.MouseDown(field, at, 1);
                // The first click must have selected this very atom before the second is sent. If
                // not, Act carries on with an ordinary move.
                if (field.selection.atom != atom) {
                    return false;
                }
                hands.MouseDown(field, at, 2);
                ++powersUsed;
                return true;
            }
        }
        return false;
    }

    // Tells whether the atom at (x, y) already serves the pattern, so that Candidates does not
    // reward taking it away.
    static bool Filled(const std::vector<PatternCell>& wanted, int x, int y) {
        return std::any_of(wanted.begin(), wanted.end(), [&](const PatternCell& cell) {
            return cell.filled && cell.x == x && cell.y == y;
        });
    }

    // Pairs each real atom with each free cell, without asking whether a route exists; Act checks
    // that later, in score order, and stops at the first success.
    std::vector<Candidate> Candidates(const PlayField& field, bool realTime,
                                      const std::vector<PatternCell>& wanted) {
        std::vector<Candidate> candidates;
        for (const Atom* atom : field.cells) {
            if (atom == nullptr || !atom->IsReal()) {
                continue;
            }
            for (int index = 0; index < GRID_CELLS; ++index) {
                // Turn-based, a move onto the newest preview displaces it before it can
                // materialize; a bot doing that forever would keep a full grid alive.
                const Atom* there = field.cells[index];
                if (there != nullptr && (there->IsReal() || !realTime)) {
                    continue;
                }
                // Cells are stored column by column: index GRID_ROWS + 2 is x 1, y 2.
                int x = index / GRID_ROWS;
                int y = index % GRID_ROWS;
                // Joining kin counts; leaving kin behind counts against the move.
                int score = SquareScore(field, *atom, x, y) * 100 -
                            SquareScore(field, *atom, atom->x, atom->y) * 60 + dice.Below(100);
                // A move that joins two kin and leaves one scores 200 - 60 plus 0..99, so
                // 140..239; filling a pattern cell lifts that to 290..389. An atom already in its
                // pattern cell gets no bonus, or the bot would empty one cell to fill another.
                for (const PatternCell& cell : wanted) {
                    if (!cell.filled && cell.x == x && cell.y == y && cell.kind == atom->kind &&
                        !Filled(wanted, atom->x, atom->y)) {
                        score += PATTERN_SCORE;
                    }
                }
                candidates.push_back({atom->x, atom->y, x, y, score});
            }
        }
        return candidates;
    }

    // Plays the move as a mouse would: select, hover, press, release. False means no move was
    // made, and Act goes on to the next candidate.
    static bool TryMove(PlayField& field, const Candidate& move, BotHands& hands) {
        FieldPoint from = CellToPixel(move.fromX, move.fromY);
        FieldPoint to = CellToPixel(move.toX, move.toY);
        // An earlier selection must go first, or the check after the press could pass on an old
        // atom.
        hands.ClearSelection(field);
        hands.MouseMove(field, from);
        hands.MouseDown(field, from, 1);
        if (field.selection.atom == nullptr) {
            return false;
        }
        hands.MouseMove(field, to);
        // The hover should have produced a route preview. Without one the destination is not
        // pressed, and the attempt ends with a press of click count -1 on the start cell.
        if (field.pathFinder.preview.empty()) {
            hands.MouseDown(field, from, -1);
            return false;
        }
        hands.MouseDown(field, to, 1);
        hands.MouseUp(field, to);
        return true;
    }

    BotDice dice;
    int cooldown = 0;
};

// Ownership in the wider sense: the atom list or any dissolving group. The hover may rest on a
// dissolving atom, while the selection may not.
bool Owned(const PlayField& field, const Atom* atom) {
    if (field.atoms.Contains(atom)) {
        return true;
    }
    for (const AtomGroup* group : field.dissolving) {
        if (group->Contains(atom)) {
            return true;
        }
    }
    return false;
}

} // namespace

// Returns a description of the first broken rule, or an empty string when all hold. It only reads
// the board, so it can run between any two steps.
std::string CheckInvariants(const Board& board) {
    const PlayField& field = board.Field();
    // A sorted copy of the pointers makes each membership test a binary search; the function runs
    // up to twice per tick.
    std::vector<const Atom*> listed(field.atoms.begin(), field.atoms.end());
    std::sort(listed.begin(), listed.end());
    auto inList = [&](const Atom* atom) { return std::binary_search(listed.begin(), listed.end(), atom); };
    for (int index = 0; index < GRID_CELLS; ++index) {
        const Atom* atom = field.cells[index];
        if (atom == nullptr) {
            continue;
        }
        // Membership is tested before the atom is read, so a stale pointer in a cell is reported
        // rather than followed.
        if (!inList(atom)) {
            return "cell " + std::to_string(index) + " refers to an atom outside the atom list";
        }
        if (!atom->onGrid || CellIndex(atom->x, atom->y) != index) {
            return "cell " + std::to_string(index) + " and its atom disagree on the position";
        }
    }
    // The reverse of the loop above: each listed atom must be found in its cell. A displaced atom
    // is exempt, since another may hold its place.
    for (const Atom* atom : field.atoms) {
        if (atom->onGrid && !atom->displaced && field.AtomAt(atom->x, atom->y) != atom) {
            return "an atom on the grid is missing from its cell";
        }
        if (!atom->onGrid && !atom->moving && !atom->displaced) {
            return "an atom in the list is neither on the grid, moving nor displaced";
        }
    }
    for (const AtomGroup* group : field.dissolving) {
        for (const Atom* atom : *group) {
            if (atom->onGrid || inList(atom)) {
                return "a dissolving atom is still on the grid or in the atom list";
            }
        }
    }
    for (const Atom* atom : field.atoms) {
        if (atom->IsBonus() != IsBonusKind(atom->kind)) {
            return "an atom's kind and its bonus nature disagree";
        }
    }
    for (const Fusion& fusion : board.runs.fusions) {
        for (const Fusion::Gathered& gathered : fusion.atoms) {
            if (gathered.atom->onGrid || inList(gathered.atom.get())) {
                return "a fusing atom is still on the grid or in the atom list";
            }
        }
    }
    if (const int slide = board.Bonus().slideX; slide < -BONUS_FRAME_WIDTH || slide > 0) {
        return "the bonus window slid past its ends: " + std::to_string(slide);
    }
    // The list test comes first here too, so onGrid is read only from a listed atom.
    if (field.selection.atom != nullptr && (!inList(field.selection.atom) || !field.selection.atom->onGrid)) {
        return "the selection refers to an atom that is not on the grid";
    }
    if (field.hover.atom != nullptr && !Owned(field, field.hover.atom)) {
        return "the hover atom is not owned by the play field";
    }
    const LevelProgress& progress = board.progress;
    if (progress.value < 0 || progress.value > progress.capacity) {
        return "the meter left 0.." + std::to_string(progress.capacity) + ": " +
               std::to_string(progress.value);
    }
    if (field.combo < 0 || field.combo > 9) {
        return "the combo left 0..9: " + std::to_string(field.combo);
    }
    if (board.bomb.charge < 0 || board.bomb.charge > 48) {
        return "the bomb charge left 0..48: " + std::to_string(board.bomb.charge);
    }
    if (field.biohazardCount < 0) {
        return "negative biohazard count";
    }
    return {};
}

// Keeps Bot private to this source file; SimulatedPlayer holds it through a pointer.
struct SimulatedPlayer::Player {
    Bot bot;
};

SimulatedPlayer::SimulatedPlayer(uint32_t seed) : player(std::make_unique<Player>(Player{Bot(seed)})) {}
// The destructor and moves are defaulted here, where Player is complete, because deleting it needs
// the full type. A moved-from player holds no bot and must not act.
SimulatedPlayer::~SimulatedPlayer() = default;
SimulatedPlayer::SimulatedPlayer(SimulatedPlayer&&) noexcept = default;
SimulatedPlayer& SimulatedPlayer::operator=(SimulatedPlayer&&) noexcept = default;

void SimulatedPlayer::Act(Board& board) {
    // BotHands passes each action straight to the board, so a fresh one per call is enough.
    BotHands direct;
    player->bot.Act(board, direct);
}

void SimulatedPlayer::Act(Board& board, BotHands& hands) {
    player->bot.Act(board, hands);
}

void BotHands::MouseMove(PlayField& field, FieldPoint at) {
    field.OnMouseMove(at.x, at.y);
}

void BotHands::MouseDown(PlayField& field, FieldPoint at, int clickCount) {
    field.OnMouseDown(at.x, at.y, clickCount);
}

void BotHands::MouseUp(PlayField& field, FieldPoint at) {
    field.OnMouseUp(at.x, at.y);
}

void BotHands::ClearSelection(PlayField& field) {
    field.ClearSelection();
}

void BotHands::FireBomb(Board& board) {
    board.FireBomb();
}

// The one seed feeds both the board's random source and the bot's dice, so a setup can be
// replayed.
GameResult PlayGame(const GameSetup& setup) {
    SimHost host(setup.type, setup.expert, setup.seed);
    Board board(host);
    Bot bot(setup.seed);
    BotHands hands;
    board.NewGame(setup.startLevel);
    GameResult result;
    for (result.ticks = 0; result.ticks < setup.maxTicks; ++result.ticks) {
        bot.Act(board, hands);
        // Checking before the tick as well separates damage done by the input from damage done by
        // the tick; the prefix tells which.
        if (std::string broken = CheckInvariants(board); !broken.empty()) {
            result.broken = "after the bot's input: " + broken;
            break;
        }
        board.Tick();
        if (host.levelScreen) {
            // Cleared before NextLevel, so that a completion signalled during that call would not
            // be lost.
            host.levelScreen = false;
            board.NextLevel();
        }
        if (std::string broken = CheckInvariants(board); !broken.empty()) {
            result.broken = broken;
            break;
        }
        if (host.ended) {
            result.ending = "gameover";
            // The break skips the loop's own increment, so the tick just played is counted here: a
            // game that ends in its first tick reports 1. At maxTicks the loop ends without
            // setting an ending.
            ++result.ticks;
            break;
        }
        // A turn-based grid where no atom can move never changes again.
        if (!board.RealTime() && bot.idleTicks > 2000 && !board.bomb.firing) {
            result.ending = "stuck";
            ++result.ticks;
            break;
        }
    }
    result.levelReached = board.flow.levelShown;
    result.score = board.score;
    // The running level's figures are added to the totals, so an unfinished level counts too.
    result.molecules = board.totals.molecules + board.Field().levelStats.molecules;
    const GameStats& level = board.Field().levelStats;
    result.bonusMade =
        board.totals.bonusMade + level.bonusMade + board.totals.bonusUpgraded + level.bonusUpgraded;
    result.powersUsed = bot.powersUsed;
    return result;
}
