#include "game/replay/ReplayStore.h"
#include "ReplayTestSupport.h"
#include "game/replay/ReplayFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

using ReplayTesting::ScoredReplay;

class ReplayStoreTest : public ::testing::Test {
protected:
    // The seed of the replay kept at `file`, which tells the kept game; none when nothing is kept.
    static std::optional<uint32_t> KeptSeed(const std::filesystem::path& file) {
        const ReplayReadResult read = ReadReplayFile(file);
        return read.replay ? std::optional(read.replay->start.seed) : std::nullopt;
    }

    // Puts a folder with a file in it where `file` would be, so no file can be renamed there.
    static void BlockWith(const std::filesystem::path& file) {
        std::filesystem::remove(file);
        std::filesystem::create_directories(file);
        std::ofstream(file / "in-the-way") << "x";
    }

    ReplayTesting::TempFolder folder;
    const std::filesystem::path home = folder.path;
};

TEST_F(ReplayStoreTest, TheLastGameIsAlwaysKeptAndTheBestOnlyWhenItScoresHigher) {
    ReplayStore store(home);
    EXPECT_EQ(store.LastPath(), home / "replays" / "last.mrp");
    EXPECT_EQ(store.BestPath(0), home / "replays" / "best-strategy.mrp");
    EXPECT_EQ(store.BestPath(1), home / "replays" / "best-action.mrp");

    struct Step {
        int32_t gameType;
        int32_t score;
        uint32_t seed;
        std::optional<uint32_t> bestStrategy; // the seeds kept afterwards
        std::optional<uint32_t> bestAction;
    };
    const Step steps[] = {
        {0, 100, 1, 1, std::nullopt}, // the folder is made, the first game is the best
        {0, 50, 2, 1, std::nullopt},  // lower: only the last
        {0, 100, 3, 1, std::nullopt}, // a tie keeps the older
        {1, 10, 4, 1, 4},             // the other type has a best of its own
        {0, 101, 5, 5, 4},            // higher
        {1, 0, 6, 5, 4},
    };
    for (const Step& step : steps) {
        std::string error;
        ASSERT_TRUE(store.Keep(ScoredReplay(step.gameType, step.score, step.seed), error)) << error;
        EXPECT_EQ(KeptSeed(store.LastPath()), step.seed);
        EXPECT_EQ(KeptSeed(store.BestPath(0)), step.bestStrategy) << step.seed;
        EXPECT_EQ(KeptSeed(store.BestPath(1)), step.bestAction) << step.seed;
    }

    std::ofstream(store.BestPath(0), std::ios::binary | std::ios::trunc) << "not a replay";
    std::string error;
    ASSERT_TRUE(store.Keep(ScoredReplay(0, 0, 7), error)) << error;
    EXPECT_EQ(KeptSeed(store.BestPath(0)), 7u) << "an unreadable best counts as none";
}

TEST_F(ReplayStoreTest, AWriteThatFailsSaysWhyAndLeavesWhatWasKept) {
    ReplayStore store(home);
    std::string error;
    ASSERT_TRUE(store.Keep(ScoredReplay(0, 100, 1), error)) << error;

    BlockWith(store.LastPath());
    EXPECT_FALSE(store.Keep(ScoredReplay(0, 50, 2), error));
    EXPECT_NE(error.find("last.mrp"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::exists(store.LastPath() / "in-the-way"));
    EXPECT_EQ(KeptSeed(store.BestPath(0)), 1u);

    std::filesystem::remove_all(store.LastPath());
    BlockWith(store.BestPath(1));
    EXPECT_FALSE(store.Keep(ScoredReplay(1, 50, 3), error));
    EXPECT_NE(error.find("best-action.mrp"), std::string::npos) << error;
    EXPECT_EQ(KeptSeed(store.LastPath()), 3u) << "the last game is kept even when its best cannot be";
    EXPECT_EQ(KeptSeed(store.BestPath(0)), 1u);

    const std::filesystem::path fileHome = home / "a-file";
    std::ofstream(fileHome) << "x";
    ReplayStore blocked(fileHome);
    EXPECT_FALSE(blocked.Keep(ScoredReplay(0, 1), error));
    EXPECT_NE(error.find("replays folder"), std::string::npos) << error;
}

} // namespace
