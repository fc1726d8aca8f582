#include "framework/crash/CrashHandler.h"
#include "framework/crash/CrashWindow.h"
#include "game/app/CommandLine.h"
#include "game/app/MoltrixApp.h"
#include "game/replay/ReplayFile.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// Loads everything as a play run would, then ends: 0 once loaded, 1 when anything failed.
int RunSelfTest(MoltrixApp& app) {
    bool loadedWell = false;
    if (app.BeginRun()) {
        while (app.RunPass()) {
            if (app.loaded) {
                loadedWell = !app.shutdownRequested;
                app.Shutdown();
            }
        }
        app.EndRun();
    }
    std::fprintf(stderr, loadedWell ? "moltrix: self-test passed\n" : "moltrix: self-test failed\n");
    return loadedWell ? 0 : 1;
}

// Plays the replay as soon as the game has loaded; the program ends when the player leaves it.
// Headless, time moves only as the loop sleeps (for real only while loading), so the replay runs
// as fast as the board can tick. The exit code says how the game came out.
int RunReplay(MoltrixApp& app, Replay replay, bool headless) {
    std::atomic<uint32_t> now = 1000;
    if (headless) {
        app.SetClock([&now] { return now.load(); },
                     [&app, &now](uint32_t ms) {
                         if (!app.loaded) {
                             std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                         }
                         now += ms;
                     });
    }
    app.Init();
    ReplayPlayback::Result result = ReplayPlayback::Result::Playing;
    bool started = false;
    if (app.BeginRun()) {
        while (app.RunPass()) {
            if (app.loaded && !started) {
                started = true;
                app.StartReplay(std::move(replay), true);
            }
            if (const ReplayPlayback* playback = app.Playback()) {
                result = playback->Outcome();
                if (headless && result != ReplayPlayback::Result::Playing) {
                    app.EndReplay();
                }
            }
        }
        app.EndRun();
    }
    app.Shutdown();
    switch (result) {
    case ReplayPlayback::Result::Matched:
        return REPLAY_MATCHED_EXIT;
    case ReplayPlayback::Result::Refused:
        return REPLAY_REFUSED_EXIT;
    case ReplayPlayback::Result::Mismatched:
        return REPLAY_MISMATCH_EXIT;
    case ReplayPlayback::Result::Playing:
        // Headless, the end was never reached (the game could not be shown); in a window the player
        // may leave early.
        return headless ? REPLAY_MISMATCH_EXIT : REPLAY_MATCHED_EXIT;
    }
    return REPLAY_MISMATCH_EXIT;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argc > 0 ? argv + 1 : argv, argv + argc);
    const CommandLine line = ParseCommandLine(args);
    switch (line.action) {
    case CommandLine::Action::Error:
        std::fprintf(stderr, "moltrix: %s\nTry 'moltrix --help' for more information.\n", line.error.c_str());
        return COMMAND_LINE_ERROR_EXIT;
    case CommandLine::Action::Help:
        std::fputs(CommandLineUsage().c_str(), stdout);
        return 0;
    case CommandLine::Action::Version:
        std::printf("moltrix %s\n", MOLTRIX_VERSION);
        return 0;
    case CommandLine::Action::CrashReport:
        // After a crash the program starts again only to show the report.
        return Kivo::RunCrashReportWindow(line.crashReport.c_str());
    case CommandLine::Action::Play:
        break;
    }
    if (!line.dataFolder.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(line.dataFolder, ec)) {
            std::fprintf(stderr, "moltrix: --data: %s is not a folder\n", line.dataFolder.c_str());
            return COMMAND_LINE_ERROR_EXIT;
        }
        setenv("MOLTRIX_DATA", line.dataFolder.c_str(), 1);
    }
    std::optional<Replay> replay;
    if (!line.replay.empty()) {
        ReplayReadResult read = ReadReplayFile(line.replay);
        if (!read.replay) {
            std::fprintf(stderr, "moltrix: the replay %s is refused: %s\n", line.replay.c_str(),
                         read.error.c_str());
            return REPLAY_REFUSED_EXIT;
        }
        replay = std::move(read.replay);
        if (line.headless) {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
        }
    }
    const Kivo::CrashHandler crashHandler;
    MoltrixApp app;
    app.windowedForRun = line.windowed;
    if (replay) {
        return RunReplay(app, std::move(*replay), line.headless);
    }
    app.Init();
    if (line.selfTest) {
        return RunSelfTest(app);
    }
    app.Run();
    app.Shutdown();
    return app.FatalErrorShown() ? FATAL_ERROR_EXIT : 0;
}
