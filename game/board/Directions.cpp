#include "game/board/Directions.h"

#include <cmath>
#include <numbers>

int AngleBetween(double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    if (dy == 0) {
        return dx > 0 ? 90 : 270;
    }
    const double a = std::fabs(std::atan(dx / dy)) * 180 / std::numbers::pi;
    double angle = 0;
    if (dy < 0) {
        angle = dx >= 0 ? a : 360 - a;
    } else {
        angle = dx >= 0 ? 180 - a : 180 + a;
    }
    return static_cast<int>(angle);
}

int WrapDegrees(int degrees) {
    const int wrapped = degrees % 360;
    return wrapped < 0 ? wrapped + 360 : wrapped;
}

FPoint DirectionVector(double degrees) {
    // Reduced before the cast, so that no value is out of the int range.
    const int whole = WrapDegrees(static_cast<int>(std::fmod(degrees, 360.0)));
    // Computed in float with the table's value of pi, so both give the same vectors.
    const float radians = static_cast<float>(whole) * 3.1415925f / 180.0f;
    return {std::sin(radians), -std::cos(radians)};
}
