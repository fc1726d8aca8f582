#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace Kivo {

// The pixel layout of the display and of every display surface: 16 or 32 bits per pixel with
// three channel masks, plus the saturation and conversion tables the blitters use.
struct DisplayFormat {
    int bitCount = 0;
    uint32_t redMask = 0, greenMask = 0, blueMask = 0;
    int redShift = 0, greenShift = 0, blueShift = 0; // lowest set bit of each mask
    int redWidth = 0, greenWidth = 0, blueWidth = 0; // bits from the lowest to the highest set bit
    // Per channel, entries 0 ... 2 * max: min(i, max) with max = 2^width - 1.
    std::vector<int> redAdditive, greenAdditive, blueAdditive;
    // Per channel, the display bits of an 8-bit value v: mask & floor(mask * v / 255).
    std::array<uint32_t, 256> redConvert{}, greenConvert{}, blueConvert{};

    // Builds the format; nothing when the bit count is not 16 or 32 or a mask is empty, not
    // contiguous or does not fit the bit count.
    [[nodiscard]] static std::optional<DisplayFormat> Make(int bitCount, uint32_t redMask, uint32_t greenMask,
                                                           uint32_t blueMask);
    static const DisplayFormat& RGB565();
    static const DisplayFormat& RGB555();
    static const DisplayFormat& XRGB8888();

    int BytesPerPixel() const { return bitCount / 8; }
    uint32_t ColorMask() const { return redMask | greenMask | blueMask; }
    // A framework pixel (red bits 0-7, green 8-15, blue 16-23) in display bits; alpha is dropped.
    uint32_t ConvertColor(uint32_t pixel) const {
        return redConvert[pixel & 0xFF] | greenConvert[pixel >> 8 & 0xFF] | blueConvert[pixel >> 16 & 0xFF];
    }
    // A display pixel back as a framework pixel with alpha 255, without low-bit replication.
    uint32_t ReadBack(uint32_t v) const {
        auto channel = [v](int shift, int width) { return ((v >> shift) << (8 - width)) & 0xFF; };
        return channel(redShift, redWidth) | channel(greenShift, greenWidth) << 8 |
               channel(blueShift, blueWidth) << 16 | 0xFF000000u;
    }
};

} // namespace Kivo
