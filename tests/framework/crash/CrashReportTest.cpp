// The report's text built from recorded faults, in this process.
#include "framework/crash/CrashReport.h"
#include "framework/app/KivoApp.h"
#include "framework/crash/CrashSymbols.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

using namespace Kivo;

namespace {

// Stays out of line so that the program holds a real code address inside a function of known name.
// Several tests take this address and expect the report to turn it back into the name, with the
// anonymous namespace spelled out.
__attribute__((noinline)) int ReportedFunction(int x) {
    return x * 3 + 1;
}

// Pads to sixteen upper-case digits, the width the report gives addresses and 64-bit registers:
// 0xABC becomes 0000000000000ABC.
std::string Hex16(uintptr_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%016lX", static_cast<unsigned long>(value));
    return text;
}

// Runs the report writer as a plain call, with the symbols set up first. The 64 KiB buffer is
// static and reused by each call, so the text is copied into a string before it is returned; the
// copy goes by Size(), not by a terminator.
std::string Build(const CrashRecord& record, const CrashReportSources& sources = {}) {
    InitCrashSymbols();
    static char memory[64 * 1024];
    CrashText out(memory, sizeof memory);
    BuildCrashReport(record, sources, out);
    return std::string(out.Data(), out.Size());
}

// Splits at each \r\n and keeps empty lines: "a\r\n\r\n" gives "a" and "". Text after the last
// line end is not returned but fails the test, and empty text gives an empty vector, so callers
// that index the result rely on the report having enough lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "a line without \\r\\n";
    return lines;
}

// Makes a record with a single frame at the fault address. Its frame address 0x10 cannot be read,
// which is why the Params line of such a frame shows question marks; thread 0x1F2E appears as
// 1F2E.
CrashRecord RecordAt(uint32_t code, uintptr_t address) {
    CrashRecord record;
    record.code = code;
    record.address = address;
    record.threadId = 0x1F2E;
    record.frames[0] = CrashFrame{address, 0x10};
    record.frameCount = 1;
    return record;
}

// Stands in for the program's own contribution to a report. The details are a public string, so
// one test can build a report with them, clear them and build another.
class FakeApplication : public CrashApplication {
public:
    void WriteCrashSystemLines(CrashText& out) override { out.Add("Video Driver: x11\r\n"); }
    void WriteCrashDetails(CrashText& out) override { out.Add(details); }
    std::string details = "Level: 7\r\n";
};

TEST(CrashReport, SignalsStandForTheTablesExceptionCodes) {
    // The stack pointer decides between two meanings of SIGSEGV: a fault 8 bytes below it expects
    // the stack overflow code 0xC00000FD, while one 0x100000 bytes above it stays an access
    // violation, 0xC0000005.
    const uintptr_t sp = 0x7FFF0000;
    const struct {
        int signal;
        int code;
        uintptr_t faultAddress;
        uint32_t expected;
    } cases[] = {
        {SIGSEGV, SEGV_MAPERR, 0, 0xC0000005},
        {SIGSEGV, SEGV_ACCERR, sp - 8, 0xC00000FD},
        {SIGSEGV, SEGV_MAPERR, sp + 0x100000, 0xC0000005},
        {SIGFPE, FPE_INTDIV, 0, 0xC0000094},
        {SIGFPE, FPE_INTOVF, 0, 0xC0000095},
        {SIGFPE, FPE_FLTDIV, 0, 0xC000008E},
        {SIGFPE, FPE_FLTINV, 0, 0xC0000090},
        {SIGILL, ILL_ILLOPN, 0, 0xC000001D},
        {SIGILL, ILL_PRVOPC, 0, 0xC0000096},
        {SIGBUS, BUS_ADRALN, 0, 0x80000002},
        {SIGBUS, BUS_ADRERR, 0, 0xC0000006},
        {SIGTRAP, TRAP_BRKPT, 0, 0x80000003},
        {SIGTRAP, TRAP_TRACE, 0, 0x80000004},
        {SIGABRT, SI_TKILL, 0, 0x40000015},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.signal << "/" << c.code);
        EXPECT_EQ(ExceptionCodeForSignal(c.signal, c.code, c.faultAddress, sp), c.expected);
    }
    EXPECT_STREQ(FindExceptionName(0xC00000FD), "Stack Overflow");
    // Zero is an entry of the name table like the others, so it must not be taken for "no name". A
    // code outside the table gives a null pointer, and the next test shows the first line that
    // results.
    EXPECT_STREQ(FindExceptionName(0x00000000), "Wait 0");
    EXPECT_EQ(FindExceptionName(0x40000015), nullptr);
}

TEST(CrashReport, FirstLineNamesTheExceptionOrCallsItUnknown) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(&ReportedFunction);
    // The code is written with eight lower-case digits and 0x in front, the address with sixteen
    // upper-case digits and no prefix.
    EXPECT_EQ(Lines(Build(RecordAt(0xC0000094, address)))[0],
              "Exception: Integer Divide by Zero (code 0xc0000094) at address " + Hex16(address) +
                  " in thread 1F2E");
    EXPECT_EQ(Lines(Build(RecordAt(0x40000015, address)))[0],
              "Unknown exception: (code 0x40000015) at address " + Hex16(address) + " in thread 1F2E");
}

TEST(CrashReport, LinesFollowInTheirOrderWithModuleSymbolsAndRegisters) {
    // Two bytes past the entry point, so that the trace has to find the enclosing function and
    // print the distance as "+2".
    const uintptr_t address = reinterpret_cast<uintptr_t>(&ReportedFunction) + 2;
    CrashRecord record = RecordAt(0xC0000005, address);
    // A caller frame whose return address lies in no module, and whose words can be read.
    const uintptr_t words[4] = {1, 2, 0xABC, 4};
    // The frame address is the local array itself, which therefore has to live until Build
    // returns. Its four words come back in order on the Params line. The code address 0x40 belongs
    // to no module, hence section and offset 0000:00000000 and nothing after the last blank.
    record.frames[1] = CrashFrame{0x40, reinterpret_cast<uintptr_t>(words)};
    record.frameCount = 2;
    record.registers.rip = address;
    record.registers.rax = 0x1234;
    record.registers.cs = 0x33;
    record.registers.flags = 0x246;
    const std::vector<std::string> lines = Lines(Build(record));
    // Four head lines, three for each of the two frames, an empty one, six of registers, another
    // empty one and the system line: 4 + 6 + 1 + 6 + 1 + 1 = 19. The assertion stops the test
    // before a shorter list is indexed.
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines[1], "Module: kivo_crash_report_test");
    // Only the section and the first digit of the offset are compared, as the rest depends on
    // where the linker placed the function.
    EXPECT_EQ(lines[2].substr(0, 23), "Logical Address: 0002:0");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "0000000000000010 " + Hex16(address) + " (anonymous namespace)::ReportedFunction+2");
    EXPECT_EQ(lines[5], "Params: ???????????????? ???????????????? ???????????????? ????????????????");
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[7], Hex16(record.frames[1].frame) + " 0000000000000040 0000:00000000 ");
    EXPECT_EQ(lines[8], "Params: 0000000000000001 0000000000000002 0000000000000ABC 0000000000000004");
    EXPECT_EQ(lines[9], "");
    EXPECT_EQ(lines[10], "");
    EXPECT_EQ(lines[11].substr(0, 45), "RAX:0000000000001234 RBX:0000000000000000 RCX");
    EXPECT_EQ(lines[12].substr(0, 3), "R8:");
    EXPECT_EQ(lines[13].substr(0, 4), "R12:");
    EXPECT_EQ(lines[14], "RIP:" + Hex16(address) + " RSP:0000000000000000  RBP:0000000000000000");
    EXPECT_EQ(lines[15], "CS:0033 SS:0000 FS:0000 GS:0000");
    EXPECT_EQ(lines[16], "Flags:00000246");
    EXPECT_EQ(lines[17], "");
    // Without an application the report ends with the system line.
    EXPECT_EQ(lines[18].substr(0, 17), "Linux Ver: Linux ");
}

TEST(CrashReport, WithoutSymbolsOrFramesTheTraceFallsBack) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(&ReportedFunction);
    CrashReportSources plain;
    plain.symbols = false;
    const std::string line = Lines(Build(RecordAt(0xC0000005, address), plain))[4];
    EXPECT_EQ(line.find("ReportedFunction"), std::string::npos);
    // Two addresses of sixteen digits, each followed by a blank, fill columns 0 to 33, so the
    // section starts at column 34. Without symbols, section, offset and module name take the place
    // of the function.
    EXPECT_EQ(line.substr(34, 5), "0002:");
    EXPECT_EQ(line.substr(line.size() - 23), " kivo_crash_report_test");

    CrashRecord lost = RecordAt(0xC0000005, address);
    // The first frame is still filled in, but a count of zero makes the report print the walk's
    // error number instead of a trace.
    lost.frameCount = 0;
    lost.walkError = 5;
    EXPECT_EQ(Lines(Build(lost))[4], "StackWalk failed (error 5)");
}

TEST(CrashReport, TheApplicationAddsSystemLinesAndDetailsAfterAnEmptyLine) {
    FakeApplication app;
    CrashReportSources sources;
    sources.application = &app;
    const std::string text = Build(RecordAt(0xC0000005, 0x10), sources);
    const size_t system = text.find("\r\nLinux Ver: ");
    ASSERT_NE(system, std::string::npos);
    // Skips the line break that was matched, finds the end of the system line and keeps what
    // follows it, so the kernel's version does not matter to the comparison.
    const std::string tail = text.substr(text.find("\r\n", system + 2) + 2);
    EXPECT_EQ(tail, "Video Driver: x11\r\n\r\nLevel: 7\r\n");

    // Without details the separating empty line goes as well, and the application's system line is
    // the last one.
    app.details.clear();
    const std::string bare = Build(RecordAt(0xC0000005, 0x10), sources);
    EXPECT_TRUE(bare.ends_with("\r\nVideo Driver: x11\r\n")) << bare;
}

TEST(CrashReport, TheApplicationsDetailsAreItsProductInformation) {
    KivoApp app;
    app.productName = "Moltrix";
    char memory[1024];
    CrashText out(memory, sizeof memory);
    app.WriteCrashDetails(out);
    EXPECT_EQ(std::string(out.Data(), out.Size()), app.GetProductInfo());
}

TEST(CrashReport, FunctionNamesAreReadableWhereTheManglingIsPlain) {
    // Parameter lists are dropped, constructor and destructor codes repeat the class name, and
    // _GLOBAL__N_1 becomes the anonymous namespace. A suffix such as .cold is kept, while an ABI
    // tag such as B5cxx11 disappears.
    const struct {
        const char* mangled;
        const char* expected;
    } cases[] = {
        {"_ZN4Kivo7KivoApp4InitEv", "Kivo::KivoApp::Init"},
        {"_ZN4Kivo12_GLOBAL__N_17OnFrameEP15_Unwind_ContextPv", "Kivo::(anonymous namespace)::OnFrame"},
        {"_ZNK4Kivo4Font11StringWidthERKSs", "Kivo::Font::StringWidth"},
        {"_ZN4Kivo12ButtonWidgetC2EiPNS_14ButtonListenerE", "Kivo::ButtonWidget::ButtonWidget"},
        {"_ZN4Kivo12ButtonWidgetD0Ev", "Kivo::ButtonWidget::~ButtonWidget"},
        {"_ZNSt6thread6_StateD2Ev", "std::thread::_State::~_State"},
        {"_Z16ReportedFunctioni", "ReportedFunction"},
        {"_ZN4Kivo5ColoreqERKS0_", "Kivo::Color::operator=="},
        {"_ZN10CrashProbe16WriteThroughNullEv.cold", "CrashProbe::WriteThroughNull.cold"},
        {"_ZNK4Kivo8Settings3GetB5cxx11ESt17basic_string_viewIcSt11char_traitsIcEE", "Kivo::Settings::Get"},
    };
    for (const auto& c : cases) {
        char memory[256];
        CrashText out(memory, sizeof memory);
        EXPECT_TRUE(DemangleFunctionName(c.mangled, out)) << c.mangled;
        EXPECT_EQ(std::string(out.Data(), out.Size()), c.expected);
    }
    // Names without the prefix, with template arguments, local to a function, or cut short are
    // refused; 99 promises more characters than follow. A refusal must leave the text empty, with
    // no half-written name in it.
    for (const char* unreadable : {"main", "_ZNSt6vectorIiSaIiEE9push_backEOi", "_ZZ4mainENKUlvE_clEv", "_Z",
                                   "_ZN3Foo", "_ZN99TooShortE"}) {
        char memory[256];
        CrashText out(memory, sizeof memory);
        EXPECT_FALSE(DemangleFunctionName(unreadable, out)) << unreadable;
        EXPECT_EQ(out.Size(), 0u);
    }
}

TEST(CrashReport, TextBeyondTheReservedMemoryIsDroppedAndSaidSo) {
    // "00AB" and "-12" take seven of the eight bytes without truncation. Of "xyz" only the x still
    // fits, and the flag is set from then on.
    char memory[8];
    CrashText out(memory, sizeof memory);
    out.AddHex(0xAB, 4);
    out.AddDecimal(-12);
    EXPECT_EQ(std::string(out.Data(), out.Size()), "00AB-12");
    EXPECT_FALSE(out.Truncated());
    out.Add("xyz");
    EXPECT_EQ(std::string(out.Data(), out.Size()), "00AB-12x");
    EXPECT_TRUE(out.Truncated());
}

} // namespace
