// Start-up of the game. Every run is a fresh process of this program (started again with
// "--child MODE") that runs the game headless on SDL's dummy drivers through the test driver, with
// the real clock and an offline sound manager, so sounds load as they would with a sound card:
// - first frame: from the process start to the end of the first present;
// - loaded, warm and cold: to the moment the game acknowledged the end of loading, with the atom
//   cache in place and with the cache folder removed, plus each loading phase's share of the
//   loading thread's time and the peak resident memory once loaded;
// - idle: the CPU time the title screen takes per second while it waits for the click.
// The peer is SDL itself: a process that opens the same window, renderer and streaming texture and
// presents one frame. Pin to two cores to compare with the goals: taskset -c 2,3 moltrix_startup_bench
#include "AppDriver.h"

#include "framework/audio/SdlSoundManager.h"
#include "game/app/MoltrixApp.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

using Kivo::Testing::AppDriver;

namespace {

constexpr int RUNS = 5;
constexpr int IDLE_TICKS = 300; // three seconds of the waiting title screen

uint64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

uint64_t ProcessCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

// The peak resident set so far, from the kernel's "VmHWM" line, in kB.
uint64_t PeakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::strtoull(line.c_str() + 6, nullptr, 10);
        }
    }
    return 0;
}

// The game with the moments its loading thread starts and ends and each loading phase starts
// (written on the loading thread, read only once loading is done).
class TimedApp : public MoltrixApp {
public:
    std::vector<std::pair<std::string, uint64_t>> phases;
    uint64_t loadStart = 0;
    uint64_t loadEnd = 0;

    void LoadResources() override {
        loadStart = MonotonicNs();
        MoltrixApp::LoadResources();
        loadEnd = MonotonicNs();
    }

protected:
    void SetLoadingStatus(const char* text) override {
        phases.emplace_back(text, MonotonicNs());
        MoltrixApp::SetLoadingStatus(text);
    }
};

void Report(const char* key, uint64_t value) {
    std::printf("%s %llu\n", key, static_cast<unsigned long long>(value));
}

// Ends the child at once: what a normal exit does (settings, high scores) is not measured.
[[noreturn]] void Finish() {
    std::fflush(stdout);
    std::_Exit(0);
}

int RunGameChild(const std::string& mode) {
    const uint64_t created = MonotonicNs();
    TimedApp app;
    app.soundManager = new Kivo::SdlSoundManager(Kivo::SdlSoundManager::Output::Offline);
    AppDriver driver(app, AppDriver::ClockMode::Real);
    Report("main_ns", created);
    if (!driver.Start()) {
        return 2;
    }
    if (!driver.RunUntil([&] { return app.drawCount > 0; }, 3000)) {
        return 3;
    }
    Report("first_frame_ns", MonotonicNs());
    if (mode == "first-frame") {
        Finish();
    }
    if (!driver.RunUntilLoaded(6000)) {
        return 4;
    }
    Report("loaded_ns", MonotonicNs());
    Report("load_start_ns", app.loadStart);
    Report("load_end_ns", app.loadEnd);
    for (const auto& [text, at] : app.phases) {
        std::printf("phase %llu %s\n", static_cast<unsigned long long>(at), text.c_str());
    }
    Report("peak_rss_kb", PeakResidentKb());
    if (mode == "loaded") {
        Finish();
    }
    driver.RunTicks(100);
    const uint64_t cpu = ProcessCpuNs();
    const uint64_t wall = MonotonicNs();
    const int draws = app.drawCount;
    const int updates = app.updateCount;
    driver.RunTicks(IDLE_TICKS);
    Report("idle_cpu_ns", ProcessCpuNs() - cpu);
    Report("idle_wall_ns", MonotonicNs() - wall);
    Report("idle_presents", uint64_t(app.drawCount - draws));
    Report("idle_updates", uint64_t(app.updateCount - updates));
    Finish();
}

// The same window, renderer and streaming texture as the game's display, one frame presented.
int RunPeerChild() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return 2;
    }
    SDL_Window* window =
        SDL_CreateWindow("peer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, 0);
    SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    SDL_Texture* texture = renderer != nullptr ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888,
                                                                   SDL_TEXTUREACCESS_STREAMING, 640, 480)
                                               : nullptr;
    if (texture == nullptr) {
        return 3;
    }
    std::vector<uint32_t> frame(640 * 480, 0x00336699u);
    SDL_UpdateTexture(texture, nullptr, frame.data(), 640 * 4);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    Report("first_frame_ns", MonotonicNs());
    Finish();
}

// One child's report: its numbers by key and the loading phases in order.
struct ChildRun {
    bool ok = false;
    uint64_t spawned = 0;
    std::map<std::string, uint64_t> values;
    std::vector<std::pair<std::string, uint64_t>> phases;
    std::string error;

    double Ms(const std::string& key) const { return double(values.at(key) - spawned) / 1e6; }
};

ChildRun RunChild(const std::string& mode) {
    ChildRun run;
    int out[2];
    if (pipe(out) != 0) {
        run.error = "no pipe";
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string flag = "--child";
    std::string modeArg = mode;
    char* argv[] = {self.data(), flag.data(), modeArg.data(), nullptr};
    pid_t pid = 0;
    run.spawned = MonotonicNs();
    const int spawnError = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawnError != 0) {
        close(out[0]);
        run.error = "could not start the child";
        return run;
    }
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, size_t(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string key;
        unsigned long long value = 0;
        fields >> key >> value;
        if (key == "phase") {
            std::string name;
            std::getline(fields >> std::ws, name);
            run.phases.emplace_back(name, value);
        } else {
            run.values[key] = value;
        }
    }
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!run.ok) {
        run.error = "child " + mode + " ended with status " + std::to_string(status);
    }
    return run;
}

void RemoveCache() {
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(std::getenv("MOLTRIX_HOME")) / "cache", error);
}

// Each phase's share of the loading thread's time, from its status text to the next one; what
// comes before the first text is phase 0 (the explosion sheet).
void AddPhaseShares(benchmark::State& state, const std::vector<ChildRun>& runs) {
    std::map<std::string, double> shares;
    for (const ChildRun& run : runs) {
        const uint64_t begin = run.values.at("load_start_ns");
        const uint64_t end = run.values.at("load_end_ns");
        uint64_t from = begin;
        std::string name = "0 explosion sheet";
        int number = 0;
        auto add = [&](uint64_t to) { shares[name] += 100.0 * double(to - from) / double(end - begin); };
        for (const auto& [text, at] : run.phases) {
            if (text.empty()) {
                break;
            }
            add(at);
            from = at;
            name = std::to_string(++number) + " " + text;
        }
        add(end);
    }
    for (const auto& [name, share] : shares) {
        state.counters["% " + name] = share / double(runs.size());
    }
}

void LoadedRuns(benchmark::State& state, bool cold) {
    if (!cold) {
        (void)RunChild("loaded");
    }
    std::vector<ChildRun> runs;
    double peakMb = 0;
    double loadingMs = 0;     // the loading thread's own time
    double acknowledgeMs = 0; // from its end to the main thread's acknowledgement
    for (auto _ : state) {
        if (cold) {
            RemoveCache();
        }
        ChildRun run = RunChild("loaded");
        if (!run.ok) {
            state.SkipWithError(run.error.c_str());
            return;
        }
        state.SetIterationTime(run.Ms("loaded_ns") / 1000.0);
        loadingMs += double(run.values.at("load_end_ns") - run.values.at("load_start_ns")) / 1e6;
        acknowledgeMs += double(run.values.at("loaded_ns") - run.values.at("load_end_ns")) / 1e6;
        peakMb = std::max(peakMb, double(run.values.at("peak_rss_kb")) / 1024.0);
        runs.push_back(run);
    }
    state.counters["peak_MB"] = peakMb;
    state.counters["thread_ms"] = loadingMs / double(runs.size());
    state.counters["ack_ms"] = acknowledgeMs / double(runs.size());
    AddPhaseShares(state, runs);
}

void BM_FirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        ChildRun run = RunChild("first-frame");
        if (!run.ok) {
            state.SkipWithError(run.error.c_str());
            return;
        }
        state.SetIterationTime(run.Ms("first_frame_ns") / 1000.0);
        state.counters["to_main_ms"] = run.Ms("main_ns");
    }
}
BENCHMARK(BM_FirstFrame)->UseManualTime()->Iterations(RUNS)->Unit(benchmark::kMillisecond);

void BM_PeerSdlFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        ChildRun run = RunChild("peer");
        if (!run.ok) {
            state.SkipWithError(run.error.c_str());
            return;
        }
        state.SetIterationTime(run.Ms("first_frame_ns") / 1000.0);
    }
}
BENCHMARK(BM_PeerSdlFirstFrame)->UseManualTime()->Iterations(RUNS)->Unit(benchmark::kMillisecond);

void BM_LoadedWarm(benchmark::State& state) {
    LoadedRuns(state, false);
}
BENCHMARK(BM_LoadedWarm)->UseManualTime()->Iterations(RUNS)->Unit(benchmark::kMillisecond);

void BM_LoadedCold(benchmark::State& state) {
    LoadedRuns(state, true);
}
BENCHMARK(BM_LoadedCold)->UseManualTime()->Iterations(RUNS)->Unit(benchmark::kMillisecond);

// The iteration time is the CPU time per second of waiting.
void BM_IdleTitle(benchmark::State& state) {
    for (auto _ : state) {
        ChildRun run = RunChild("idle");
        if (!run.ok) {
            state.SkipWithError(run.error.c_str());
            return;
        }
        const double seconds = double(run.values.at("idle_wall_ns")) / 1e9;
        const double cpu = double(run.values.at("idle_cpu_ns")) / 1e9;
        state.SetIterationTime(cpu / seconds);
        state.counters["core_%"] = 100.0 * cpu / seconds;
        state.counters["presents_per_s"] = double(run.values.at("idle_presents")) / seconds;
        state.counters["updates_per_s"] = double(run.values.at("idle_updates")) / seconds;
    }
}
BENCHMARK(BM_IdleTitle)->UseManualTime()->Iterations(RUNS)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--child") {
        const std::string mode = argv[2];
        return mode == "peer" ? RunPeerChild() : RunGameChild(mode);
    }
    // The children read the data of this build and keep what they write in a folder of their own.
    setenv("MOLTRIX_DATA", MOLTRIX_BUILD_ROOT, 0);
    char home[] = "/tmp/moltrix-startup-XXXXXX";
    if (mkdtemp(home) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    setenv("MOLTRIX_HOME", home, 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code error;
    std::filesystem::remove_all(home, error);
    return 0;
}
