#pragma once

class MoltrixApp;

// A point, offset or direction in fractional screen pixels.
struct FPoint {
    float x = 0;
    float y = 0;
};

// The direction from (x1, y1) to (x2, y2) in whole degrees, 0 pointing up and growing clockwise.
// A purely horizontal step gives 90 to the right and 270 otherwise, also for two equal points.
[[nodiscard]] int AngleBetween(double x1, double y1, double x2, double y2);

// Any angle in degrees reduced to 0..359 (negative values wrapped), so it can index a table of whole
// degrees.
[[nodiscard]] int WrapDegrees(int degrees);

// The unit vector of direction `degrees` from the application's table of whole degrees; the angle
// is truncated and wrapped first, so any value is safe.
[[nodiscard]] FPoint UnitVector(const MoltrixApp& app, double degrees);
