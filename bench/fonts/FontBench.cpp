// Measuring and drawing one 40-character line into a 32-bit display image, with a two-layer image
// font (glyphs and a shadow) and with a system font. The peer is FreeType itself: loading and
// rendering the same characters each time, which is what the system font caches away.
#include <benchmark/benchmark.h>

#include <fstream>
#include <unistd.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "framework/fonts/ImageFont.h"
#include "framework/fonts/SysFont.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DisplayDevice.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"

using namespace Kivo;

namespace {

const std::string LINE = "The quick brown fox jumps over 12 lazy d";

// A glyph sheet of 95 cells of 9 x 14 with antialiased-looking edges, and a descriptor cutting it
// into a main layer and an offset, darkened shadow layer.
std::unique_ptr<ImageFont> MakeTwoLayerFont() {
    std::string pattern = (std::filesystem::temp_directory_path() / "moltrix-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        return nullptr;
    const std::filesystem::path folder = pattern;
    std::string chars;
    std::string widths;
    for (int c = 32; c < 127; ++c) {
        chars += c == '\''   ? std::string(" \"'\"")
                 : c == '\\' ? std::string(" '\\\\'")
                             : " '" + std::string(1, char(c)) + "'";
        widths += " 9";
    }
    std::ofstream(folder / "font.txt")
        << "SetDefaultPointSize 12;\n"
        << "Define Chars (" << chars << ");\n"
        << "CreateHorzSpanRectList Rects (0 0 0 14) (" << widths << ");\n"
        << "CreateLayer Main; LayerSetImage Main 'sheet';\n"
        << "LayerSetImageMap Main Chars Rects; LayerSetCharWidths Main Chars (" << widths << ");\n"
        << "LayerSetAscent Main 11;\n"
        << "CreateLayerFrom Shadow Main; LayerSetOffset Shadow (1 1);\n"
        << "LayerSetColorMult Shadow (0 0 0 0.6); LayerSetBaseOrder Shadow -1;\n";
    FontEnvironment env;
    env.showFatalError = [](const std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); };
    env.loadImage = [](const std::filesystem::path&, const std::string&) -> std::unique_ptr<Image> {
        auto image = std::make_unique<MemoryImage>(95 * 9, 14);
        uint32_t* bits = image->GetBits();
        for (int y = 0; y < 14; ++y) {
            for (int x = 0; x < 95 * 9; ++x) {
                const int cx = x % 9;
                const uint32_t alpha =
                    (cx == 0 || cx == 8 || y == 0 || y == 13) ? 0 : ((x * 7 + y * 3) % 3 == 0 ? 128 : 255);
                bits[y * 95 * 9 + x] = alpha << 24 | 0xFFFFFF;
            }
        }
        image->BitsChanged();
        return image;
    };
    auto font = std::make_unique<ImageFont>(env, folder / "font.txt");
    std::filesystem::remove_all(folder);
    return font;
}

struct Screen {
    DisplayDevice device{DisplayFormat::XRGB8888()};
    DDImage image{&device};
    // An opaque frame, as the screen is, so that drawing goes to the display-format surface.
    Screen() {
        image.Create(640, 480);
        uint32_t* bits = image.GetBits();
        std::fill(bits, bits + 640 * 480, 0xFF000000u);
        image.BitsChanged();
    }
};

void BM_ImageFontMeasure(benchmark::State& state) {
    auto font = MakeTwoLayerFont();
    for (auto _ : state)
        benchmark::DoNotOptimize(font->StringWidth(LINE));
}
BENCHMARK(BM_ImageFontMeasure);

void BM_ImageFontDraw(benchmark::State& state) {
    auto font = MakeTwoLayerFont();
    Screen screen;
    Graphics g(&screen.image);
    for (auto _ : state)
        font->DrawString(g, 10, 100, LINE, Color(255, 220, 120), g.GetClipRect());
}
BENCHMARK(BM_ImageFontDraw);

void BM_SysFontMeasure(benchmark::State& state) {
    SysFont font("SansSerif", 10);
    for (auto _ : state)
        benchmark::DoNotOptimize(font.StringWidth(LINE));
}
BENCHMARK(BM_SysFontMeasure);

void BM_SysFontDraw(benchmark::State& state) {
    SysFont font("SansSerif", 10);
    Screen screen;
    Graphics g(&screen.image);
    for (auto _ : state)
        font.DrawString(g, 10, 100, LINE, Color(255, 220, 120), g.GetClipRect());
}
BENCHMARK(BM_SysFontDraw);

// The peer: FreeType loading and rendering every character of the line, as an uncached text path
// does, without even copying the coverage into an image.
void BM_FreeTypeRenderLine(benchmark::State& state) {
    SysFontMatch match;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (!MatchSystemFace("SansSerif", false, false, match) || FT_Init_FreeType(&library) != 0 ||
        FT_New_Face(library, match.file.c_str(), match.index, &face) != 0) {
        state.SkipWithError("no face");
        return;
    }
    FT_Set_Pixel_Sizes(face, 0, 13);
    for (auto _ : state) {
        long advance = 0;
        for (char c : LINE) {
            FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_RENDER);
            advance += face->glyph->advance.x;
        }
        benchmark::DoNotOptimize(advance);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeRenderLine);

} // namespace
