// Cost of one update tick of the rules (board and play field) on a busy real-time grid.
#include "bench/game/board/BusyBoard.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using BoardBench::BenchHost;
using BoardBench::BusyBoard;

// Times Board::Tick in batches of 40. Each iteration builds a fresh board with BusyBoard and
// destroys it with the clock paused, so the counters divide by time that holds ticks rather than
// setup.
void RulesTick(benchmark::State& state) {
    BenchHost host;
    constexpr int TICKS_PER_BOARD = 40;
    int64_t ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Board> board = BusyBoard(host);
        state.ResumeTiming();
        for (int k = 0; k < TICKS_PER_BOARD; ++k) {
            board->Tick();
        }
        ticks += TICKS_PER_BOARD;
        state.PauseTiming();
        board.reset();
        state.ResumeTiming();
    }
    state.counters["ticks/s"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
    // Inverting the rate gives seconds per tick: 400 ticks in 0.002 s come out as 0.000005.
    state.counters["us/tick"] = benchmark::Counter(static_cast<double>(ticks),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                   benchmark::Counter::OneK::kIs1000);
}

} // namespace

BENCHMARK(RulesTick)->Unit(benchmark::kMicrosecond);
