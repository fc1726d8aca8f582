/*
 * Turns a fatal signal into a Windows exception code and writes the text of a crash report from a
 * filled CrashRecord. ExceptionCodeForSignal serves the making of the record and supplies its
 * code; BuildCrashReport runs later and appends the fault, the stack, the registers and the system
 * lines to one CrashText. The record is only read here, while stack memory and module data are
 * fetched through SafeRead and the lookups of CrashSymbols, since the code runs inside the fault
 * handler. Without an application in the sources the report ends after the system lines.
 */
#include "framework/crash/CrashReport.h"

#include "framework/crash/CrashSymbols.h"

#include <sys/utsname.h>

#include <csignal>

namespace Kivo {

namespace {

struct ExceptionName {
    uint32_t code;
    const char* name;
};

// Searched from the top, so a code belongs here once and the order is otherwise free. Not each
// entry has a signal: "Timeout" is listed, but ExceptionCodeForSignal does not return it.
constexpr ExceptionName EXCEPTION_NAMES[] = {
    {0x40000005, "Segment Notification"},
    {0x80000003, "Breakpoint"},
    {0x80000004, "Single step"},
    {0x00000000, "Wait 0"},
    {0x00000080, "Abandoned Wait 0"},
    {0x000000C0, "User APC"},
    {0x00000102, "Timeout"},
    {0x00000103, "Pending"},
    {0x80000001, "Guard Page Violation"},
    {0x80000002, "Data Type Misalignment"},
    {0xC0000005, "Access Violation"},
    {0xC0000006, "In Page Error"},
    {0xC0000017, "No Memory"},
    {0xC000001D, "Illegal Instruction"},
    {0xC0000025, "Noncontinuable Exception"},
    {0xC0000026, "Invalid Disposition"},
    {0xC000008C, "Array Bounds Exceeded"},
    {0xC000008D, "Float Denormal Operand"},
    {0xC000008E, "Divide by Zero"},
    {0xC000008F, "Float Inexact Result"},
    {0xC0000090, "Float Invalid Operation"},
    {0xC0000091, "Float Overflow"},
    {0xC0000092, "Float Stack Check"},
    {0xC0000093, "Float Underflow"},
    {0xC0000094, "Integer Divide by Zero"},
    {0xC0000095, "Integer Overflow"},
    {0xC0000096, "Privileged Instruction"},
    {0xC00000FD, "Stack Overflow"},
    {0xC000013A, "Ctrl+C Exit"},
};

constexpr uint32_t CODE_ACCESS_VIOLATION = 0xC0000005;
constexpr uint32_t CODE_STACK_OVERFLOW = 0xC00000FD;
// What the system reports for a program that ends itself with abort(); it has no name in the table.
constexpr uint32_t CODE_FATAL_APP_EXIT = 0x40000015;
// A fault this close to the stack pointer is a push or call into the stack's guard area.
constexpr uintptr_t STACK_OVERFLOW_REACH = 64 * 1024;

// Two hex digits a byte, so 16 for an 8-byte address.
constexpr int ADDRESS_DIGITS = int(sizeof(uintptr_t) * 2);

// Tells the two apart by distance alone: with the stack pointer at 0x7ffd0000, a fault at
// 0x7ffcfff8 is 8 bytes away and counts as a stack overflow, while one at 0x10 is an access
// violation.
uint32_t CodeForSegmentationFault(uintptr_t faultAddress, uintptr_t stackPointer) {
    // The smaller value is taken from the larger because the unsigned difference would otherwise
    // wrap to a huge number.
    const uintptr_t distance =
        faultAddress > stackPointer ? faultAddress - stackPointer : stackPointer - faultAddress;
    return distance < STACK_OVERFLOW_REACH ? CODE_STACK_OVERFLOW : CODE_ACCESS_VIOLATION;
}

uint32_t CodeForArithmeticFault(int signalCode) {
    switch (signalCode) {
    case FPE_INTDIV:
        return 0xC0000094;
    case FPE_INTOVF:
        return 0xC0000095;
    case FPE_FLTDIV:
        return 0xC000008E;
    case FPE_FLTOVF:
        return 0xC0000091;
    case FPE_FLTUND:
        return 0xC0000093;
    case FPE_FLTRES:
        return 0xC000008F;
    case FPE_FLTSUB:
        return 0xC000008C;
    // Takes FPE_FLTINV, and also a SIGFPE sent with kill(), whose code is none of the FPE values.
    default:
        return 0xC0000090;
    }
}

void AddFirstLine(const CrashRecord& record, CrashText& out) {
    const char* name = FindExceptionName(record.code);
    // A code outside the table, such as that of abort(), gets the other wording; both leave a
    // parenthesis open that is closed after the number.
    if (name != nullptr) {
        out.Add("Exception: ");
        out.Add(name);
        out.Add(" (code 0x");
    } else {
        out.Add("Unknown exception: (code 0x");
    }
    out.AddLowerHex(record.code);
    out.Add(") at address ");
    out.AddHex(record.address, ADDRESS_DIGITS);
    out.Add(" in thread ");
    out.AddHex(record.threadId);
    out.EndLine();
}

void AddLogicalAddress(const CrashModule& module, CrashText& out) {
    out.AddHex(uint64_t(module.segment), 4);
    out.Add(':');
    out.AddHex(module.offset, 8);
}

void AddModuleLines(const CrashRecord& record, CrashText& out) {
    CrashModule module;
    // When no module holds the address, the lookup returns before it writes to the module, so the
    // lines below print an empty name and the module's initial segment and offset.
    const bool found = FindCrashModule(record.address, module);
    out.Add("Module: ");
    out.Add(found ? module.fileName : "");
    out.EndLine();
    out.Add("Logical Address: ");
    AddLogicalAddress(module, out);
    out.EndLine();
}

// Prints the four machine words from the frame address upwards. They are raw stack contents, which
// need not be the arguments of the call.
void AddParams(uintptr_t frame, CrashText& out) {
    out.Add("Params:");
    for (int i = 0; i < 4; ++i) {
        uintptr_t word = 0;
        out.Add(' ');
        if (SafeRead(frame + uintptr_t(i) * sizeof word, &word, sizeof word)) {
            out.AddHex(word, ADDRESS_DIGITS);
        } else {
            // An unreadable word is shown as question marks of the same width, which keeps the
            // columns in line.
            for (int d = 0; d < ADDRESS_DIGITS; ++d) {
                out.Add('?');
            }
        }
    }
    out.EndLine();
}

// Writes one line: frame address, program counter, then either symbol and displacement or logical
// address and file name.
void AddFrame(const CrashFrame& frame, bool faulting, bool symbols, CrashText& out) {
    out.AddHex(frame.frame, ADDRESS_DIGITS);
    out.Add(' ');
    out.AddHex(frame.pc, ADDRESS_DIGITS);
    out.Add(' ');
    // A return address may lie just past the end of its call's function: look up the call.
    const uintptr_t lookup = faulting || frame.pc == 0 ? frame.pc : frame.pc - 1;
    CrashModule module;
    const bool inModule = FindCrashModule(lookup, module);
    uintptr_t displacement = 0;
    // FindCrashSymbol writes the name straight into the report, and only when it succeeds, so the
    // other branch starts on an untouched line.
    if (inModule && symbols && FindCrashSymbol(module, lookup, out, displacement)) {
        out.Add('+');
        // Adds back the byte taken off for the lookup. For a return address 0x1015 in a function
        // at 0x1000, the lookup uses 0x1014, the displacement is 0x14 and the line shows 0x15.
        out.AddHex(displacement + (lookup == frame.pc ? 0 : 1));
    } else {
        if (inModule) {
            // The same correction for the logical address, which was worked out from the lookup
            // address.
            module.offset += frame.pc - lookup;
        }
        AddLogicalAddress(module, out);
        out.Add(' ');
        out.Add(inModule ? module.fileName : "");
    }
    out.EndLine();
}

void AddStackTrace(const CrashRecord& record, bool symbols, CrashText& out) {
    if (record.frameCount == 0) {
        out.Add("StackWalk failed (error ");
        out.AddDecimal(record.walkError);
        out.Add(')');
        out.EndLine();
        return;
    }
    for (int i = 0; i < record.frameCount; ++i) {
        // Only the first frame holds the faulting instruction itself; the later ones hold return
        // addresses.
        AddFrame(record.frames[i], i == 0, symbols, out);
        AddParams(record.frames[i].frame, out);
        out.EndLine();
    }
    if (symbols) {
        // Once after the whole walk, so that frames of the same module share one mapping of its
        // file.
        ReleaseCrashSymbols();
    }
}

// The text after the value is a space or a line end, which lets the caller lay out the rows.
void AddRegister(const char* name, uint64_t value, const char* after, CrashText& out) {
    out.Add(name);
    out.Add(':');
    out.AddHex(value, 16);
    out.Add(after);
}

void AddRegisters(const CrashRegisters& r, CrashText& out) {
#if defined(__x86_64__)
    AddRegister("RAX", r.rax, " ", out);
    AddRegister("RBX", r.rbx, " ", out);
    AddRegister("RCX", r.rcx, " ", out);
    AddRegister("RDX", r.rdx, " ", out);
    AddRegister("RSI", r.rsi, " ", out);
    AddRegister("RDI", r.rdi, "\r\n", out);
    AddRegister("R8", r.r8, " ", out);
    AddRegister("R9", r.r9, " ", out);
    AddRegister("R10", r.r10, " ", out);
    AddRegister("R11", r.r11, "\r\n", out);
    AddRegister("R12", r.r12, " ", out);
    AddRegister("R13", r.r13, " ", out);
    AddRegister("R14", r.r14, " ", out);
    AddRegister("R15", r.r15, "\r\n", out);
    AddRegister("RIP", r.rip, " ", out);
    AddRegister("RSP", r.rsp, "  ", out);
    AddRegister("RBP", r.rbp, "\r\n", out);
    const struct {
        const char* name;
        uint16_t value;
    } segments[] = {{"CS", r.cs}, {"SS", r.ss}, {"FS", r.fs}, {"GS", r.gs}};
    for (const auto& segment : segments) {
        out.Add(segment.name);
        out.Add(':');
        out.AddHex(segment.value, 4);
        // GS is the last of the four and the only name that starts with G, so it ends the row.
        out.Add(segment.name[0] == 'G' ? "\r\n" : " ");
    }
    out.Add("Flags:");
    out.AddHex(r.flags, 8);
    out.EndLine();
#else
    AddRegister("PC", r.pc, " ", out);
    AddRegister("SP", r.sp, "\r\n", out);
#endif
}

void AddSystemLines(const CrashReportSources& sources, CrashText& out) {
    struct utsname system {};
    out.Add("Linux Ver: ");
    // If the call fails, the label stands alone on its line and the report goes on.
    if (::uname(&system) == 0) {
        out.Add(system.sysname);
        out.Add(' ');
        out.Add(system.release);
        out.Add(" Build ");
        out.Add(system.version);
    }
    out.EndLine();
    if (sources.application != nullptr) {
        sources.application->WriteCrashSystemLines(out);
    }
}

} // namespace

const char* FindExceptionName(uint32_t code) {
    for (const ExceptionName& entry : EXCEPTION_NAMES) {
        if (entry.code == code) {
            return entry.name;
        }
    }
    return nullptr;
}

// Codes that the switch does not single out fall back to the general fault of their signal; for
// SIGTRAP that is a breakpoint. SIGABRT has no case and takes the default.
uint32_t ExceptionCodeForSignal(int signal, int signalCode, uintptr_t faultAddress, uintptr_t stackPointer) {
    switch (signal) {
    case SIGSEGV:
        return CodeForSegmentationFault(faultAddress, stackPointer);
    case SIGBUS:
        return signalCode == BUS_ADRALN ? 0x80000002 : 0xC0000006;
    case SIGFPE:
        return CodeForArithmeticFault(signalCode);
    case SIGILL:
        return signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG ? 0xC0000096 : 0xC000001D;
    case SIGTRAP:
        return signalCode == TRAP_TRACE ? 0x80000004 : 0x80000003;
    default:
        return CODE_FATAL_APP_EXIT;
    }
}

void BuildCrashReport(const CrashRecord& record, const CrashReportSources& sources, CrashText& out) {
    AddFirstLine(record, out);
    AddModuleLines(record, out);
    out.EndLine();
    AddStackTrace(record, sources.symbols, out);
    out.EndLine();
    AddRegisters(record.registers, out);
    out.EndLine();
    AddSystemLines(sources, out);
    if (sources.application == nullptr) {
        return;
    }
    // The blank line before the application's details is written on trial. With 900 bytes so far
    // it brings the size to 902; if the application adds nothing, the size is still 902 and the
    // report is cut back to 900.
    const size_t before = out.Size();
    out.EndLine();
    const size_t start = out.Size();
    sources.application->WriteCrashDetails(out);
    if (out.Size() == start) {
        out.Cut(before);
    }
}

} // namespace Kivo
