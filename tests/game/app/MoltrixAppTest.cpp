/*
 * Checks the application object in two forms: a bare MoltrixApp for defaults, settings, the dialog
 * count and silent sounds, and a HeadlessGame taken through Init and then LoadResources for fonts,
 * images, sounds, high scores and screenshots. What has to outlive a run is tested through files
 * in the home folder: one object writes them, and a second one reads them back.
 */
#include "GameTestSupport.h"

#include "framework/fonts/ImageFont.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/ImageFile.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameSound.h"
#include "game/screens/TitleScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

using GameTesting::HeadlessGame;

// A file that cannot be opened gives an empty string, so callers notice it when the text they look
// for is not found.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class MoltrixAppTest : public GameTesting::GameFolders {
protected:
    std::filesystem::path SettingsFile() const { return home / "settings.cfg"; }
    // Replaces the whole file. The temporary stream closes at the end of the statement, so a
    // ReadSettings that follows sees the complete text.
    void WriteSettings(const std::string& text) const { std::ofstream(SettingsFile()) << text; }
};

TEST_F(MoltrixAppTest, IdentityAndDefaults) {
    MoltrixApp app;
    EXPECT_EQ(app.productName, "Moltrix");
    EXPECT_EQ(app.productVersion, "2.52");
    EXPECT_EQ(app.registryKey, "Nuvaro\\Moltrix");
    EXPECT_EQ(app.title, "Moltrix Deluxe 2.52");
    EXPECT_EQ(app.musicVolume, 0.5);
    EXPECT_EQ(app.sfxVolume, 0.85);
    // Both tables are indexed in degrees. The cosine table is negated, with -1 at 0 and 1 at 180,
    // while the sine table has its usual sign, with 1 at 90 and -1 at 270.
    EXPECT_EQ(app.sinTable[90], 1.0f);
    EXPECT_EQ(app.cosTable[0], -1.0f);
    EXPECT_NEAR(app.cosTable[180], 1.0f, 1e-6);
    EXPECT_NEAR(app.sinTable[270], -1.0f, 1e-6);
    EXPECT_NEAR(app.sinTable[30], 0.5f, 1e-6);
}

TEST_F(MoltrixAppTest, FirstRunHasEveryHintUnseenSymbolsOffAndHintsOn) {
    MoltrixApp app;
    app.ReadSettings();
    EXPECT_EQ(app.gameHints, (std::array<int32_t, GAME_HINT_COUNT>{}));
    EXPECT_FALSE(app.colorblindFix);
    EXPECT_FALSE(app.disableHints);
    EXPECT_EQ(app.musicVolume, 0.5);
}

TEST_F(MoltrixAppTest, OnlyTheValueOneSwitchesSymbolsOnAndHintsOff) {
    struct Case {
        const char* stored;
        bool on;
    } cases[] = {{"1", true}, {"0", false}, {"2", false}, {"-1", false}, {"yes", false}};
    for (const Case& c : cases) {
        // One text goes to both keys. ShowTips works against its name: a stored 1 disables the
        // hints.
        WriteSettings(std::string("ShowSymbols=") + c.stored + "\nShowTips=" + c.stored + "\n");
        MoltrixApp app;
        app.ReadSettings();
        EXPECT_EQ(app.colorblindFix, c.on) << c.stored;
        EXPECT_EQ(app.disableHints, c.on) << c.stored;
    }
}

TEST_F(MoltrixAppTest, HintsAreStoredAs1020BytesOfHexAndReadBack) {
    {
        MoltrixApp app;
        app.ReadSettings();
        app.gameHints[0] = 1;
        // Index 254 is the last of the 255 flags; at four bytes each they make 1020 bytes, or 2040
        // hex digits.
        app.gameHints[254] = 0x01020304;
        app.colorblindFix = true;
        app.WriteSettings();
    }
    const std::string text = ReadText(SettingsFile());
    const size_t at = text.find("GameHints=");
    ASSERT_NE(at, std::string::npos);
    // Skips the ten characters of "GameHints=" and stops before the line end.
    const std::string hex = text.substr(at + 10, text.find('\n', at) - at - 10);
    EXPECT_EQ(hex.size(), 2040u);
    // Each flag is written lowest byte first, so 1 becomes 01000000 and 0x01020304 becomes
    // 04030201. The last flag starts at digit 2040 - 8 = 2032.
    EXPECT_EQ(hex.substr(0, 8), "01000000");
    EXPECT_EQ(hex.substr(2032), "04030201");
    EXPECT_NE(text.find("ShowSymbols=1\n"), std::string::npos);
    EXPECT_NE(text.find("ShowTips=0\n"), std::string::npos);

    MoltrixApp again;
    again.ReadSettings();
    EXPECT_EQ(again.gameHints[0], 1);
    EXPECT_EQ(again.gameHints[254], 0x01020304);
    EXPECT_EQ(again.gameHints[1], 0);
    EXPECT_TRUE(again.colorblindFix);
}

TEST_F(MoltrixAppTest, ShortOrDamagedHintValues) {
    struct Case {
        const char* what;
        std::string stored;
        int32_t first, second;
    } cases[] = {
        {"short value fills the first flags", "0100000001", 1, 1},
        {"longer value is cut at 1020 bytes", "01000000" + std::string(2040, '0') + "FF", 1, 0},
        {"odd length keeps the defaults", "010", 0, 0},
        {"not hexadecimal keeps the defaults", "01zz0000", 0, 0},
    };
    // The short value holds five bytes: four fill the first flag and the fifth becomes the lowest
    // byte of the second, so both are 1. The long one has 2050 digits, or 1025 bytes, and its
    // final FF falls beyond the limit. A value that is not valid hex is dropped whole: the leading
    // 01 of "01zz0000" does not reach the first flag.
    for (const Case& c : cases) {
        WriteSettings("GameHints=" + c.stored + "\n");
        MoltrixApp app;
        app.ReadSettings();
        EXPECT_EQ(app.gameHints[0], c.first) << c.what;
        EXPECT_EQ(app.gameHints[1], c.second) << c.what;
    }
}

TEST_F(MoltrixAppTest, HighScoresAreWrittenAtEveryShutdownAndReadAtTheNextStart) {
    const std::filesystem::path file = home / "HS.CFG";
    {
        HeadlessGame app;
        app.Init();
        EXPECT_EQ(app.highScores[0].Name(0), "Subatomic Sally");
        app.highScores[1].InsertScore(50000, "Ada");
        app.Shutdown();
        EXPECT_EQ(std::filesystem::file_size(file), 416u);
        // A second shutdown of the same object has to write again, or this score would be lost.
        app.highScores[1].InsertScore(60000, "Bo");
        app.Shutdown();
    }
    const std::vector<uint8_t> written = Kivo::ReadFileBytes(file).value();
    {
        HeadlessGame again;
        again.Init();
        // Tables are ordered by score, so 60000 stands above 50000 although it was entered later.
        EXPECT_EQ(again.highScores[1].Name(0), "Bo");
        EXPECT_EQ(again.highScores[1].Name(1), "Ada");
        EXPECT_EQ(again.highScores[0].Score(0), 40000);
    }
    {
        MoltrixApp neverStarted; // its empty tables must not replace the file
        neverStarted.Shutdown();
    }
    // Compared byte for byte with the contents from before, since an app that never read the
    // tables must leave the file alone.
    EXPECT_EQ(Kivo::ReadFileBytes(file), written);
}

TEST_F(MoltrixAppTest, PausingDialogCountNeverGoesBelowZero) {
    MoltrixApp app;
    // Closing without a dialog open must leave the count at 0; a negative count would swallow the
    // next opening.
    app.DialogClosed();
    EXPECT_EQ(app.pausingDialogCount, 0);
    app.DialogOpened();
    app.DialogOpened();
    app.DialogClosed();
    EXPECT_EQ(app.pausingDialogCount, 1);
}

TEST_F(MoltrixAppTest, WithoutSoundNothingIsLoadedAndPlayingIsSilent) {
    MoltrixApp app;
    GameSound sound(app, "sounds\\capclick");
    // Having no sound manager is not a failure. The id of -1 marks a sound for which nothing was
    // loaded, and playing it does nothing.
    EXPECT_FALSE(sound.Failed());
    EXPECT_EQ(sound.Id(), -1);
    sound.Play();
}

TEST_F(MoltrixAppTest, StartUpLoadsFontsCursorsPanelAndTitleScreen) {
    HeadlessGame app;
    app.Init();
    EXPECT_TRUE(app.errors.empty());
    EXPECT_FALSE(app.shutdownRequested);
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_NE(app.cursorImages[i], nullptr) << i;
        // The entry used for the cursor has to be the very image that the loaded ref holds.
        EXPECT_EQ(app.customCursorImages[i], app.cursorImages[i]->image) << i;
    }
    EXPECT_TRUE(app.mainFont->GetFontData().loaded);
    EXPECT_TRUE(app.monitorFontSmall->GetFontData().loaded);
    EXPECT_NE(app.dialogMonitor, nullptr);
    ASSERT_NE(app.titleScreen, nullptr);
    // The title screen must be the topmost widget at the middle of the screen, so that clicks
    // there reach it.
    EXPECT_EQ(app.widgetManager->GetWidgetAt(320, 240), app.titleScreen.get());
}

TEST_F(MoltrixAppTest, LoadingCountsEveryStepAndNamesItsPhasesInOrder) {
    // Sound is switched on, so the sounds are really loaded and the magnet sound gets a real id.
    HeadlessGame app(true);
    app.Init();
    app.LoadResources();
    EXPECT_TRUE(app.errors.empty());
    // This total changes whenever a counted loading step is added or removed. The steps done have
    // to reach it exactly.
    EXPECT_EQ(app.loadingStepsTotal, 1546);
    EXPECT_EQ(app.loadingStepsDone, app.loadingStepsTotal);
    EXPECT_EQ(app.statuses,
              (std::vector<std::string>{"Unpacking Atomic Machine...", "Adjusting quantum fluxes...",
                                        "Ionizing atoms...", "Wrangling electrons...", "Paging Dr. Zandor...",
                                        "Playing with strange matter...", "Tuning audio resonators...", ""}));
    EXPECT_STREQ(app.LoadingStatus(), "");
    EXPECT_GE(app.sounds.magnet->Id(), 0);
    EXPECT_NE(app.sounds.geiger2Instance, nullptr);
}

TEST_F(MoltrixAppTest, LoadedCelsAndRegionsLieWhereTheScreensExpectThem) {
    HeadlessGame app;
    app.Init();
    app.LoadResources();
    const GameImages& im = app.images;
    // The numbers follow from the cel size: explosion cel 19 at (440, 330) with 110 pixel cels is
    // column 4 of row 3, so a row holds five cels and 3 * 5 + 4 = 19.
    struct Case {
        const char* what;
        const ImageRef* ref;
        const ImageRef* sheet;
        Kivo::Rect src;
    } cases[] = {
        {"explosion cel 19", im.bigExplosionCels[19], im.bigExplosion, {440, 330, 110, 110}},
        {"electron core", im.electronCore, im.electron, {4, 4, 5, 5}},
        {"bonus word 2 is sheet cel 4", im.bonusWordCels[2], im.bonusWords, {0, 200, 278, 50}},
        {"tip graphic 1 is sheet cel 2", im.tipGraphicsCels[1], im.tipGraphics, {128, 0, 64, 64}},
        {"left nod frame 5 is cel 3", im.leftNodFrames[5], im.zandorLeftNod, {}},
        {"digit 3 upper", im.levelDigits[3][0], im.levelNumbers, {36, 0, 12, 19}},
        {"digit 3 lower", im.levelDigits[3][1], im.levelNumbers, {}},
        {"level label", im.levelNumbersLabel, im.levelNumbers, {2, 39, 28, 13}},
        {"action icon", im.actionIcon, im.gameTypeImages, {0, 83, 82, 81}},
        {"action expert icon", im.actionExpertIcon, im.expertModeImages, {0, 100, 60, 49}},
        {"monitor screen", im.zandorMonitorScreen, im.machineZandorMonitor, {0, 48, 150, 150}},
        {"third big word", im.bigWordsRegions[2], im.bigWords, {26, 432, 335, 125}},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.ref, nullptr) << c.what;
        EXPECT_EQ(c.ref->image, c.sheet->image) << c.what;
        // An empty rectangle in the table means that just the shared image is compared here; the
        // positions of those two entries are checked after the loop.
        if (c.src.width > 0) {
            EXPECT_EQ(c.ref->src, c.src) << c.what;
        }
    }
    EXPECT_EQ(im.leftNodFrames[5]->src, im.leftNodFrames[3]->src);
    // The lower form of digit 3 is cel 13, ten after its upper form. Cutting that cel again from
    // the same sheet gives the rectangle to expect.
    EXPECT_EQ(im.levelDigits[3][1]->src, app.imagePool->MakeCel(im.levelNumbers, 12, 19, 13)->src);
    ASSERT_NE(im.zandorMonitorSurface, nullptr);
    EXPECT_TRUE(im.zandorMonitorSurface->image->HasAlpha());
    EXPECT_EQ(im.zandorMonitorSurface->width, im.zandorMonitorMask->width);
    EXPECT_NE(app.fonts.scoreFont, nullptr);
    // Without a sound manager every sound exists and plays silently.
    EXPECT_EQ(app.soundManager, nullptr);
    ASSERT_NE(app.sounds.magnet, nullptr);
    EXPECT_EQ(app.sounds.magnet->Id(), -1);
    app.sounds.magnet->Play();
}

TEST_F(MoltrixAppTest, F12SavesTheFrameOnScreenAndReachesNoWidget) {
    HeadlessGame app;
    app.Init();
    app.DrawFrame();
    // Copied before the key is handled, so that the saved picture can be compared with the frame
    // that was on screen.
    const std::vector<uint32_t> frame = app.display->CopyFramePixels();
    // The function keys have consecutive codes, so F1 + 11 is F12.
    app.messageQueue.push_back({Kivo::MessageType::KeyDown, Kivo::VirtualKey::F1 + 11});
    app.ProcessMessages();
    std::vector<std::filesystem::path> shots;
    for (const auto& entry : std::filesystem::directory_iterator(home / "screenshots")) {
        shots.push_back(entry.path());
    }
    ASSERT_EQ(shots.size(), 1u);
    // rfind with position 0 tests whether the name starts with this prefix.
    EXPECT_EQ(shots[0].filename().string().rfind("moltrix-", 0), 0u);
    const auto saved = Kivo::ReadPNG(shots[0]);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->width, 640);
    EXPECT_EQ(saved->bits, frame);
    // The app handles the key itself, so the widget manager must not have seen it go down.
    EXPECT_FALSE(app.widgetManager->IsKeyDown(Kivo::VirtualKey::F1 + 11));
}

} // namespace
