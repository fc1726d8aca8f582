// Our blitters beside SDL2 (SDL_BlitSurface, SDL_FillRect, its software renderer for rotation) and
// pixman (pixman_image_composite32) doing the same work on a 640 x 480 frame at 16 and 32 bits; after
// the run a table gives the ratios.
#include "framework/fonts/ImageFont.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DisplayDevice.h"
#include "framework/graphics/Graphics.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Kivo;

namespace {

// Times the same drawing jobs done by three sides and prints them next to each other. Ours, Sdl
// and Pix each own one frame, and the functions with those prefixes convert the shared pictures to
// their side's format before the timed loop, then repeat only the drawing. Register ties the
// matching functions together under names such as alpha50/16/ours, and RatioReporter splits those
// names again to fill one table row per case and depth. Sprites, positions, tints and text come
// from common helpers, so a change there affects the sides together.
constexpr int FRAME_W = 640, FRAME_H = 480;

// Straight-alpha framework pixels of a w x h picture: an opaque core, a soft edge ramping over
// `edge` pixels, and transparent corners; `kind` shifts the colours (the board's atom kinds).
std::vector<uint32_t> MakePicture(int w, int h, double core, double edge, bool glow, int kind = 0) {
    std::vector<uint32_t> p(size_t(w) * h);
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double r = std::hypot(x - cx, y - cy);
            // Zero inside the core, one beyond the edge, and a straight ramp between. With core 19
            // and edge 6, a pixel 22 from the centre gets t = 0.5 and alpha 128, and one at 25 or
            // more gets alpha 0.
            const double t = std::clamp((r - core) / edge, 0.0, 1.0);
            const int a = int(std::lround(255 * (1 - t)));
            // The remainder keeps the channel within 0 to 255 by wrapping: x = 49 with kind 11
            // gives 643, which becomes 131. A glow has one flat colour, so only its alpha varies.
            const int red = glow ? 255 : (40 + x * 4 + kind * 37) % 256;
            const int green = glow ? 200 : (90 + y * 3 + kind * 71) % 256;
            const int blue = glow ? 90 : (200 + kind * 53) % 256;
            p[size_t(y) * w + x] = Color(red, green, blue, a).ToPixel();
        }
    }
    return p;
}

std::vector<uint32_t> MakeSprite(int size, double core, double edge, bool glow, int kind = 0) {
    return MakePicture(size, size, core, edge, glow, kind);
}

// A glyph sheet of 95 cells of 9 x 14, white with antialiased-looking edges.
constexpr int GLYPH_W = 9, GLYPH_H = 14, GLYPHS = 95;
std::vector<uint32_t> MakeGlyphSheet() {
    std::vector<uint32_t> p(size_t(GLYPHS) * GLYPH_W * GLYPH_H);
    for (int y = 0; y < GLYPH_H; ++y) {
        for (int x = 0; x < GLYPHS * GLYPH_W; ++x) {
            const int cx = x % GLYPH_W;
            // The border of each cell is transparent, so neighbouring glyphs never touch. 7x + 3y
            // is divisible by three exactly when x is, and cells are 9 wide, so the
            // half-transparent pixels form columns 3 and 6 of every cell.
            const uint32_t a = (cx == 0 || cx == GLYPH_W - 1 || y == 0 || y == GLYPH_H - 1) ? 0
                               : (x * 7 + y * 3) % 3 == 0                                   ? 128
                                                                                            : 255;
            p[size_t(y) * GLYPHS * GLYPH_W + x] = a << 24 | 0xFFFFFF;
        }
    }
    return p;
}

// Source pictures shared by the three sides, kept as straight-alpha framework pixels. Each side
// makes its own converted copy and leaves these unchanged.
struct Sprites {
    std::vector<uint32_t> alpha = MakeSprite(50, 19, 6, false);     // soft 50 x 50
    std::vector<uint32_t> particle = MakeSprite(8, 1.5, 2.5, true); // additive 8 x 8
    std::vector<uint32_t> glow50 = MakeSprite(50, 10, 15, true);    // additive 50 x 50
    std::vector<uint32_t> keyed = [] {                              // opaque with holes
        std::vector<uint32_t> p = MakeSprite(50, 22, 0.01, false);
        for (uint32_t& v : p) {
            // Leaves just two sorts of pixel: wholly zero below alpha 128, fully opaque otherwise.
            // SdlKeyed relies on the holes being zero in their colour channels too, because it
            // uses 0 as its key.
            v = (v >> 24) < 128 ? 0 : v | 0xFF000000u;
        }
        return p;
    }();
    std::vector<uint32_t> stretch = MakeSprite(110, 45, 8, false);
    std::vector<uint32_t> overlay = MakePicture(FRAME_W, FRAME_H, 150, 120, false); // a translucent screen
    std::vector<uint32_t> glyphs = MakeGlyphSheet();
    std::vector<std::vector<uint32_t>> kinds = [] {
        std::vector<std::vector<uint32_t>> k;
        for (int i = 0; i < 12; ++i) {
            // Core and edge change with the kind as well as the colours, so the kinds differ in
            // their share of soft pixels. Kind 5 has core 18 and edge 7.
            k.push_back(MakeSprite(50, 17 + i % 4, 5 + i % 3, false, i));
        }
        return k;
    }();
};
// Built on the first call. The benchmarks make their first call before the timed loop, so
// generating the pictures is not charged to a case.
const Sprites& TheSprites() {
    static const Sprites s;
    return s;
}

// Fixed positions for the frame: 72 sprites and 200 particles.
struct FrameLayout {
    std::vector<std::pair<int, int>> sprites, particles;
    FrameLayout() {
        // The standard fixes the output of mt19937 for a given seed, so the particles land in the
        // same places on every platform.
        std::mt19937 rng(1);
        for (int i = 0; i < 72; ++i) {
            // Twelve columns by six rows. The last sprite, i = 71, starts at (576, 400) and ends
            // at (626, 450), so all 72 lie inside the frame and need no clipping.
            sprites.push_back({(i % 12) * 52 + 4, (i / 12) * 78 + 10});
        }
        for (int i = 0; i < 200; ++i) {
            // The range leaves room for the 8 x 8 particle: x is at most 631, so its right edge
            // stays within 640. The braces evaluate left to right, so x takes the first number and
            // y the second.
            particles.push_back({int(rng() % (FRAME_W - 8)), int(rng() % (FRAME_H - 8))});
        }
    }
};
const FrameLayout& Layout() {
    static const FrameLayout l;
    return l;
}

// The board-like frame: atoms of 12 kinds on a 12 x 6 grid, every other kind tinted, a 40-character
// line of text, particles, two atoms stretched to 64 x 64 and one rotated.
const std::string TEXT_LINE = "The quick brown fox jumps over 12 lazy d";
// The line is 40 cells of 9 pixels, so it spans x from 20 to 380. The SDL2 and pixman boards put
// the top of the cells at TEXT_Y - 10 = 450, and their 14 rows end at 464.
constexpr int TEXT_X = 20, TEXT_Y = 460;
const Color TEXT_COLOR(255, 220, 120);
constexpr double ROTATION = 0.5; // radians

// White stands for no tint: SdlBoard and PixBoard compare against it, while OursBoard tests for an
// odd kind, so the two rules have to agree. Kind 5 gives (200, 180, 178). The formulas stay within
// 0 to 255 for the twelve kinds in use.
Color KindTint(int kind) {
    return kind % 2 == 0 ? Color::White : Color((kind * 40) % 256, 255 - kind * 15, 128 + kind * 10);
}

// --- ours

struct Ours {
    // Has to come before screen, which is initialised with its address. The object must therefore
    // stay where it was built.
    DisplayDevice device;
    std::shared_ptr<DisplaySurface> frame;
    DDImage screen{&device};
    Graphics g{nullptr};

    explicit Ours(int bits)
        : device(bits == 16 ? DisplayFormat::RGB565() : DisplayFormat::XRGB8888()),
          frame(std::make_shared<DisplaySurface>(FRAME_W, FRAME_H, bits)) {
        screen.SetSurface(frame);
        // g starts out on a null target because screen has no surface until the line above; from
        // here on it draws into frame.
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

// Draws at one spot without clearing in between, so each pass blends onto the result of the last
// and the loop holds nothing but the blit.
void OursAlpha(benchmark::State& state, int bits) {
    Ours o(bits);
    auto sprite = o.Image(TheSprites().alpha, 50);
    for (auto _ : state) {
        o.g.DrawImage(sprite.get(), 100, 100);
        benchmark::ClobberMemory();
    }
}

void OursAdditive(benchmark::State& state, int bits, int size) {
    Ours o(bits);
    // The size picks the picture as well as its dimensions: 8 means the particle, and other values
    // take the 50 x 50 glow, so 50 is the only other size that fits.
    auto sprite = o.Image(size == 8 ? TheSprites().particle : TheSprites().glow50, size);
    o.g.SetDrawMode(DRAWMODE_ADDITIVE);
    o.g.SetColor(Color(0, 0, 0));
    o.g.FillRect(0, 0, FRAME_W, FRAME_H);
    for (auto _ : state) {
        o.g.DrawImage(sprite.get(), 100, 100);
        benchmark::ClobberMemory();
    }
}

// Mode decides both the blend and the source, soft sprite or glow. SdlTinted and PixTinted make
// the same choice, which keeps the three comparable.
void OursTinted(benchmark::State& state, int bits, const Color& tint, int mode) {
    Ours o(bits);
    auto sprite = o.Image(mode == DRAWMODE_NORMAL ? TheSprites().alpha : TheSprites().glow50, 50);
    if (mode == DRAWMODE_ADDITIVE) {
        o.g.SetColor(Color(0, 0, 0));
        o.g.FillRect(0, 0, FRAME_W, FRAME_H);
    }
    o.g.SetDrawMode(mode);
    o.g.SetColorizeImages(true);
    // Fills and tinted images use the same current colour, so the tint is set last, after the
    // black fill above has used it.
    o.g.SetColor(tint);
    for (auto _ : state) {
        o.g.DrawImage(sprite.get(), 100, 100);
        benchmark::ClobberMemory();
    }
}

void OursKeyed(benchmark::State& state, int bits) {
    Ours o(bits);
    DDImage sprite(&o.device);
    sprite.SetBits(TheSprites().keyed.data(), 50, 50);
    // The surface is made before the loop, so the timing covers drawing from it. If that fails,
    // the case is reported as an error and returns without entering the loop.
    if (!sprite.GenerateSurface()) {
        state.SkipWithError("no surface");
        return;
    }
    for (auto _ : state) {
        o.g.DrawImage(&sprite, 100, 100);
        benchmark::ClobberMemory();
    }
}

// Only 110 and 50 are valid, because the callers use the same number as the side of the picture
// they read from the returned pixels.
const std::vector<uint32_t>& StretchSource(int from) {
    return from == 110 ? TheSprites().stretch : TheSprites().alpha;
}

// Graphics always asks for the filtered stretch; the nearest-neighbour one is asked of the image.
void OursStretch(benchmark::State& state, int bits, int from, int to, bool fast) {
    Ours o(bits);
    auto sprite = o.Image(StretchSource(from), from);
    for (auto _ : state) {
        // Both branches map the whole source onto a square at (50, 50). The largest target is 300,
        // which ends at 350 and stays inside the frame.
        if (fast) {
            o.screen.StretchBlt(*sprite, Rect(50, 50, to, to), FRect(0, 0, from, from), Color::White,
                                DRAWMODE_NORMAL, true);
        } else {
            o.g.DrawImage(sprite.get(), Rect(50, 50, to, to), Rect(0, 0, from, from));
        }
        benchmark::ClobberMemory();
    }
}

// A new translucent full-screen image drawn once: its display copy and run table are made first.
void OursFirstDraw(benchmark::State& state, int bits) {
    Ours o(bits);
    // Image handles squares only, so it is used here just to make the object, and the next line
    // gives it the real 640 x 480 pixels.
    auto image = o.Image(TheSprites().overlay, 0);
    image->SetBits(TheSprites().overlay.data(), FRAME_W, FRAME_H);
    for (auto _ : state) {
        // Marks the pixels as changed on every pass. Without it, passes after the first could
        // reuse what the first had prepared, and the case would time a plain repeated draw.
        image->BitsChanged();
        o.g.DrawImage(image.get(), 0, 0);
        benchmark::ClobberMemory();
    }
}

// The fill colour is the (20, 30, 40) left by the constructor, the same one that SdlFill and
// PixFill use.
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
        // The previous pass ended in additive mode, so normal mode has to come back before the
        // background and sprites are drawn.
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

// A one-layer image font over the glyph sheet, cells in character order from the space.
std::unique_ptr<ImageFont> MakeFont() {
    std::string pattern = (std::filesystem::temp_directory_path() / "moltrix-blitbench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        return nullptr;
    }
    // Taken after mkdtemp has put the real folder name into pattern.
    const std::filesystem::path folder = pattern;
    std::string chars, widths;
    // Codes 32 to 126, the 95 printable ASCII characters, in the order of the sheet's cells. Each
    // one adds a name to chars and a width to widths, so the two lists stay the same length.
    for (int c = 32; c < 32 + GLYPHS; ++c) {
        // Each character quoted; the quote itself in double quotes, the backslash escaped.
        chars += c == '\'' ? " \"'\"" : c == '\\' ? " '\\\\'" : " '";
        // For an ordinary character the line above has written only the opening quote; the
        // character and the closing quote follow here, so A becomes 'A'. The two special ones are
        // already complete.
        if (c != '\'' && c != '\\') {
            chars.push_back(char(c));
            chars.push_back('\'');
        }
        widths.append(" ").append(std::to_string(GLYPH_W));
    }
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before ImageFont opens it.
    std::ofstream(folder / "font.txt")
        << "SetDefaultPointSize 12;\n"
        << "Define Chars (" << chars << ");\n"
        << "CreateHorzSpanRectList Rects (0 0 0 " << GLYPH_H << ") (" << widths << ");\n"
        << "CreateLayer Main; LayerSetImage Main 'sheet';\n"
        << "LayerSetImageMap Main Chars Rects; LayerSetCharWidths Main Chars (" << widths
        << ");\nLayerSetAscent Main 11;\n";
    FontEnvironment env;
    env.showFatalError = [](const std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); };
    // Ignores the requested path and hands back the generated sheet, so the name sheet in the font
    // text needs no image file on disk.
    env.loadImage = [](const std::filesystem::path&, const std::string&) -> std::unique_ptr<Image> {
        auto image = std::make_unique<MemoryImage>();
        image->SetBits(TheSprites().glyphs.data(), GLYPHS * GLYPH_W, GLYPH_H);
        return image;
    };
    auto font = std::make_unique<ImageFont>(env, folder / "font.txt");
    // The folder goes as soon as the font is built, so nothing may read from it after the
    // constructor.
    std::filesystem::remove_all(folder);
    return font;
}

void OursBoard(benchmark::State& state, int bits) {
    Ours o(bits);
    std::vector<std::unique_ptr<MemoryImage>> kinds;
    for (const auto& k : TheSprites().kinds) {
        kinds.push_back(o.Image(k, 50));
    }
    auto particle = o.Image(TheSprites().particle, 8);
    auto font = MakeFont();
    // Forty characters of 9 pixels make 360. Another width would mean that the font text was not
    // read as intended, and the case would then draw something different from its peers.
    if (font == nullptr || font->StringWidth(TEXT_LINE) != 40 * GLYPH_W) {
        state.SkipWithError("no font");
        return;
    }
    const FrameLayout& l = Layout();
    for (auto _ : state) {
        // Each pass ends in additive mode with other colours in use, so mode, tinting and colour
        // are put back before the background fill.
        o.g.SetDrawMode(DRAWMODE_NORMAL);
        o.g.SetColorizeImages(false);
        o.g.SetColor(Color(20, 30, 40));
        o.g.FillRect(0, 0, FRAME_W, FRAME_H);
        for (size_t i = 0; i < l.sprites.size(); ++i) {
            // The grid has twelve columns, so each column shows a single kind and the tint
            // switches on and off from one sprite to the next.
            const int kind = int(i % 12);
            o.g.SetColorizeImages(kind % 2 != 0);
            o.g.SetColor(KindTint(kind));
            o.g.DrawImage(kinds[kind].get(), l.sprites[i].first, l.sprites[i].second);
        }
        // The last sprite, i = 71, is kind 11 and tinted, so tinting is still on at this point and
        // would colour the stretched and rotated atoms.
        o.g.SetColorizeImages(false);
        o.g.DrawImage(kinds[0].get(), Rect(100, 380, 64, 64), Rect(0, 0, 50, 50));
        o.g.DrawImage(kinds[5].get(), Rect(180, 380, 64, 64), Rect(0, 0, 50, 50));
        o.g.DrawImageRotated(kinds[3].get(), 300, 390, ROTATION);
        font->DrawString(o.g, TEXT_X, TEXT_Y, TEXT_LINE, TEXT_COLOR, o.g.GetClipRect());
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
        // RGB888 in SDL2 is a 32-bit pixel with an unused top byte, the counterpart of XRGB8888 on
        // our side.
        frame = SDL_CreateRGBSurfaceWithFormat(0, FRAME_W, FRAME_H, bits,
                                               bits == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888);
        SDL_FillRect(frame, nullptr, SDL_MapRGB(frame->format, 20, 30, 40));
    }
    ~Sdl() { SDL_FreeSurface(frame); }
    // A straight-alpha ARGB surface of framework pixels.
    static SDL_Surface* Image(const std::vector<uint32_t>& p, int size, SDL_BlendMode mode, bool rle) {
        return Picture(p, size, size, mode, rle);
    }
    static SDL_Surface* Picture(const std::vector<uint32_t>& p, int w, int h, SDL_BlendMode mode, bool rle) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        auto* out = static_cast<uint32_t*>(s->pixels);
        // Writes the pixels as one run, which needs p to hold exactly w * h of them and rows
        // without padding; at four bytes a pixel the rows have none. Going through Color keeps the
        // result independent of how the framework packs its pixels.
        for (size_t i = 0; i < p.size(); ++i) {
            const Color c = Color::FromPixel(p[i]);
            out[i] =
                uint32_t(c.alpha) << 24 | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | uint32_t(c.blue);
        }
        SDL_SetSurfaceBlendMode(s, mode);
        // Comes after the pixels are written, since a run-length surface is encoded when it is
        // blitted and its pixels may then no longer be touched directly.
        SDL_SetSurfaceRLE(s, rle ? 1 : 0);
        return s;
    }
    // Treats the frame as a single run of pixels. That works because 640 pixels take 1280 or 2560
    // bytes, both multiples of four, so SDL2 adds no padding to the rows.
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
        // Made anew on each pass because SDL_BlitSurface writes the clipped rectangle back into
        // it.
        SDL_Rect to{100, 100, size, size};
        SDL_BlitSurface(sprite, nullptr, s.frame, &to);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(sprite);
}

void SdlAlpha(benchmark::State& state, int bits) {
    // Run-length encoding lets SDL2 step over the transparent corners instead of testing each
    // pixel.
    SdlBlit(state, bits, TheSprites().alpha, 50, SDL_BLENDMODE_BLEND, true);
}

void SdlAdditive(benchmark::State& state, int bits, int size) {
    SdlBlit(state, bits, size == 8 ? TheSprites().particle : TheSprites().glow50, size, SDL_BLENDMODE_ADD,
            false);
}

void SdlTinted(benchmark::State& state, int bits, const Color& tint, int mode) {
    Sdl s(bits);
    const bool normal = mode == DRAWMODE_NORMAL;
    SDL_Surface* sprite = Sdl::Image(normal ? TheSprites().alpha : TheSprites().glow50, 50,
                                     normal ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_ADD, false);
    if (!normal) {
        SDL_FillRect(s.frame, nullptr, 0);
    }
    // The colour and alpha factors are stored on the sprite and multiplied in during every blit,
    // so they are set once outside the loop. The faded tint has alpha 128, about half strength.
    SDL_SetSurfaceColorMod(sprite, Uint8(tint.red), Uint8(tint.green), Uint8(tint.blue));
    SDL_SetSurfaceAlphaMod(sprite, Uint8(tint.alpha));
    for (auto _ : state) {
        SDL_Rect to{100, 100, 50, 50};
        SDL_BlitSurface(sprite, nullptr, s.frame, &to);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(sprite);
}

void SdlKeyed(benchmark::State& state, int bits) {
    Sdl s(bits);
    SDL_Surface* argb = Sdl::Image(TheSprites().keyed, 50, SDL_BLENDMODE_NONE, false);
    // The frame format has no alpha, so after conversion the holes can be told apart only by their
    // value. They become 0, the key set below, while the constant blue of 200 keeps opaque pixels
    // from matching it.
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

// SDL2's scaled blit is nearest-neighbour.
void SdlStretch(benchmark::State& state, int bits, int from, int to) {
    Sdl s(bits);
    SDL_Surface* sprite = Sdl::Image(StretchSource(from), from, SDL_BLENDMODE_BLEND, false);
    for (auto _ : state) {
        SDL_Rect to_rect{50, 50, to, to};
        SDL_BlitScaled(sprite, nullptr, s.frame, &to_rect);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(sprite);
}

// The plain (not run-length) alpha blit of the same full-screen image.
void SdlFirstDraw(benchmark::State& state, int bits) {
    Sdl s(bits);
    // The conversion to an SDL2 surface is done here, outside the loop. The timed part is the blit
    // alone, whereas OursFirstDraw also pays for its preparation; the ratio should be read with
    // that in mind.
    SDL_Surface* image = Sdl::Picture(TheSprites().overlay, FRAME_W, FRAME_H, SDL_BLENDMODE_BLEND, false);
    for (auto _ : state) {
        SDL_BlitSurface(image, nullptr, s.frame, nullptr);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(image);
}

void SdlFill(benchmark::State& state, int bits) {
    Sdl s(bits);
    const Uint32 color = SDL_MapRGB(s.frame->format, 20, 30, 40);
    for (auto _ : state) {
        SDL_FillRect(s.frame, nullptr, color);
        benchmark::ClobberMemory();
    }
}

// Same order as OursFrame: background, 72 blended sprites, then 200 additive particles. Both
// surfaces are made beforehand.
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

void SdlBoard(benchmark::State& state, int bits) {
    Sdl s(bits);
    std::vector<SDL_Surface*> kinds;
    for (size_t k = 0; k < TheSprites().kinds.size(); ++k) {
        const Color tint = KindTint(int(k));
        const bool tinted = tint != Color::White;
        // Run-length blits cannot modulate, so only the untinted kinds get them.
        kinds.push_back(Sdl::Image(TheSprites().kinds[k], 50, SDL_BLENDMODE_BLEND, !tinted));
        // White leaves the pixels as they are, so setting it on the untinted kinds changes
        // nothing.
        SDL_SetSurfaceColorMod(kinds.back(), Uint8(tint.red), Uint8(tint.green), Uint8(tint.blue));
    }
    SDL_Surface* particle = Sdl::Image(TheSprites().particle, 8, SDL_BLENDMODE_ADD, false);
    SDL_Surface* sheet =
        Sdl::Picture(TheSprites().glyphs, GLYPHS * GLYPH_W, GLYPH_H, SDL_BLENDMODE_BLEND, false);
    // The glyphs are white, so multiplying by the text colour gives exactly that colour and leaves
    // the edge alpha alone.
    SDL_SetSurfaceColorMod(sheet, Uint8(TEXT_COLOR.red), Uint8(TEXT_COLOR.green), Uint8(TEXT_COLOR.blue));
    // Rotation needs the software renderer drawing into the frame.
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(s.frame);
    SDL_Surface* plain = Sdl::Image(TheSprites().kinds[3], 50, SDL_BLENDMODE_BLEND, false);
    SDL_Texture* rotated = renderer ? SDL_CreateTextureFromSurface(renderer, plain) : nullptr;
    // Also covers a renderer that could not be made, since rotated is then null as well. The
    // function goes on to the clean-up below, which tests both pointers before destroying them.
    if (rotated == nullptr) {
        state.SkipWithError("no software renderer");
    } else {
        SDL_SetTextureBlendMode(rotated, SDL_BLENDMODE_BLEND);
        const FrameLayout& l = Layout();
        for (auto _ : state) {
            s.Clear();
            for (size_t i = 0; i < l.sprites.size(); ++i) {
                SDL_Rect to{l.sprites[i].first, l.sprites[i].second, 50, 50};
                SDL_BlitSurface(kinds[i % 12], nullptr, s.frame, &to);
            }
            SDL_Rect big1{100, 380, 64, 64}, big2{180, 380, 64, 64};
            SDL_BlitScaled(kinds[0], nullptr, s.frame, &big1);
            SDL_BlitScaled(kinds[5], nullptr, s.frame, &big2);
            const SDL_Rect turn{300, 390, 50, 50};
            // SDL2 wants degrees, so 0.5 radians becomes about 28.65. The null centre turns the
            // sprite about the middle of its box, (325, 415), which is also the centre PixBoard
            // uses.
            SDL_RenderCopyEx(renderer, rotated, nullptr, &turn, ROTATION * 180 / std::numbers::pi, nullptr,
                             SDL_FLIP_NONE);
            // The renderer may hold its commands back while the blits write to the frame at once.
            // Flushing here puts the rotated atom under the text and particles, and inside this
            // pass.
            SDL_RenderFlush(renderer);
            int x = TEXT_X;
            for (char c : TEXT_LINE) {
                // Cells start at the space, code 32, so T, code 84, is read from x = 52 * 9 = 468.
                SDL_Rect from{(c - 32) * GLYPH_W, 0, GLYPH_W, GLYPH_H}, to{x, TEXT_Y - 10, GLYPH_W, GLYPH_H};
                SDL_BlitSurface(sheet, &from, s.frame, &to);
                x += GLYPH_W;
            }
            for (auto [px, py] : l.particles) {
                SDL_Rect to{px, py, 8, 8};
                SDL_BlitSurface(particle, nullptr, s.frame, &to);
            }
            benchmark::ClobberMemory();
        }
    }
    // The texture belongs to the renderer and the renderer draws into the frame, so they go in
    // that order; the frame itself is freed last, when s leaves scope.
    if (rotated) {
        SDL_DestroyTexture(rotated);
    }
    if (renderer) {
        SDL_DestroyRenderer(renderer);
    }
    for (SDL_Surface* k : kinds) {
        SDL_FreeSurface(k);
    }
    SDL_FreeSurface(plain);
    SDL_FreeSurface(sheet);
    SDL_FreeSurface(particle);
}

// --- pixman

struct Pix {
    // The pixels belong to this vector, and frame only points into them. The destructor releases
    // frame in its body, before the vector is destroyed. There is one word per pixel, so a 16-bit
    // frame uses the first half.
    std::vector<uint32_t> memory;
    pixman_image_t* frame;
    explicit Pix(int bits) : memory(FRAME_W * FRAME_H) {
        frame = pixman_image_create_bits(bits == 16 ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8, FRAME_W, FRAME_H,
                                         memory.data(), FRAME_W * bits / 8);
        Clear();
    }
    ~Pix() { pixman_image_unref(frame); }
    void Clear() {
        const int bits = PIXMAN_FORMAT_BPP(pixman_image_get_format(frame));
        // pixman_fill counts its stride in 32-bit words, not bytes: 1280 / 4 = 320 at 16 bits and
        // 640 at 32 bits.
        pixman_fill(memory.data(), FRAME_W * bits / 8 / 4, bits, 0, 0, FRAME_W, FRAME_H,
                    bits == 16 ? 0x10A5 : 0x141E28);
    }
    // Premultiplied a8r8g8b8 of framework pixels.
    static pixman_image_t* Image(const std::vector<uint32_t>& p, int size, std::vector<uint32_t>& store) {
        return Picture(p, size, size, store);
    }
    // The image refers to store without copying it, so the caller has to keep store alive and
    // unresized until the image is released. The caller also owns the returned reference.
    static pixman_image_t* Picture(const std::vector<uint32_t>& p, int w, int h,
                                   std::vector<uint32_t>& store) {
        store.resize(p.size());
        for (size_t i = 0; i < p.size(); ++i) {
            const Color c = Color::FromPixel(p[i]);
            // Adding 127 before the division rounds to the nearest value: 200 at alpha 128 gives
            // 25727 / 255 = 100. At alpha 255 the channel comes back unchanged, and at alpha 0 it
            // becomes 0.
            const auto pm = [&](int v) { return uint32_t((v * c.alpha + 127) / 255); };
            store[i] = uint32_t(c.alpha) << 24 | pm(c.red) << 16 | pm(c.green) << 8 | pm(c.blue);
        }
        return pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, store.data(), w * 4);
    }
};

// Shared body of the plain pixman cases. The operator alone decides between blending and adding;
// the sprite has no mask and lands at (100, 100), as on the other sides.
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

void PixKeyed(benchmark::State& state, int bits) {
    // The holes have alpha 0 and the rest alpha 255, so OVER skips or replaces whole pixels and
    // needs no colour key.
    PixComposite(state, bits, TheSprites().keyed, 50, PIXMAN_OP_OVER);
}

// A solid colour mask with one alpha per channel: the source multiplied by the colour.
pixman_image_t* TintMask(const Color& c) {
    // Widens 8-bit channels to the 16 bits that pixman expects: 160 becomes 41120, and 255 becomes
    // the full 65535.
    pixman_color_t colour{uint16_t(c.red * 257), uint16_t(c.green * 257), uint16_t(c.blue * 257),
                          uint16_t(c.alpha * 257)};
    pixman_image_t* mask = pixman_image_create_solid_fill(&colour);
    // Without this, pixman would use only the mask's alpha and ignore its red, green and blue.
    pixman_image_set_component_alpha(mask, 1);
    return mask;
}

// The same pixels seen through a transform with a filter.
pixman_image_t* Transformed(std::vector<uint32_t>& store, int size, const pixman_f_transform& f,
                            pixman_filter_t filter) {
    // A second image over the same pixels, so setting the transform here leaves the untransformed
    // image of a kind usable. The store must already be filled and must outlive this image too.
    pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8r8g8b8, size, size, store.data(), size * 4);
    pixman_transform_t t;
    pixman_transform_from_pixman_f_transform(&t, &f);
    pixman_image_set_transform(image, &t);
    pixman_image_set_filter(image, filter, nullptr, 0);
    return image;
}

// A pixman transform maps destination to source, so enlarging takes a factor below one: 50 to 64
// is 50 / 64 = 0.78125.
pixman_f_transform Scale(double factor) {
    pixman_f_transform f;
    pixman_f_transform_init_scale(&f, factor, factor);
    return f;
}

// Destination to source: about the centre of a size x size box onto the centre of the sprite.
pixman_f_transform Rotation(double angle, int size, int box) {
    pixman_f_transform f;
    // Each step acts on the result of the one before. With size 50 and box 70, destination (35,
    // 35) moves to the origin, stays there under the rotation, and ends at (25, 25), the centre of
    // the sprite. Moving before turning is what keeps the sprite centred in its box.
    pixman_f_transform_init_translate(&f, -box / 2.0, -box / 2.0);
    pixman_f_transform_rotate(&f, nullptr, std::cos(-angle), std::sin(-angle));
    pixman_f_transform_translate(&f, nullptr, size / 2.0, size / 2.0);
    return f;
}

void PixTinted(benchmark::State& state, int bits, const Color& tint, int mode) {
    Pix x(bits);
    std::vector<uint32_t> store;
    const bool normal = mode == DRAWMODE_NORMAL;
    pixman_image_t* sprite = Pix::Image(normal ? TheSprites().alpha : TheSprites().glow50, 50, store);
    // The mask is made once and reused for every pass; it takes the place of SDL2's colour and
    // alpha factors.
    pixman_image_t* mask = TintMask(tint);
    for (auto _ : state) {
        pixman_image_composite32(normal ? PIXMAN_OP_OVER : PIXMAN_OP_ADD, sprite, mask, x.frame, 0, 0, 0, 0,
                                 100, 100, 50, 50);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(mask);
    pixman_image_unref(sprite);
}

void PixStretch(benchmark::State& state, int bits, int from, int to, pixman_filter_t filter) {
    Pix x(bits);
    std::vector<uint32_t> store;
    pixman_image_unref(Pix::Image(StretchSource(from), from, store)); // fills the store
    // The factor is the source distance covered by one destination pixel: 110 to 300 gives about
    // 0.367.
    pixman_image_t* sprite = Transformed(store, from, Scale(double(from) / to), filter);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, sprite, nullptr, x.frame, 0, 0, 0, 0, 50, 50, to, to);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(sprite);
}

void PixFirstDraw(benchmark::State& state, int bits) {
    Pix x(bits);
    std::vector<uint32_t> store;
    // Premultiplying is done here, before the loop, so as with SDL2 the timed part is only the
    // blend.
    pixman_image_t* image = Pix::Picture(TheSprites().overlay, FRAME_W, FRAME_H, store);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, image, nullptr, x.frame, 0, 0, 0, 0, 0, 0, FRAME_W, FRAME_H);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(image);
}

void PixFill(benchmark::State& state, int bits) {
    Pix x(bits);
    // The usual background (20, 30, 40) in 16-bit channels: 20 * 257 is 0x1414. SRC overwrites the
    // frame without blending.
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
    // One store per image, since each image goes on reading its own pixels for the whole loop.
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

void PixBoard(benchmark::State& state, int bits) {
    Pix x(bits);
    const auto& sprites = TheSprites();
    // Sized before the loop and kept to the end, because the kinds read from these buffers and so
    // do the stretched and turned images made below from entries 0, 5 and 3.
    std::vector<std::vector<uint32_t>> stores(sprites.kinds.size());
    std::vector<pixman_image_t*> kinds, masks;
    for (size_t k = 0; k < sprites.kinds.size(); ++k) {
        kinds.push_back(Pix::Image(sprites.kinds[k], 50, stores[k]));
        const Color tint = KindTint(int(k));
        // A null mask means no tint, which spares the even kinds the multiplication; the clean-up
        // has to test for it.
        masks.push_back(tint == Color::White ? nullptr : TintMask(tint));
    }
    std::vector<uint32_t> particleStore, sheetStore;
    pixman_image_t* particle = Pix::Image(sprites.particle, 8, particleStore);
    pixman_image_t* sheet = Pix::Picture(sprites.glyphs, GLYPHS * GLYPH_W, GLYPH_H, sheetStore);
    pixman_image_t* textMask = TintMask(TEXT_COLOR);
    pixman_image_t* big1 = Transformed(stores[0], 50, Scale(50.0 / 64), PIXMAN_FILTER_BILINEAR);
    pixman_image_t* big2 = Transformed(stores[5], 50, Scale(50.0 / 64), PIXMAN_FILTER_BILINEAR);
    // A 50-pixel square turned by 0.5 radians spans 50 * (0.878 + 0.479), about 68 pixels, so a
    // box of 70 holds it.
    pixman_image_t* turned = Transformed(stores[3], 50, Rotation(ROTATION, 50, 70), PIXMAN_FILTER_BILINEAR);
    const FrameLayout& l = Layout();
    for (auto _ : state) {
        x.Clear();
        for (size_t i = 0; i < l.sprites.size(); ++i) {
            pixman_image_composite32(PIXMAN_OP_OVER, kinds[i % 12], masks[i % 12], x.frame, 0, 0, 0, 0,
                                     l.sprites[i].first, l.sprites[i].second, 50, 50);
        }
        pixman_image_composite32(PIXMAN_OP_OVER, big1, nullptr, x.frame, 0, 0, 0, 0, 100, 380, 64, 64);
        pixman_image_composite32(PIXMAN_OP_OVER, big2, nullptr, x.frame, 0, 0, 0, 0, 180, 380, 64, 64);
        // The box of 70 starts ten pixels further left and up than the sprite would at (300, 390),
        // which puts its centre at (325, 415), the same as for the upright sprite.
        pixman_image_composite32(PIXMAN_OP_OVER, turned, nullptr, x.frame, 0, 0, 0, 0, 290, 380, 70, 70);
        int gx = TEXT_X;
        for (char c : TEXT_LINE) {
            // The source offset selects the glyph cell, and the mask gives the white glyph its
            // text colour.
            pixman_image_composite32(PIXMAN_OP_OVER, sheet, textMask, x.frame, (c - 32) * GLYPH_W, 0, 0, 0,
                                     gx, TEXT_Y - 10, GLYPH_W, GLYPH_H);
            gx += GLYPH_W;
        }
        for (auto [px, py] : l.particles) {
            pixman_image_composite32(PIXMAN_OP_ADD, particle, nullptr, x.frame, 0, 0, 0, 0, px, py, 8, 8);
        }
        benchmark::ClobberMemory();
    }
    for (pixman_image_t* image : {big1, big2, turned, sheet, textMask, particle}) {
        pixman_image_unref(image);
    }
    for (size_t k = 0; k < kinds.size(); ++k) {
        pixman_image_unref(kinds[k]);
        if (masks[k] != nullptr) {
            pixman_image_unref(masks[k]);
        }
    }
}

using Case = std::function<void(benchmark::State&, int)>;

// Registers one case for us and the peers that do the same job (an empty peer is left out), at
// both depths.
void Register(const std::string& name, const Case& ours, const Case& sdl, const Case& pix) {
    for (int bits : {16, 32}) {
        // RatioReporter cuts the full name at its last slash, so the side has to stay the final
        // part: alpha50/16/ours belongs to the row alpha50/16.
        const std::string base = name + "/" + std::to_string(bits) + "/";
        for (const auto& entry : {std::pair{"ours", ours}, {"SDL2", sdl}, {"pixman", pix}}) {
            // A copy, since entry refers to a list that ends with the loop, while the lambda below
            // is stored and called after Register has returned. A nullptr argument arrives as an
            // empty function and is left out by the test.
            const Case run = entry.second;
            if (run) {
                benchmark::RegisterBenchmark((base + entry.first).c_str(),
                                             [=](benchmark::State& s) { run(s, bits); });
            }
        }
    }
}

// Prints the usual console output and, at the end, each case's times side by side (the median when
// the run has repetitions).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Prints as usual, then files each time under its row. A name such as alpha50/16/SDL2 splits
    // into row alpha50/16 and side SDL2; a side other than ours or SDL2 goes into the pixman
    // column.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration || median) {
                std::string name = run.run_name.function_name;
                const size_t cut = name.rfind('/');
                Entry& e = table[name.substr(0, cut)];
                double& slot = name.substr(cut + 1) == "ours"   ? e.ours
                               : name.substr(cut + 1) == "SDL2" ? e.sdl
                                                                : e.pix;
                // With repetitions the single runs are passed over and just the median is stored;
                // without them the one run counts.
                if (median || run.repetitions <= 1) {
                    // The table is in microseconds. Another unit is taken to be nanoseconds, so
                    // 2500 becomes 2.5; a case set to milliseconds would need its own factor here.
                    slot = run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMicrosecond ? 1 : 1e-3);
                }
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-24s %11s %11s %11s %12s %12s\n", "case (us)", "ours", "SDL2", "pixman", "ours/SDL2",
                    "ours/pixman");
        // A dash where a peer does not do the job.
        const auto cell = [](double v, int width) {
            char text[32];
            if (v > 0) {
                std::snprintf(text, sizeof text, "%*.3f", width, v);
            } else {
                std::snprintf(text, sizeof text, "%*s", width, "-");
            }
            return std::string(text);
        };
        // The map is ordered by name, so rows come out alphabetically and not in the order of
        // registration.
        for (const auto& [name, e] : table) {
            std::printf("%-24s %s %s %s %s %s\n", name.c_str(), cell(e.ours, 11).c_str(),
                        cell(e.sdl, 11).c_str(), cell(e.pix, 11).c_str(),
                        cell(e.sdl > 0 ? e.ours / e.sdl : 0, 12).c_str(),
                        cell(e.pix > 0 ? e.ours / e.pix : 0, 12).c_str());
        }
    }

private:
    // Times in microseconds for one row; zero means that nothing was recorded for that side.
    struct Entry {
        double ours = 0, sdl = 0, pix = 0;
    };
    std::map<std::string, Entry> table;
};

} // namespace

int main(int argc, char** argv) {
    Register("alpha50", OursAlpha, SdlAlpha, PixAlpha);
    Register(
        "additive8", [](benchmark::State& s, int b) { OursAdditive(s, b, 8); },
        [](benchmark::State& s, int b) { SdlAdditive(s, b, 8); },
        [](benchmark::State& s, int b) { PixAdditive(s, b, 8); });
    Register(
        "additive50", [](benchmark::State& s, int b) { OursAdditive(s, b, 50); },
        [](benchmark::State& s, int b) { SdlAdditive(s, b, 50); },
        [](benchmark::State& s, int b) { PixAdditive(s, b, 50); });
    Register("keyed50", OursKeyed, SdlKeyed, PixKeyed);
    // The same colour at full strength and at alpha 128, so the faded case adds the alpha factor
    // to the tinted one.
    const Color tint(255, 160, 60), faded(255, 160, 60, 128);
    struct Tinted {
        const char* name;
        Color tint;
        int mode;
    };
    for (const Tinted& t :
         {Tinted{"tinted50", tint, DRAWMODE_NORMAL}, Tinted{"tinted50fade", faded, DRAWMODE_NORMAL},
          Tinted{"tinted50additive", tint, DRAWMODE_ADDITIVE}}) {
        // Copied out of t because the list it refers to is gone by the time the registered lambdas
        // run.
        const Color c = t.tint;
        const int mode = t.mode;
        Register(
            t.name, [c, mode](benchmark::State& s, int b) { OursTinted(s, b, c, mode); },
            [c, mode](benchmark::State& s, int b) { SdlTinted(s, b, c, mode); },
            [c, mode](benchmark::State& s, int b) { PixTinted(s, b, c, mode); });
    }
    // One strong enlargement and the small one that the board frame uses. Each size is registered
    // twice, filtered and nearest-neighbour, so that every side is compared with the same kind of
    // scaling.
    for (const std::pair<int, int>& sizes : {std::pair{110, 300}, std::pair{50, 64}}) {
        const int from = sizes.first, to = sizes.second;
        const std::string name = "stretch" + std::to_string(from) + "to" + std::to_string(to);
        // SDL2 has no entry here because its scaled blit does not filter; its columns show dashes.
        Register(
            name, [from, to](benchmark::State& s, int b) { OursStretch(s, b, from, to, false); }, nullptr,
            [from, to](benchmark::State& s, int b) { PixStretch(s, b, from, to, PIXMAN_FILTER_BILINEAR); });
        Register(
            name + "fast", [from, to](benchmark::State& s, int b) { OursStretch(s, b, from, to, true); },
            [from, to](benchmark::State& s, int b) { SdlStretch(s, b, from, to); },
            [from, to](benchmark::State& s, int b) { PixStretch(s, b, from, to, PIXMAN_FILTER_NEAREST); });
    }
    Register("firstdraw640x480", OursFirstDraw, SdlFirstDraw, PixFirstDraw);
    Register("fill640x480", OursFill, SdlFill, PixFill);
    Register("frame72+200", OursFrame, SdlFrame, PixFrame);
    Register("board", OursBoard, SdlBoard, PixBoard);
    benchmark::Initialize(&argc, argv);
    // The cases registered above name no unit of their own, so they take this default, which
    // matches the unit of the closing table.
    benchmark::SetDefaultTimeUnit(benchmark::kMicrosecond);
    RatioReporter reporter;
    // The registered functions run here, with the reporter receiving their results and printing
    // the table at the end.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
