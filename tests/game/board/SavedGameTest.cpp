#include "BoardFixture.h"
#include "game/board/BonusMolecule.h"
#include "game/board/BonusPatternWindow.h"
#include "game/board/BonusRuns.h"
#include "game/board/SaveFile.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <span>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t HEAD = SAVED_HEAD_SIZE;
constexpr size_t ATOM_KIND = 45; // offsets in an atom record, after its prefix byte
constexpr size_t ATOM_X = 3;
constexpr size_t ATOM_Y = 7;
constexpr size_t ATOM_ON_GRID = 19;
constexpr size_t ATOM_SPECIAL = 59;

void PutInt(Bytes& bytes, size_t at, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (size_t k = 0; k < 4; ++k) {
        bytes.at(at + k) = static_cast<uint8_t>(bits >> (8 * k));
    }
}
void PutFloat(Bytes& bytes, size_t at, float value) {
    PutInt(bytes, at, std::bit_cast<int32_t>(value));
}
int32_t GetInt(const Bytes& bytes, size_t at) {
    uint32_t bits = 0;
    for (size_t k = 0; k < 4; ++k) {
        bits |= uint32_t(bytes.at(at + k)) << (8 * k);
    }
    return static_cast<int32_t>(bits);
}

// The first byte at which two saved games differ, -1 when they are equal.
long FirstDifference(const Bytes& a, const Bytes& b) {
    const auto [at, other] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return at == a.end() && other == b.end() ? -1 : long(at - a.begin());
}

// The saved game with every cell light below 0 as reading makes it: 0.
Bytes LitAsRead(Bytes bytes) {
    size_t tail = HEAD;
    for (int32_t i = 0; i < GetInt(bytes, HEAD - 4); ++i) {
        tail += bytes[tail] != 0 ? SAVED_BONUS_ENTRY_SIZE : SAVED_ATOM_ENTRY_SIZE;
    }
    for (size_t cell = 0; cell < GRID_CELLS; ++cell) {
        PutInt(bytes, tail + 4 * cell, std::max(0, GetInt(bytes, tail + 4 * cell)));
    }
    return bytes;
}

// The player's own dice for scripted input, apart from the game's random source.
class Dice {
public:
    explicit Dice(uint32_t seed) : state(seed * 2654435761u + 7) {}
    int Below(int n) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<int>(state % static_cast<uint32_t>(n));
    }

private:
    uint32_t state;
};

// A game played by random clicks; the same dice give two boards the same input.
struct Game {
    explicit Game(int type, uint32_t seed = 1) : host(type, false, seed), board(host) {
        board.SetEffects(&effects);
    }

    // Now and then a click (sometimes a right click, or a double click that releases a bonus
    // molecule's power), and more rarely a bonus molecule put into an empty cell.
    void Input(Dice& dice) {
        PlayField& field = board.Field();
        if (dice.Below(300) == 0) {
            const GridCell cell{dice.Below(GRID_COLUMNS), dice.Below(GRID_ROWS)};
            if (field.AtomAt(cell.x, cell.y) == nullptr && field.gridLit) {
                BonusMolecule* molecule = field.CreateBonusMolecule(
                    BonusKind(dice.Below(POWER_COUNT), dice.Below(POWER_LEVELS)), BonusOrigin::Restored);
                molecule->PlaceAt(cell.x, cell.y, true);
                molecule->arriving = false;
            }
        }
        if (dice.Below(6) != 0) {
            return;
        }
        const FieldPoint at = CellToPixel(dice.Below(GRID_COLUMNS), dice.Below(GRID_ROWS));
        const int roll = dice.Below(10);
        field.OnMouseMove(at.x, at.y);
        field.OnMouseDown(at.x, at.y, roll == 0 ? -1 : 1);
        if (roll == 1) {
            field.OnMouseDown(at.x, at.y, 2);
        }
        field.OnMouseUp(at.x, at.y);
    }

    void Tick() {
        board.Tick();
        if (host.levelCompleteSteps > 0) {
            host.levelCompleteSteps = 0;
            board.NextLevel();
        }
    }

    Bytes Saved() { return SavedGameBytes(board, host.type); }

    RecordingHost host;
    RecordingEffects effects;
    Board board;
};

// A board loaded from `bytes`, which must be accepted.
std::unique_ptr<Game> Loaded(const Bytes& bytes, int type) {
    auto game = std::make_unique<Game>(type, 99);
    game->board.NewGame();
    const std::string error = ReadSavedGame(game->board, bytes);
    EXPECT_EQ(error, "");
    return game;
}

int Walking(const Board& board) {
    const auto& atoms = board.Field().atoms;
    return int(std::count_if(atoms.begin(), atoms.end(),
                             [](const Atom* atom) { return !atom->onGrid && !atom->displaced; }));
}

int Bonus(const Board& board) {
    const auto& atoms = board.Field().atoms;
    return int(std::count_if(atoms.begin(), atoms.end(),
                             [](const Atom* atom) { return atom->IsBonus() && !atom->displaced; }));
}

int Displaced(const Board& board) {
    const auto& atoms = board.Field().atoms;
    return int(std::count_if(atoms.begin(), atoms.end(), [](const Atom* atom) { return atom->displaced; }));
}

// Nothing is going on that a saved game leaves out: no walking or dissolving atoms, no firing
// bomb or released power, no fusion, no sparks, no selection and no level-complete screen waiting.
bool Quiet(const Board& board) {
    const PlayField& field = board.Field();
    for (const Atom* atom : field.atoms) {
        if (!atom->onGrid || atom->moving) {
            return false;
        }
    }
    const BonusRuns& runs = board.runs;
    return field.dissolving.empty() && !board.bomb.firing && field.particles.empty() &&
           field.selection.atom == nullptr && !board.flow.levelScreenOpen && runs.fusions.empty() &&
           runs.blasts.empty() && runs.bolts.empty() && runs.tornadoes.empty();
}

// Plays games of both types and at several starting levels, with bonus molecules and their powers;
// at every 37th tick the game is saved,
// read into a fresh board and saved again, which must give the same bytes. At a few quiet moments
// both boards then play on for 1000 ticks with the same input and random source and must stay
// equal tick by tick.
TEST(SavedGameTest, ARoundTripKeepsEveryFieldAndTheGamePlaysOnTheSame) {
    struct Setup {
        int type;
        int startLevel;
        uint32_t seed;
    };
    for (Setup setup :
         {Setup{GAMETYPE_STRATEGY, 1, 3}, Setup{GAMETYPE_STRATEGY, 5, 4}, Setup{GAMETYPE_STRATEGY, 16, 5},
          Setup{GAMETYPE_ACTION, 1, 6}, Setup{GAMETYPE_ACTION, 1, 7}}) {
        SCOPED_TRACE("type " + std::to_string(setup.type) + ", level " + std::to_string(setup.startLevel));
        Game game(setup.type, setup.seed);
        game.board.NewGame(setup.startLevel);
        Dice dice(setup.seed);
        int parallelRuns = 0;
        int bonusSaved = 0;
        for (int tick = 0; tick < 6000 && game.host.gameEndedSteps == 0; ++tick) {
            game.Input(dice);
            game.Tick();
            if (tick % 37 != 0) {
                continue;
            }
            const Bytes saved = game.Saved();
            const int atoms = game.board.Field().atoms.Count() - Displaced(game.board);
            const int bonus = Bonus(game.board);
            bonusSaved += bonus;
            ASSERT_EQ(saved.size(), SAVED_GAME_EMPTY_SIZE + SAVED_ATOM_ENTRY_SIZE * size_t(atoms - bonus) +
                                        SAVED_BONUS_ENTRY_SIZE * size_t(bonus));
            std::unique_ptr<Game> copy = Loaded(saved, setup.type);
            if (const int walking = Walking(game.board); walking > 0) {
                // Walking atoms are dropped; everything else is kept.
                ASSERT_EQ(copy->board.Field().atoms.Count(), atoms - walking);
                continue;
            }
            ASSERT_EQ(FirstDifference(copy->Saved(), LitAsRead(saved)), -1) << "at tick " << tick;
            if (parallelRuns >= 3 || tick < 400 * (parallelRuns + 1) || !Quiet(game.board)) {
                continue;
            }
            ++parallelRuns;
            copy->host.random = game.host.random;
            Dice originalDice{uint32_t(tick)}, copyDice{uint32_t(tick)};
            for (int k = 0; k < 1000; ++k) {
                game.Input(originalDice);
                copy->Input(copyDice);
                game.Tick();
                copy->Tick();
                ASSERT_EQ(FirstDifference(copy->Saved(), game.Saved()), -1)
                    << "tick " << k << " after the save at " << tick;
            }
        }
        EXPECT_GT(parallelRuns, 0);
        EXPECT_GT(bonusSaved, 0);
    }
}

// The fixture's board (empty grid, no level running), saved and read back.
class SavedBoardTest : public BoardTest {
protected:
    Bytes Saved() { return SavedGameBytes(board, host.type); }
};

TEST_F(SavedBoardTest, TheSizeFollowsTheAtomsAndTheMaskCopyLeadsTheHotspots) {
    EXPECT_EQ(Saved().size(), 1067u);
    Real(3, 2, 2);
    EXPECT_EQ(Saved().size(), 1067u + 102u);
    field().hotspot[0] = 1;
    field().hotspot[3] = 1;
    field().hotspot[5] = 1;
    const Bytes saved = Saved();
    const size_t tail = HEAD + 102;
    EXPECT_EQ(std::memcmp(&saved[tail + 678], &saved[tail + 682], 4), 0);
    EXPECT_EQ(saved[tail + 682 + 5], 1);
    EXPECT_EQ(GetInt(saved, tail + 760), board.flow.levelShown);
}

// A board holding bonus molecules with the bonus window open on a pattern: the entries grow by the
// molecule's fields and everything comes back, without the effects of forming a molecule.
class SavedBonusTest : public SavedBoardTest, public ::testing::WithParamInterface<int> {
protected:
    SavedBonusTest() { host.type = GetParam(); }
};

TEST_P(SavedBonusTest, BonusMoleculesAndTheWindowComeBackAsTheyWere) {
    Real(3, 2, 2);
    BonusMolecule* ice = field().CreateBonusMolecule(BonusKind(POWER_ICE, 1), BonusOrigin::Restored);
    ice->PlaceAt(6, 4, true);
    ice->arriving = false;
    ice->powerTimer = 4.5f;
    ice->ringPhases[2] = 17.25f;
    ice->reserved = 77;
    BonusPatternWindow& window = board.Bonus();
    window.SetMoleculeEvents(window.threshold);
    window.ChoosePattern();
    ASSERT_NE(window.current, nullptr);
    window.slideX = -40;
    window.reserved = 6000;
    const int shownPattern = window.patternId;
    board.progress.capacity = 150;
    board.progress.value = board.progress.shownValue = 60;
    const Bytes saved = Saved();
    ASSERT_EQ(saved.size(), 1067u + 102u + 158u);

    effects.mascot.clear();
    board.NewGame();
    ASSERT_EQ(ReadSavedGame(board, saved), "");
    const auto* restored = dynamic_cast<const BonusMolecule*>(field().AtomAt(6, 4));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->kind, BonusKind(POWER_ICE, 1));
    EXPECT_EQ(restored->power, POWER_ICE);
    EXPECT_EQ(restored->powerLevel, 1);
    EXPECT_EQ(restored->powerTimer, 4.5f);
    EXPECT_EQ(restored->ringPhases[2], 17.25f);
    EXPECT_EQ(restored->reserved, 77);
    const BonusPatternWindow& restoredWindow = board.Bonus(); // the new game made a new window
    ASSERT_NE(restoredWindow.current, nullptr);
    EXPECT_EQ(restoredWindow.current->id, shownPattern);
    EXPECT_EQ(restoredWindow.shown, restoredWindow.current->cells);
    EXPECT_EQ(restoredWindow.slideX, -40);
    EXPECT_TRUE(restoredWindow.settled);
    EXPECT_EQ(board.progress.value, 60) << "a restored molecule does not halve the meter";
    EXPECT_EQ(board.progress.reverse, host.type == GAMETYPE_ACTION);
    EXPECT_EQ(field().levelStats.bonusMade + field().levelStats.bonusUpgraded, 0);
    // Only the new game's get-ready line: the restored molecule says nothing.
    EXPECT_EQ(effects.mascot, (std::vector<MascotLine>{MASCOT_GET_READY}));
    EXPECT_EQ(FirstDifference(Saved(), saved), -1);

    // The kind, power and level of a molecule must agree.
    Bytes mismatched = saved;
    PutInt(mismatched, HEAD + 102 + 1 + 145, POWER_FIRE);
    std::string error;
    EXPECT_EQ(CheckSavedGame(mismatched, error), std::nullopt);
    EXPECT_NE(error.find("do not match its kind"), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(BothTypes, SavedBonusTest, ::testing::Values(GAMETYPE_STRATEGY, GAMETYPE_ACTION));

// A file put together from the layout's offsets, byte by byte, with one atom entry.
TEST_F(SavedBoardTest, AFileWrittenFromTheLayoutLoadsToItsState) {
    Bytes file(1067 + 102, 0);
    PutInt(file, 0, GAMETYPE_STRATEGY);
    PutFloat(file, 4, -1);     // the level has started
    PutFloat(file, 16, 12.5f); // bomb charge
    PutFloat(file, 20, 200);   // board pulse
    PutInt(file, 28, 4);       // colours of the next level
    PutInt(file, 60, 2);       // turns of ice
    PutInt(file, 80, 40);      // tint red, green, blue, alpha
    PutInt(file, 84, 50);
    PutInt(file, 88, 60);
    PutInt(file, 92, 255);
    file[96] = 7; // tint on: any non-zero byte is true
    PutInt(file, 109, 4321);
    PutInt(file, 129, 17); // molecules in the finished levels
    PutInt(file, 145, 7);  // level
    PutFloat(file, 149, 3);
    PutFloat(file, 153, 20);
    PutInt(file, 299, 1);
    const size_t atom = HEAD + 1; // after the prefix byte 0: a plain atom
    PutInt(file, atom + ATOM_X, 3);
    PutInt(file, atom + ATOM_Y, 5);
    file[atom + ATOM_ON_GRID] = 1;
    PutInt(file, atom + ATOM_KIND, 4);
    PutInt(file, atom + 84, 255); // alpha
    const size_t tail = HEAD + 102;
    PutInt(file, tail + CellIndex(3, 5) * 4, -40); // not yet lit
    PutInt(file, tail + CellIndex(0, 0) * 4, 255);
    PutInt(file, tail + 312, 5); // colour count
    PutInt(file, tail + 317, 2); // combo
    PutInt(file, tail + 390, 3); // atoms per turn
    file[tail + 403 + HINT_BOMB_READY] = 1;
    file[tail + 682 + CellIndex(1, 1)] = 1;
    PutInt(file, tail + 760, 7);

    std::string error;
    ASSERT_EQ(CheckSavedGame(file, error), GAMETYPE_STRATEGY) << error;
    board.NewGame();
    ASSERT_EQ(ReadSavedGame(board, file), "");
    EXPECT_EQ(board.flow.levelStartCountdown, -1);
    EXPECT_EQ(board.bomb.charge, 12.5f);
    EXPECT_EQ(board.fades.pulse, 200);
    EXPECT_EQ(board.flow.nextColorCount, 4);
    EXPECT_EQ(board.powers.iceTurns, 2);
    EXPECT_TRUE(board.tint.on);
    EXPECT_EQ(board.tint.color, (AtomColor{40, 50, 60, 255}));
    EXPECT_EQ(board.score, 4321);
    EXPECT_EQ(board.totals.molecules, 17);
    EXPECT_EQ(board.progress.level, 7);
    EXPECT_EQ(board.progress.shownValue, 3);
    EXPECT_EQ(board.progress.capacity, 20);
    EXPECT_FALSE(board.progress.reverse);
    EXPECT_EQ(board.flow.levelShown, 7);
    EXPECT_EQ(board.geiger.level, 24);
    const Atom* placed = field().AtomAt(3, 5);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(field().atoms.Count(), 1);
    EXPECT_EQ(placed->kind, 4);
    EXPECT_TRUE(placed->IsReal());
    EXPECT_EQ(placed->rings.size(), std::popcount(KindRings(4)));
    EXPECT_EQ(FieldPoint(placed->px, placed->py), CellToPixel(3, 5));
    EXPECT_EQ(field().colorCount, 5);
    EXPECT_EQ(field().combo, 2);
    EXPECT_EQ(field().hintShown[HINT_BOMB_READY], 1);
    EXPECT_TRUE(field().IsHotspot(1, 1));
    EXPECT_EQ(field().selection.atom, nullptr);
    // The cell that was not lit yet starts dark and brightens by one a tick.
    EXPECT_EQ(field().Light(3, 5), 0);
    EXPECT_EQ(field().Light(0, 0), 255);
    board.Tick();
    EXPECT_EQ(field().Light(3, 5), 1);
}

TEST_F(SavedBoardTest, AnAtomWalkingItsRouteIsDroppedAndItsMoveMakesNoTurn) {
    Fill({"0.......", "........", "........"});
    Atom* biohazard = Real(1, 5, 5);
    biohazard->special = SPECIAL_BIOHAZARD;
    field().biohazardCount = 1;
    Click(0, 0);
    Hover(0, 2);
    Click(0, 2);
    ASSERT_TRUE(field().AtomAt(0, 0) == nullptr);
    const Bytes saved = Saved();
    board.NewGame();
    ASSERT_EQ(ReadSavedGame(board, saved), "");
    EXPECT_EQ(field().atoms.Count(), 1);
    EXPECT_EQ(field().AtomAt(5, 5)->special, SPECIAL_BIOHAZARD);
    EXPECT_EQ(field().biohazardCount, 1);
    const int moves = field().movesThisLevel;
    Ticks(100);
    EXPECT_EQ(field().AtomAt(0, 2), nullptr);
    EXPECT_EQ(field().movesThisLevel, moves);
}

// A game saved during a combo goes on ticking as loud as it was.
TEST_F(SavedBoardTest, TheGeigerLoopsOfACombo) {
    field().combo = 4;
    field().geigerVolume1 = 0.25f;
    field().geigerVolume2 = 0.125f;
    const Bytes saved = Saved();
    std::unique_ptr<Game> continued = Loaded(saved, host.type);
    EXPECT_EQ(continued->host.geiger1, 0.25f);
    EXPECT_EQ(continued->host.geiger2, 0.125f);
}

// A continued game plays its level's piece: a radiation round's own, or the game type's.
TEST(SavedGameTest, TheMusicIsTheSavedLevelsPiece) {
    struct Case {
        int type;
        int level;
        int order;
    } cases[] = {{GAMETYPE_STRATEGY, 5, CueOf(MusicPiece::Radiation).order},
                 {GAMETYPE_STRATEGY, 7, CueOf(MusicPiece::TurnBased).order},
                 {GAMETYPE_ACTION, 1, CueOf(MusicPiece::RealTime).order}};
    for (const Case& c : cases) {
        Game game(c.type);
        game.board.NewGame(c.level);
        for (int k = 0; k < 150; ++k) {
            game.Tick();
        }
        ASSERT_EQ(game.host.music.back(), c.order) << "level " << c.level;
        std::unique_ptr<Game> continued = Loaded(game.Saved(), c.type);
        EXPECT_EQ(continued->host.music.back(), c.order) << "level " << c.level;
    }
}

// A game saved in the middle of its level-complete or game-over sequence runs it to its end.
TEST_F(SavedBoardTest, AnEndingSavedHalfwayFinishesAfterContinuing) {
    struct Case {
        const char* what;
        std::function<void(Board&)> start;
        const int RecordingHost::*steps;
    };
    const std::vector<Case> cases = {
        {"level complete", [](Board& b) { b.progress.Add(b.progress.capacity + 1, 1); },
         &RecordingHost::levelCompleteSteps},
        {"game over", [](Board& b) { b.Field().EndGame(0); }, &RecordingHost::gameEndedSteps},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        board.NewGame(2);
        Ticks(200);
        c.start(board);
        Ticks(150);
        ASSERT_EQ(host.*c.steps, 0);
        const Bytes saved = Saved();
        board.NewGame();
        ASSERT_EQ(ReadSavedGame(board, saved), "");
        for (int k = 0; k < 800 && host.*c.steps == 0; ++k) {
            board.Tick();
        }
        EXPECT_EQ(host.*c.steps, 1);
    }
}

TEST_F(SavedBoardTest, DamagedFilesAreRefusedSayingWhy) {
    Real(2, 1, 1);
    Real(3, 4, 6);
    const Bytes good = Saved();
    const size_t first = HEAD + 1;
    const size_t second = HEAD + 102 + 1;
    const size_t tail = HEAD + 2 * 102;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* said;
    };
    const std::vector<Case> cases = {
        {"empty", [](Bytes& b) { b.clear(); }, "only 0 bytes long"},
        {"cut in the head", [](Bytes& b) { b.resize(200); }, "only 200 bytes long"},
        {"one byte short", [](Bytes& b) { b.pop_back(); }, "length of 1270 bytes does not fit the 2 atoms"},
        {"one byte too many", [](Bytes& b) { b.push_back(0); }, "does not fit the 2 atoms"},
        {"an atom more than it holds", [](Bytes& b) { PutInt(b, 299, 3); }, "does not fit the 3 atoms"},
        {"an atom fewer than it holds", [](Bytes& b) { PutInt(b, 299, 1); }, "does not fit the 1 atoms"},
        {"a plain entry marked as a bonus", [](Bytes& b) { b[HEAD] = 1; }, "does not fit"},
        {"a negative atom count", [](Bytes& b) { PutInt(b, 299, -1); }, "atom count"},
        {"a huge atom count", [](Bytes& b) { PutInt(b, 299, 1 << 20); }, "does not fit"},
        {"an unknown game type", [](Bytes& b) { PutInt(b, 0, 2); }, "game type"},
        {"a kind past the last", [&](Bytes& b) { PutInt(b, first + ATOM_KIND, 27); }, "kind"},
        {"a bonus kind in a plain entry", [&](Bytes& b) { PutInt(b, second + ATOM_KIND, 12); }, "kind"},
        {"a negative kind", [&](Bytes& b) { PutInt(b, first + ATOM_KIND, -1); }, "kind"},
        {"a column off the grid", [&](Bytes& b) { PutInt(b, first + ATOM_X, 9); }, "column"},
        {"a row off the grid", [&](Bytes& b) { PutInt(b, second + ATOM_Y, -1); }, "row"},
        {"an unknown special kind", [&](Bytes& b) { PutInt(b, first + ATOM_SPECIAL, 3); }, "special"},
        {"level 0", [](Bytes& b) { PutInt(b, 145, 0); }, "level"},
        {"level shown 0", [&](Bytes& b) { PutInt(b, tail + 760, 0); }, "level shown"},
        {"a colour count past the kinds", [&](Bytes& b) { PutInt(b, tail + 312, 12); }, "colour count"},
        {"a NaN bomb charge", [=](Bytes& b) { PutFloat(b, 16, nan); }, "bomb charge"},
        {"an infinite meter", [=](Bytes& b) { PutFloat(b, 149, infinity); }, "meter"},
        {"a meter over its capacity", [](Bytes& b) { PutFloat(b, 149, 1000); }, "capacity"},
        {"a missing bonus pattern",
         [](Bytes& b) {
             PutInt(b, 178, 30);
             b[286] = 1;
         },
         "pattern 30"},
        {"a cell light past full", [&](Bytes& b) { PutInt(b, tail, 256); }, "light"},
        {"an unknown power hint", [&](Bytes& b) { b[tail + 659] = 6; }, "power hint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes damaged = good;
        c.damage(damaged);
        std::string error;
        EXPECT_EQ(CheckSavedGame(damaged, error), std::nullopt);
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
    }
    std::string error;
    EXPECT_EQ(CheckSavedGame(good, error), GAMETYPE_STRATEGY) << error;
}

} // namespace
