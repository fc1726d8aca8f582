// A program that faults in the way its argument names, for the crash reporter's tests. It runs as
// the game would: the handler installed by a static object, an initialised application with its
// settings, and the crash-report argument that shows the report window.
#include "framework/app/KivoApp.h"
#include "framework/crash/CrashHandler.h"
#include "framework/crash/CrashWindow.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

Kivo::CrashHandler crashHandler;

volatile int zero = 0;
volatile int one = 1;
volatile int endlessDepth = -1;
int* volatile nowhere = nullptr;
void (*volatile noFunction)() = nullptr;

} // namespace

// The faults are real processor faults in every build: the sanitizers must not catch them first.
namespace CrashProbe {

__attribute__((noinline, no_sanitize("address", "undefined"))) void WriteThroughNull() {
    *nowhere = 1;
}

__attribute__((noinline, no_sanitize("address", "undefined"))) int DivideByZero() {
    return one / zero;
}

__attribute__((noinline, no_sanitize("address", "undefined"))) int Recurse(int depth) {
    volatile char block[1024];
    block[0] = char(depth);
    if (depth == endlessDepth) {
        return 0;
    }
    return Recurse(depth + 1) + block[0];
}

// A jump to address 0 leaves no unwind information to walk from, only the return address.
__attribute__((noinline, no_sanitize("address", "undefined"))) void CallThroughNull() {
    noFunction();
    // Keeps the call from being a jump, so that its return address stays on the stack.
    asm volatile("");
}

__attribute__((noinline)) void FaultOnThread(bool overflow) {
    std::thread worker([overflow] {
        Kivo::PrepareThreadForCrashes();
        if (overflow) {
            Recurse(0);
        }
        WriteThroughNull();
    });
    worker.join();
}

// An application whose part in the report goes wrong when asked to.
class ProbeApp : public Kivo::KivoApp {
public:
    explicit ProbeApp(std::string mode) : mode(std::move(mode)) {
        registryKey = "Nuvaro\\Moltrix";
        productName = "Crash Probe";
    }
    void PrepareForCrash() override {
        if (mode == "hang-in-prepare") {
            for (;;) {
                ::pause();
            }
        }
    }
    void WriteCrashDetails(Kivo::CrashText& out) override {
        KivoApp::WriteCrashDetails(out);
        if (mode == "fault-in-details") {
            WriteThroughNull();
        }
        out.Add("Probe: ");
        out.Add(mode);
        out.EndLine();
    }

private:
    std::string mode;
};

} // namespace CrashProbe

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], Kivo::CRASH_REPORT_ARGUMENT) == 0) {
        return Kivo::RunCrashReportWindow(argv[2]);
    }
    if (argc != 2) {
        return 2;
    }
    const std::string mode = argv[1];
    // Only the hanging report is cut short: on a loaded machine a sound report may need longer.
    if (mode == "hang-in-prepare") {
        Kivo::CrashHandler::SetTimeLimit(2);
    }
    CrashProbe::ProbeApp app(mode);
    app.Init();
    if (mode == "null-write" || mode == "fault-in-details" || mode == "hang-in-prepare") {
        CrashProbe::WriteThroughNull();
    } else if (mode == "divide-by-zero") {
        return CrashProbe::DivideByZero();
    } else if (mode == "abort") {
        std::abort();
    } else if (mode == "stack-overflow") {
        return CrashProbe::Recurse(0);
    } else if (mode == "call-null") {
        CrashProbe::CallThroughNull();
    } else if (mode == "thread" || mode == "thread-stack-overflow") {
        CrashProbe::FaultOnThread(mode == "thread-stack-overflow");
    } else if (mode == "illegal-instruction") {
        __builtin_trap();
    }
    return 2;
}
