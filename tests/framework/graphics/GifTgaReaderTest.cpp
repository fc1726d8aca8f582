#include "framework/graphics/ImageFile.h"
#include "tests/framework/graphics/ImageFixtures.h"

#include <gtest/gtest.h>

using namespace Kivo;
using namespace ImageFixtures;

namespace {

// 256 distinct colours: entry i is (i, 255 - i, i / 2).
std::vector<uint8_t> FullTable() {
    std::vector<uint8_t> table;
    for (int i = 0; i < 256; ++i)
        table.insert(table.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
    return table;
}

uint32_t FullTableColor(int index) {
    return Pixel(uint32_t(index), uint32_t(255 - index), uint32_t(index / 2));
}

const std::vector<uint8_t> FOUR_COLORS = {10, 0, 0, 0, 20, 0, 0, 0, 30, 40, 40, 40};

uint32_t FourColor(int index) {
    static const uint32_t colors[] = {Pixel(10, 0, 0), Pixel(0, 20, 0), Pixel(0, 0, 30), Pixel(40, 40, 40)};
    return colors[index];
}

// Long runs and repeats to make the code table grow past 9, 10 and 11 bits and refill after a clear.
std::vector<uint8_t> BusyIndices(int width, int height) {
    std::vector<uint8_t> indices;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            indices.push_back(uint8_t((x / 3 + y * 7 + (x * y) % 5) & 0xFF));
    return indices;
}

} // namespace

TEST(GifDecode, LargeImageThroughEveryCodeSize) {
    GifLayout layout = PlainGif(120, 90, BusyIndices(120, 90), FullTable());
    auto image = DecodeGIF(EncodeGif(layout));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 120);
    ASSERT_EQ(image->height, 90);
    for (size_t i = 0; i < layout.indices.size(); ++i)
        ASSERT_EQ(image->bits[i], FullTableColor(layout.indices[i])) << "pixel " << i;
}

TEST(GifDecode, TransparentIndexAndLocalTable) {
    std::vector<uint8_t> indices = {5, 1, 5, 2, 3, 5};
    GifLayout layout = PlainGif(3, 2, indices, FullTable());
    layout.transparent = 5;
    auto image = DecodeGIF(EncodeGif(layout));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bits,
              (std::vector<uint32_t>{0, FullTableColor(1), 0, FullTableColor(2), FullTableColor(3), 0}));

    // The local table wins over the global one; indices past its end are opaque black.
    layout.localTable = FOUR_COLORS;
    layout.indices = {0, 1, 2, 3, 4, 200};
    layout.transparent = -1;
    image = DecodeGIF(EncodeGif(layout));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bits, (std::vector<uint32_t>{FourColor(0), FourColor(1), FourColor(2), FourColor(3),
                                                  Pixel(0, 0, 0), Pixel(0, 0, 0)}));
}

TEST(GifDecode, InterlacedRowsComeOutInNaturalOrder) {
    for (int height : {1, 2, 5, 9, 17}) {
        std::vector<uint8_t> indices;
        for (int y = 0; y < height; ++y)
            indices.insert(indices.end(), {uint8_t(y), uint8_t(y + 100)});
        GifLayout layout = PlainGif(2, height, indices, FullTable());
        layout.interlaced = true;
        auto image = DecodeGIF(EncodeGif(layout));
        ASSERT_TRUE(image);
        for (int y = 0; y < height; ++y) {
            EXPECT_EQ(image->bits[size_t(y) * 2], FullTableColor(y)) << "height " << height << " row " << y;
            EXPECT_EQ(image->bits[size_t(y) * 2 + 1], FullTableColor(y + 100)) << "height " << height;
        }
    }
}

// Hand-made code streams at minimum code size 2: clear 4, end 5, first free code 6, 3-bit codes.
struct LzwCase {
    const char* name;
    std::vector<Code> codes;
    std::vector<int> expected; // palette indices, -1 for pixels never reached
};

void PrintTo(const LzwCase& c, std::ostream* out) {
    *out << c.name;
}

class GifStopRules : public ::testing::TestWithParam<LzwCase> {};

TEST_P(GifStopRules, DecodeUpToTheStop) {
    const LzwCase& c = GetParam();
    auto image = DecodeGIF(GifWithData(3, 2, FOUR_COLORS, 2, PackCodes(c.codes)));
    ASSERT_TRUE(image);
    for (size_t i = 0; i < c.expected.size(); ++i)
        EXPECT_EQ(image->bits[i], c.expected[i] < 0 ? 0u : FourColor(c.expected[i])) << "pixel " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Gif, GifStopRules,
    ::testing::Values(
        // Code 6 before it exists is the string just seen plus its own first character.
        LzwCase{"code_equal_to_next_free", {{4, 3}, {1, 3}, {6, 3}, {2, 3}, {5, 4}}, {1, 1, 1, 2, -1, -1}},
        LzwCase{"end_code", {{4, 3}, {1, 3}, {2, 3}, {5, 3}, {3, 3}}, {1, 2, -1, -1, -1, -1}},
        LzwCase{"code_beyond_next_free", {{4, 3}, {1, 3}, {7, 3}, {2, 3}}, {1, -1, -1, -1, -1, -1}},
        // Exactly two bytes of data, so no padding bits can be taken for codes.
        LzwCase{"data_runs_out", {{4, 3}, {3, 3}, {0, 3}, {1, 3}, {2, 4}}, {3, 0, 1, 2, -1, -1}},
        // After a clear the table restarts: 6 is free again and the previous code is forgotten.
        LzwCase{
            "clear_resets", {{4, 3}, {1, 3}, {2, 3}, {4, 3}, {3, 3}, {6, 3}, {5, 3}}, {1, 2, 3, 3, 3, -1}},
        // The table reaching 8 entries makes the codes after the third 4 bits wide.
        LzwCase{"code_size_grows",
                {{4, 3}, {0, 3}, {1, 3}, {2, 3}, {3, 4}, {0, 4}, {5, 4}},
                {0, 1, 2, 3, 0, -1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GifDecode, RefusesFilesWithoutAnImage) {
    Bytes good = EncodeGif(PlainGif(2, 2, {0, 1, 2, 3}, FOUR_COLORS));
    Bytes badSignature = good;
    badSignature[4] = '8';
    Bytes trailerOnly = {'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B};
    Bytes endsInExtension = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x21, 0xFE, 5, 'a'};
    Bytes zeroWidth = GifWithData(0, 2, FOUR_COLORS, 2, PackCodes({{4, 3}, {5, 3}}));
    Bytes badCodeSize = GifWithData(2, 2, FOUR_COLORS, 12, PackCodes({{4096, 13}}));
    Bytes truncatedTable(good.begin(), good.begin() + 16);
    for (const Bytes* bytes :
         {&badSignature, &trailerOnly, &endsInExtension, &zeroWidth, &badCodeSize, &truncatedTable})
        EXPECT_FALSE(DecodeGIF(*bytes));
    EXPECT_TRUE(DecodeGIF(good));
}

namespace {

// A TGA header followed by the given bytes (ID field, colour map, pixels).
Bytes Tga(int type, int width, int height, int bitsPerPixel, uint8_t descriptor, const Bytes& body,
          uint8_t idLength = 0, int colorMapLength = 0) {
    Bytes out = {idLength,
                 uint8_t(colorMapLength ? 1 : 0),
                 uint8_t(type),
                 0,
                 0,
                 uint8_t(colorMapLength),
                 uint8_t(colorMapLength >> 8),
                 uint8_t(colorMapLength ? 24 : 0),
                 0,
                 0,
                 0,
                 0,
                 uint8_t(width),
                 uint8_t(width >> 8),
                 uint8_t(height),
                 uint8_t(height >> 8),
                 uint8_t(bitsPerPixel),
                 descriptor};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A 3 x 2 picture: top row red, green, blue; bottom row white, grey, black; alpha varies per pixel.
const std::vector<uint32_t> PICTURE = {Pixel(255, 0, 0, 10),     Pixel(0, 255, 0, 20),
                                       Pixel(0, 0, 255, 30),     Pixel(255, 255, 255, 40),
                                       Pixel(128, 128, 128, 50), Pixel(0, 0, 0, 60)};

void AppendBgr(Bytes& out, uint32_t pixel, bool withAlpha) {
    out.insert(out.end(), {uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel)});
    if (withAlpha)
        out.push_back(uint8_t(pixel >> 24));
}

// The picture's rows in file order: bottom row first unless `topFirst`.
Bytes TgaPixels(bool withAlpha, bool topFirst) {
    Bytes out;
    for (int row = 0; row < 2; ++row) {
        int y = topFirst ? row : 1 - row;
        for (int x = 0; x < 3; ++x)
            AppendBgr(out, PICTURE[size_t(y) * 3 + x], withAlpha);
    }
    return out;
}

std::vector<uint32_t> Opaque(std::vector<uint32_t> pixels) {
    for (uint32_t& pixel : pixels)
        pixel |= 0xFF000000u;
    return pixels;
}

// 4 bytes of ID and a colour map of two 24-bit entries before the pixels.
Bytes IdAndColorMap(const Bytes& pixels) {
    Bytes out(4 + 2 * 3, 0xEE);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// The picture's stream is P3 P4 P5 | P0 P1 P2; a run of P5 crossing the rows replaces P0.
Bytes RunLengthPicture() {
    Bytes out = {0x01}; // raw packet of 2
    AppendBgr(out, PICTURE[3], true);
    AppendBgr(out, PICTURE[4], true);
    out.push_back(0x81); // run of 2 crossing the row boundary
    AppendBgr(out, PICTURE[5], true);
    out.push_back(0x01);
    AppendBgr(out, PICTURE[1], true);
    AppendBgr(out, PICTURE[2], true);
    return out;
}

// The picture's stream with its last packet asking for more pixels than are left: a run of 128,
// or a raw packet of 4 with all its pixels in the file. The decoder stops at the last pixel.
Bytes RunLengthPastTheEnd(bool repeated) {
    Bytes out = {0x04};
    for (int i : {3, 4, 5, 0, 1})
        AppendBgr(out, PICTURE[size_t(i)], true);
    out.push_back(repeated ? 0xFF : 0x03);
    AppendBgr(out, PICTURE[2], true);
    if (!repeated)
        out.insert(out.end(), 3 * 4, 0xAB);
    return out;
}

} // namespace

struct TgaCase {
    const char* name;
    Bytes file;
    std::vector<uint32_t> expected;
};

void PrintTo(const TgaCase& c, std::ostream* out) {
    *out << c.name;
}

class TgaFormats : public ::testing::TestWithParam<TgaCase> {};

TEST_P(TgaFormats, TopRowFirstRedInLowBits) {
    const TgaCase& c = GetParam();
    auto image = DecodeTGA(c.file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->bits, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Tga, TgaFormats,
    ::testing::Values(TgaCase{"bottom_up_32", Tga(2, 3, 2, 32, 8, TgaPixels(true, false)), PICTURE},
                      TgaCase{"top_down_32", Tga(2, 3, 2, 32, 0x28, TgaPixels(true, true)), PICTURE},
                      TgaCase{"bottom_up_24", Tga(2, 3, 2, 24, 0, TgaPixels(false, false)), Opaque(PICTURE)},
                      TgaCase{"id_and_color_map_skipped",
                              Tga(2, 3, 2, 32, 8, IdAndColorMap(TgaPixels(true, false)), 4, 2), PICTURE},
                      TgaCase{"run_length_32",
                              Tga(10, 3, 2, 32, 8, RunLengthPicture()),
                              {PICTURE[5], PICTURE[1], PICTURE[2], PICTURE[3], PICTURE[4], PICTURE[5]}},
                      TgaCase{"run_length_last_run_past_the_end",
                              Tga(10, 3, 2, 32, 8, RunLengthPastTheEnd(true)), PICTURE},
                      TgaCase{"run_length_last_raw_packet_past_the_end",
                              Tga(10, 3, 2, 32, 8, RunLengthPastTheEnd(false)), PICTURE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TgaDecode, RefusesWhatItCannotRead) {
    Bytes pixels = TgaPixels(true, false);
    Bytes shortPixels(pixels.begin(), pixels.end() - 1);
    Bytes cases[] = {
        Tga(2, 3, 2, 16, 0, Bytes(12, 0)),              // 16-bit
        Tga(2, 3, 2, 8, 0, Bytes(6, 0)),                // 8-bit
        Tga(1, 3, 2, 32, 0, pixels),                    // colour-mapped type
        Tga(2, 0, 2, 32, 0, pixels),                    // empty
        Tga(2, 3, 2, 32, 0, shortPixels),               // truncated
        Tga(10, 3, 2, 32, 0, {0x85, 1, 2, 3}),          // truncated run
        Tga(10, 3, 2, 32, 0, {0x81, 1, 2, 3, 4}),       // runs out of packets
        Tga(2, 3, 2, 32, 0, pixels, 200),               // ID field past the end
        Tga(10, 4096, 4096, 32, 0, {0xFF, 1, 2, 3, 4}), // huge, from a tiny file
        Bytes(17, 0),                                   // short header
    };
    for (const Bytes& file : cases)
        EXPECT_FALSE(DecodeTGA(file));
}
