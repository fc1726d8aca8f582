#include "framework/crash/CrashHandler.h"
#include "framework/crash/CrashWindow.h"
#include "game/app/CommandLine.h"
#include "game/app/MoltrixApp.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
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
    const Kivo::CrashHandler crashHandler;
    MoltrixApp app;
    app.windowedForRun = line.windowed;
    app.Init();
    if (line.selfTest) {
        return RunSelfTest(app);
    }
    app.Run();
    app.Shutdown();
    return 0;
}
