#pragma once

#include <algorithm>

namespace Kivo {

// A rectangle of whole pixels.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    constexpr Rect() = default;
    constexpr Rect(int x_, int y_, int w, int h) : x(x_), y(y_), width(w), height(h) {}

    // The common part; (0, 0, 0, 0) when the rectangles are apart, while a zero width or height
    // where they only touch is kept as it is.
    constexpr Rect Intersection(const Rect& o) const {
        const int nx = std::max(x, o.x);
        const int ny = std::max(y, o.y);
        const int nw = std::min(x + width, o.x + o.width) - nx;
        const int nh = std::min(y + height, o.y + o.height) - ny;
        if (nw < 0 || nh < 0) {
            return Rect();
        }
        return Rect(nx, ny, nw, nh);
    }

    constexpr bool operator==(const Rect&) const = default;
};

// A pixel position.
struct Point {
    int x = 0;
    int y = 0;

    constexpr Point() = default;
    constexpr Point(int x_, int y_) : x(x_), y(y_) {}
    constexpr bool operator==(const Point&) const = default;
};

// A rectangle with fractional position and size, used for stretched source areas.
struct FRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    constexpr FRect() = default;
    constexpr FRect(double x_, double y_, double w, double h) : x(x_), y(y_), width(w), height(h) {}
    constexpr bool operator==(const FRect&) const = default;
};

// One horizontal run of pixels.
struct Span {
    int y = 0;
    int x = 0;
    int width = 0;

    constexpr bool operator==(const Span&) const = default;
};

} // namespace Kivo
