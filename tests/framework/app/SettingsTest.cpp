/*
 * Checks that an app's settings survive from one run to the next through settings.cfg, and how
 * text that is damaged or cannot be stored is handled. The fixture points an environment variable
 * at a fresh folder. A test gives the app a key, calls ReadSettings, changes fields and ends with
 * WriteSettings or Shutdown; it then looks at the file text or starts another app on the same
 * file. The last test drives the Settings parser and formatter directly, without files.
 */
#include "AppTestSupport.h"

#include "framework/app/Settings.h"
#include "framework/core/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace Kivo;
using Kivo::Testing::TestApp;

namespace {

class SettingsFileTest : public ::testing::Test {
protected:
    // The process id and the test name make the folder unique, so test processes running side by
    // side do not share a file. The variable has to be set before an app reads its settings.
    SettingsFileTest() {
        home = std::filesystem::temp_directory_path() /
               ("kivo-settings-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        setenv("MOLTRIX_HOME", home.c_str(), 1);
    }
    ~SettingsFileTest() override {
        unsetenv("MOLTRIX_HOME");
        std::filesystem::remove_all(home);
    }
    // Gives an empty string when the file does not exist, so a find on it simply fails.
    std::string FileText() const {
        std::ifstream in(home / "settings.cfg");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // caller goes on.
    void WriteFile(const std::string& text) const { std::ofstream(home / "settings.cfg") << text; }
    static void Enable(TestApp& app) { app.registryKey = "Nuvaro\\Moltrix"; }

    std::filesystem::path home;
};

// Volumes are stored as whole percentages. In binary, 0.29 * 100 comes out just under 29, so
// cutting instead of rounding would store 28 and lose another step with each later save. Three
// runs of reading and saving would expose that.
TEST_F(SettingsFileTest, ValuesRoundTripAndVolumesDoNotCreep) {
    {
        TestApp app;
        Enable(app);
        app.ReadSettings();
        EXPECT_EQ(app.musicVolume, 0.85);
        app.musicVolume = 0.29;
        app.sfxVolume = 0.57;
        app.muteCount = 2;
        app.windowed = false;
        app.customCursors = true;
        app.WriteSettings();
    }
    for (int run = 0; run < 3; ++run) {
        TestApp app;
        Enable(app);
        app.ReadSettings();
        EXPECT_DOUBLE_EQ(app.musicVolume, 0.29);
        EXPECT_DOUBLE_EQ(app.sfxVolume, 0.57);
        // Two mutes were saved but one comes back: the file keeps whether the sound was muted, not
        // how often.
        EXPECT_EQ(app.muteCount, 1);
        EXPECT_FALSE(app.windowed);
        EXPECT_TRUE(app.customCursors);
        app.Shutdown();
    }
    const std::string text = FileText();
    EXPECT_NE(text.find("MusicVolume=29\n"), std::string::npos) << text;
    EXPECT_NE(text.find("SfxVolume=57\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ScreenMode=1\n"), std::string::npos) << text;
}

TEST_F(SettingsFileTest, InProgressIsOneWhileRunningAndAfterACrashZeroAfterAnOrderlyExit) {
    {
        TestApp app;
        Enable(app);
        app.ReadSettings();
        // ReadSettings itself has already written the mark, so it is on disk from the start of the
        // run.
        EXPECT_NE(FileText().find("InProgress=1\n"), std::string::npos);
        // A crash: the process ends without WriteSettings.
        app.isShutDown = true;
    }
    EXPECT_NE(FileText().find("InProgress=1\n"), std::string::npos);
    {
        // This run starts from the file the crash left at 1, and Shutdown must turn it to 0.
        TestApp app;
        Enable(app);
        app.ReadSettings();
        app.Shutdown();
    }
    EXPECT_NE(FileText().find("InProgress=0\n"), std::string::npos);
}

TEST_F(SettingsFileTest, DamagedValuesKeepDefaultsAndOtherValuesSurvive) {
    // In order: not a number, out of range, no equals sign, an empty name, a good value, and a
    // good value with a Windows line ending.
    WriteFile("MusicVolume=abc\nSfxVolume=999\ngarbage line\n=5\nScreenMode=1\nColorDepth=16\r\n"
              "GameHints=1F\n");
    TestApp app;
    Enable(app);
    app.ReadSettings();
    EXPECT_EQ(app.musicVolume, 0.85);
    // 999 percent is limited to full volume, while the unreadable music volume above falls back to
    // its default.
    EXPECT_EQ(app.sfxVolume, 1.0);
    EXPECT_FALSE(app.windowed);
    EXPECT_EQ(app.colorDepth, 16);
    // The second argument asks for hexadecimal; 1F would not be a decimal number.
    EXPECT_EQ(app.settings.GetInteger("GameHints", true), 0x1Fu);
    app.Shutdown();
    EXPECT_NE(FileText().find("GameHints=1F\n"), std::string::npos);
    EXPECT_EQ(FileText().find("garbage"), std::string::npos);
}

TEST_F(SettingsFileTest, ScreenModeForOneRunLeavesTheSettingUnlessThePlayerSwitches) {
    struct Case {
        const char* stored;
        bool forRun;
        bool switchedDuringRun;
        const char* written;
    };
    // ScreenMode=1 means full screen. In the fourth case a windowed run is switched to full
    // screen, so 0 becomes 1. In the third the switch ends at what was stored already, and without
    // a switch the stored value stays although the run used the other mode.
    for (const Case& c : {Case{"ScreenMode=1\n", true, false, "ScreenMode=1\n"},
                          Case{"ScreenMode=0\n", false, false, "ScreenMode=0\n"},
                          Case{"ScreenMode=1\n", true, true, "ScreenMode=1\n"},
                          Case{"ScreenMode=0\n", true, true, "ScreenMode=1\n"}}) {
        WriteFile(c.stored);
        TestApp app;
        Enable(app);
        // Has to be set before ReadSettings, which decides the window mode.
        app.windowedForRun = c.forRun;
        app.ReadSettings();
        EXPECT_EQ(app.windowed, c.forRun) << c.stored;
        if (c.switchedDuringRun) {
            app.windowed = !app.windowed;
        }
        app.Shutdown();
        EXPECT_NE(FileText().find(c.written), std::string::npos) << c.stored << FileText();
    }
}

TEST_F(SettingsFileTest, NothingIsReadOrWrittenWithoutAKey) {
    TestApp app;
    app.ReadSettings();
    app.Shutdown();
    EXPECT_FALSE(std::filesystem::exists(home / "settings.cfg"));
}

TEST(Settings, IntegersAndValuesThatWouldNotReadBack) {
    Settings s;
    s.Parse("A=12\nB=-3\nC=4294967296\nD=7x\nE=\n");
    EXPECT_EQ(s.GetInteger("A"), 12u);
    // Refused in turn: a negative number, 2^32 (one more than 32 bits hold), trailing text, an
    // empty value and an absent name.
    for (const char* bad : {"B", "C", "D", "E", "missing"}) {
        EXPECT_FALSE(s.GetInteger(bad).has_value()) << bad;
    }
    s.SetInteger("Hints", 0xBEEF, true);
    EXPECT_EQ(s.Get("Hints"), "BEEF");
    // A line break in a name or value would split the entry when read back, so neither of these
    // two calls leaves anything in the output below.
    s.Set("Bad\nName", "1");
    s.Set("Name", "two\nlines");
    s.Set("A", "13");
    EXPECT_EQ(s.Format(), "A=13\nB=-3\nC=4294967296\nD=7x\nE=\nHints=BEEF\n");
}

} // namespace
