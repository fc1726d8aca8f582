#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

// What the command line asks of one run of the game.
struct CommandLine {
    enum class Action { Play, Help, Version, CrashReport, Error };
    Action action = Action::Play;
    std::optional<bool> windowed; // --windowed / --fullscreen: this run only, the setting stays
    std::string dataFolder;       // --data DIR; empty keeps the usual search
    std::string crashReport;      // --crash-report FILE
    bool selfTest = false;        // load everything without showing a game, then exit
    std::string replay;           // --replay FILE: play the replay back instead of a game
    bool headless = false;        // --headless (with --replay): no window, as fast as it goes
    std::string error;            // why the command line was refused (Action::Error)
};

// Reads the arguments after the program name. An unknown option, a missing value, a stray
// argument or two screen modes give Action::Error with a message naming the fault.
[[nodiscard]] CommandLine ParseCommandLine(std::span<const std::string_view> args);

// The --help text.
[[nodiscard]] std::string CommandLineUsage();

// The exit code of a refused command line, as the usual tools give it.
inline constexpr int COMMAND_LINE_ERROR_EXIT = 2;
// A play run that ended on a fatal error (data missing or damaged, no window, no sound device).
inline constexpr int FATAL_ERROR_EXIT = 1;
// The exit codes of --replay: the game came out as recorded, it did not, the file was refused.
inline constexpr int REPLAY_MATCHED_EXIT = 0;
inline constexpr int REPLAY_MISMATCH_EXIT = 1;
inline constexpr int REPLAY_REFUSED_EXIT = 2;
