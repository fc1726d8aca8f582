/*
 * The default vortex hook owns the atom it receives and deletes it immediately.
 */
#include "game/board/BoardHooks.h"

#include "game/board/Atom.h"

void BoardEffects::TakeIntoVortex(Atom* atom) {
    delete atom;
}
