/*
 * Checks the PNG and JPEG readers, and the PNG writer, against images built in memory. PNG is
 * lossless, so its pixels must match exactly, whether they go through a file, through EncodePNG or
 * through raw rows from the fixtures; JPEG gets a small tolerance per colour channel. The
 * parameterised suites turn each colour type into the one 32-bit pixel layout. The remaining tests
 * feed damaged, oversized, empty or missing input and expect a result that converts to false.
 */
#include "framework/graphics/ImageFile.h"
#include "tests/framework/graphics/ImageFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <png.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace Kivo;
using namespace ImageFixtures;

namespace {

// Each channel follows a different formula, so swapped channels or axes show up. Pixel does not
// mask its arguments, so the size must keep them within a byte: x * 20 allows a width of 13 and y
// * 30 a height of 9. A larger image would spill into the next channel.
std::vector<uint32_t> Gradient(int width, int height) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(
                Pixel(uint32_t(x * 20), uint32_t(y * 30), uint32_t(x + y), uint32_t(255 - x * y)));
    return pixels;
}

class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string, and afterwards it holds the name of the folder really created.
        std::string pattern = (fs::temp_directory_path() / "kivo-image-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    // GoogleTest runs this after a failed assertion too, so the folder does not outlive a broken
    // test.
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

} // namespace

using PngFile = TempFolder;

// The sides differ, so a mix-up of width and height cannot go unnoticed, and the alpha varies from
// 255 down to 231, so it must survive the trip as well.
TEST_F(PngFile, WrittenPixelsReadBackExactly) {
    auto pixels = Gradient(7, 5);
    ASSERT_TRUE(WritePNG(root / "out.png", pixels, 7, 5));
    auto image = ReadPNG(root / "out.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 7);
    EXPECT_EQ(image->height, 5);
    EXPECT_EQ(image->bits, pixels);
}

TEST_F(PngFile, WriterRefusesBadSizesAndLeavesTheOldFile) {
    auto pixels = Gradient(2, 2);
    ASSERT_TRUE(WritePNG(root / "out.png", pixels, 2, 2));
    // One size is zero, one is negative, and 3 x 2 asks for six pixels where only four are given.
    // The file written before must still be readable afterwards, so the writer may not truncate it
    // before it has checked the size.
    for (auto [width, height] : {std::pair{0, 4}, {2, -2}, {3, 2}}) {
        FileResult result = WritePNG(root / "out.png", pixels, width, height);
        EXPECT_FALSE(result);
        EXPECT_FALSE(result.error.empty());
    }
    auto image = ReadPNG(root / "out.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bits, pixels);
}

struct PngCase {
    const char* name;
    PngLayout layout;
    std::vector<uint32_t> expected;
};

// GoogleTest finds this through the type's namespace and prints the name of a failing case instead
// of its raw bytes.
void PrintTo(const PngCase& c, std::ostream* out) {
    *out << c.name;
}

class PngFormats : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngFormats, ExpandToRgba) {
    const PngCase& c = GetParam();
    auto image = DecodePNG(EncodeRawPng(c.layout));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, c.layout.width);
    EXPECT_EQ(image->height, c.layout.height);
    EXPECT_EQ(image->bits, c.expected);
}

PngCase InterlacedCase() {
    // 9 x 9 reaches every Adam7 pass, including partial blocks at the edges.
    PngCase c{"interlaced_rgba", {}, Gradient(9, 9)};
    c.layout.width = 9;
    c.layout.height = 9;
    c.layout.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    c.layout.interlaced = true;
    // The expected pixels double as the input. Going from the low shift up yields r, g, b, a, the
    // byte order of a PNG row, so 81 pixels make 324 bytes.
    for (uint32_t pixel : c.expected)
        for (int shift = 0; shift < 32; shift += 8)
            c.layout.rows.push_back(uint8_t(pixel >> shift));
    return c;
}

// A palette entry without its own transparency value is opaque, as the second one in the first
// case. Samples narrower than a byte are packed from the high bits down: 0b01100000 at two bits
// reads 1, 2, 0 and leaves two bits of padding. One-bit grey stretches to 0 or 255. Of 16-bit
// samples the high byte remains, so 0x1234 becomes 0x12.
INSTANTIATE_TEST_SUITE_P(
    Png, PngFormats,
    ::testing::Values(
        PngCase{"palette_with_trns",
                {2, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {0, 1}, {10, 20, 30, 40, 50, 60}, {128}, {}},
                {Pixel(10, 20, 30, 128), Pixel(40, 50, 60)}},
        PngCase{"palette_2bit",
                {3, 1, PNG_COLOR_TYPE_PALETTE, 2, false, {0b01100000}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, {}},
                {Pixel(4, 5, 6), Pixel(7, 8, 9), Pixel(1, 2, 3)}},
        PngCase{"grey_1bit",
                {4, 1, PNG_COLOR_TYPE_GRAY, 1, false, {0b10100000}, {}, {}, {}},
                {Pixel(255, 255, 255), Pixel(0, 0, 0), Pixel(255, 255, 255), Pixel(0, 0, 0)}},
        PngCase{"grey_with_trns",
                {2, 1, PNG_COLOR_TYPE_GRAY, 8, false, {7, 8}, {}, {}, {8}},
                {Pixel(7, 7, 7), Pixel(8, 8, 8, 0)}},
        PngCase{"grey_alpha",
                {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {77, 200}, {}, {}, {}},
                {Pixel(77, 77, 77, 200)}},
        PngCase{"rgb_filler_and_trns",
                {2, 1, PNG_COLOR_TYPE_RGB, 8, false, {1, 2, 3, 4, 5, 6}, {}, {}, {4, 5, 6}},
                {Pixel(1, 2, 3), Pixel(4, 5, 6, 0)}},
        PngCase{"rgb_16bit",
                {1, 1, PNG_COLOR_TYPE_RGB, 16, false, {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00}, {}, {}, {}},
                {Pixel(0x12, 0xAB, 0xFF)}},
        PngCase{"rgba_16bit",
                {1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, false, {1, 0, 2, 0, 3, 0, 0x80, 0xFF}, {}, {}, {}},
                {Pixel(1, 2, 3, 0x80)}},
        InterlacedCase()),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PngDecode, RefusesDamagedAndOversizedFiles) {
    Bytes good = *EncodePNG(Gradient(6, 6), 6, 6);
    Bytes truncated(good.begin(), good.begin() + long(good.size() / 2));
    Bytes corrupt = good;
    // The signature takes 8 bytes, the header chunk 25, and the next chunk's length and type 8
    // more, so that chunk's data starts at offset 41.
    corrupt[45] ^= 0xFF; // inside the compressed rows: the chunk's checksum no longer matches
    Bytes notPng = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
    // One pixel over the limit on a single row, which keeps the buffer small. The encoder accepts
    // this width, so the refusal comes from the reader.
    std::vector<uint32_t> wide(size_t(MAX_IMAGE_SIDE) + 1, Pixel(1, 2, 3));
    Bytes tooWide = *EncodePNG(wide, MAX_IMAGE_SIDE + 1, 1);
    for (const Bytes* bytes : {&truncated, &corrupt, &notPng, &tooWide})
        EXPECT_FALSE(DecodePNG(*bytes));
    // No bytes at all and a missing file are ordinary failures here, reported through the result.
    EXPECT_FALSE(DecodePNG({}));
    EXPECT_FALSE(ReadPNG("/nonexistent/folder/image.png"));
}

struct JpegCase {
    const char* name;
    int components;
    // Must hold exactly as many values as `components`, because the encoder is handed width *
    // height copies of it as interleaved samples.
    std::vector<uint8_t> sample; // one pixel's samples, repeated over the image
    uint32_t expected;
};

void PrintTo(const JpegCase& c, std::ostream* out) {
    *out << c.name;
}

class JpegFormats : public ::testing::TestWithParam<JpegCase> {};

// Flat colours survive quality 100 within a step or two of rounding.
TEST_P(JpegFormats, DecodeToRgb) {
    const JpegCase& c = GetParam();
    const int width = 16;
    const int height = 8;
    std::vector<uint8_t> samples;
    for (int i = 0; i < width * height; ++i)
        samples.insert(samples.end(), c.sample.begin(), c.sample.end());
    auto image = DecodeJPEG(EncodeJpeg(width, height, c.components, samples));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, width);
    ASSERT_EQ(image->height, height);
    for (uint32_t pixel : image->bits) {
        EXPECT_EQ(pixel >> 24, 255u);
        // Stops before bit 24: the tolerance applies to the three colours, while the alpha above
        // must be exactly 255.
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(int(pixel >> shift & 0xFF), int(c.expected >> shift & 0xFF), 2) << "shift " << shift;
    }
}

// For the CMYK case this gives 255 * 200 / 255 = 200, 128 * 200 / 255 = 100 and 0, the expected
// red, green and blue.
INSTANTIATE_TEST_SUITE_P(
    Jpeg, JpegFormats,
    ::testing::Values(JpegCase{"rgb", 3, {200, 100, 50}, Pixel(200, 100, 50)},
                      JpegCase{"grey", 1, {90}, Pixel(90, 90, 90)},
                      // Adobe CMYK stores ink inverted: red = c * k / 255 with the stored values.
                      JpegCase{"cmyk", 4, {255, 128, 0, 200}, Pixel(200, 100, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JpegDecode, RefusesDamagedFiles) {
    std::vector<uint8_t> samples(8 * 8 * 3, 128);
    Bytes good = EncodeJpeg(8, 8, 3, samples);
    // Twenty bytes cannot hold even one 64-entry quantisation table, so the file starts like a
    // JPEG but breaks off long before any image data.
    Bytes header(good.begin(), good.begin() + 20);
    Bytes notJpeg = {0x89, 'P', 'N', 'G', 0, 0, 0, 0};
    for (const Bytes* bytes : {&header, &notJpeg})
        EXPECT_FALSE(DecodeJPEG(*bytes));
    EXPECT_FALSE(DecodeJPEG({}));
    EXPECT_FALSE(ReadJPEG("/nonexistent/folder/image.jpg"));
}
