#pragma once

#include "framework/audio/SdlSoundManager.h"
#include "framework/widgets/HyperlinkWidget.h"
#include "game/app/MoltrixApp.h"
#include "game/screens/TitleScreen.h"
#include "tests/driver/AppDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace GameTesting {

// A user folder of its own for every test, and the generated data of the build tree (or a copy of
// it that a test may damage). The dummy audio driver leaves the game without sound.
class GameFolders : public ::testing::Test {
protected:
    GameFolders() {
        std::string pattern = (std::filesystem::temp_directory_path() / "moltrix-game-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        home = root / "home";
        std::filesystem::create_directories(home);
        setenv("MOLTRIX_HOME", home.c_str(), 1);
        setenv("MOLTRIX_DATA", MOLTRIX_BUILD_DATA, 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    ~GameFolders() override {
        unsetenv("MOLTRIX_HOME");
        unsetenv("MOLTRIX_DATA");
        std::filesystem::remove_all(root);
    }

    // Copies the data tree below the test's folder and reads the game data from there.
    std::filesystem::path CopyData() {
        const std::filesystem::path data = root / "data";
        std::filesystem::create_directories(data);
        for (const char* folder : {"images", "data", "sounds", "music"}) {
            std::filesystem::copy(std::filesystem::path(MOLTRIX_BUILD_DATA) / folder, data / folder,
                                  std::filesystem::copy_options::recursive);
        }
        setenv("MOLTRIX_DATA", data.c_str(), 1);
        return data;
    }

    std::filesystem::path root;
    std::filesystem::path home;
};

// The game on the dummy video driver, with a clock that moves only when the loop sleeps and a
// random source seeded the same every run (the program seeds it from the clock, so a test would
// otherwise play another grid each run); records fatal errors and the loader's status lines.
class HeadlessGame : public MoltrixApp {
public:
    // With `sound`, sounds load into a mixer that plays to no device.
    explicit HeadlessGame(bool sound = false) {
        random.Seed(1);
        SetClock([this] { return now.load(); }, [this](uint32_t ms) { now += ms; });
        if (sound) {
            soundManager =
                new Kivo::SdlSoundManager(Kivo::SdlSoundManager::Output::Offline); // owned by the app
        }
    }

    // On a display server the error box would wait for a click that never comes: keep the text.
    void ShowFatalError(const std::string& text) override {
        std::fprintf(stderr, "FATAL ERROR: %s\n", text.c_str());
        errors.push_back(text);
    }
    void ShowMainMenu(bool gameOver) override {
        mainMenuRequests.push_back(gameOver);
        MoltrixApp::ShowMainMenu(gameOver);
    }
    void UpdateApp() override {
        MoltrixApp::UpdateApp();
        ++ticks;
        if (loaded && ++ticksLoaded >= stopTick) {
            shutdownRequested = true;
        }
    }
    void ExitProcess(int code) override { exitCodes.push_back(code); }

    // Init, then the main loop until shut down (by a failure, or `ticksAfterLoading` after loading).
    void RunToEnd(int ticksAfterLoading = 20) {
        stopTick = ticksAfterLoading;
        Init();
        Run();
        Shutdown();
    }

    std::atomic<uint32_t> now = 1000;
    int ticks = 0;
    int ticksLoaded = 0;
    int stopTick = 0;
    std::vector<std::string> errors;
    std::vector<bool> mainMenuRequests;
    std::vector<int> exitCodes;
    std::vector<std::string> statuses; // filled by the loading thread, read after it has ended

    // Sets the status line as the loading thread does.
    void PublishStatus(const char* text) { SetLoadingStatus(text); }

protected:
    void SetLoadingStatus(const char* text) override {
        statuses.emplace_back(text);
        MoltrixApp::SetLoadingStatus(text);
    }
};

// Starts the game and runs it until the title offers its play link; false when it did not get there.
[[nodiscard]] inline bool StartUntilPlayOffered(Kivo::Testing::AppDriver& driver, MoltrixApp& app) {
    return driver.Start() && driver.RunUntilLoaded() &&
           driver.RunUntil([&app] { return app.titleScreen->playOffered; }, 10);
}

// Clicks the middle of the title's play link.
inline void ClickPlayLink(Kivo::Testing::AppDriver& driver, const MoltrixApp& app) {
    const Kivo::HyperlinkWidget& link = *app.titleScreen->playLink;
    driver.Click(link.x + link.width / 2, link.y + link.height / 2);
}

} // namespace GameTesting
