/*
 * Tests how ReadImageFile turns a name without regard to case, with or without an extension, into
 * pixels, and how a companion file with a leading underscore supplies the alpha. Each test fills
 * its own temporary folder with small files, asks for a name written with backslashes or an
 * absolute path, and tells from the colour which file was read. A parameterized suite covers the
 * search order and the failures, and single tests cover the mask rules.
 */
#include "framework/graphics/ImageFile.h"
#include "tests/framework/graphics/ImageFixtures.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace Kivo;
using namespace ImageFixtures;

namespace {

// Broken stands for a file with text instead of image data. None writes nothing in these tests and
// marks a search that has to fail.
enum class Kind { Jpeg, Png, Gif, Tga, Broken, None };

// Each format is written in its own solid colour, so a result tells which file was read.
uint32_t ColorOf(Kind kind) {
    // Channels are either 10 or 250, far from the middle, so the small errors of lossy JPEG coding
    // cannot turn one colour into another.
    switch (kind) {
    case Kind::Jpeg:
        return Pixel(250, 10, 10);
    case Kind::Png:
        return Pixel(10, 250, 10);
    case Kind::Gif:
        return Pixel(10, 10, 250);
    default:
        return Pixel(250, 250, 10);
    }
}

// Splits at 128 and looks at red and green only, so alpha plays no part. Whatever has neither
// counts as Gif, black included, so callers first make sure that an image came back.
Kind KindOf(uint32_t pixel) {
    bool r = (pixel & 0xFF) > 128;
    bool g = (pixel >> 8 & 0xFF) > 128;
    if (r && g)
        return Kind::Tga;
    return r ? Kind::Jpeg : g ? Kind::Png : Kind::Gif;
}

Bytes Solid(Kind kind, int width, int height) {
    uint32_t color = ColorOf(kind);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), color);
    switch (kind) {
    case Kind::Jpeg: {
        std::vector<uint8_t> samples;
        for (uint32_t pixel : pixels)
            samples.insert(samples.end(), {uint8_t(pixel), uint8_t(pixel >> 8), uint8_t(pixel >> 16)});
        return EncodeJpeg(width, height, 3, samples);
    }
    case Kind::Png:
        return *EncodePNG(pixels, width, height);
    case Kind::Gif:
        // One palette entry is enough: all indices are 0 and point to the same blue that ColorOf
        // gives for this kind.
        return EncodeGif(PlainGif(width, height, std::vector<uint8_t>(pixels.size(), 0), {10, 10, 250}));
    case Kind::Tga: {
        // Width and height get one byte each with a zero high byte, so neither side may exceed
        // 255. Pixels follow blue first, hence 10, 250, 250 for a colour with red 250, green 250
        // and blue 10.
        Bytes out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(width), 0, uint8_t(height), 0, 24, 0};
        for (size_t i = 0; i < pixels.size(); ++i)
            out.insert(out.end(), {10, 250, 250});
        return out;
    }
    default:
        return {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    }
}

// A mask whose red channel counts up pixel by pixel; the other channels must not matter.
std::vector<uint32_t> MaskPixels(int width, int height) {
    std::vector<uint32_t> pixels;
    // A 4 by 4 mask runs from 5 to 230 in steps of 15. Distinct values expose a shifted or swapped
    // pixel; beyond 17 pixels the red value would no longer fit in a byte.
    for (int i = 0; i < width * height; ++i)
        pixels.push_back(Pixel(uint32_t(i * 15 + 5), 77, 99, 33));
    return pixels;
}

class ImageFileSearch : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kivo-imagefile-XXXXXX").string();
        // mkdtemp replaces the trailing X characters inside the string itself, so the buffer has
        // to be writable, and root is taken from it only afterwards. Every test thus starts in an
        // empty folder of its own.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }

    void Write(const std::string& file, Kind kind, int width = 4, int height = 4) {
        WriteFile(root / file, Solid(kind, width, height));
    }
    void WriteMask(const std::string& file, int width = 4, int height = 4) {
        WriteFile(root / file, *EncodePNG(MaskPixels(width, height), width, height));
    }

    fs::path root;
};

struct SearchCase {
    // Also becomes the suffix of the generated test name, so it must be unique and consist of
    // letters, digits and underscores.
    const char* name;
    std::vector<std::pair<std::string, Kind>> files;
    std::string request;
    Kind expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SearchCase. Without it, a failure would print the parameter as raw bytes.
void PrintTo(const SearchCase& c, std::ostream* out) {
    *out << c.name;
}

class ExtensionSearch : public ImageFileSearch, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(ExtensionSearch, FindsTheFirstReadableFile) {
    const SearchCase& c = GetParam();
    for (const auto& [file, kind] : c.files)
        Write(file, kind);
    auto image = ReadImageFile(root, c.request);
    if (c.expected == Kind::None) {
        EXPECT_FALSE(image);
        return;
    }
    ASSERT_TRUE(image);
    EXPECT_EQ(KindOf(image->bits[0]), c.expected);
    // No mask exists in these cases, so the alpha must be full.
    EXPECT_EQ(image->bits[0] >> 24, 255u);
}

// The first four cases give the order jpg, png, gif, tga: each puts two neighbours side by side,
// or the last one alone. An extension in the request narrows the search to that format, and a file
// that fails to decode counts as absent, so the next format gets its turn.
INSTANTIATE_TEST_SUITE_P(
    ImageFile, ExtensionSearch,
    ::testing::Values(
        SearchCase{"jpeg_before_png",
                   {{"images/ball.jpg", Kind::Jpeg}, {"images/ball.png", Kind::Png}},
                   "images\\ball",
                   Kind::Jpeg},
        SearchCase{"png_before_gif",
                   {{"images/ball.gif", Kind::Gif}, {"images/ball.png", Kind::Png}},
                   "images\\ball",
                   Kind::Png},
        SearchCase{"gif_before_tga",
                   {{"images/ball.tga", Kind::Tga}, {"images/ball.gif", Kind::Gif}},
                   "images\\ball",
                   Kind::Gif},
        SearchCase{"tga_last", {{"images/ball.tga", Kind::Tga}}, "images\\ball", Kind::Tga},
        SearchCase{
            "extension_limits_the_search", {{"images/ball.jpg", Kind::Jpeg}}, "images\\ball.png", Kind::None},
        SearchCase{"extension_without_case", {{"images/ball.png", Kind::Png}}, "images\\ball.PNG", Kind::Png},
        SearchCase{"unknown_extension", {{"images/ball.png", Kind::Png}}, "images\\ball.bmp", Kind::None},
        SearchCase{"names_without_case", {{"Images/BALL.Png", Kind::Png}}, "images\\Ball", Kind::Png},
        SearchCase{"damaged_file_falls_through",
                   {{"images/ball.jpg", Kind::Broken},
                    {"images/ball.png", Kind::Broken},
                    {"images/ball.gif", Kind::Gif}},
                   "images\\ball",
                   Kind::Gif},
        SearchCase{
            "dot_in_folder_is_no_extension", {{"im.ages/ball.tga", Kind::Tga}}, "im.ages\\ball", Kind::Tga},
        SearchCase{"nothing_there", {{"images/other.png", Kind::Png}}, "images\\ball", Kind::None}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageFileSearch, MaskRedBecomesAlpha) {
    Write("images/glow.jpg", Kind::Jpeg);
    // Image and mask differ in format here, so the mask must go through an extension search of its
    // own.
    WriteMask("images/_glow.png");
    auto image = ReadImageFile(root, "images\\glow");
    ASSERT_TRUE(image);
    auto mask = MaskPixels(4, 4);
    for (size_t i = 0; i < mask.size(); ++i) {
        EXPECT_EQ(image->bits[i] >> 24, mask[i] & 0xFF);
        EXPECT_EQ(KindOf(image->bits[i]), Kind::Jpeg);
    }
}

TEST_F(ImageFileSearch, MaskOfAnotherSizeIsIgnored) {
    Write("images/glow.png", Kind::Png);
    WriteMask("images/_glow.png", 4, 3);
    auto image = ReadImageFile(root, "images\\glow");
    ASSERT_TRUE(image);
    // A 4 by 3 mask has 12 values for 16 pixels. The whole image is compared, to catch a mask
    // applied to just the first rows.
    EXPECT_EQ(image->bits, std::vector<uint32_t>(16, ColorOf(Kind::Png)));
}

// The mask name keeps the extension as given: glow.png looks for _glow.png only.
TEST_F(ImageFileSearch, MaskNameCarriesTheExtension) {
    Write("images/glow.png", Kind::Png);
    WriteMask("images/_glow.gif"); // a PNG under the wrong name: the GIF reader refuses it
    // A readable mask in a format the request rules out. If it were used, its red of 250 would
    // show up as alpha and the comparison with the untouched colour would fail.
    Write("images/_glow.tga", Kind::Tga);
    auto image = ReadImageFile(root, "images\\glow.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bits[0], ColorOf(Kind::Png));

    WriteMask("images/_glow.png");
    image = ReadImageFile(root, "images\\glow.png");
    ASSERT_TRUE(image);
    // Pixel 5 of the mask has red 5 * 15 + 5 = 80, and that is now the alpha.
    EXPECT_EQ(image->bits[5] >> 24, MaskPixels(4, 4)[5] & 0xFF);
}

TEST_F(ImageFileSearch, MaskAloneGivesWhite) {
    WriteMask("images/_spark.png");
    auto image = ReadImageFile(root, "images\\spark");
    ASSERT_TRUE(image);
    auto mask = MaskPixels(4, 4);
    for (size_t i = 0; i < mask.size(); ++i)
        EXPECT_EQ(image->bits[i], Pixel(255, 255, 255, mask[i] & 0xFF));

    // Asked for by its own name, the mask is an ordinary image with no mask of its own.
    image = ReadImageFile(root, "images\\_spark");
    ASSERT_TRUE(image);
    // The pixels come back unchanged, including their own alpha of 33, so red is not moved into
    // alpha here.
    EXPECT_EQ(image->bits, mask);
}

TEST_F(ImageFileSearch, AbsoluteNamesIgnoreTheBase) {
    Write("elsewhere/pic.tga", Kind::Tga);
    WriteMask("elsewhere/_pic.png");
    // The base does not exist, so a result proves that it was left out. The upper-case name must
    // still match both pic.tga and its mask.
    auto image = ReadImageFile("/nonexistent-base", (root / "elsewhere" / "PIC").string());
    ASSERT_TRUE(image);
    EXPECT_EQ(KindOf(image->bits[0]), Kind::Tga);
    EXPECT_EQ(image->bits[1] >> 24, MaskPixels(4, 4)[1] & 0xFF);
}

} // namespace
