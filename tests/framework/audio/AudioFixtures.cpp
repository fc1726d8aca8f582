/*
 * Makes small sound files in memory for the audio tests and provides scoped helpers for the
 * folders and environment variables they need. Samples start as interleaved 16-bit values from
 * SquareWave. They then go either through Pcm16 and MakeWave, or directly into the Ogg or MP3
 * encoder. The tracker module is written byte by byte with the little-endian Put helpers, and
 * SetU32 fills in its offsets once they are known. Each builder returns a byte vector that
 * WriteFile can put on disk, and failures of encoder set-up or of writing are thrown as
 * exceptions.
 */
#include "tests/framework/audio/AudioFixtures.h"

#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

namespace Kivo::Fixtures {

namespace {

// Writes the low byte first and drops anything above 16 bits, so 0x0214 becomes 14 02. The wide
// parameter spares callers a cast.
void PutU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// Fills exactly width bytes: shorter text is padded with zeros, and longer text is cut without a
// terminator. "test" in a field of 26 gives 4 letters and 22 zeros.
void PutText(std::vector<uint8_t>& out, const char* text, size_t width) {
    size_t n = std::strlen(text);
    for (size_t i = 0; i < width; ++i)
        out.push_back(i < n ? uint8_t(text[i]) : 0);
}

// Overwrites four bytes that must already exist at the given position. It is used to fill in
// offsets that were first written as zero.
void SetU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// The page points into memory owned by the ogg stream, so its bytes are copied before the next
// call on that stream can change them.
void AppendPage(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

} // namespace

TempFolder::TempFolder() {
    // mkdtemp replaces the X characters in place, so it needs a writable string, and the path is
    // taken from that string afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "kivo_audio_XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// The old value is copied before setenv, which may invalidate the pointer from getenv. The name is
// kept as a bare pointer, so it must outlive this object, as a string literal does.
ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name))
        old_ = old;
    ::setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    // A variable that was not set before is removed again, which is different from leaving it set
    // to an empty string.
    if (old_)
        ::setenv(name_, old_->c_str(), 1);
    else
        ::unsetenv(name_);
}

std::vector<int16_t> SquareWave(int frames, int channels, int16_t amplitude, int period) {
    std::vector<int16_t> samples;
    samples.reserve(size_t(frames * channels));
    for (int i = 0; i < frames; ++i) {
        // With period 40, frames 0 to 19 are positive and 20 to 39 negative. No sample is zero
        // unless the amplitude is, which lets tests tell sound from silence. The period must not
        // be zero.
        int16_t value = (i % period) < period / 2 ? amplitude : int16_t(-amplitude);
        for (int c = 0; c < channels; ++c)
            samples.push_back(value);
    }
    return samples;
}

PcmSound Pcm16(const std::vector<int16_t>& samples, int channels, int rate) {
    PcmSound sound;
    sound.channels = channels;
    sound.samplesPerSecond = rate;
    sound.bitsPerSample = 16;
    // The cast keeps the two's complement bits, so -8000 is stored as 0xE0C0.
    for (int16_t s : samples)
        PutU16(sound.data, uint16_t(s));
    return sound;
}

std::vector<uint8_t> MakeWave(const PcmSound& sound) {
    uint32_t blockAlign = uint32_t(sound.channels * sound.bitsPerSample / 8);
    std::vector<uint8_t> out;
    PutText(out, "RIFF", 4);
    // The RIFF size leaves out its own 8-byte chunk header. It counts 4 bytes for "WAVE", 24 for
    // the format chunk and 8 for the data chunk header, which makes 36 plus the samples.
    PutU32(out, uint32_t(36 + sound.data.size()));
    PutText(out, "WAVE", 4);
    PutText(out, "fmt ", 4);
    PutU32(out, 16);
    PutU16(out, 1);
    PutU16(out, uint32_t(sound.channels));
    PutU32(out, uint32_t(sound.samplesPerSecond));
    // Bytes per second: 16-bit mono at 22050 Hz has 2 bytes per frame and so gives 44100.
    PutU32(out, uint32_t(sound.samplesPerSecond) * blockAlign);
    PutU16(out, blockAlign);
    PutU16(out, uint32_t(sound.bitsPerSample));
    PutText(out, "data", 4);
    PutU32(out, uint32_t(sound.data.size()));
    out.insert(out.end(), sound.data.begin(), sound.data.end());
    return out;
}

std::vector<uint8_t> EncodeOgg(const std::vector<int16_t>& samples, int channels, int rate) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0)
        throw std::runtime_error("vorbis encoder set-up failed");
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    std::vector<uint8_t> out;
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing forces the three header packets out now, so that audio starts on a fresh page as
    // Vorbis in Ogg requires.
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(out, page);

    // Moves every block that is ready through analysis and the bitrate manager into the stream.
    // Pageout gives up a page when enough data has gathered, so a remainder can stay behind for
    // the final flush.
    auto drain = [&] {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                    AppendPage(out, page);
            }
        }
    };
    int frames = int(samples.size()) / channels;
    float** buffer = vorbis_analysis_buffer(&dsp, frames);
    // The encoder wants one float array per channel, so the interleaved samples are split and
    // scaled. -32768 becomes -1.0.
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            buffer[c][i] = float(samples[size_t(i * channels + c)]) / 32768.0f;
    vorbis_analysis_wrote(&dsp, frames);
    drain();
    // Writing zero frames marks the end of the input. Without it the last blocks would stay in the
    // encoder, so drain must run once more.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(out, page);

    // The stream, block and DSP state are cleared before the info, which the DSP state refers to.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::vector<uint8_t> EncodeMp3(const std::vector<int16_t>& samples, int channels, int rate) {
    lame_global_flags* lame = lame_init();
    lame_set_num_channels(lame, channels);
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_quality(lame, 7);
    if (lame_init_params(lame) < 0)
        throw std::runtime_error("mp3 encoder set-up failed");
    int frames = int(samples.size()) / channels;
    // LAME's worst case for encoding is 1.25 times the frame count plus 7200 bytes. The second
    // 7200 leaves room for the flush.
    std::vector<uint8_t> out(size_t(frames) * 5 / 4 + 7200 + 7200);
    int written;
    if (channels == 1) {
        std::vector<short> mono(samples.begin(), samples.end());
        written = lame_encode_buffer(lame, mono.data(), mono.data(), frames, out.data(), int(out.size()));
    } else {
        std::vector<short> stereo(samples.begin(), samples.end());
        written = lame_encode_buffer_interleaved(lame, stereo.data(), frames, out.data(), int(out.size()));
    }
    if (written < 0)
        throw std::runtime_error("mp3 encoding failed");
    // The flush appends the frames LAME still holds, so it gets the position after the encoded
    // bytes and the space that is left.
    int flushed = lame_encode_flush(lame, out.data() + written, int(out.size()) - written);
    lame_close(lame);
    out.resize(size_t(written + std::max(flushed, 0)));
    return out;
}

std::vector<uint8_t> MakeItModule(int orders) {
    constexpr int kRows = 32;
    constexpr int kSampleFrames = 100;
    // One more than the orders played, because the list ends with the marker 255.
    const uint32_t orderCount = uint32_t(orders + 1);
    std::vector<uint8_t> out;
    PutText(out, "IMPM", 4);
    PutText(out, "test", 26);
    out.push_back(4);  // rows per beat
    out.push_back(16); // rows per measure
    PutU16(out, orderCount);
    PutU16(out, 0); // instruments
    PutU16(out, 1); // samples
    PutU16(out, 1); // patterns
    PutU16(out, 0x0214);
    PutU16(out, 0x0214);
    PutU16(out, 0x0009); // stereo, linear slides
    PutU16(out, 0);
    out.insert(out.end(), {128, 48, 6, 125, 128, 0});
    PutU16(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    out.insert(out.end(), 64, 32); // channel pan: centre
    out.insert(out.end(), 64, 64); // channel volume: full
    out.insert(out.end(), size_t(orders), 0);
    out.push_back(255);
    // The positions of the sample header and the pattern are not known yet, so zeros hold their
    // places until SetU32 fills them in.
    size_t sampleOffsetAt = out.size();
    PutU32(out, 0);
    size_t patternOffsetAt = out.size();
    PutU32(out, 0);

    SetU32(out, sampleOffsetAt, uint32_t(out.size()));
    PutText(out, "IMPS", 4);
    PutText(out, "square", 13);
    out.insert(out.end(), {64, 0x01 | 0x10, 64}); // global volume, looped, default volume
    PutText(out, "square", 26);
    out.insert(out.end(), {0x01, 32}); // signed samples, no default pan
    // Length 100, loop start 0 and loop end 100 make the whole sample repeat. At 44100 Hz that is
    // a tone of 441 Hz.
    PutU32(out, kSampleFrames);
    PutU32(out, 0);
    PutU32(out, kSampleFrames);
    PutU32(out, 44100);
    PutU32(out, 0);
    PutU32(out, 0);
    size_t samplePointerAt = out.size();
    PutU32(out, 0);
    out.insert(out.end(), 4, 0); // no vibrato

    SetU32(out, patternOffsetAt, uint32_t(out.size()));
    // 0x81 selects channel 1 and says a mask follows, mask 0x03 announces a note and a sample
    // number, and the last 0 ends the row. The 31 empty rows are one zero each, so the packed
    // pattern takes 36 bytes.
    std::vector<uint8_t> rows = {0x81, 0x03, 60, 1, 0}; // channel 1: note C-5, sample 1
    rows.insert(rows.end(), kRows - 1, 0);
    PutU16(out, uint32_t(rows.size()));
    PutU16(out, kRows);
    PutU32(out, 0);
    out.insert(out.end(), rows.begin(), rows.end());

    SetU32(out, samplePointerAt, uint32_t(out.size()));
    // 50 frames at 80 and 50 at -80, stored as signed 8-bit values.
    for (int i = 0; i < kSampleFrames; ++i)
        out.push_back(uint8_t(i < kSampleFrames / 2 ? 80 : -80));
    return out;
}

void WriteFile(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
    // Missing parent folders are created, and an existing file is replaced completely, so a test
    // can swap the contents of a file by writing it again.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

} // namespace Kivo::Fixtures
