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
std::vector<uint8_t> EncodeAu(const Clip& clip); // 8-bit mu-law
// Vorbis at the given quality (-0.1..1.0); the stream serial number is fixed so output repeats.
[[nodiscard]] bool EncodeOgg(const Clip& clip, float quality, std::vector<uint8_t>& out);

// The 16-bit sample values that a reader of the mu-law byte `u` produces.
int MuLawDecode(uint8_t u);

} // namespace Datagen
