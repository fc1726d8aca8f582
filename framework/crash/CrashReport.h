#pragma once

#include "framework/crash/CrashText.h"

#include <cstddef>
#include <cstdint>

namespace Kivo {

// The application's part in a crash report. Every operation runs inside the fault handler on the
// faulting thread, so it may only do what is safe there: no allocation, no locks, no stdio.
class CrashApplication {
public:
    virtual ~CrashApplication() = default;
    // Runs first, before the report is built.
    virtual void PrepareForCrash() {}
    // System lines that only the application knows (the display and sound drivers in use).
    virtual void WriteCrashSystemLines(CrashText& out) { (void)out; }
    // Extra crash details for the end of the report; nothing by default.
    virtual void WriteCrashDetails(CrashText& out) { (void)out; }
};

// The exception code's name in the report's table, or none when the code is not in it.
[[nodiscard]] const char* FindExceptionName(uint32_t code);

// The exception code that stands for a fatal signal: its kind of fault (si_code), and for a
// segmentation fault whether the faulting address lies at the stack pointer (a stack overflow).
[[nodiscard]] uint32_t ExceptionCodeForSignal(int signal, int signalCode, uintptr_t faultAddress,
                                              uintptr_t stackPointer);

inline constexpr int CRASH_MAX_FRAMES = 64;

// One frame of the faulting thread's stack: its program counter and its frame address (the
// canonical frame address, the stack pointer of the caller at the call).
struct CrashFrame {
    uintptr_t pc = 0;
    uintptr_t frame = 0;
};

// The processor state of the interrupted thread.
struct CrashRegisters {
#if defined(__x86_64__)
    uint64_t rax = 0, rbx = 0, rcx = 0, rdx = 0, rsi = 0, rdi = 0;
    uint64_t r8 = 0, r9 = 0, r10 = 0, r11 = 0, r12 = 0, r13 = 0, r14 = 0, r15 = 0;
    uint64_t rip = 0, rsp = 0, rbp = 0, flags = 0;
    uint16_t cs = 0, ss = 0, fs = 0, gs = 0;
#else
    uint64_t pc = 0, sp = 0;
#endif
};

// Everything the fault handler records of a fault before it runs anything else. The first frame
// is the faulting instruction itself; the walk's error is set when not a single frame was found.
struct CrashRecord {
    uint32_t code = 0;
    uintptr_t address = 0;
    uint32_t threadId = 0;
    CrashRegisters registers;
    CrashFrame frames[CRASH_MAX_FRAMES];
    int frameCount = 0;
    int walkError = 0;
};

// What a report may draw on: the application's lines (when there is an application) and the
// symbol tables of the modules (off for a last-resort report after a fault in the reporter).
struct CrashReportSources {
    CrashApplication* application = nullptr;
    bool symbols = true;
};

// Writes the report text: the fault, its module and logical address, the stack, the registers,
// the system lines and the application's details, every line ended by "\r\n".
void BuildCrashReport(const CrashRecord& record, const CrashReportSources& sources, CrashText& out);

} // namespace Kivo
