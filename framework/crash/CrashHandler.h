#pragma once

#include "framework/crash/CrashReport.h"

namespace Kivo {

// The argument that makes the program show a crash report instead of starting; the report's file
// follows it.
inline constexpr const char* CRASH_REPORT_ARGUMENT = "--crash-report";

// Turns a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP) into a crash report.
// The handler runs on an alternate stack, so a stack overflow is reported too, and does only what
// is safe inside a signal handler: the memory it needs is reserved here. After a fault it lets the
// application prepare, builds the report, writes it to stderr and, atomically, to "crash.txt" in
// the user folder, then, when there is a display, replaces the process with a fresh one of the
// same executable that shows the report (see RunCrashReportWindow); the process ends with exit
// code 3. A fault inside the report, or a report that takes longer than the time limit, ends the
// process with code 3 as well, after a plainer report when there is none yet. A fault on another
// thread while one is being reported waits for that report to end the process.
// One object installs the handler for the whole life of the program.
class CrashHandler {
public:
    CrashHandler();
    CrashHandler(const CrashHandler&) = delete;
    CrashHandler& operator=(const CrashHandler&) = delete;
    // Puts the handlers back that were there before.
    ~CrashHandler();

    // The longest a report may take before the process ends regardless (10 s by default).
    static void SetTimeLimit(unsigned seconds);
};

// Who adds to the report: the application object, or none.
void SetCrashApplication(CrashApplication* application);
[[nodiscard]] CrashApplication* GetCrashApplication();

// Gives the calling thread its own alternate signal stack, so that a stack overflow there is
// reported too; the main thread has one from the CrashHandler. Released when the thread ends.
void PrepareThreadForCrashes();

// Whether a window could be shown: a display server is named and SDL is not told to use a
// driver that shows nothing.
[[nodiscard]] bool DisplayReachable();

// Gives up crash reporting in this process (the report window's own): fatal signals act as the
// system's defaults again.
void StopCrashReporting();

} // namespace Kivo
