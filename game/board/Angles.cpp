#include "game/board/Angles.h"

#include "game/app/MoltrixApp.h"

#include <cmath>

FPoint UnitVector(const MoltrixApp& app, double degrees) {
    // Reduced before the cast, so that no value is out of the int range.
    const auto index = static_cast<size_t>(WrapDegrees(static_cast<int>(std::fmod(degrees, 360.0))));
    return {app.sinTable[index], app.cosTable[index]};
}
