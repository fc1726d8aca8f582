// Cost of the route preview that runs on every mouse move, on an empty grid and in a maze.
#include "game/board/Board.h"
#include "game/board/RandomSource.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

class BenchHost : public GameHost {
public:
    RandomSource& Random() override { return random; }
    int GameType() const override { return GAMETYPE_STRATEGY; }
    bool ExpertMode() const override { return false; }
    RandomSource random{1};
};

void Put(PlayField& field, int x, int y) {
    Atom* atom = field.CreateAtom(0, true);
    atom->PlaceAt(x, y, true);
    atom->arriving = false;
}

void RunPreview(benchmark::State& state, const std::vector<std::string>& rows, GridCell to,
                GridCell from = {0, 0}) {
    BenchHost host;
    Board board(host);
    PlayField& field = board.Field();
    for (int y = 0; y < GRID_ROWS; ++y) {
        for (int x = 0; x < GRID_COLUMNS; ++x) {
            if (rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#') {
                Put(field, x, y);
            }
        }
    }
    Put(field, from.x, from.y);
    bool shown = false;
    for (auto _ : state) {
        shown = field.pathFinder.PreviewRoute(from.x, from.y, to.x, to.y);
        benchmark::DoNotOptimize(shown);
    }
    state.counters["visits"] = field.pathFinder.visits;
    state.counters["cost"] = field.pathFinder.bestCost;
    state.counters["shown"] = shown;
}

void EmptyCornerToCorner(benchmark::State& state) {
    RunPreview(state, std::vector<std::string>(GRID_ROWS, "........."), {8, 7});
}

// A crowded grid whose free cells form a winding corridor with side pockets.
void CrowdedMaze(benchmark::State& state) {
    RunPreview(state,
               {
                   "..#...#..",
                   "#.#.#.#.#",
                   "..#.#...#",
                   ".##.###.#",
                   "....#...#",
                   "###.#.###",
                   "....#....",
                   ".####.##.",
               },
               {8, 7});
}

// A half-full grid with scattered atoms: many routes of similar cost.
void ScatteredHalfFull(benchmark::State& state) {
    RunPreview(state,
               {
                   "..#..#...",
                   ".#..#..#.",
                   "...#..#..",
                   "#.#...#.#",
                   "..#.#....",
                   ".#...#.#.",
                   "...#..#..",
                   ".#..#....",
               },
               {8, 7});
}

// The grid with the most cells examined among 20000 random grids of every density.
void WorstOfRandomGrids(benchmark::State& state) {
    RunPreview(state,
               {
                   "........#",
                   "##.#.....",
                   "..##.....",
                   "#..#.#...",
                   "#..##....",
                   ".....#...",
                   "#..#..##.",
                   ".###.....",
               },
               {1, 2});
}

} // namespace

BENCHMARK(EmptyCornerToCorner)->Unit(benchmark::kMicrosecond);
BENCHMARK(CrowdedMaze)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScatteredHalfFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(WorstOfRandomGrids)->Unit(benchmark::kMicrosecond);
