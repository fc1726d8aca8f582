/*
 * Turns the program's arguments into a CommandLine in one pass from left to right, and supplies
 * the help text. The first fault ends the pass with a fresh result that carries only the error,
 * while help and version end it at once.
 */
#include "game/app/CommandLine.h"

namespace {

CommandLine Refused(std::string error) {
    CommandLine refused;
    refused.action = CommandLine::Action::Error;
    refused.error = std::move(error);
    return refused;
}

} // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> args) {
    CommandLine line;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Moves the loop index on, so the value is not parsed as an argument of its own. Whatever
        // follows is taken, even another option: "--data --windowed" names a folder "--windowed".
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= args.size()) {
                return std::nullopt;
            }
            return args[++i];
        };
        // Arguments after this one are not looked at: "--help --bogus" shows the help, while
        // "--bogus --help" is refused.
        if (arg == "--help" || arg == "-h") {
            line.action = CommandLine::Action::Help;
            return line;
        }
        if (arg == "--version") {
            line.action = CommandLine::Action::Version;
            return line;
        }
        if (arg == "--windowed" || arg == "--fullscreen") {
            const bool windowed = arg == "--windowed";
            // Repeating the same mode is accepted; only the opposite one is refused.
            if (line.windowed && *line.windowed != windowed) {
                return Refused("--windowed and --fullscreen cannot be given together");
            }
            line.windowed = windowed;
        } else if (arg == "--data" || arg == "--crash-report" || arg == "--replay") {
            const std::optional<std::string_view> given = value();
            if (!given || given->empty()) {
                return Refused("option " + std::string(arg) + " needs a value");
            }
            (arg == "--data"     ? line.dataFolder
             : arg == "--replay" ? line.replay
                                 : line.crashReport) = std::string(*given);
            // Parsing goes on after this, so a later fault still refuses the line and a later
            // --help or --version replaces the action.
            if (arg == "--crash-report") {
                line.action = CommandLine::Action::CrashReport;
            }
        } else if (arg == "--self-test") {
            line.selfTest = true;
        } else if (arg == "--headless") {
            line.headless = true;
        } else if (arg.starts_with("-")) {
            return Refused("unknown option " + std::string(arg));
        } else {
            return Refused("unexpected argument " + std::string(arg));
        }
    }
    // Checked after the loop so that --headless may stand before or after --replay.
    if (line.headless && line.replay.empty()) {
        return Refused("--headless needs --replay FILE");
    }
    return line;
}

// The exit codes 0, 1 and 2 in the text are typed by hand and must be kept in step with the
// REPLAY_ constants.
std::string CommandLineUsage() {
    return "Usage: moltrix [OPTION]...\n"
           "A puzzle game: fuse atoms into molecules before the grid fills up.\n"
           "\n"
           "  --windowed           play in a window this time (the setting stays)\n"
           "  --fullscreen         play full screen this time (the setting stays)\n"
           "  --data DIR           read the game data from DIR (as MOLTRIX_DATA)\n"
           "  --crash-report FILE  show a crash report in a window\n"
           "  --self-test          load everything as a game does, then exit: 0 when it loaded\n"
           "  --replay FILE        play back a replay (keys: P pause, F faster, Q leave)\n"
           "  --headless           with --replay: no window and no sound, as fast as it goes;\n"
           "                       exit 0 when the game came out as recorded, 1 when it did not,\n"
           "                       2 when the file is refused, 3 when the game crashed\n"
           "  -h, --help           show this help and exit\n"
           "  --version            show the version and exit\n"
           "\n"
           "MOLTRIX_DATA sets the data folder, MOLTRIX_HOME the folder for settings and scores.\n";
}
