/*
 * Checks how argument lists become a CommandLine: the action to take, the options beside it, or an
 * error with its exact text. Each test hands literal lists to one helper and reads the resulting
 * fields. Accepted lines, early exits through help or version, and refused lines are covered
 * apart.
 */
#include "game/app/CommandLine.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

// Takes a vector so that a test can pass a braced list, even an empty one.
CommandLine Parse(std::vector<std::string_view> args) {
    return ParseCommandLine(args);
}

TEST(CommandLineTest, OptionsAreRead) {
    EXPECT_EQ(Parse({}).action, CommandLine::Action::Play);
    // Three states: unset when neither option is given, else true or false.
    EXPECT_FALSE(Parse({}).windowed.has_value());
    EXPECT_EQ(Parse({"--windowed"}).windowed, true);
    // Repeating an option is accepted; only the contradicting pair is refused.
    EXPECT_EQ(Parse({"--fullscreen", "--fullscreen"}).windowed, false);
    const CommandLine line = Parse({"--data", "/opt/data", "--self-test", "--windowed"});
    EXPECT_EQ(line.action, CommandLine::Action::Play);
    EXPECT_EQ(line.dataFolder, "/opt/data");
    EXPECT_TRUE(line.selfTest);
    const CommandLine crash = Parse({"--crash-report", "/tmp/crash.txt"});
    EXPECT_EQ(crash.action, CommandLine::Action::CrashReport);
    EXPECT_EQ(crash.crashReport, "/tmp/crash.txt");
    // Here --headless comes before --replay, so its need for a replay can be judged only once the
    // whole line is read.
    const CommandLine replay = Parse({"--headless", "--replay", "/tmp/last.mrp"});
    EXPECT_EQ(replay.action, CommandLine::Action::Play);
    EXPECT_EQ(replay.replay, "/tmp/last.mrp");
    EXPECT_TRUE(replay.headless);
}

TEST(CommandLineTest, HelpAndVersionWinOverWhatFollows) {
    // The unknown option after --help is not reported.
    EXPECT_EQ(Parse({"--windowed", "--help", "--bogus"}).action, CommandLine::Action::Help);
    EXPECT_EQ(Parse({"-h"}).action, CommandLine::Action::Help);
    EXPECT_EQ(Parse({"--version", "stray"}).action, CommandLine::Action::Version);
    EXPECT_NE(CommandLineUsage().find("--fullscreen"), std::string::npos);
}

TEST(CommandLineTest, FaultsAreRefusedWithTheirReason) {
    struct Case {
        std::vector<std::string_view> args;
        const char* error;
    };
    const std::vector<Case> cases = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"-x"}, "unknown option -x"},
        {{"--windowed=yes"}, "unknown option --windowed=yes"},
        {{"level5"}, "unexpected argument level5"},
        {{"--data"}, "option --data needs a value"},
        {{"--data", ""}, "option --data needs a value"},
        {{"--crash-report"}, "option --crash-report needs a value"},
        {{"--replay"}, "option --replay needs a value"},
        {{"--headless"}, "--headless needs --replay FILE"},
        {{"--windowed", "--fullscreen"}, "--windowed and --fullscreen cannot be given together"},
    };
    for (const Case& c : cases) {
        const CommandLine line = Parse(c.args);
        EXPECT_EQ(line.action, CommandLine::Action::Error) << c.error;
        EXPECT_EQ(line.error, c.error);
    }
}

} // namespace
