/*
 * Turns a sound value into its resource name through a fixed table whose entries must stand in the
 * enumeration's order, since position is the sole link between them.
 */
#include "game/board/Sounds.h"

namespace {

// Indexed by Sound; the names keep the spelling the data tree is looked up with.
constexpr const char* SOUND_FILES[SOUND_COUNT] = {
    "sounds\\capclick",
    "sounds\\atomappear",
    "sounds\\createmolecule",
    "sounds\\selectatom",
    "sounds\\whoosh",
    "sounds\\lowwhoosh",
    "sounds\\voices\\levelup",
    "sounds\\moveatom",
    "sounds\\movebioatom",
    "sounds\\voices\\atomicbomb",
    "sounds\\nukeblast",
    "sounds\\voices\\gameover",
    "sounds\\voices\\go",
    "sounds\\heartbeat",
    "sounds\\electric1",
    "sounds\\electric2",
    "sounds\\electric3",
    "sounds\\voices\\Combo",
    "sounds\\voices\\supercombo",
    "sounds\\voices\\megacombo",
    "sounds\\voices\\ultracombo",
    "sounds\\voices\\hypercombo",
    "sounds\\voices\\gigacombo",
    "sounds\\voices\\maxcombo",
    "sounds\\geiger1",
    "sounds\\geiger2",
    "sounds\\swoop",
    "sounds\\doorslam",
    "sounds\\dooropen",
    "sounds\\voices\\atomicbombready",
    "sounds\\voices\\biohazard",
    "sounds\\voices\\bonusmolecule",
    "sounds\\voices\\bonusmoleculeready",
    "sounds\\voices\\bonusmoleculeupgraded",
    "sounds\\voices\\getready",
    "sounds\\voices\\anewhighscore",
    "sounds\\voices\\fire",
    "sounds\\voices\\ice",
    "sounds\\voices\\lightning",
    "sounds\\voices\\wind",
    "sounds\\voices\\ether",
    "sounds\\voices\\cool",
    "sounds\\voices\\excellent",
    "sounds\\voices\\great",
    "sounds\\voices\\nifty",
    "sounds\\voices\\terrific",
    "sounds\\voices\\wicked",
    "sounds\\freeze",
    "sounds\\magnet",
};

} // namespace

// Add enumerators and names together: a name too many fails to compile, but one too few leaves a
// null pointer at the table's end, which is returned as it is.
const char* SoundFile(Sound sound) {
    int index = static_cast<int>(sound);
    // Both ends are tested because a cast can put other integers into the enum. -1 and SOUND_COUNT
    // give the empty string; Whoosh, value 4, gives the fifth name.
    return index >= 0 && index < SOUND_COUNT ? SOUND_FILES[index] : "";
}
