// Feeds arbitrary bytes to the WAV reader (sound files and their caches) and plays what it accepts
// into the mixer's buffer format.
#include "framework/audio/Mixer.h"
#include "framework/audio/SoundFiles.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Caches name their source; let the stored time match when it equals the path's length.
    auto sourceTime = [](std::string_view path) { return uint64_t(path.size()); };
    if (auto sound = Kivo::ReadWave({data, size}, sourceTime))
        (void)Kivo::SoundBuffer::FromPcm(*sound);
    return 0;
}
