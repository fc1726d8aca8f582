// What recording adds to a tick: the rules' tick on a busy real-time board alone, and the same tick
// with the recorder appending what a tick of play brings (three mouse moves), and the appending
// alone. After the run the recorded tick's time is given as a ratio of the plain tick's (the
// medians when repeated).
#include "bench/game/board/BusyBoard.h"
#include "game/replay/ReplayRecorder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using BoardBench::BenchHost;
using BoardBench::BusyBoard;

constexpr int TICKS_PER_BOARD = 40;
constexpr int MOVES_PER_TICK = 3;
// About half an hour of such play; the recorder starts again then, as a new game does.
constexpr size_t EVENTS_PER_GAME = 180'000 * MOVES_PER_TICK;

void Ticks(benchmark::State& state, bool recording) {
    BenchHost host;
    ReplayRecorder recorder;
    recorder.Begin({1, false, 1, 7}, "bench");
    uint32_t tick = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Board> board = BusyBoard(host);
        if (recorder.Current().events.size() >= EVENTS_PER_GAME) {
            recorder.Begin({1, false, 1, 7}, "bench");
        }
        state.ResumeTiming();
        for (int k = 0; k < TICKS_PER_BOARD; ++k, ++tick) {
            if (recording) {
                for (int16_t move = 0; move < MOVES_PER_TICK; ++move) {
                    recorder.Add(
                        {tick, ReplayEventKind::MouseMove, int16_t(100 + move), int16_t(tick % 480), 0});
                }
            }
            board->Tick();
        }
        state.PauseTiming();
        board.reset();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(recorder.Current().events.data());
    state.counters["us/tick"] = benchmark::Counter(double(state.iterations()) * TICKS_PER_BOARD,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                   benchmark::Counter::OneK::kIs1000);
}

void RulesTick(benchmark::State& state) {
    Ticks(state, false);
}
void RulesTickRecorded(benchmark::State& state) {
    Ticks(state, true);
}

// The appending alone, per tick, for the size of what the ratio cannot show.
void RecorderAppend(benchmark::State& state) {
    ReplayRecorder recorder;
    recorder.Begin({1, false, 1, 7}, "bench");
    uint32_t tick = 0;
    for (auto _ : state) {
        if (recorder.Current().events.size() >= EVENTS_PER_GAME) {
            recorder.Begin({1, false, 1, 7}, "bench");
        }
        for (int16_t move = 0; move < MOVES_PER_TICK; ++move) {
            recorder.Add({tick, ReplayEventKind::MouseMove, int16_t(100 + move), int16_t(tick % 480), 0});
        }
        ++tick;
    }
    benchmark::DoNotOptimize(recorder.Current().events.data());
}

// The console output, then the recorded tick's time over the plain one's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && run.repetitions <= 1)) {
                const std::string& name = run.run_name.function_name;
                if (name == "RulesTick" || name == "RulesTickRecorded") {
                    (name == "RulesTick" ? plain : recorded) = run.GetAdjustedRealTime();
                }
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (plain > 0 && recorded > 0) {
            std::printf("\nrecorded tick / plain tick: %.3f\n", recorded / plain);
        }
    }

private:
    double plain = 0;
    double recorded = 0;
};

} // namespace

BENCHMARK(RulesTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(RulesTickRecorded)->Unit(benchmark::kMicrosecond);
BENCHMARK(RecorderAppend);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
