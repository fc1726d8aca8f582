/*
 * Turns three channel masks into shifts, widths and lookup tables. Make rejects unusable masks
 * before BuildChannel runs, and the presets are built through it once, on first use.
 */
#include "framework/graphics/DisplayFormat.h"

#include <algorithm>
#include <bit>

namespace Kivo {

namespace {

// Shifted down, an unbroken mask is all ones, so adding one shares no bit with it: 0x07E0 becomes
// 0x3F, and 0x3F & 0x40 is 0. The mask must not be zero, as the shift would then be 32.
bool IsContiguous(uint32_t mask) {
    const uint32_t shifted = mask >> std::countr_zero(mask);
    return (shifted & (shifted + 1)) == 0;
}

void BuildChannel(uint32_t mask, int& shift, int& width, std::vector<int>& additive,
                  std::array<uint32_t, 256>& convert) {
    shift = std::countr_zero(mask);
    width = 32 - std::countl_zero(mask) - shift;
    const int max = (1 << width) - 1;
    // Large enough for the sum of two full channel values to be an index: a 6-bit channel has max
    // 63 and entries 0 to 126.
    additive.resize(size_t(2 * max + 1));
    for (int i = 0; i <= 2 * max; ++i) {
        additive[size_t(i)] = std::min(i, max);
    }
    for (uint32_t v = 0; v < 256; ++v) {
        // The outer mask drops fraction bits below the channel: for 0x07E0 and v 128 the quotient
        // 1011 becomes 992, which is 31 in the channel.
        convert[v] = mask & uint32_t(uint64_t(mask) * v / 255);
    }
}

} // namespace

std::optional<DisplayFormat> DisplayFormat::Make(int bitCount, uint32_t r, uint32_t g, uint32_t b) {
    if (bitCount != 16 && bitCount != 32) {
        return std::nullopt;
    }
    const uint64_t limit = bitCount == 16 ? 0xFFFF : 0xFFFFFF;
    for (uint32_t m : {r, g, b}) {
        if (m == 0 || m > limit || !IsContiguous(m)) {
            return std::nullopt;
        }
    }
    if ((r & g) || (r & b) || (g & b)) {
        return std::nullopt;
    }
    DisplayFormat f;
    f.bitCount = bitCount;
    f.redMask = r;
    f.greenMask = g;
    f.blueMask = b;
    BuildChannel(r, f.redShift, f.redWidth, f.redAdditive, f.redConvert);
    BuildChannel(g, f.greenShift, f.greenWidth, f.greenAdditive, f.greenConvert);
    BuildChannel(b, f.blueShift, f.blueWidth, f.blueAdditive, f.blueConvert);
    // Channels are read back into 8 bits, so none may be wider.
    if (f.redWidth > 8 || f.greenWidth > 8 || f.blueWidth > 8) {
        return std::nullopt;
    }
    return f;
}

const DisplayFormat& DisplayFormat::RGB565() {
    static const DisplayFormat f = *Make(16, 0xF800, 0x07E0, 0x001F);
    return f;
}

const DisplayFormat& DisplayFormat::RGB555() {
    static const DisplayFormat f = *Make(16, 0x7C00, 0x03E0, 0x001F);
    return f;
}

const DisplayFormat& DisplayFormat::XRGB8888() {
    static const DisplayFormat f = *Make(32, 0xFF0000, 0x00FF00, 0x0000FF);
    return f;
}

} // namespace Kivo
