#pragma once

#include "tools/datagen/ItWriter.h"

#include <vector>

// The game's music: one module whose order list holds every piece, each starting at the order
// position the game asks for and looping on its own.
namespace Datagen {

struct MusicPiece {
    const char* name;
    int firstOrder;
    int lastOrder; // inclusive
};

// The pieces in order-list order (the title, play, radiation, menu, game-over, action and sting).
const std::vector<MusicPiece>& MusicPieces();

ItModule ComposeMusic();

} // namespace Datagen
