// Headless simulator: plays whole games with a simple bot through the play field's input
// operations and the update tick, checking the rules' invariants after every tick.
//
//   moltrix_simulator [--games N] [--seed S] [--mode strategy|action|both] [--expert|--expert-mix]
//                     [--level L] [--max-ticks T] [--quiet]
//
// --level 0 starts turn-based games at levels 1, 2, ... 41 in turn. Exits 1 naming the first
// broken invariant, 2 on bad arguments.
#include "tools/simulator/Simulator.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Defaults for a run without arguments: ten games that alternate between the two types, since
// strategy and action both start true. Parse leaves at least one of them true. When expert and
// expertMix are both set, expert wins and every game is an expert game.
struct Options {
    int games = 10;
    uint32_t seed = 1;
    bool strategy = true;
    bool action = true;
    bool expert = false;
    bool expertMix = false;
    int level = 1;
    int maxTicks = 200000;
    bool quiet = false;
};

// Accepts text only if all of it is a decimal number within low..high, both ends included. For
// "12x" strtol stops at the x, so the end check rejects it; empty text leaves end at the start and
// fails too. On failure out keeps its old value.
bool ParseInt(const char* text, long low, long high, long& out) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

// A number that is malformed or out of range makes its branch condition false, so "--games 0"
// falls through to the last else and fails just like an unknown option. Options read before the
// failure stay written, so the caller must not use them after false.
bool Parse(int argc, char** argv, Options& options) {
    for (int k = 1; k < argc; ++k) {
        std::string arg = argv[k];
        const char* value = k + 1 < argc ? argv[k + 1] : nullptr;
        long number = 0;
        if (arg == "--expert") {
            options.expert = true;
        } else if (arg == "--expert-mix") {
            options.expertMix = true;
        } else if (arg == "--quiet") {
            // The plain flags are matched before the check for a missing value, as they may stand
            // last on the command line.
            options.quiet = true;
        } else if (value == nullptr) {
            return false;
        } else if (arg == "--games" && ParseInt(value, 1, 1000000, number)) {
            options.games = static_cast<int>(number);
            // Steps over the value, which would otherwise be read as the next option.
            ++k;
        } else if (arg == "--seed" && ParseInt(value, 0, 0x7FFFFFFF, number)) {
            options.seed = static_cast<uint32_t>(number);
            ++k;
        } else if (arg == "--level" && ParseInt(value, 0, 1000, number)) {
            options.level = static_cast<int>(number);
            ++k;
        } else if (arg == "--max-ticks" && ParseInt(value, 1, 100000000, number)) {
            options.maxTicks = static_cast<int>(number);
            ++k;
        } else if (arg == "--mode") {
            std::string mode = value;
            if (mode != "strategy" && mode != "action" && mode != "both") {
                return false;
            }
            // "both" differs from either name and so turns both flags on.
            options.strategy = mode != "action";
            options.action = mode != "strategy";
            ++k;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--games N] [--seed S] [--mode strategy|action|both] "
                     "[--expert|--expert-mix] [--level L] [--max-ticks T] [--quiet]\n",
                     argv[0]);
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    long long ticks = 0;
    int highest[2] = {0, 0};
    long long levelsSum[2] = {0, 0};
    int played[2] = {0, 0};
    for (int game = 0; game < options.games; ++game) {
        GameSetup setup;
        // Each game has its own seed, so one can be replayed alone: with --seed 5, game 3 runs on
        // seed 8. The replay also needs the printed mode, expert flag and start level, as these
        // can depend on the game's index.
        setup.seed = options.seed + static_cast<uint32_t>(game);
        if (options.strategy && options.action) {
            setup.type = game % 2 == 0 ? GAMETYPE_STRATEGY : GAMETYPE_ACTION;
        } else {
            setup.type = options.action ? GAMETYPE_ACTION : GAMETYPE_STRATEGY;
        }
        // Halving the index gives both games of a strategy/action pair the same setting: with the
        // mix, games 0 and 1 are normal, 2 and 3 expert.
        setup.expert = options.expert || (options.expertMix && (game / 2) % 2 == 1);
        setup.startLevel = options.level == 0 ? 1 + (game / 2) % 41 : options.level;
        if (setup.type == GAMETYPE_ACTION && options.level == 0) {
            // Action games cycle through levels 1 to 3 instead: games 1, 3, 5 and 7 start at 1, 2,
            // 3 and 1.
            setup.startLevel = 1 + (game / 2) % 3;
        }
        setup.maxTicks = options.maxTicks;
        GameResult result = PlayGame(setup);
        ticks += result.ticks;
        // The type is used as an index here, so the GAMETYPE values must be 0 and 1.
        played[setup.type] += 1;
        levelsSum[setup.type] += result.levelReached;
        highest[setup.type] = std::max(highest[setup.type], result.levelReached);
        // A broken game is printed even when quiet, as its line holds the setup needed to replay
        // it.
        if (!options.quiet || !result.broken.empty()) {
            std::printf(
                "%s%s seed=%u start=%d level=%d score=%d molecules=%d bonus=%d powers=%d ticks=%d end=%s\n",
                setup.type == GAMETYPE_ACTION ? "ACTION" : "STRATEGY", setup.expert ? " expert" : "",
                setup.seed, setup.startLevel, result.levelReached, result.score, result.molecules,
                result.bonusMade, result.powersUsed, result.ticks,
                result.broken.empty() ? result.ending : "broken");
        }
        if (!result.broken.empty()) {
            std::fprintf(stderr, "invariant broken at tick %d: %s\n", result.ticks, result.broken.c_str());
            return 1;
        }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (int type = 0; type < 2; ++type) {
        // A type left out by --mode has no games, and its mean would divide by zero.
        if (played[type] > 0) {
            std::printf("%s: %d games, mean level reached %.1f, highest %d\n",
                        type == GAMETYPE_ACTION ? "ACTION" : "STRATEGY", played[type],
                        static_cast<double>(levelsSum[type]) / played[type], highest[type]);
        }
    }
    std::printf("%d games, %lld ticks in %.2f s: %.1f games/s, %.0f ticks/s\n", options.games, ticks, seconds,
                options.games / seconds, static_cast<double>(ticks) / seconds);
    return 0;
}
