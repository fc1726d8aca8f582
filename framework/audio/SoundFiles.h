#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace Kivo {

// PCM as the sound readers produce it: interleaved, 16-bit signed little-endian or 8-bit unsigned.
struct PcmSound {
    int channels = 1;
    int samplesPerSecond = 22050;
    int bitsPerSample = 16;
    std::vector<uint8_t> data;
};

// The last-write time of the file a cache was made from, looked up by the name stored in the cache.
using SourceTimeLookup = std::function<uint64_t(std::string_view sourcePath)>;

// A file's last-write time as a Windows file time (100 ns units since 1601-01-01); 0 when the file
// cannot be reached.
uint64_t FileTimeOf(const std::filesystem::path& file);

// Reads a RIFF/WAVE file holding PCM. A "dep " chunk names the file the sound was decoded from;
// when that file's time differs from the stored one the sound is stale and the read fails.
// Fails on anything that is not whole, 1 or 2 channel, 8 or 16 bit PCM.
[[nodiscard]] std::optional<PcmSound> ReadWave(std::span<const uint8_t> file,
                                               const SourceTimeLookup& sourceTime);

// Reads a Sun audio file in 8-bit mu-law (expanded to 16 bits) or 8-bit linear encoding.
[[nodiscard]] std::optional<PcmSound> ReadSunAudio(std::span<const uint8_t> file);

// The 16-bit sample for mu-law byte `u`.
int16_t MuLawToLinear(uint8_t u);

// Decode a whole Ogg Vorbis or MP3 file to 16-bit PCM; nothing when the file is missing or damaged.
[[nodiscard]] std::optional<PcmSound> DecodeOgg(const std::filesystem::path& file);
[[nodiscard]] std::optional<PcmSound> DecodeMp3(const std::filesystem::path& file);

// The cache file for a decoded sound: a WAVE file whose "dep " chunk records the source's name and
// last-write time, so that a later read can tell whether the source has changed.
std::vector<uint8_t> MakeSoundCache(const PcmSound& sound, std::string_view sourcePath, uint64_t sourceTime);

} // namespace Kivo
