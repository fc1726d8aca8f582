#pragma once

#include "game/board/Directions.h"

class MoltrixApp;

// The unit vector of direction `degrees` from the application's table of whole degrees; the angle
// is truncated and wrapped first, so any value is safe.
[[nodiscard]] FPoint UnitVector(const MoltrixApp& app, double degrees);
