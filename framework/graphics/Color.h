#pragma once

#include <cstdint>

namespace Kivo {

// A colour of four ints, 0-255 by convention (not clamped), straight alpha.
struct Color {
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 255;

    constexpr Color() = default;
    constexpr Color(int r, int g, int b) : red(r), green(g), blue(b) {}
    constexpr Color(int r, int g, int b, int a) : red(r), green(g), blue(b), alpha(a) {}

    // The framework pixel: red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
    constexpr uint32_t ToPixel() const {
        return (uint32_t(red) & 0xFF) | (uint32_t(green) & 0xFF) << 8 | (uint32_t(blue) & 0xFF) << 16 |
               (uint32_t(alpha) & 0xFF) << 24;
    }
    static constexpr Color FromPixel(uint32_t p) {
        return Color(int(p & 0xFF), int(p >> 8 & 0xFF), int(p >> 16 & 0xFF), int(p >> 24));
    }

    constexpr bool operator==(const Color&) const = default;

    static const Color White;
    static const Color Black;
};

inline constexpr Color Color::White{255, 255, 255, 255};
inline constexpr Color Color::Black{0, 0, 0, 255};

} // namespace Kivo
