#include "framework/crash/CrashHandler.h"
#include "framework/crash/CrashWindow.h"
#include "game/app/MoltrixApp.h"

#include <string_view>

int main(int argc, char** argv) {
    // After a crash the program starts again only to show the report.
    if (argc >= 3 && std::string_view(argv[1]) == Kivo::CRASH_REPORT_ARGUMENT) {
        return Kivo::RunCrashReportWindow(argv[2]);
    }
    const Kivo::CrashHandler crashHandler;
    MoltrixApp app;
    app.Init();
    app.Run();
    app.Shutdown();
    return 0;
}
