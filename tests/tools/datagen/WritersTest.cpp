/*
 * Builds small songs and sound clips in memory, encodes them with the generator's writers and
 * checks the bytes by reading them back with independent code. The song goes through libopenmpt,
 * which reports its structure and renders it so that the pitch can be measured; the clip goes
 * through the game's own mu-law expansion. Modules beyond the limits must come back as an empty
 * file.
 */
#include "tools/datagen/AudioFiles.h"

#include "framework/audio/SoundFiles.h"
#include "tools/datagen/ItWriter.h"

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>

#include <cmath>

namespace Datagen {
namespace {

// The smallest song that still has two patterns of different length, a looped sample and a jump.
// The tests below depend on its 64 and 32 rows.
ItModule TwoPatternModule() {
    ItModule m;
    m.title = "test";
    ItSample s;
    s.name = "square";
    for (int i = 0; i < 100; ++i)
        s.pcm.push_back(i < 50 ? 12000 : -12000);
    s.loop = true;
    s.loopEnd = 100;
    s.c5Speed = 26163; // 100-frame cycle: C-5 sounds at 261.63 Hz
    m.samples.push_back(s);
    ItPattern a(64, 2), b(32, 2);
    a.At(0, 0) = {60, 1, 64, 0, 0};
    b.At(0, 1) = {72, 1, 32, 0, 0};
    b.At(31, 1).command = 2; // jump back to order 0
    m.patterns = {a, b};
    m.orders = {0, 1};
    return m;
}

TEST(ItWriter, WritesAModuleThePlayerLoadsWithItsOrdersRowsAndTiming) {
    std::vector<uint8_t> file = WriteItModule(TwoPatternModule());
    ASSERT_FALSE(file.empty());
    openmpt_module* mod =
        openmpt_module_create_from_memory2(file.data(), file.size(), openmpt_log_func_silent, nullptr,
                                           nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(mod, nullptr);
    EXPECT_EQ(openmpt_module_get_num_orders(mod), 2);
    EXPECT_EQ(openmpt_module_get_num_samples(mod), 1);
    EXPECT_EQ(openmpt_module_get_pattern_num_rows(mod, 1), 32);
    // 96 rows at speed 6, tempo 125: 0.12 s each; the jump makes it loop, counted once.
    EXPECT_NEAR(openmpt_module_get_duration_seconds(mod), 96 * 0.12, 0.01);
    // Order 1 starts after the 64 rows of order 0, so the returned time is 7.68 seconds.
    EXPECT_NEAR(openmpt_module_set_position_order_row(mod, 1, 0), 64 * 0.12, 0.01);
    // The note an octave above C-5 on the second pattern: count zero crossings for its pitch.
    std::vector<float> buf(2 * 4410);
    openmpt_module_read_interleaved_float_stereo(mod, 44100, 4410, buf.data());
    int crossings = 0;
    // Steps of 2 stay on the left channel, and the start at 4 skips the first two frames.
    for (size_t i = 4; i + 2 < buf.size(); i += 2)
        crossings += (buf[i] < 0) != (buf[i + 2] < 0);
    // Two crossings make a cycle and the buffer lasts a tenth of a second: 104 crossings are 52
    // cycles, or 520 Hz.
    EXPECT_NEAR(crossings / 2 * 10.0, 523.25, 25.0);
    openmpt_module_destroy(mod);
}

// Each module breaks one rule: 201 rows, an order naming pattern 7 where there are two, and 65
// channels.
TEST(ItWriter, RefusesModulesBeyondTheFormatLimits) {
    ItModule tooManyRows = TwoPatternModule();
    tooManyRows.patterns[0] = ItPattern(201, 2);
    ItModule badOrder = TwoPatternModule();
    badOrder.orders.push_back(7);
    ItModule tooManyChannels = TwoPatternModule();
    tooManyChannels.patterns[1] = ItPattern(32, 65);
    for (const ItModule* m : {&tooManyRows, &badOrder, &tooManyChannels})
        EXPECT_TRUE(WriteItModule(*m).empty());
}

TEST(AudioFiles, SunAudioEncodingInvertsTheReadersMuLawExpansion) {
    Clip clip{{0.0f, 0.5f, -0.5f, 0.999f, -0.999f, 0.001f}, 8000, 1};
    std::vector<uint8_t> au = EncodeAu(clip);
    // A header of 24 bytes, then one byte per sample.
    ASSERT_EQ(au.size(), 24u + clip.samples.size());
    EXPECT_EQ(std::string(au.begin(), au.begin() + 4), ".snd");
    for (size_t i = 0; i < clip.samples.size(); ++i) {
        double back = Kivo::MuLawToLinear(au[24 + i]) / 32768.0;
        // mu-law keeps a few percent of the value (and near-silence within one step).
        EXPECT_NEAR(back, clip.samples[i], 0.04 * std::fabs(clip.samples[i]) + 0.002) << i;
    }
}

} // namespace
} // namespace Datagen
