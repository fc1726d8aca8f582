#pragma once

// Pieces the memory-image and display-image drawing code share.
#include "framework/graphics/MemoryImage.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace Kivo {

// Turns straight-alpha pixels into display-format words: per channel the premultiplied value
// v = (c * a) >> 8 as (v * mask >> 8) & mask, alpha in bits 24-31.
class NativeConverter {
public:
    NativeConverter(int bitCount, uint32_t redMask, uint32_t greenMask, uint32_t blueMask);
    // `in` may be `out`.
    void Convert(const uint32_t* in, uint32_t* out, int count) const;

private:
    std::array<std::array<uint32_t, 256>, 3> scaled;
    // Which SSE2 path applies, if any.
    [[maybe_unused]] enum class Layout { Other, Rgb565, Xrgb8888 } layout;
};

// Per pixel the length of its run of equal class to the row end, capped at 255; classOf(y, classes)
// writes one class byte per pixel of row y.
void BuildRunTable(std::vector<uint8_t>& table, int width, int height,
                   const std::function<void(int y, uint8_t* classes)>& classOf);

// The source pixels a stretch of the area `f` reads: cols x rows from (x0, y0), kept inside the
// source so rounding in the caller's arithmetic cannot make it read past the last column or row.
struct StretchArea {
    int x0, y0, cols, rows;
};

// False when the area starts outside the source or holds no pixel.
[[nodiscard]] bool FindStretchArea(const MemoryImage& src, const FRect& f, StretchArea& area);

// The filtered stretch of the area `f` of `src` onto a width x height rectangle, one destination
// row at a time: emit(row, pixels) receives each pixel's filtered colour channels and alpha packed as
// a pixel is (red bits 0-7 ... alpha bits 24-31), before any compositing. Rows come in order; the
// array is reused for the next one. False, and nothing emitted, when the area starts outside the
// source or the source has no pixels.
[[nodiscard]] bool FilterStretch(MemoryImage& src, int width, int height, const FRect& f,
                                 const std::function<void(int row, const uint32_t* pixels)>& emit);

// For each of `size` destination columns (or rows), the source column (or row) nearest to its centre
// when the extent from `start` is stretched over them, kept within the `count` from `first`.
std::vector<int> NearestIndices(int size, double start, double extent, int first, int count);

} // namespace Kivo
