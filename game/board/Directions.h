#pragma once

// Directions in whole degrees, 0 pointing up and growing clockwise (90 right, 180 down, 270 left),
// shared by the rules and the screen.

// A point, offset or direction in fractional pixels.
struct FPoint {
    float x = 0;
    float y = 0;
};

// The direction from (x1, y1) to (x2, y2) in whole degrees.
// A purely horizontal step gives 90 to the right and 270 otherwise, also for two equal points.
[[nodiscard]] int AngleBetween(double x1, double y1, double x2, double y2);

// Any angle in degrees reduced to 0..359 (negative values wrapped), so it can index a table of whole
// degrees.
[[nodiscard]] int WrapDegrees(int degrees);

// The unit vector (sin d, -cos d) of the direction d, truncated to whole degrees and wrapped: the
// same values as the application's table, for the rules that cannot reach it.
[[nodiscard]] FPoint DirectionVector(double degrees);
