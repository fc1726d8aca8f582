#pragma once

#include "framework/audio/SoundFiles.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Kivo::Fixtures {

// A fresh empty folder, removed with everything in it at the end of the scope.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Sets an environment variable for the scope, restoring the old value after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// `frames` frames of a square wave of the given amplitude and period, interleaved.
std::vector<int16_t> SquareWave(int frames, int channels, int16_t amplitude, int period);

// 16-bit PCM in a PcmSound.
PcmSound Pcm16(const std::vector<int16_t>& samples, int channels, int rate);

// A plain RIFF/WAVE file of `sound`.
std::vector<uint8_t> MakeWave(const PcmSound& sound);

// Ogg Vorbis and MP3 files of 16-bit samples, made with the reference encoders.
std::vector<uint8_t> EncodeOgg(const std::vector<int16_t>& samples, int channels, int rate);
std::vector<uint8_t> EncodeMp3(const std::vector<int16_t>& samples, int channels, int rate);

// An Impulse Tracker module with `orders` order positions, each playing a 32-row pattern that
// starts a looped square-wave sample on its first row, so it sounds all the time.
std::vector<uint8_t> MakeItModule(int orders);

void WriteFile(const std::filesystem::path& file, std::span<const uint8_t> bytes);

} // namespace Kivo::Fixtures
