/*
 * Checks on a real temporary folder how screenshots are named, that a saved one reads back with
 * the same pixels, and that a failed save comes back as a result with an error text.
 */
#include "game/app/Screenshot.h"

#include "framework/graphics/ImageFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "moltrix-shot-XXXXXX").string();
        // mkdtemp replaces the X's in the string's own buffer, so `pattern` holds the real folder
        // name only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
};

// 2026-12-18 21:05:09 UTC.
const auto WHEN = std::chrono::system_clock::time_point(std::chrono::seconds(1797627909));

TEST_F(ScreenshotTest, NamedByTheUtcSecondAndNeverOverwritten) {
    const std::filesystem::path first = ScreenshotPath(folder, WHEN);
    EXPECT_EQ(first, folder / "screenshots" / "moltrix-20261218-210509.png");
    // An ofstream creates no folders, so without this the file would not exist and the second name
    // would get no "-2".
    std::filesystem::create_directories(first.parent_path());
    std::ofstream(first) << "taken";
    EXPECT_EQ(ScreenshotPath(folder, WHEN), folder / "screenshots" / "moltrix-20261218-210509-2.png");
}

TEST_F(ScreenshotTest, SavedPixelsReadBackAndAFolderInTheWayIsReported) {
    // Four different colours, so swapped channels, rows or columns would change the list;
    // exchanging red and blue, for example, swaps the first and third.
    const std::vector<uint32_t> pixels = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
    const std::filesystem::path file = ScreenshotPath(folder, WHEN);
    ASSERT_TRUE(SaveScreenshot(file, pixels, 2, 2).ok);
    const auto decoded = Kivo::ReadPNG(file);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->bits, pixels);

    // A plain file cannot hold entries, so the save below has to fail whatever the user's
    // permissions.
    std::ofstream(folder / "blocked") << "a file where the folder should be";
    const Kivo::FileResult blocked = SaveScreenshot(folder / "blocked" / "shot.png", pixels, 2, 2);
    EXPECT_FALSE(blocked.ok);
    EXPECT_FALSE(blocked.error.empty());
}

} // namespace
