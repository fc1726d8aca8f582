// The game itself, headless on SDL's dummy drivers with the generated data: the busiest board frame
// (a real-time level with 60 atoms, three molecules dissolving, a full vortex, 200 grid sparks, the
// mascot talking and a tooltip) through DrawScreen alone and with Present, at 32 and 16 bits; one
// tick of the board (rules, effects, vortex, mascot) without drawing; and the processor time a
// paused game and the idle main menu take per second of the real loop.
#include "AppDriver.h"

#include "framework/graphics/DDInterface.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/HyperlinkWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/MoltrixApp.h"
#include "game/board/BoardLayout.h"
#include "game/board/BoardWidget.h"
#include "game/board/PlayFieldWidget.h"
#include "game/screens/MainMenuScreen.h"
#include "game/screens/TitleScreen.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

using namespace Kivo;
using namespace Kivo::Testing;

namespace {

// The game with its own user folder and the build's data; fatal errors end the benchmark.
class BenchGame : public MoltrixApp {
public:
    explicit BenchGame(int depth) {
        std::string pattern = (std::filesystem::temp_directory_path() / "moltrix-bench-XXXXXX").string();
        home = ::mkdtemp(pattern.data());
        setenv("MOLTRIX_HOME", home.c_str(), 1);
        setenv("MOLTRIX_DATA", MOLTRIX_BUILD_DATA, 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        colorDepth = depth;
    }
    ~BenchGame() override {
        Shutdown(); // writes the high scores while their folder is still there
        std::filesystem::remove_all(home);
    }
    void ShowFatalError(const std::string& text) override { failed = text; }
    void ExitProcess(int) override {}

    std::filesystem::path home;
    std::string failed;
};

// The game reached as a player does: title, menu, and unless `button` is none the doors opening onto
// the game it starts.
class Session {
public:
    Session(int depth, std::optional<MenuButton> button, AppDriver::ClockMode mode)
        : app(depth), driver(app, mode) {
        ok = driver.Start() && driver.RunUntilLoaded() &&
             driver.RunUntil([this] { return app.titleScreen->playOffered; }, 1000);
        if (!ok) {
            return;
        }
        const HyperlinkWidget& link = *app.titleScreen->playLink;
        driver.Click(link.x + link.width / 2, link.y + link.height / 2);
        ok = RunUntilMenuArrived();
        if (!ok || !button) {
            return;
        }
        const ButtonWidget* b = Menu()->Button(*button);
        driver.Click(b->x + b->width / 2, b->y + b->height / 2);
        ok = driver.RunUntil([this] { return app.menuScreen == nullptr && app.board != nullptr; }, 1000) &&
             driver.RunUntil([this] { return app.board->Rules().Field().gridLit; }, 2000);
        if (ok) {
            app.board->Rules().Field().hintShown.fill(1);
        }
    }
    MainMenuScreen* Menu() const { return dynamic_cast<MainMenuScreen*>(app.menuScreen.get()); }
    bool RunUntilMenuArrived() {
        const bool arrived =
            driver.RunUntil([this] { return Menu() != nullptr && Menu()->stage.alpha == 255; }, 1500);
        driver.RunTicks(2);
        return arrived;
    }

    // The busiest moment of a real-time level, set up through the rules' own operations.
    void MakeBusy() {
        BoardWidget& widget = *app.board;
        PlayField& field = widget.Rules().Field();
        widget.mascot->Say(MASCOT_ATOMIC_BOMB);
        (void)driver.RunUntil([&] { return widget.mascot->Speaking(); }, 300);
        while (!field.atoms.Empty()) {
            field.SendToVortex(field.atoms.Get(0));
        }
        // Twelve cells make three squares of one kind each; the other 60 mix four kinds.
        auto squareKind = [](int x, int y) {
            return x <= 1 && y <= 1                         ? 4
                   : (x >= 4 && x <= 5 && y >= 3 && y <= 4) ? 5
                   : (x >= 7 && y >= 6)                     ? 6
                                                            : -1;
        };
        for (int x = 0; x < GRID_COLUMNS; ++x) {
            for (int y = 0; y < GRID_ROWS; ++y) {
                const int kind = squareKind(x, y);
                Atom* atom = field.CreateAtom(kind >= 0 ? kind : (x + 2 * y) % 4, true);
                atom->PlaceAt(x, y, false);
                atom->arriving = false;
                atom->fadeIn = 255;
            }
        }
        field.SetAllLights(LIGHT_FULL);
        (void)field.CheckMolecules();
        // The vortex carries a dozen more atoms down its funnel.
        for (int k = 0; k < 12; ++k) {
            Atom* atom = field.CreateAtom(k % 6, true);
            field.SendToVortex(atom);
        }
        field.particles.clear();
        for (int k = 0; k < 50; ++k) {
            field.LaunchSparks(k % GRID_COLUMNS, k % GRID_ROWS, 1, 255, 1, false);
        }
        driver.MoveMouse(GEIGER_REGION.x + 20, GEIGER_REGION.y + 20);
        driver.RunTicks(1);
    }

    BenchGame app;
    AppDriver driver;
    bool ok = false;
};

void BusyFrame(benchmark::State& state, bool present) {
    Session session(int(state.range(0)), MenuButton::Action, AppDriver::ClockMode::Virtual);
    if (!session.ok) {
        state.SkipWithError(("no game: " + session.app.failed).c_str());
        return;
    }
    session.MakeBusy();
    BoardWidget& widget = *session.app.board;
    const PlayField& field = widget.Rules().Field();
    state.counters["atoms"] = double(field.atoms.Count());
    state.counters["dissolving"] = double(field.dissolving.size());
    state.counters["sparks"] = double(field.particles.size());
    state.counters["swirls"] = double(widget.vortex.swirls.size());
    state.counters["effects"] = double(widget.effects.size());
    state.counters["talking"] = widget.mascot->Speaking() ? 1 : 0;
    state.counters["tooltip"] = widget.tooltipText.empty() ? 0 : 1;
    WidgetManager& manager = *session.app.widgetManager;
    for (auto _ : state) {
        widget.MarkDirty();
        benchmark::DoNotOptimize(manager.DrawScreen());
        if (present) {
            benchmark::DoNotOptimize(session.app.display->Present());
        }
    }
}

void BM_BusyBoardDrawScreen(benchmark::State& state) {
    BusyFrame(state, false);
}
BENCHMARK(BM_BusyBoardDrawScreen)->Arg(32)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_BusyBoardDrawScreenAndPresent(benchmark::State& state) {
    BusyFrame(state, true);
}
BENCHMARK(BM_BusyBoardDrawScreenAndPresent)->Arg(32)->Arg(16)->Unit(benchmark::kMicrosecond);

// One tick of the board widget: the rules' steps with the screen's effect, vortex and mascot steps.
// The busy moment is set up again every TICKS_PER_SCENE ticks, outside the timing.
void BM_BusyBoardTick(benchmark::State& state) {
    Session session(32, MenuButton::Action, AppDriver::ClockMode::Virtual);
    if (!session.ok) {
        state.SkipWithError(("no game: " + session.app.failed).c_str());
        return;
    }
    constexpr int TICKS_PER_SCENE = 100;
    int ticks = TICKS_PER_SCENE;
    for (auto _ : state) {
        if (ticks == TICKS_PER_SCENE) {
            state.PauseTiming();
            session.MakeBusy();
            ticks = 0;
            state.ResumeTiming();
        }
        session.app.board->Update();
        ++ticks;
    }
}
BENCHMARK(BM_BusyBoardTick)->Unit(benchmark::kMicrosecond);

double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The real loop on the real clock for one second per iteration; reports the processor time used
// as a share of one core and the frames drawn per second.
void IdleCost(benchmark::State& state, Session& session) {
    double cpu = 0;
    int draws = 0;
    int seconds = 0;
    for (auto _ : state) {
        const double start = ProcessSeconds();
        const int drawn = session.app.drawCount;
        session.driver.RunTicks(100);
        cpu += ProcessSeconds() - start;
        draws += session.app.drawCount - drawn;
        ++seconds;
    }
    state.counters["cpu_percent"] = 100 * cpu / seconds;
    state.counters["frames_per_s"] = double(draws) / seconds;
}

void BM_IdlePausedGame(benchmark::State& state) {
    Session session(32, MenuButton::Strategy, AppDriver::ClockMode::Real);
    if (!session.ok) {
        state.SkipWithError(("no game: " + session.app.failed).c_str());
        return;
    }
    session.driver.MoveMouse(400, 240);
    session.driver.PressKey(' ');
    session.driver.RunTicks(50);
    if (!session.app.board->FieldWidget().Paused()) {
        state.SkipWithError("the game did not pause");
        return;
    }
    IdleCost(state, session);
}
BENCHMARK(BM_IdlePausedGame)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_IdleMainMenu(benchmark::State& state) {
    Session session(32, std::nullopt, AppDriver::ClockMode::Real);
    if (!session.ok) {
        state.SkipWithError(("no menu: " + session.app.failed).c_str());
        return;
    }
    session.driver.MoveMouse(600, 460);
    session.driver.RunTicks(50);
    IdleCost(state, session);
}
BENCHMARK(BM_IdleMainMenu)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
