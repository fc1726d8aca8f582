#pragma once

#include "game/board/Atom.h"

#include <memory>
#include <vector>

// One ring of the vortex, the funnel behind the grid that shrinks towards its centre. A carrying
// swirl takes the atoms leaving the game down with it and deletes them when it ends.
class VortexSwirl {
public:
    VortexSwirl() = default;
    VortexSwirl(const VortexSwirl&) = delete;
    VortexSwirl& operator=(const VortexSwirl&) = delete;

    bool carrying = false;                    // made for atoms leaving the game
    std::vector<std::unique_ptr<Atom>> atoms; // the atoms it carries, detached from the field
};
