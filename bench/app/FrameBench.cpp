// One frame of a busy board screen: a full-screen widget that draws an opaque background, 72 alpha
// sprites of 50 x 50 and 200 additive particles, repainted through the widget manager and presented
// through the display's streaming texture, at 32 and 16 bits. The same scene drawn with SDL's own
// surface blitter (and presented the same way) runs beside it as the peer.
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace Kivo;

namespace {

// Times a full repaint of a 640 x 480 scene, whole and in its separate steps, at two colour
// depths. Three generators compute the pixels and two functions place the sprites and particles;
// the widget scene and the SDL peer both read these, so the two draw the same picture. Frame
// brings up window, display, manager and scene and takes them down in a fixed order for the first
// three benchmarks, while the texture and peer benchmarks drive SDL directly. Setup stays outside
// the timed loops.
constexpr int SPRITES = 72;
constexpr int PARTICLES = 200;
constexpr int SPRITE_SIZE = 50;
constexpr int PARTICLE_SIZE = 8;

// A lit sphere: opaque centre, translucent rim, transparent corners.
std::vector<uint32_t> SpritePixels() {
    std::vector<uint32_t> pixels(SPRITE_SIZE * SPRITE_SIZE);
    for (int y = 0; y < SPRITE_SIZE; ++y) {
        for (int x = 0; x < SPRITE_SIZE; ++x) {
            // Distance from the centre is scaled so that 1.0 is 25 pixels out. Inside 0.7 the
            // sphere is solid, and from there alpha falls linearly to 0: d = 0.85 gives 255 * 0.15
            // / 0.3, about 127. The corners lie near 1.39, so they get 0.
            const double d = std::hypot(x - 24.5, y - 24.5) / 25.0;
            const int alpha = d >= 1.0 ? 0 : d < 0.7 ? 255 : int(255 * (1.0 - d) / 0.3);
            pixels[size_t(y * SPRITE_SIZE + x)] = Color(40 + x * 4, 200 - y * 3, 120, alpha).ToPixel();
        }
    }
    return pixels;
}

std::vector<uint32_t> ParticlePixels() {
    std::vector<uint32_t> pixels(PARTICLE_SIZE * PARTICLE_SIZE);
    for (int y = 0; y < PARTICLE_SIZE; ++y) {
        for (int x = 0; x < PARTICLE_SIZE; ++x) {
            // The four centre pixels lie 0.71 from the middle and get 120 - 21 = 99; the corners
            // lie 4.95 away, where 120 - 148 is negative, so the clamp turns them black. Alpha can
            // stay 255 because black adds nothing in additive mode.
            const int v = std::max(0, 120 - int(std::hypot(x - 3.5, y - 3.5) * 30));
            pixels[size_t(y * PARTICLE_SIZE + x)] = Color(v, v / 2, v / 4, 255).ToPixel();
        }
    }
    return pixels;
}

std::vector<uint32_t> BackgroundPixels() {
    std::vector<uint32_t> pixels(640 * 480);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            pixels[size_t(y * 640 + x)] = Color(x / 3, y / 2, (x + y) / 5).ToPixel();
        }
    }
    return pixels;
}

SDL_Point SpriteAt(int i) {
    // Nine columns by eight rows, with integer division picking the row. Steps of 60 and 55 exceed
    // the sprite size, so sprites don't overlap, and the last one, i = 71, lands at 520, 405 and
    // still ends inside the frame.
    return SDL_Point{40 + i % 9 * 60, 20 + i / 9 * 55};
}
SDL_Point ParticleAt(int i) {
    // Repeatable scatter without a random generator. The moduli keep x at 629 or less and y at 469
    // or less, so an 8-pixel particle is never clipped.
    return SDL_Point{(i * 97) % 630, (i * 61) % 470};
}

// A window on SDL's dummy driver unless a real one was asked for.
SDL_Window* OpenWindow() {
    // SDL reads this variable when video starts, so it has to be set before SDL_InitSubSystem; a
    // value already in the environment is left alone.
    if (std::getenv("SDL_VIDEODRIVER") == nullptr) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return nullptr;
    }
    return SDL_CreateWindow("bench", 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
}

class BoardScene : public Widget {
public:
    BoardScene(DDInterface& display) : background(&display) {
        SetBounds(0, 0, 640, 480);
        const auto bg = BackgroundPixels();
        background.SetBits(bg.data(), 640, 480);
        // An opaque loaded image has a surface, so the device copies it.
        (void)background.GenerateSurface();
        const auto s = SpritePixels();
        sprite.SetBits(s.data(), SPRITE_SIZE, SPRITE_SIZE);
        const auto p = ParticlePixels();
        particle.SetBits(p.data(), PARTICLE_SIZE, PARTICLE_SIZE);
    }
    void Draw(Graphics& g) override {
        g.DrawImage(&background, 0, 0);
        for (int i = 0; i < SPRITES; ++i) {
            g.DrawImage(&sprite, SpriteAt(i).x, SpriteAt(i).y);
        }
        g.SetDrawMode(DRAWMODE_ADDITIVE);
        for (int i = 0; i < PARTICLES; ++i) {
            g.DrawImage(&particle, ParticleAt(i).x, ParticleAt(i).y);
        }
        // Puts the mode back so that whatever is painted next through the same Graphics is not
        // added to the frame.
        g.SetDrawMode(DRAWMODE_NORMAL);
    }
    DDImage background;
    MemoryImage sprite;
    MemoryImage particle;
};

struct Frame {
    // Members initialise in declaration order, so OpenWindow has started SDL video before the
    // display is constructed. A failed window or device doesn't throw: ok ends up false, and the
    // benchmarks test it before their loops.
    explicit Frame(int depth) : window(OpenWindow()), display(640, 480), manager(nullptr) {
        display.SetColorDepth(depth);
        ok = window != nullptr && display.InitDevice(window, true) == DDInterface::RESULT_OK;
        manager.Resize(640, 480);
        manager.SetScreenImage(display.GetScreenImage());
        scene = std::make_unique<BoardScene>(display);
        manager.AddWidget(scene.get());
    }
    ~Frame() {
        // The manager was given a bare pointer, so the scene is taken out before it is freed. The
        // device is released by hand because the display member is destroyed only after this body,
        // when the window is already gone.
        manager.RemoveWidget(scene.get());
        scene.reset();
        display.ReleaseDevice();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Window* window;
    DDInterface display;
    WidgetManager manager;
    std::unique_ptr<BoardScene> scene;
    bool ok = false;
};

void BM_Frame(benchmark::State& state) {
    Frame frame(int(state.range(0)));
    if (!frame.ok) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        // Marks the scene for repainting in each pass; otherwise DrawScreen would have no dirty
        // widget to draw after the first.
        frame.scene->MarkDirty();
        benchmark::DoNotOptimize(frame.manager.DrawScreen());
        benchmark::DoNotOptimize(frame.display.Present());
    }
}
BENCHMARK(BM_Frame)->Arg(32)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_DrawScreenOnly(benchmark::State& state) {
    Frame frame(int(state.range(0)));
    if (!frame.ok) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        frame.scene->MarkDirty();
        benchmark::DoNotOptimize(frame.manager.DrawScreen());
    }
}
BENCHMARK(BM_DrawScreenOnly)->Arg(32)->Arg(16)->Unit(benchmark::kMicrosecond);

// No widget is marked or drawn in this loop, so each pass presents the same unchanged screen
// image.
void BM_PresentOnly(benchmark::State& state) {
    Frame frame(int(state.range(0)));
    if (!frame.ok) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(frame.display.Present());
    }
}
BENCHMARK(BM_PresentOnly)->Arg(32)->Arg(16)->Unit(benchmark::kMicrosecond);

// Only the streaming-texture upload of the frame: what Present costs when the window's renderer
// draws the texture on a graphics card (the dummy and Xvfb drivers render it in software).
void BM_TextureUploadOnly(benchmark::State& state) {
    const int depth = int(state.range(0));
    SDL_Window* window = OpenWindow();
    SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (renderer == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    const Uint32 format = depth == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
    SDL_Texture* texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, 640, 480);
    std::vector<uint8_t> frame(size_t(640 * 480 * depth / 8), 0x5A);
    for (auto _ : state) {
        benchmark::DoNotOptimize(SDL_UpdateTexture(texture, nullptr, frame.data(), 640 * depth / 8));
    }
    // A texture belongs to its renderer, and destroying the renderer frees it too, so the texture
    // has to go first.
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_TextureUploadOnly)->Arg(32)->Arg(16)->Unit(benchmark::kMicrosecond);

// The peer: the same scene with SDL surfaces and SDL_BlitSurface, uploaded and presented the same way.
void BM_PeerSdlBlitFrame(benchmark::State& state) {
    const int depth = int(state.range(0));
    SDL_Window* window = OpenWindow();
    SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (renderer == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    const Uint32 format = depth == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
    SDL_Texture* texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, 640, 480);
    SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, depth, format);
    auto bgPixels = BackgroundPixels();
    auto spritePixels = SpritePixels();
    auto particlePixels = ParticlePixels();
    // Framework pixels are red, green, blue, alpha bytes in memory.
    SDL_Surface* bg32 =
        SDL_CreateRGBSurfaceWithFormatFrom(bgPixels.data(), 640, 480, 32, 640 * 4, SDL_PIXELFORMAT_ABGR8888);
    // Converted once to the screen's format so that the full-screen blit in the loop needs no
    // pixel conversion.
    SDL_Surface* background = SDL_ConvertSurfaceFormat(bg32, format, 0);
    // This surface and the particle's use the vectors' memory without copying it, so the vectors
    // must outlive them; freeing the surfaces leaves that memory alone.
    SDL_Surface* sprite = SDL_CreateRGBSurfaceWithFormatFrom(spritePixels.data(), SPRITE_SIZE, SPRITE_SIZE,
                                                             32, SPRITE_SIZE * 4, SDL_PIXELFORMAT_ABGR8888);
    SDL_Surface* particle = SDL_CreateRGBSurfaceWithFormatFrom(
        particlePixels.data(), PARTICLE_SIZE, PARTICLE_SIZE, 32, PARTICLE_SIZE * 4, SDL_PIXELFORMAT_ABGR8888);
    SDL_SetSurfaceBlendMode(sprite, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceBlendMode(particle, SDL_BLENDMODE_ADD);
    for (auto _ : state) {
        SDL_BlitSurface(background, nullptr, screen, nullptr);
        for (int i = 0; i < SPRITES; ++i) {
            // SDL_BlitSurface ignores the width and height here and takes the sprite's size, but
            // it writes the clipped rectangle back, so each blit gets a fresh one.
            SDL_Rect at{SpriteAt(i).x, SpriteAt(i).y, 0, 0};
            SDL_BlitSurface(sprite, nullptr, screen, &at);
        }
        for (int i = 0; i < PARTICLES; ++i) {
            SDL_Rect at{ParticleAt(i).x, ParticleAt(i).y, 0, 0};
            SDL_BlitSurface(particle, nullptr, screen, &at);
        }
        SDL_UpdateTexture(texture, nullptr, screen->pixels, screen->pitch);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
    for (SDL_Surface* s : {screen, bg32, background, sprite, particle}) {
        SDL_FreeSurface(s);
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_PeerSdlBlitFrame)->Arg(32)->Arg(16)->Unit(benchmark::kMicrosecond);

} // namespace
