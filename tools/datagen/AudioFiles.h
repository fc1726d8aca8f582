#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Writers for the sound formats the game loads: PCM WAV, Sun audio (mu-law) and Ogg Vorbis.
namespace Datagen {

// A mono or interleaved stereo clip of float samples in -1..1.
struct Clip {
    std::vector<float> samples;
    int rate = 44100;
    int channels = 1;
};

std::vector<uint8_t> EncodeWav(const Clip& clip);
// 8-bit mu-law: each sample becomes the byte whose expansion by the game's reader lies nearest.
std::vector<uint8_t> EncodeAu(const Clip& clip);
// Vorbis at the given quality (-0.1..1.0); the stream serial number is fixed so output repeats.
[[nodiscard]] bool EncodeOgg(const Clip& clip, float quality, std::vector<uint8_t>& out);

} // namespace Datagen
