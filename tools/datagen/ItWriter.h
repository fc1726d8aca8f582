#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A tracker module in sample mode: patterns of notes that name samples directly, an order list
// that strings patterns into songs, and 16-bit mono samples with optional forward loops.
namespace Datagen {

inline constexpr uint8_t IT_NOTE_NONE = 253; // an empty note field (not written)
inline constexpr uint8_t IT_NOTE_CUT = 254;
inline constexpr uint8_t IT_VOLUME_NONE = 255;
inline constexpr uint8_t IT_ORDER_END = 255;

struct ItCell {
    uint8_t note = IT_NOTE_NONE; // 0..119, C-5 = 60, or IT_NOTE_CUT
    uint8_t sample = 0;          // 1-based sample number, 0 = none
    uint8_t volume = IT_VOLUME_NONE;
    uint8_t command = 0; // letter - 'A' + 1, 0 = none
    uint8_t param = 0;
    bool Empty() const {
        return note == IT_NOTE_NONE && sample == 0 && volume == IT_VOLUME_NONE && command == 0;
    }
};

struct ItPattern {
    int rows = 64;
    int channels = 0;
    std::vector<ItCell> cells; // rows * channels, row-major
    ItPattern(int rowCount, int channelCount)
        : rows(rowCount), channels(channelCount), cells(size_t(rowCount) * size_t(channelCount)) {}
    ItCell& At(int row, int channel) { return cells[size_t(row) * size_t(channels) + size_t(channel)]; }
};

struct ItSample {
    std::string name;
    std::vector<int16_t> pcm;
    uint32_t c5Speed = 44100; // playback rate of note C-5
    bool loop = false;
    uint32_t loopBegin = 0;
    uint32_t loopEnd = 0; // exclusive
    uint8_t defaultVolume = 64;
    uint8_t globalVolume = 64;
    // Automatic vibrato on every note of the sample: speed, depth and sweep, 0..64 (0 = none).
    uint8_t vibratoSpeed = 0, vibratoDepth = 0, vibratoSweep = 0;
};

struct ItModule {
    std::string title;
    uint8_t initialSpeed = 6;
    uint8_t initialTempo = 125;
    uint8_t globalVolume = 128;
    uint8_t mixVolume = 48;
    std::vector<uint8_t> orders; // pattern numbers; the writer appends the end marker
    std::vector<ItPattern> patterns;
    std::vector<ItSample> samples;
    std::vector<uint8_t> channelPan; // 0..64 per channel; missing channels are centred
};

// Serialises the module as an Impulse Tracker 2.14 file. Fails (empty result) when the module
// breaks the format's limits: more than 64 channels, 200 patterns, 99 samples or 255 orders,
// a pattern outside 1..200 rows or one whose packed data exceeds 64 KiB.
[[nodiscard]] std::vector<uint8_t> WriteItModule(const ItModule& module);

} // namespace Datagen
