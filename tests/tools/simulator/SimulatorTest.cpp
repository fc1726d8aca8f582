/*
 * Checks the simulator from two sides. CheckInvariants gets a board with one planted fault at a
 * time and must name it, and PlayGame runs on fixed seeds to show that games repeat, stay unbroken
 * and use bonus molecules. Each fault but the last is undone before the next is planted, because
 * the checks only look for a word in the returned text.
 */
#include "tools/simulator/Simulator.h"

#include "game/board/Board.h"
#include "game/board/RandomSource.h"

#include <gtest/gtest.h>

namespace {

class Host : public GameHost {
public:
    RandomSource& Random() override { return random; }
    int GameType() const override { return GAMETYPE_STRATEGY; }
    bool ExpertMode() const override { return false; }
    RandomSource random{3};
};

TEST(Simulator, InvariantsNameWhatIsBroken) {
    Host host;
    Board board(host);
    PlayField& field = board.Field();
    Atom* atom = field.CreateAtom(0, true);
    atom->PlaceAt(2, 2, true);
    EXPECT_EQ(CheckInvariants(board), "");

    // The atom was placed at (2, 2), so a second cell pointing to it contradicts its position.
    field.cells[CellIndex(3, 3)] = atom;
    EXPECT_NE(CheckInvariants(board).find("disagree"), std::string::npos);
    field.cells[CellIndex(3, 3)] = nullptr;

    // The cell still points to the atom while the list no longer holds it; appending it again
    // restores the board.
    field.atoms.Remove(atom);
    EXPECT_NE(CheckInvariants(board).find("outside the atom list"), std::string::npos);
    field.atoms.Append(atom);

    board.progress.value = board.progress.capacity + 1;
    EXPECT_NE(CheckInvariants(board).find("meter"), std::string::npos);
    board.progress.value = 0;

    field.combo = 10;
    EXPECT_NE(CheckInvariants(board).find("combo"), std::string::npos);
    field.combo = 0;

    board.bomb.charge = 49;
    EXPECT_NE(CheckInvariants(board).find("bomb"), std::string::npos);
}

TEST(Simulator, AGameIsReplayedExactlyFromItsSeed) {
    GameSetup setup;
    setup.seed = 42;
    setup.startLevel = 6;
    setup.maxTicks = 3000;
    GameResult first = PlayGame(setup);
    GameResult second = PlayGame(setup);
    EXPECT_EQ(first.broken, "");
    EXPECT_EQ(first.score, second.score);
    EXPECT_EQ(first.molecules, second.molecules);
    EXPECT_EQ(first.ticks, second.ticks);
    EXPECT_GT(first.molecules, 0);
}

TEST(Simulator, TheBotMakesAndReleasesBonusMoleculesInBothGameTypes) {
    for (int type : {GAMETYPE_STRATEGY, GAMETYPE_ACTION}) {
        // Summed over twelve seeds, so a single game may make or use none.
        int made = 0, used = 0;
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            GameSetup setup;
            setup.type = type;
            setup.seed = seed;
            setup.maxTicks = 30000;
            const GameResult result = PlayGame(setup);
            ASSERT_EQ(result.broken, "") << "seed " << seed;
            made += result.bonusMade;
            used += result.powersUsed;
        }
        EXPECT_GT(made, 0) << type;
        EXPECT_GT(used, 0) << type;
    }
}

} // namespace
