// The fault handler. From the moment a fatal signal arrives nothing here allocates, locks or uses
// stdio: the report is built in memory reserved at start-up and written with plain system calls.
#include "framework/crash/CrashHandler.h"

#include "framework/core/FileSystem.h"
#include "framework/crash/CrashSymbols.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <unwind.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <string>
#include <string_view>

extern char** environ;

namespace Kivo {

namespace {

constexpr int FATAL_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};
constexpr int EXIT_CODE_CRASHED = 3;
// Room for the unwinder and the report's own calls, sanitizer builds included.
constexpr size_t ALTERNATE_STACK_SIZE = 1024 * 1024;
constexpr size_t REPORT_CAPACITY = 256 * 1024;

enum Phase : int { PHASE_IDLE, PHASE_PREPARING, PHASE_BUILDING, PHASE_SAVING, PHASE_SHOWING };

struct sigaction previousActions[std::size(FATAL_SIGNALS)];
bool installed = false;
void* mainAlternateStack = nullptr;
std::atomic<CrashApplication*> crashApplication{nullptr};
unsigned timeLimit = 10;
// Whether a report window follows the report: when a display was reachable at start.
bool showWindow = false;

char reportPath[4096];
char temporaryPath[4096];
char folderPath[4096];

char reportMemory[REPORT_CAPACITY];
CrashText report(reportMemory, REPORT_CAPACITY);
CrashRecord record;
std::atomic<pid_t> reportingThread{0};
volatile sig_atomic_t phase = PHASE_IDLE;
// 0 the full report; 1 without the application's part; 2 without symbols either.
volatile sig_atomic_t attempt = 0;
const char* trouble = nullptr;

void CopyPath(char* target, size_t capacity, const std::string& path) {
    if (path.size() < capacity) {
        std::memcpy(target, path.c_str(), path.size() + 1);
    } else {
        target[0] = 0;
    }
}

// Inside the handler a failed write has nowhere to be told.
void WriteAll(int fd, const char* data, size_t size) {
    (void)WriteToDescriptor(fd, data, size);
}

void WriteText(int fd, std::string_view text) {
    WriteAll(fd, text.data(), text.size());
}

struct WalkState {
    uintptr_t faultPc = 0;
    bool started = false;
};

// The walk starts inside this handler; the faulting frame is the one whose program counter is the
// interrupted instruction, and the frames from there on are the report's.
_Unwind_Reason_Code OnFrame(_Unwind_Context* context, void* argument) {
    auto& state = *static_cast<WalkState*>(argument);
    int beforeInstruction = 0;
    const uintptr_t pc = _Unwind_GetIPInfo(context, &beforeInstruction);
    if (!state.started) {
        if (pc != state.faultPc) {
            return _URC_NO_REASON;
        }
        state.started = true;
    }
    if (record.frameCount >= CRASH_MAX_FRAMES || pc == 0) {
        return _URC_NORMAL_STOP;
    }
    record.frames[record.frameCount++] = CrashFrame{pc, _Unwind_GetCFA(context)};
    return _URC_NO_REASON;
}

void WalkStack(uintptr_t stackPointer) {
    WalkState state{record.address, false};
    record.frameCount = 0;
    const _Unwind_Reason_Code result = _Unwind_Backtrace(OnFrame, &state);
    if (record.frameCount > 0) {
        return;
    }
    record.walkError = int(result);
    // No unwind information for the faulting address (a jump to a bad address): its frame, then
    // the return address the call left on the stack.
    record.frames[record.frameCount++] = CrashFrame{record.address, stackPointer};
    uintptr_t returnAddress = 0;
    if (SafeRead(stackPointer, &returnAddress, sizeof returnAddress) && returnAddress != 0) {
        record.frames[record.frameCount++] = CrashFrame{returnAddress, stackPointer + sizeof returnAddress};
    }
}

void Record(int signal, const siginfo_t* info, const ucontext_t* context) {
    record.threadId = uint32_t(::gettid());
    uintptr_t stackPointer = 0;
#if defined(__x86_64__)
    const greg_t* g = context->uc_mcontext.gregs;
    CrashRegisters& r = record.registers;
    r.rax = uint64_t(g[REG_RAX]), r.rbx = uint64_t(g[REG_RBX]), r.rcx = uint64_t(g[REG_RCX]);
    r.rdx = uint64_t(g[REG_RDX]), r.rsi = uint64_t(g[REG_RSI]), r.rdi = uint64_t(g[REG_RDI]);
    r.r8 = uint64_t(g[REG_R8]), r.r9 = uint64_t(g[REG_R9]), r.r10 = uint64_t(g[REG_R10]);
    r.r11 = uint64_t(g[REG_R11]), r.r12 = uint64_t(g[REG_R12]), r.r13 = uint64_t(g[REG_R13]);
    r.r14 = uint64_t(g[REG_R14]), r.r15 = uint64_t(g[REG_R15]);
    r.rip = uint64_t(g[REG_RIP]), r.rsp = uint64_t(g[REG_RSP]), r.rbp = uint64_t(g[REG_RBP]);
    r.flags = uint64_t(g[REG_EFL]);
    // Packed as CS, GS, FS and (on kernels that save it) SS, 16 bits each.
    const auto segments = uint64_t(g[REG_CSGSFS]);
    r.cs = uint16_t(segments), r.gs = uint16_t(segments >> 16), r.fs = uint16_t(segments >> 32);
    r.ss = uint16_t(segments >> 48);
    record.address = r.rip;
    stackPointer = r.rsp;
#elif defined(__aarch64__)
    record.registers.pc = context->uc_mcontext.pc;
    record.registers.sp = context->uc_mcontext.sp;
    record.address = record.registers.pc;
    stackPointer = record.registers.sp;
#endif
    // Only a fault raised by the processor has a meaningful address.
    const uintptr_t faultAddress = info->si_code > 0 ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
    record.code = ExceptionCodeForSignal(signal, info->si_code, faultAddress, stackPointer);
    WalkStack(stackPointer);
}

bool SaveReport() {
    if (reportPath[0] == 0) {
        return false;
    }
    const int fd = ::open(temporaryPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        return false;
    }
    WriteAll(fd, report.Data(), report.Size());
    WriteText(fd, "\r\n");
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced || ::rename(temporaryPath, reportPath) != 0) {
        ::unlink(temporaryPath);
        return false;
    }
    const int folder = ::open(folderPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

// A file that only the report window's process reads, for when crash.txt could not be written.
bool KeepReportInMemoryFile(char* path, size_t capacity) {
    const int fd = ::memfd_create("crash.txt", 0);
    if (fd < 0) {
        return false;
    }
    WriteAll(fd, report.Data(), report.Size());
    CrashText name(path, capacity - 1);
    name.Add("/proc/self/fd/");
    name.AddDecimal(fd);
    path[name.Size()] = 0;
    return !name.Truncated();
}

void ShowReportWindow(bool saved) {
    char memoryPath[64];
    const char* path = reportPath;
    if (!saved) {
        if (!KeepReportInMemoryFile(memoryPath, sizeof memoryPath)) {
            return;
        }
        path = memoryPath;
    }
    ::alarm(0);
    char* const arguments[] = {const_cast<char*>(CrashExecutablePath()),
                               const_cast<char*>(CRASH_REPORT_ARGUMENT), const_cast<char*>(path), nullptr};
    ::execve("/proc/self/exe", arguments, environ);
    ::execve(CrashExecutablePath(), arguments, environ);
    WriteText(2, "The crash report window could not be started.\n");
}

[[noreturn]] void ReportAndExit() {
    phase = PHASE_BUILDING;
    report.Clear();
    CrashReportSources sources;
    sources.application = attempt == 0 ? crashApplication.load() : nullptr;
    sources.symbols = attempt < 2;
    BuildCrashReport(record, sources, report);
    if (trouble != nullptr) {
        report.EndLine();
        report.Add("This report was made again, without the application's details, after ");
        report.Add(trouble);
        report.EndLine();
    }
    phase = PHASE_SAVING;
    WriteAll(2, report.Data(), report.Size());
    WriteText(2, "\r\n");
    const bool saved = SaveReport();
    phase = PHASE_SHOWING;
    if (showWindow) {
        ShowReportWindow(saved);
    }
    ::_exit(EXIT_CODE_CRASHED);
}

// A fault inside the report or a report that hangs: once more with less, or give up.
[[noreturn]] void RecoverAndExit(const char* what) {
    WriteText(2, "Crash reporter: ");
    WriteText(2, what);
    WriteText(2, "\n");
    if (phase >= PHASE_SAVING || attempt >= 2) {
        ::_exit(EXIT_CODE_CRASHED);
    }
    trouble = what;
    attempt = attempt + 1;
    // The plainer report gets its own time, so that every attempt ends.
    ::alarm(timeLimit);
    ReportAndExit();
}

void OnTimeLimit(int, siginfo_t*, void*) {
    RecoverAndExit("the report took too long.");
}

void ArmTimeLimit() {
    struct sigaction action {};
    action.sa_sigaction = OnTimeLimit;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    ::sigaction(SIGALRM, &action, nullptr);
    sigset_t alarmOnly;
    ::sigemptyset(&alarmOnly);
    ::sigaddset(&alarmOnly, SIGALRM);
    ::pthread_sigmask(SIG_UNBLOCK, &alarmOnly, nullptr);
    ::alarm(timeLimit);
}

void OnFatalSignal(int signal, siginfo_t* info, void* context) {
    const pid_t self = ::gettid();
    pid_t expected = 0;
    if (!reportingThread.compare_exchange_strong(expected, self)) {
        if (expected == self) {
            RecoverAndExit("a second fault inside the crash reporter.");
        }
        // Another thread is reporting and will end the process.
        for (;;) {
            ::pause();
        }
    }
    ArmTimeLimit();
    Record(signal, info, static_cast<const ucontext_t*>(context));
    phase = PHASE_PREPARING;
    if (CrashApplication* application = crashApplication.load()) {
        application->PrepareForCrash();
    }
    ReportAndExit();
}

void* MapAlternateStack() {
    void* memory =
        ::mmap(nullptr, ALTERNATE_STACK_SIZE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        return nullptr;
    }
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = ALTERNATE_STACK_SIZE;
    if (::sigaltstack(&stack, nullptr) != 0) {
        ::munmap(memory, ALTERNATE_STACK_SIZE);
        return nullptr;
    }
    return memory;
}

void UnmapAlternateStack(void* memory) {
    if (memory == nullptr) {
        return;
    }
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && current.ss_sp == memory) {
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
    }
    ::munmap(memory, ALTERNATE_STACK_SIZE);
}

// Releases a thread's alternate stack when the thread ends.
struct ThreadAlternateStack {
    void* memory = nullptr;
    ~ThreadAlternateStack() { UnmapAlternateStack(memory); }
};

// The unwinder loads what it needs on its first use; that first use must not be in the handler.
_Unwind_Reason_Code CountFrame(_Unwind_Context*, void* argument) {
    ++*static_cast<int*>(argument);
    return _URC_NO_REASON;
}

void WarmUpUnwinder() {
    int frames = 0;
    _Unwind_Backtrace(CountFrame, &frames);
}

} // namespace

CrashHandler::CrashHandler() {
    if (installed) {
        return;
    }
    InitCrashSymbols();
    WarmUpUnwinder();
    const std::filesystem::path folder = UserFolder();
    CopyPath(folderPath, sizeof folderPath, folder.string());
    CopyPath(reportPath, sizeof reportPath, (folder / "crash.txt").string());
    CopyPath(temporaryPath, sizeof temporaryPath, (folder / ".crash.txt.tmp").string());
    showWindow = DisplayReachable();
    mainAlternateStack = MapAlternateStack();
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    // No deferral: a fault inside the report must reach the handler again instead of killing.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    ::sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(FATAL_SIGNALS); ++i) {
        ::sigaction(FATAL_SIGNALS[i], &action, &previousActions[i]);
    }
    installed = true;
}

CrashHandler::~CrashHandler() {
    if (!installed) {
        return;
    }
    for (size_t i = 0; i < std::size(FATAL_SIGNALS); ++i) {
        ::sigaction(FATAL_SIGNALS[i], &previousActions[i], nullptr);
    }
    UnmapAlternateStack(mainAlternateStack);
    mainAlternateStack = nullptr;
    installed = false;
}

void CrashHandler::SetTimeLimit(unsigned seconds) {
    timeLimit = seconds;
}

bool DisplayReachable() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) {
        return false;
    }
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

void SetCrashApplication(CrashApplication* application) {
    crashApplication = application;
}

CrashApplication* GetCrashApplication() {
    return crashApplication;
}

void PrepareThreadForCrashes() {
    thread_local ThreadAlternateStack stack;
    if (stack.memory == nullptr) {
        stack.memory = MapAlternateStack();
    }
}

void StopCrashReporting() {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigset_t fatal;
    ::sigemptyset(&fatal);
    for (int signal : FATAL_SIGNALS) {
        ::sigaction(signal, &standard, nullptr);
        ::sigaddset(&fatal, signal);
    }
    ::sigaction(SIGALRM, &standard, nullptr);
    ::alarm(0);
    // The crashed process may have handed its blocked signals on.
    ::pthread_sigmask(SIG_UNBLOCK, &fatal, nullptr);
}

} // namespace Kivo
