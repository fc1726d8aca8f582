// Cost of the vortex behind the board: drawing the full funnel into a 640 x 480 display surface at
// 16 and 32 bits, beside the same segments filled as polygons by the framework's PolyFill, as
// triangles by SDL2's software renderer (SDL_RenderGeometry) and as triangles by pixman
// (pixman_composite_triangles, which anti-aliases its edges); and one tick of its swirls.
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DisplayDevice.h"
#include "framework/graphics/Graphics.h"
#include "game/app/MoltrixApp.h"
#include "game/board/VortexSwirl.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Measures several ways of painting one and the same funnel shape, and the cost of advancing it. A
// single application serves the whole run; SettledVortex builds a vortex on it and steps it
// forward, and Segments turns the rings into plain quads. OursFunnel draws the live vortex, while
// the PolyFill, SDL2 and pixman versions take the quads before their timed loops and repaint them
// on each pass. These four read the pixel depth from the benchmark argument; VortexTick has no
// surface and takes none.
constexpr int FRAME_W = 640, FRAME_H = 480;
constexpr int SETTLE_TICKS = 300; // after the prewarm, so that the funnel is as it is in play

// The application keeps its settings in a folder of its own for the run.
struct BenchApp {
    BenchApp() {
        std::string pattern = (std::filesystem::temp_directory_path() / "moltrix-bench-XXXXXX").string();
        // mkdtemp replaces the X's inside the string's own buffer, so pattern has to be a writable
        // string.
        home = ::mkdtemp(pattern.data());
        // Set before the application is made, so that the variable is already in place while its
        // constructor runs.
        setenv("MOLTRIX_HOME", home.c_str(), 1);
        app = std::make_unique<MoltrixApp>();
        // A fixed seed starts the application's random source from the same state on every run.
        app->random.Seed(3);
    }
    ~BenchApp() {
        // Members are destroyed after this body, so without the explicit reset the folder would
        // vanish while the application still existed.
        app.reset();
        std::filesystem::remove_all(home);
    }
    std::filesystem::path home;
    std::unique_ptr<MoltrixApp> app;
};

MoltrixApp& TheApp() {
    // Built on the first call and shared by the benchmarks that follow; its destructor removes the
    // folder at program exit.
    static BenchApp bench;
    return *bench.app;
}

std::unique_ptr<Vortex> SettledVortex() {
    auto vortex = std::make_unique<Vortex>(TheApp());
    for (int tick = 0; tick < SETTLE_TICKS; ++tick) {
        vortex->Update(false);
    }
    return vortex;
}

// The four corners of every band segment, outer ring first, as the funnel draws them.
std::vector<std::array<FPoint, 4>> Segments(const Vortex& vortex) {
    std::vector<std::array<FPoint, 4>> segments;
    // The previous ring that was not skipped. The first ring only fills this in, so n drawn rings
    // give (n - 1) * RING_POINTS segments, and none or one gives an empty list. Skipping a
    // carrying swirl joins the rings on either side of it.
    const VortexSwirl* inner = nullptr;
    for (const auto& swirl : vortex.swirls) {
        if (swirl->carrying) {
            continue;
        }
        if (inner != nullptr) {
            for (int k = 0; k < VortexSwirl::RING_POINTS; ++k) {
                const int next = (k + 1) % VortexSwirl::RING_POINTS;
                // The corners run round the edge of the quad, which lets the callers use it as a
                // polygon or split it along the diagonal from corner 0 to corner 2. The modulo
                // above closes the ring by joining the last point to the first.
                segments.push_back(
                    {swirl->RingPoint(k, vortex.rotation), swirl->RingPoint(next, vortex.rotation),
                     inner->RingPoint(next, vortex.rotation), inner->RingPoint(k, vortex.rotation)});
            }
        }
        inner = swirl.get();
    }
    return segments;
}

struct Screen {
    explicit Screen(int bits)
        : device(bits == 16 ? Kivo::DisplayFormat::RGB565() : Kivo::DisplayFormat::XRGB8888()),
          frame(std::make_shared<Kivo::DisplaySurface>(FRAME_W, FRAME_H, bits)) {
        screen.SetSurface(frame);
    }
    // Declared first because screen is initialised with its address; for the same reason a Screen
    // has to stay where it was built.
    Kivo::DisplayDevice device;
    std::shared_ptr<Kivo::DisplaySurface> frame;
    Kivo::DDImage screen{&device};
};

void OursFunnel(benchmark::State& state) {
    Screen s(static_cast<int>(state.range(0)));
    std::unique_ptr<Vortex> vortex = SettledVortex();
    Kivo::Graphics g(&s.screen);
    for (auto _ : state) {
        vortex->Draw(g);
        benchmark::ClobberMemory();
    }
    state.counters["segments"] = static_cast<double>(Segments(*vortex).size());
}

void PolyFillFunnel(benchmark::State& state) {
    Screen s(static_cast<int>(state.range(0)));
    // The temporary vortex lives until the end of this statement, and the segments hold points by
    // value, so nothing refers to it afterwards.
    const auto segments = Segments(*SettledVortex());
    Kivo::Graphics g(&s.screen);
    // PolyFill takes whole-number points, so fractions are cut off: 10.9 becomes 10.
    auto point = [](FPoint p) { return Kivo::Point(static_cast<int>(p.x), static_cast<int>(p.y)); };
    for (auto _ : state) {
        for (size_t k = 0; k < segments.size(); ++k) {
            const auto& q = segments[k];
            g.SetColor(k % 2 == 0 ? Kivo::Color(120, 60, 200) : Kivo::Color(100, 50, 170));
            const Kivo::Point quad[4] = {point(q[0]), point(q[1]), point(q[2]), point(q[3])};
            g.PolyFill(quad, 4);
        }
        benchmark::ClobberMemory();
    }
}

void SdlFunnel(benchmark::State& state) {
    const int bits = static_cast<int>(state.range(0));
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(
        0, FRAME_W, FRAME_H, bits, bits == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(frame);
    const auto segments = Segments(*SettledVortex());
    std::vector<SDL_Vertex> vertices;
    for (size_t k = 0; k < segments.size(); ++k) {
        const auto& q = segments[k];
        const SDL_Color color = k % 2 == 0 ? SDL_Color{120, 60, 200, 255} : SDL_Color{100, 50, 170, 255};
        // Two triangles per quad, 0-1-2 and 0-2-3, sharing a diagonal. One call then draws the
        // funnel from six vertices per segment.
        for (int corner : {0, 1, 2, 0, 2, 3}) {
            vertices.push_back(
                {{q[static_cast<size_t>(corner)].x, q[static_cast<size_t>(corner)].y}, color, {0, 0}});
        }
    }
    for (auto _ : state) {
        SDL_RenderGeometry(renderer, nullptr, vertices.data(), static_cast<int>(vertices.size()), nullptr, 0);
        // SDL2 may queue render commands; the flush makes the drawing happen inside the timed
        // pass.
        SDL_RenderFlush(renderer);
        benchmark::ClobberMemory();
    }
    // The renderer draws into the surface, so it goes first.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(frame);
}

void PixmanFunnel(benchmark::State& state) {
    const int bits = static_cast<int>(state.range(0));
    // One 32-bit word per pixel at both depths. The stride is 2560 bytes either way, so at 16 bits
    // the pixels fill the first 1280 bytes of each row.
    std::vector<uint32_t> store(static_cast<size_t>(FRAME_W * FRAME_H));
    pixman_image_t* frame = pixman_image_create_bits(bits == 16 ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8, FRAME_W,
                                                     FRAME_H, store.data(), FRAME_W * 4);
    // pixman colours have 16 bits per channel, and multiplying by 257 maps 255 to 65535; 120
    // becomes 30840.
    const pixman_color_t light{120 * 257, 60 * 257, 200 * 257, 0xFFFF};
    const pixman_color_t dark{100 * 257, 50 * 257, 170 * 257, 0xFFFF};
    pixman_image_t* solids[2] = {pixman_image_create_solid_fill(&light),
                                 pixman_image_create_solid_fill(&dark)};
    const auto segments = Segments(*SettledVortex());
    std::vector<pixman_triangle_t> triangles;
    for (const auto& q : segments) {
        auto fixed = [](FPoint p) {
            return pixman_point_fixed_t{pixman_double_to_fixed(p.x), pixman_double_to_fixed(p.y)};
        };
        triangles.push_back({fixed(q[0]), fixed(q[1]), fixed(q[2])});
        triangles.push_back({fixed(q[0]), fixed(q[2]), fixed(q[3])});
    }
    for (auto _ : state) {
        for (size_t k = 0; k < segments.size(); ++k) {
            // Triangles 2k and 2k + 1 belong to segment k. Each segment needs its own call because
            // the source colour alternates from one to the next.
            pixman_composite_triangles(PIXMAN_OP_SRC, solids[k % 2], frame, PIXMAN_a8, 0, 0, 0, 0, 2,
                                       &triangles[2 * k]);
        }
        benchmark::ClobberMemory();
    }
    pixman_image_unref(solids[0]);
    pixman_image_unref(solids[1]);
    pixman_image_unref(frame);
}

void VortexTick(benchmark::State& state) {
    std::unique_ptr<Vortex> vortex = SettledVortex();
    for (auto _ : state) {
        // The same vortex keeps advancing through the iterations, so the count below is the one it
        // has after the last update.
        vortex->Update(false);
    }
    state.counters["swirls"] = static_cast<double>(vortex->swirls.size());
}

} // namespace

// Each Arg registers a separate run, and the benchmark reads the value back through state.range(0)
// as the depth.
BENCHMARK(OursFunnel)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(PolyFillFunnel)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(SdlFunnel)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(PixmanFunnel)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(VortexTick)->Unit(benchmark::kMicrosecond);
