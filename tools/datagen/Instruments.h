#pragma once

#include "tools/datagen/ItWriter.h"

#include <vector>

// The synthesised instrument samples of the music module, in sample-number order.
namespace Datagen {

enum Instrument {
    INST_BASS = 1,
    INST_LEAD_SQUARE,
    INST_LEAD_SAW,
    INST_PAD,
    INST_CHOIR,
    INST_PLUCK,
    INST_BELL,
    INST_MARIMBA,
    INST_EPIANO,
    INST_KICK,
    INST_SNARE,
    INST_HAT,
    INST_OPEN_HAT,
    INST_CRASH,
    INST_CLAP,
    INST_TOM,
    INST_BRASS,
    INST_COUNT = INST_BRASS
};

std::vector<ItSample> MakeInstruments();

} // namespace Datagen
