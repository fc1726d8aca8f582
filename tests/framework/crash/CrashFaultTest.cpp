// Real faults in a program of their own, reported as the game's would be.
#include "CrashTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kivo::Testing;
namespace fs = std::filesystem;

namespace {

// The length is given because the text holds a zero byte: 7 letters, the zero and 3 more bytes
// make 11. Without it the string would end after the letters.
const std::string SAVED_GAME = std::string("MOLTRIX\0\x01\x02\x03", 11);
const std::string HIGH_SCORES(416, '\x7f');

// What one run of the probe left behind: how it ended, the crash.txt found afterwards, what it
// printed, and the folder it used, for further checks.
struct ProbeResult {
    ChildRun run;
    std::string report;
    std::string output;
    fs::path home;
};

// A user folder holding what a player's would, then the probe run in it without a display. Tests run
// in parallel, so two runs of one mode need folders of their own.
ProbeResult RunProbe(const std::string& mode, const std::function<void(const fs::path&)>& prepare = {},
                     const std::string& folder = {}) {
    ProbeResult result;
    result.home = FreshFolder(folder.empty() ? mode : folder);
    WriteText(result.home / "SAVEGAME.DAT", SAVED_GAME);
    WriteText(result.home / "HS.CFG", HIGH_SCORES);
    // An earlier report is already in place, so a test can tell a report that was replaced from
    // one that was never saved.
    WriteText(result.home / "crash.txt", "an older report");
    // Runs after the files are in place and before the program starts, so a test can still change
    // what the probe will find.
    if (prepare) {
        prepare(result.home);
    }
    // Placed beside the home folder, not in it, because ExpectUserFolderUnharmed accepts no names
    // there beyond its own list.
    const fs::path output = result.home.string() + ".out";
    const pid_t pid = StartProgram(
        {CRASH_PROBE, mode},
        {{"MOLTRIX_HOME", result.home.string()}, {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}},
        output);
    // The files are read only after this wait, so that the program is not still writing them.
    result.run = WaitForProgram(pid, std::chrono::seconds(60));
    result.report = ReadText(result.home / "crash.txt");
    result.output = ReadText(output);
    return result;
}

// Each piece must come after the one before it.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& pieces) {
    size_t at = 0;
    for (const std::string& piece : pieces) {
        const size_t found = text.find(piece, at);
        // A failed assertion returns from this helper only; the calling test goes on with its
        // other checks.
        ASSERT_NE(found, std::string::npos) << "missing after offset " << at << ": " << piece << "\n" << text;
        // Continuing after the match means a piece listed twice, such as a blank line, must also
        // occur twice.
        at = found + piece.size();
    }
}

void ExpectUserFolderUnharmed(const fs::path& home) {
    EXPECT_EQ(ReadText(home / "SAVEGAME.DAT"), SAVED_GAME);
    EXPECT_EQ(ReadText(home / "HS.CFG"), HIGH_SCORES);
    // The next start can tell that this run crashed.
    EXPECT_NE(ReadText(home / "settings.cfg").find("InProgress=1\n"), std::string::npos);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(home)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified, so the names are sorted; capitals come before small letters.
    // The exact list also catches a temporary report left behind. RunProbe does not create "cache"
    // and "settings.cfg": they come from the run itself.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"HS.CFG", "SAVEGAME.DAT", "cache", "crash.txt", "settings.cfg"}));
}

// The first line stops before the address where that varies from run to run. A function name
// ending in "+" must be followed directly by its offset, and a leading space keeps " abort+" from
// matching the end of a longer name. The module is empty for the call to address 0, which lies in
// none.
struct FaultCase {
    const char* mode;
    const char* firstLine;
    const char* module;
    const char* faultingFunction;
};

TEST(CrashFault, EachFaultIsReportedInFullAndEndsTheProgramWithCode3) {
    const FaultCase cases[] = {
        {"null-write", "Exception: Access Violation (code 0xc0000005) at address ", "kivo_crash_probe",
         "CrashProbe::WriteThroughNull+"},
        {"divide-by-zero", "Exception: Integer Divide by Zero (code 0xc0000094) at address ",
         "kivo_crash_probe", "CrashProbe::DivideByZero+"},
        {"abort", "Unknown exception: (code 0x40000015) at address ", "libc.so.6", " abort+"},
        {"stack-overflow", "Exception: Stack Overflow (code 0xc00000fd) at address ", "kivo_crash_probe",
         "CrashProbe::Recurse+"},
        {"thread", "Exception: Access Violation (code 0xc0000005) at address ", "kivo_crash_probe",
         "CrashProbe::WriteThroughNull+"},
        {"thread-stack-overflow", "Exception: Stack Overflow (code 0xc00000fd) at address ",
         "kivo_crash_probe", "CrashProbe::Recurse+"},
        {"call-null", "Exception: Access Violation (code 0xc0000005) at address 0000000000000000 ", "",
         "CrashProbe::CallThroughNull+"},
        {"illegal-instruction", "Exception: Illegal Instruction (code 0xc000001d) at address ",
         "kivo_crash_probe", " main"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.mode);
        const ProbeResult result = RunProbe(c.mode);
        // The handler has to end the program with an exit code; death by the original signal
        // counts as a failure.
        EXPECT_TRUE(result.run.exited) << "signal " << result.run.signal << "\n" << result.output;
        EXPECT_EQ(result.run.exitCode, 3) << result.output;
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the report begins with the line.
        ASSERT_EQ(result.report.rfind(c.firstLine, 0), 0u) << result.report;
        ExpectInOrder(result.report,
                      {" in thread ", std::string("\r\nModule: ") + c.module + "\r\nLogical Address: 0",
                       "\r\n\r\n", c.faultingFunction, "\r\nParams: ", "\r\n\r\n", "\r\nRAX:", "\r\nR8:",
                       "\r\nR12:", "\r\nRIP:", "\r\nCS:", "\r\nFlags:", "\r\n\r\nLinux Ver: Linux ",
                       "\r\nVideo Driver: dummy\r\n\r\nProduct: Crash Probe\r\n",
                       "\r\nPrimary ThreadId: ", std::string("\r\nProbe: ") + c.mode + "\r\n"});
        // The thread that faulted: the main thread's id is the process id.
        const std::string mainThread = " in thread " + [&] {
            // An unsigned value takes at most 8 hex digits, so 16 characters are ample. A process
            // id of 4660 gives "1234". The line end added after it keeps that from matching the
            // start of a longer id.
            char hex[16];
            std::snprintf(hex, sizeof hex, "%X", unsigned(result.run.pid));
            return std::string(hex);
        }() + "\r\n";
        // Compares two truths. For modes that begin with "thread", find gives 0, so the main
        // thread's id must be absent; for the others, such as "abort", it gives npos and the id
        // must be present.
        EXPECT_EQ(result.report.find(mainThread) != std::string::npos,
                  std::string(c.mode).find("thread") != 0);
        // The same report went to stderr.
        EXPECT_NE(result.output.find(result.report.substr(0, result.report.find("\r\n"))), std::string::npos);
        ExpectUserFolderUnharmed(result.home);
    }
}

// Both modes break the application's own part of the report, one by faulting in it and one by
// never returning. The original fault, its registers and the system version must still be
// reported, followed by a note of what went wrong.
TEST(CrashFault, TroubleInsideTheReportStillEndsInBoundedTimeWithAPlainerReport) {
    const struct {
        const char* mode;
        const char* note;
    } cases[] = {
        {"fault-in-details", "after a second fault inside the crash reporter.\r\n"},
        {"hang-in-prepare", "after the report took too long.\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const ProbeResult result = RunProbe(c.mode);
        EXPECT_EQ(result.run.exitCode, 3) << result.output;
        // The probe allows a hanging report two seconds; the handler allows ten.
        EXPECT_LT(result.run.seconds, 15.0);
        ExpectInOrder(result.report,
                      {"Exception: Access Violation (code 0xc0000005)", "CrashProbe::WriteThroughNull+",
                       "\r\nRIP:", "\r\nLinux Ver: ", c.note});
        // The plainer report leaves out the application's details altogether. In
        // "fault-in-details" the base class has already added its lines when the second fault
        // comes, and those must not appear either.
        EXPECT_EQ(result.report.find("Product: "), std::string::npos);
        ExpectUserFolderUnharmed(result.home);
    }
}

TEST(CrashFault, AReportThatCannotBeSavedKeepsTheOldOneAndStillGoesToStderr) {
    // A folder where the temporary file would go makes the save fail.
    const ProbeResult result = RunProbe(
        "null-write", [](const fs::path& home) { fs::create_directory(home / ".crash.txt.tmp"); },
        "unsaved-null-write");
    EXPECT_EQ(result.run.exitCode, 3);
    // The old report has to survive whole, neither emptied nor partly overwritten.
    EXPECT_EQ(result.report, "an older report");
    EXPECT_NE(result.output.find("Exception: Access Violation (code 0xc0000005)"), std::string::npos);
    // Only the saved game is compared here: the blocking folder is still in the home folder, and
    // the exact list in ExpectUserFolderUnharmed would reject it.
    EXPECT_EQ(ReadText(result.home / "SAVEGAME.DAT"), SAVED_GAME);
}

} // namespace
