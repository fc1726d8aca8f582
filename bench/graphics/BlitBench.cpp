// Our blitters beside SDL2 (SDL_BlitSurface, SDL_FillRect) and pixman (pixman_image_composite32) doing
// the same work on a 640 x 480 frame at 16 and 32 bits; after the run a table gives the ratios.
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DisplayDevice.h"
#include "framework/graphics/Graphics.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Kivo;

namespace {

// Runs the same drawing cases through three blitters and prints their times in one table. Shared
// pixels and positions come from function-local statics; Ours, Sdl and Pix each hold a 640 x 480
// target and turn the shared pixels into their own sprite form before the timed loop starts.
// Register names each case by operation, depth and blitter, and RatioReporter takes these names
// apart again to put the three times on one row. Registration must come before the run in main,
// and a new case needs a version for all three.
constexpr int FRAME_W = 640, FRAME_H = 480;

// Straight-alpha framework pixels of a w x h sprite: an opaque core, a soft edge ramping over
// `edge` pixels, and transparent corners.
std::vector<uint32_t> MakeSprite(int size, double core, double edge, bool glow) {
    std::vector<uint32_t> p(size_t(size) * size);
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double r = std::hypot(x - c, y - c);
            // Alpha falls linearly from the core radius to core + edge, both in pixels from the
            // centre. For size 50, core 19 and edge 6, a pixel 22 away has t = 0.5 and alpha 128;
            // the clamp keeps the inside at 255 and the outside at 0.
            const double t = std::clamp((r - core) / edge, 0.0, 1.0);
            const int a = int(std::lround(255 * (1 - t)));
            const int red = glow ? 255 : 40 + x * 4, green = glow ? 200 : 90 + y * 3, blue = glow ? 90 : 200;
            p[size_t(y) * size + x] = Color(red, green, blue, a).ToPixel();
        }
    }
    return p;
}

struct Sprites {
    std::vector<uint32_t> alpha = MakeSprite(50, 19, 6, false);     // soft 50 x 50
    std::vector<uint32_t> particle = MakeSprite(8, 1.5, 2.5, true); // additive 8 x 8
    std::vector<uint32_t> glow50 = MakeSprite(50, 10, 15, true);    // additive 50 x 50
    std::vector<uint32_t> keyed = [] {                              // opaque with holes
        // An edge of 0.01 is nearly a hard cut; the loop then forces every pixel to fully opaque
        // or to 0, since a colour key knows no partial alpha.
        std::vector<uint32_t> p = MakeSprite(50, 22, 0.01, false);
        for (uint32_t& v : p) {
            v = (v >> 24) < 128 ? 0 : v | 0xFF000000u;
        }
        return p;
    }();
    std::vector<uint32_t> stretch = MakeSprite(110, 45, 8, false);
};
const Sprites& TheSprites() {
    // Built on the first call and shared by the cases that need it. They ask for it before their
    // loops, so building it isn't timed.
    static const Sprites s;
    return s;
}

// Fixed positions for the frame: 72 sprites and 200 particles.
struct FrameLayout {
    std::vector<std::pair<int, int>> sprites, particles;
    FrameLayout() {
        std::mt19937 rng(1);
        for (int i = 0; i < 72; ++i) {
            // Twelve columns by six rows; steps of 52 and 78 keep the 50-pixel sprites apart, and
            // the last ends at 626, 450, inside the frame.
            sprites.push_back({(i % 12) * 52 + 4, (i / 12) * 78 + 10});
        }
        for (int i = 0; i < 200; ++i) {
            // Braces fix the order, x drawn before y, and std::mt19937 gives the same sequence for
            // a given seed everywhere, so each run has the same layout. The modulus leaves room
            // for the 8-pixel particle, so nothing is clipped.
            particles.push_back({int(rng() % (FRAME_W - 8)), int(rng() % (FRAME_H - 8))});
        }
    }
};
const FrameLayout& Layout() {
    static const FrameLayout l;
    return l;
}

// --- ours

struct Ours {
    // The device is declared first because screen is built from its address; members are destroyed
    // in reverse, so it also goes last.
    DisplayDevice device;
    std::shared_ptr<DisplaySurface> frame;
    DDImage screen{&device};
    Graphics g{nullptr};

    explicit Ours(int bits)
        : device(bits == 16 ? DisplayFormat::RGB565() : DisplayFormat::XRGB8888()),
          frame(std::make_shared<DisplaySurface>(FRAME_W, FRAME_H, bits)) {
        screen.SetSurface(frame);
        // g starts out on a null image and is replaced here, once screen has its surface to draw
        // on.
        g = Graphics(&screen);
        g.SetColor(Color(20, 30, 40));
        g.FillRect(0, 0, FRAME_W, FRAME_H);
    }
    std::unique_ptr<MemoryImage> Image(const std::vector<uint32_t>& p, int size) {
        auto image = std::make_unique<MemoryImage>();
        image->SetBits(p.data(), size, size);
        return image;
    }
};

void OursAlpha(benchmark::State& state, int bits) {
    Ours o(bits);
    auto sprite = o.Image(TheSprites().alpha, 50);
    for (auto _ : state) {
        o.g.DrawImage(sprite.get(), 100, 100);
        benchmark::ClobberMemory();
    }
}

// size must be 8 or 50: any value other than 8 selects the 50 x 50 glow, and Image passes size on
// as both width and height of those pixels.
void OursAdditive(benchmark::State& state, int bits, int size) {
    Ours o(bits);
    auto sprite = o.Image(size == 8 ? TheSprites().particle : TheSprites().glow50, size);
    o.g.SetDrawMode(DRAWMODE_ADDITIVE);
    o.g.SetColor(Color(0, 0, 0));
    o.g.FillRect(0, 0, FRAME_W, FRAME_H);
    for (auto _ : state) {
        o.g.DrawImage(sprite.get(), 100, 100);
        benchmark::ClobberMemory();
    }
}

void OursKeyed(benchmark::State& state, int bits) {
    Ours o(bits);
    DDImage sprite(&o.device);
    sprite.SetBits(TheSprites().keyed.data(), 50, 50);
    if (!sprite.GenerateSurface()) {
        state.SkipWithError("no surface");
        return;
    }
    for (auto _ : state) {
        o.g.DrawImage(&sprite, 100, 100);
        benchmark::ClobberMemory();
    }
}

void OursStretch(benchmark::State& state, int bits) {
    Ours o(bits);
    auto sprite = o.Image(TheSprites().stretch, 110);
    for (auto _ : state) {
        // The whole 110-pixel source is stretched to 300, about 2.73 times, and from 50, 50 the
        // result ends at 350, inside the frame.
        o.g.DrawImage(sprite.get(), Rect(50, 50, 300, 300), Rect(0, 0, 110, 110));
        benchmark::ClobberMemory();
    }
}

void OursFill(benchmark::State& state, int bits) {
    Ours o(bits);
    for (auto _ : state) {
        o.g.FillRect(0, 0, FRAME_W, FRAME_H);
        benchmark::ClobberMemory();
    }
}

void OursFrame(benchmark::State& state, int bits) {
    Ours o(bits);
    auto sprite = o.Image(TheSprites().alpha, 50);
    auto particle = o.Image(TheSprites().particle, 8);
    const FrameLayout& l = Layout();
    for (auto _ : state) {
        // The previous pass ended in additive mode; without this the fill would add to the old
        // frame instead of replacing it.
        o.g.SetDrawMode(DRAWMODE_NORMAL);
        o.g.FillRect(0, 0, FRAME_W, FRAME_H);
        for (auto [x, y] : l.sprites) {
            o.g.DrawImage(sprite.get(), x, y);
        }
        o.g.SetDrawMode(DRAWMODE_ADDITIVE);
        for (auto [x, y] : l.particles) {
            o.g.DrawImage(particle.get(), x, y);
        }
        benchmark::ClobberMemory();
    }
}

// --- SDL2

struct Sdl {
    SDL_Surface* frame;
    explicit Sdl(int bits) {
        frame = SDL_CreateRGBSurfaceWithFormat(0, FRAME_W, FRAME_H, bits,
                                               bits == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888);
        SDL_FillRect(frame, nullptr, SDL_MapRGB(frame->format, 20, 30, 40));
    }
    ~Sdl() { SDL_FreeSurface(frame); }
    // A straight-alpha ARGB surface of framework pixels.
    static SDL_Surface* Image(const std::vector<uint32_t>& p, int size, SDL_BlendMode mode, bool rle) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
        auto* out = static_cast<uint32_t*>(s->pixels);
        // Copies straight through without looking at the pitch, which works because a row of
        // 32-bit pixels needs no padding.
        for (size_t i = 0; i < p.size(); ++i) {
            const Color c = Color::FromPixel(p[i]);
            out[i] =
                uint32_t(c.alpha) << 24 | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | uint32_t(c.blue);
        }
        SDL_SetSurfaceBlendMode(s, mode);
        // RLE comes after the pixels are written: once it is on, SDL requires a surface to be
        // locked before its pixels are touched.
        SDL_SetSurfaceRLE(s, rle ? 1 : 0);
        return s;
    }
    // Both fills treat the frame as one run of pixels: 640 pixels of 2 or 4 bytes fill a row
    // exactly, so there is no padding between rows.
    void Clear() {
        // Plain stores: SDL_FillRect streams past the cache, which would penalise the blits after it.
        if (frame->format->BitsPerPixel == 16) {
            std::fill_n(static_cast<uint16_t*>(frame->pixels), FRAME_W * FRAME_H, uint16_t(0x10A5));
        } else {
            std::fill_n(static_cast<uint32_t*>(frame->pixels), FRAME_W * FRAME_H, 0x141E28u);
        }
    }
};

void SdlBlit(benchmark::State& state, int bits, const std::vector<uint32_t>& p, int size, SDL_BlendMode mode,
             bool rle) {
    Sdl s(bits);
    SDL_Surface* sprite = Sdl::Image(p, size, mode, rle);
    for (auto _ : state) {
        // Made anew in each pass because SDL writes the clipped rectangle back into it.
        SDL_Rect to{100, 100, size, size};
        SDL_BlitSurface(sprite, nullptr, s.frame, &to);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(sprite);
}

void SdlAlpha(benchmark::State& state, int bits) {
    SdlBlit(state, bits, TheSprites().alpha, 50, SDL_BLENDMODE_BLEND, true);
}

void SdlAdditive(benchmark::State& state, int bits, int size) {
    SdlBlit(state, bits, size == 8 ? TheSprites().particle : TheSprites().glow50, size, SDL_BLENDMODE_ADD,
            false);
}

void SdlKeyed(benchmark::State& state, int bits) {
    Sdl s(bits);
    SDL_Surface* argb = Sdl::Image(TheSprites().keyed, 50, SDL_BLENDMODE_NONE, false);
    // The key is compared with pixels in the frame's format, so the conversion comes first. Holes
    // are 0 before and after it, while the opaque pixels keep a blue of about 200 and can't match
    // key 0.
    SDL_Surface* sprite = SDL_ConvertSurface(argb, s.frame->format, 0);
    SDL_SetColorKey(sprite, SDL_TRUE, 0);
    for (auto _ : state) {
        SDL_Rect to{100, 100, 50, 50};
        SDL_BlitSurface(sprite, nullptr, s.frame, &to);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(sprite);
    SDL_FreeSurface(argb);
}

void SdlStretch(benchmark::State& state, int bits) {
    Sdl s(bits);
    SDL_Surface* sprite = Sdl::Image(TheSprites().stretch, 110, SDL_BLENDMODE_BLEND, false);
    for (auto _ : state) {
        SDL_Rect to{50, 50, 300, 300};
        SDL_BlitScaled(sprite, nullptr, s.frame, &to);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(sprite);
}

void SdlFill(benchmark::State& state, int bits) {
    Sdl s(bits);
    const Uint32 color = SDL_MapRGB(s.frame->format, 20, 30, 40);
    for (auto _ : state) {
        SDL_FillRect(s.frame, nullptr, color);
        benchmark::ClobberMemory();
    }
}

void SdlFrame(benchmark::State& state, int bits) {
    Sdl s(bits);
    SDL_Surface* sprite = Sdl::Image(TheSprites().alpha, 50, SDL_BLENDMODE_BLEND, true);
    SDL_Surface* particle = Sdl::Image(TheSprites().particle, 8, SDL_BLENDMODE_ADD, false);
    const FrameLayout& l = Layout();
    for (auto _ : state) {
        s.Clear();
        for (auto [x, y] : l.sprites) {
            SDL_Rect to{x, y, 50, 50};
            SDL_BlitSurface(sprite, nullptr, s.frame, &to);
        }
        for (auto [x, y] : l.particles) {
            SDL_Rect to{x, y, 8, 8};
            SDL_BlitSurface(particle, nullptr, s.frame, &to);
        }
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(sprite);
    SDL_FreeSurface(particle);
}

// --- pixman

struct Pix {
    std::vector<uint32_t> memory;
    pixman_image_t* frame;
    explicit Pix(int bits) : memory(FRAME_W * FRAME_H) {
        frame = pixman_image_create_bits(bits == 16 ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8, FRAME_W, FRAME_H,
                                         memory.data(), FRAME_W * bits / 8);
        Clear();
    }
    // pixman doesn't own the pixels it is given; memory is destroyed after this body, so the image
    // never outlives them.
    ~Pix() { pixman_image_unref(frame); }
    void Clear() {
        const int bits = PIXMAN_FORMAT_BPP(pixman_image_get_format(frame));
        // pixman_fill takes its stride in 32-bit words, unlike the bytes given at creation: 320 at
        // 16 bits, 640 at 32.
        pixman_fill(memory.data(), FRAME_W * bits / 8 / 4, bits, 0, 0, FRAME_W, FRAME_H,
                    bits == 16 ? 0x10A5 : 0x141E28);
    }
    // Premultiplied a8r8g8b8 of framework pixels.
    static pixman_image_t* Image(const std::vector<uint32_t>& p, int size, std::vector<uint32_t>& store) {
        // The returned image points into store, so the caller must keep it alive and unresized
        // until the image is unreferenced.
        store.resize(p.size());
        for (size_t i = 0; i < p.size(); ++i) {
            const Color c = Color::FromPixel(p[i]);
            // pixman's operators expect colour already multiplied by alpha. Adding 127 rounds to
            // nearest: 200 at alpha 128 gives 25727 / 255 = 100.
            const auto pm = [&](int v) { return uint32_t((v * c.alpha + 127) / 255); };
            store[i] = uint32_t(c.alpha) << 24 | pm(c.red) << 16 | pm(c.green) << 8 | pm(c.blue);
        }
        return pixman_image_create_bits(PIXMAN_a8r8g8b8, size, size, store.data(), size * 4);
    }
};

void PixComposite(benchmark::State& state, int bits, const std::vector<uint32_t>& p, int size,
                  pixman_op_t op) {
    Pix x(bits);
    std::vector<uint32_t> store;
    pixman_image_t* sprite = Pix::Image(p, size, store);
    for (auto _ : state) {
        pixman_image_composite32(op, sprite, nullptr, x.frame, 0, 0, 0, 0, 100, 100, size, size);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(sprite);
}

void PixAlpha(benchmark::State& state, int bits) {
    PixComposite(state, bits, TheSprites().alpha, 50, PIXMAN_OP_OVER);
}

void PixAdditive(benchmark::State& state, int bits, int size) {
    PixComposite(state, bits, size == 8 ? TheSprites().particle : TheSprites().glow50, size, PIXMAN_OP_ADD);
}

// Alpha is only 0 or 255 here, so OVER either keeps the frame's pixel or replaces it, which
// matches a colour key's effect.
void PixKeyed(benchmark::State& state, int bits) {
    PixComposite(state, bits, TheSprites().keyed, 50, PIXMAN_OP_OVER);
}

void PixStretch(benchmark::State& state, int bits) {
    Pix x(bits);
    std::vector<uint32_t> store;
    pixman_image_t* sprite = Pix::Image(TheSprites().stretch, 110, store);
    pixman_transform_t t;
    // The transform maps frame coordinates back to the sprite, so the factor is source over
    // target, about 0.367, rather than 2.73.
    pixman_transform_init_scale(&t, pixman_double_to_fixed(110.0 / 300), pixman_double_to_fixed(110.0 / 300));
    pixman_image_set_transform(sprite, &t);
    // pixman samples the nearest pixel unless told otherwise.
    pixman_image_set_filter(sprite, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, sprite, nullptr, x.frame, 0, 0, 0, 0, 50, 50, 300, 300);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(sprite);
}

void PixFill(benchmark::State& state, int bits) {
    Pix x(bits);
    // Channels are 16 bits wide, so each byte is doubled: 20 is 0x14 and becomes 0x1414, which
    // keeps full scale at 0xFFFF.
    pixman_color_t c{0x1414, 0x1E1E, 0x2828, 0xFFFF};
    pixman_image_t* solid = pixman_image_create_solid_fill(&c);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, solid, nullptr, x.frame, 0, 0, 0, 0, 0, 0, FRAME_W, FRAME_H);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(solid);
}

void PixFrame(benchmark::State& state, int bits) {
    Pix x(bits);
    std::vector<uint32_t> s1, s2;
    pixman_image_t* sprite = Pix::Image(TheSprites().alpha, 50, s1);
    pixman_image_t* particle = Pix::Image(TheSprites().particle, 8, s2);
    const FrameLayout& l = Layout();
    for (auto _ : state) {
        x.Clear();
        for (auto [px, py] : l.sprites) {
            pixman_image_composite32(PIXMAN_OP_OVER, sprite, nullptr, x.frame, 0, 0, 0, 0, px, py, 50, 50);
        }
        for (auto [px, py] : l.particles) {
            pixman_image_composite32(PIXMAN_OP_ADD, particle, nullptr, x.frame, 0, 0, 0, 0, px, py, 8, 8);
        }
        benchmark::ClobberMemory();
    }
    pixman_image_unref(sprite);
    pixman_image_unref(particle);
}

// Registers one case for us and both peers, at both depths.
template <typename O, typename S, typename P> void Register(const std::string& name, O ours, S sdl, P pix) {
    for (int bits : {16, 32}) {
        const std::string base = name + "/" + std::to_string(bits) + "/";
        // The lambdas capture by value because they run after this function has returned. Names
        // look like alpha50/16/ours, and RatioReporter relies on the blitter being the part after
        // the last slash.
        benchmark::RegisterBenchmark((base + "ours").c_str(), [=](benchmark::State& s) { ours(s, bits); });
        benchmark::RegisterBenchmark((base + "SDL2").c_str(), [=](benchmark::State& s) { sdl(s, bits); });
        benchmark::RegisterBenchmark((base + "pixman").c_str(), [=](benchmark::State& s) { pix(s, bits); });
    }
}

// Prints the usual console output and, at the end, each case's times side by side (the median when
// the run has repetitions).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration || median) {
                std::string name = run.run_name.function_name;
                // For alpha50/16/ours the key is alpha50/16 and the rest picks the slot; anything
                // other than ours or SDL2 counts as pixman.
                const size_t cut = name.rfind('/');
                Entry& e = table[name.substr(0, cut)];
                double& slot = name.substr(cut + 1) == "ours"   ? e.ours
                               : name.substr(cut + 1) == "SDL2" ? e.sdl
                                                                : e.pix;
                // A single run fills the slot directly; with repetitions the separate runs are
                // passed over and only the median is stored.
                if (median || run.repetitions <= 1) {
                    // The table is in microseconds. Any other unit is taken as nanoseconds, so
                    // 1500 becomes 1.5.
                    slot = run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMicrosecond ? 1 : 1e-3);
                }
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-22s %11s %11s %11s %12s %12s\n", "case (us)", "ours", "SDL2", "pixman", "ours/SDL2",
                    "ours/pixman");
        // The map is sorted by name, so rows follow that order and not the order of registration.
        // A blitter that was filtered out keeps 0, and a ratio over it prints as inf or nan.
        for (const auto& [name, e] : table) {
            std::printf("%-22s %11.3f %11.3f %11.3f %12.3f %12.3f\n", name.c_str(), e.ours, e.sdl, e.pix,
                        e.ours / e.sdl, e.ours / e.pix);
        }
    }

private:
    struct Entry {
        double ours = 0, sdl = 0, pix = 0;
    };
    std::map<std::string, Entry> table;
};

} // namespace

int main(int argc, char** argv) {
    Register("alpha50", OursAlpha, SdlAlpha, PixAlpha);
    // Register passes only state and depth, so small lambdas fix the size.
    Register(
        "additive8", [](benchmark::State& s, int b) { OursAdditive(s, b, 8); },
        [](benchmark::State& s, int b) { SdlAdditive(s, b, 8); },
        [](benchmark::State& s, int b) { PixAdditive(s, b, 8); });
    Register(
        "additive50", [](benchmark::State& s, int b) { OursAdditive(s, b, 50); },
        [](benchmark::State& s, int b) { SdlAdditive(s, b, 50); },
        [](benchmark::State& s, int b) { PixAdditive(s, b, 50); });
    Register("keyed50", OursKeyed, SdlKeyed, PixKeyed);
    Register("stretch110to300", OursStretch, SdlStretch, PixStretch);
    Register("fill640x480", OursFill, SdlFill, PixFill);
    Register("frame72+200", OursFrame, SdlFrame, PixFrame);
    benchmark::Initialize(&argc, argv);
    benchmark::SetDefaultTimeUnit(benchmark::kMicrosecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
