/*
 * Checks the system fonts: which installed face a name resolves to, how a point size becomes pixel
 * measures, and where text may be drawn. The measures are compared with each other or with loose
 * bounds, as the glyphs depend on the installed faces. The drawing test counts changed pixels in
 * chosen areas, on images filled with black or left at zero beforehand.
 */
#include "framework/fonts/SysFont.h"

#include <gtest/gtest.h>

#include "framework/graphics/DDImage.h"
#include "framework/graphics/DisplayDevice.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"

using namespace Kivo;

namespace {

// Pixels of the rectangle that are not the background.
int InkedPixels(MemoryImage& image, const Rect& area, uint32_t background) {
    // Compares colour only and ignores the top byte, so a difference in alpha alone is not ink.
    // The area must lie inside the image, as the index is not checked.
    int inked = 0;
    const uint32_t* bits = image.GetBits();
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            if ((bits[y * image.GetWidth() + x] & 0xFFFFFF) != (background & 0xFFFFFF))
                ++inked;
        }
    }
    return inked;
}

TEST(SysFont, FacesTheProgramNamesResolve) {
    struct Case {
        const char* face;
        const char* family;
    };
    // Debian's packages give these; the generic name takes the system's sans-serif face.
    const Case cases[] = {
        {"SansSerif", "DejaVu Sans"}, {"Arial", "Liberation Sans"}, {"Courier New", "Liberation Mono"}};
    // The results depend on the fonts installed on the machine; the printed line shows which file
    // was chosen when an expectation fails.
    for (const Case& c : cases) {
        SysFontMatch match;
        ASSERT_TRUE(MatchSystemFace(c.face, false, false, match)) << c.face;
        EXPECT_EQ(match.family, c.family) << c.face << " -> " << match.file;
        EXPECT_FALSE(match.bold);
        std::printf("%s -> %s (%s, %s)\n", c.face, match.family.c_str(), match.style.c_str(),
                    match.file.c_str());
    }
    SysFontMatch bold;
    ASSERT_TRUE(MatchSystemFace("Arial", true, false, bold));
    EXPECT_TRUE(bold.bold);
    EXPECT_FALSE(bold.namedFamily) << "a metric-compatible face stands in for it";
    // A family with a regular face only: the styles are to be made synthetically, although the
    // configuration calls the match bold and oblique.
    SysFontMatch regularOnly;
    ASSERT_TRUE(MatchSystemFace("DejaVu Math TeX Gyre", true, true, regularOnly));
    EXPECT_TRUE(regularOnly.namedFamily);
    EXPECT_FALSE(regularOnly.bold);
    EXPECT_FALSE(regularOnly.italic);
    // An unknown name still matches some face. Callers learn from namedFamily that it is a
    // substitute, not from the return value.
    SysFontMatch absent;
    ASSERT_TRUE(MatchSystemFace("Nowhere Sans", false, false, absent));
    EXPECT_FALSE(absent.namedFamily) << absent.family;
}

TEST(SysFont, MetricsFromPointSizeAt96Dpi) {
    SysFont font("SansSerif", 10);
    ASSERT_TRUE(font.IsValid());
    // 10 * 96 / 72 = 13.33 rounds down to 13, and 12 points give exactly 16.
    EXPECT_EQ(font.GetPixelHeight(), 13);
    EXPECT_GT(font.GetAscent(), 8);
    EXPECT_GT(font.GetHeight(), font.GetAscent());
    EXPECT_EQ(font.GetAscentPadding(), 0);
    EXPECT_EQ(font.GetLineSpacingOffset(), 0);
    EXPECT_EQ(SysFont("Arial", 12).GetPixelHeight(), 16);
    EXPECT_EQ(SysFont("Arial", 11).GetPixelHeight(), 15) << "11 * 96 / 72 = 14.67 rounds up";

    const int w = font.StringWidth("W");
    EXPECT_GT(w, 0);
    // Widths simply add up, with no kerning between the two letters.
    EXPECT_EQ(font.StringWidth("WW"), 2 * w);
    EXPECT_EQ(font.StringWidth(""), 0);
    EXPECT_EQ(font.CharWidth('W'), w);
    EXPECT_GT(SysFont("SansSerif", 10, 0, true).StringWidth("Hello"), 0);

    auto copy = font.Duplicate();
    EXPECT_EQ(copy->GetAscent(), font.GetAscent());
    EXPECT_EQ(copy->StringWidth("Hello"), font.StringWidth("Hello"));
}

TEST(SysFont, DrawsOnlyOntoDisplayImages) {
    SysFont font("SansSerif", 10, 0, false, false, true);
    ASSERT_TRUE(font.IsValid());

    // A plain memory image is no display image, so the text is dropped without an error and the
    // pixels stay 0.
    MemoryImage memory(100, 30);
    Graphics memoryContext(&memory);
    font.DrawString(memoryContext, 2, 20, "Hello", Color::White, Rect(0, 0, 100, 30));
    EXPECT_EQ(InkedPixels(memory, Rect(0, 0, 100, 30), 0), 0);

    DisplayDevice device(DisplayFormat::XRGB8888());
    DDImage display(&device);
    display.Create(100, 30);
    Graphics g(&display);
    g.SetColor(Color::Black);
    g.FillRect(0, 0, 100, 30);
    // Text drawn at x 0 now starts at column 10, so columns 0 to 9 have to stay black.
    g.Translate(10, 0);
    font.DrawString(g, 0, 20, "Hello", Color(255, 255, 255, 0), Rect(0, 0, 100, 30));
    EXPECT_GT(InkedPixels(display, Rect(10, 0, font.StringWidth("Hello"), 30), 0), 20)
        << "alpha is ignored and the translation applies";
    EXPECT_EQ(InkedPixels(display, Rect(0, 0, 10, 30), 0), 0);

    // The clip rectangle (destination coordinates) cuts the text.
    DDImage clipped(&device);
    clipped.Create(100, 30);
    Graphics c(&clipped);
    c.SetColor(Color::Black);
    c.FillRect(0, 0, 100, 30);
    // Only the first five columns may take ink, although the word is wider.
    font.DrawString(c, 0, 20, "Hello", Color::White, Rect(0, 0, 5, 30));
    EXPECT_EQ(InkedPixels(clipped, Rect(5, 0, 95, 30), 0), 0);
}

TEST(SysFont, UnknownSizeMakesAnEmptyFont) {
    // A size of 0 is no error for the caller: the font can still be asked, and its measures are 0.
    SysFont font("SansSerif", 0);
    EXPECT_FALSE(font.IsValid());
    EXPECT_EQ(font.StringWidth("abc"), 0);
    EXPECT_EQ(font.GetHeight(), 0);
}

} // namespace
