#pragma once

// Builders for image files of every format the readers take, so the tests carry no binaries.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ImageFixtures {

using Bytes = std::vector<uint8_t>;

// Our pixel layout: red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
constexpr uint32_t Pixel(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
    return r | g << 8 | b << 16 | a << 24;
}

// A PNG of any colour type and depth from raw rows as libpng takes them (unpacked per the format).
struct PngLayout {
    int width = 1;
    int height = 1;
    int colorType = 0;
    int bitDepth = 8;
    bool interlaced = false;
    Bytes rows;                      // height rows of packed samples, big-endian at 16 bits
    std::vector<uint8_t> palette;    // r, g, b triples for palette images
    std::vector<uint8_t> trnsAlpha;  // per palette entry
    std::vector<uint16_t> trnsColor; // r, g, b (or grey) of the transparent colour
};
Bytes EncodeRawPng(const PngLayout& layout);

// A JPEG at quality 100 from interleaved samples of `components` (1 grey, 3 RGB, 4 CMYK, stored as
// given and marked as Adobe CMYK).
Bytes EncodeJpeg(int width, int height, int components, std::span<const uint8_t> samples);

// A GIF89a holding one image of palette indices, compressed with a real LZW encoder. Tables are
// r, g, b triples; an empty global or local table is left out. `transparent` < 0 means no graphic
// control extension. With `interlaced` the rows are stored in the four interlace passes.
struct GifLayout {
    int width = 1;
    int height = 1;
    std::vector<uint8_t> indices;
    std::vector<uint8_t> globalTable;
    std::vector<uint8_t> localTable;
    int transparent = -1;
    bool interlaced = false;
    int minimumCodeSize = 8;
};
Bytes EncodeGif(const GifLayout& layout);
// The common case: one image, a global table, nothing else.
inline GifLayout PlainGif(int width, int height, std::vector<uint8_t> indices,
                          std::vector<uint8_t> globalTable) {
    GifLayout layout;
    layout.width = width;
    layout.height = height;
    layout.indices = std::move(indices);
    layout.globalTable = std::move(globalTable);
    return layout;
}

// The LZW part alone: `codes` packed at the given widths, least significant bit first, in
// sub-blocks of at most 255 bytes, followed by the empty sub-block.
struct Code {
    int value;
    int width;
};
Bytes PackCodes(const std::vector<Code>& codes);
// A GIF89a whose image data is the given already-packed LZW stream (after the code size byte).
Bytes GifWithData(int width, int height, const std::vector<uint8_t>& globalTable, int minimumCodeSize,
                  const Bytes& lzw);

void WriteFile(const std::filesystem::path& file, std::span<const uint8_t> bytes);

} // namespace ImageFixtures
