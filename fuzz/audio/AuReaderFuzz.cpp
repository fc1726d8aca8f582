// Feeds arbitrary bytes to the Sun audio reader and converts what it accepts for the mixer.
#include "framework/audio/Mixer.h"
#include "framework/audio/SoundFiles.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (auto sound = Kivo::ReadSunAudio({data, size}))
        (void)Kivo::SoundBuffer::FromPcm(*sound);
    return 0;
}
