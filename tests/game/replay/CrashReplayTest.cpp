/*
 * Checks that CrashReplayFile writes the same bytes as EncodeReplay gives for a replay carrying
 * the outcome handed to Write, and that a path it refuses or a write that fails leaves the disk as
 * it was. Each test works in a TempFolder of its own, so counting the folder's entries at the end
 * shows whether a temporary file stayed behind.
 */
#include "game/replay/CrashReplay.h"
#include "ReplayTestSupport.h"
#include "framework/core/FileSystem.h"
#include "game/replay/ReplayFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using ReplayTesting::EdgeReplay;
using ReplayTesting::SmallReplay;
using ReplayTesting::TempFolder;

TEST(CrashReplayTest, WritesTheBytesTheFileWriterWritesWithTheOutcomeGiven) {
    const TempFolder folder;
    CrashReplayFile crash;
    ASSERT_TRUE(crash.SetPath(folder.path / "crash-replay.mrp"));
    EXPECT_EQ(crash.Path(), (folder.path / "crash-replay.mrp").string());

    // The version is too long and ends in a tab; 64 letters of it come back. This replay must stay
    // last in the loop, because the read after it sees what the last Write left.
    Replay oddVersion = SmallReplay();
    oddVersion.programVersion = std::string(70, 'x') + "\t";
    const ReplayOutcome running{9, 20, 5, false};
    for (Replay replay : {Replay{}, SmallReplay(), EdgeReplay(), oddVersion}) {
        ASSERT_TRUE(crash.Write(replay, running));
        replay.outcome = running;
        EXPECT_TRUE(Kivo::ReadFileBytes(crash.Path()) == EncodeReplay(replay)) << replay.events.size();
    }
    const ReplayReadResult read = ReadReplayFile(crash.Path());
    ASSERT_TRUE(read.replay.has_value()) << read.error;
    EXPECT_EQ(read.replay->programVersion, std::string(64, 'x'));
    EXPECT_EQ(read.replay->outcome, running);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 1)
        << "no temporary is left";
}

TEST(CrashReplayTest, AFileThatCannotBeWrittenIsNotNamedAndLeavesWhatWasThere) {
    const TempFolder folder;
    CrashReplayFile unset;
    EXPECT_FALSE(unset.Write(SmallReplay(), {}));
    EXPECT_STREQ(unset.Path(), "");

    CrashReplayFile tooLong;
    EXPECT_FALSE(tooLong.SetPath(folder.path / std::string(5000, 'a')));
    EXPECT_FALSE(tooLong.Write(SmallReplay(), {}));
    EXPECT_STREQ(tooLong.Path(), "");

    CrashReplayFile missingFolder;
    ASSERT_TRUE(missingFolder.SetPath(folder.path / "gone" / "crash-replay.mrp"));
    EXPECT_FALSE(missingFolder.Write(SmallReplay(), {}));

    const std::filesystem::path blocked = folder.path / "crash-replay.mrp";
    // A folder with a file in it cannot be replaced by renaming a file over it, so this write has
    // to fail.
    std::filesystem::create_directories(blocked);
    std::ofstream(blocked / "kept") << "x";
    CrashReplayFile inTheWay;
    ASSERT_TRUE(inTheWay.SetPath(blocked));
    EXPECT_FALSE(inTheWay.Write(SmallReplay(), {}));
    EXPECT_TRUE(std::filesystem::exists(blocked / "kept"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 1)
        << "no temporary is left";
}

} // namespace
