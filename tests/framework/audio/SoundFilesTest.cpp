/*
 * Feeds sound data to the readers and decoders and compares the channels, rate, sample width and
 * bytes that come back. Small helpers build headers in memory, in little- or big-endian order; the
 * refusal tests then patch or cut those bytes and expect an empty result. ReadWave also takes a
 * callback that reports a source file's time, which decides whether a cached sound is still
 * current. The Ogg and MP3 tests are the ones that go through files on disk, in a temporary
 * folder.
 */
#include "framework/audio/SoundFiles.h"
#include "framework/audio/SoundManager.h"
#include "tests/framework/audio/AudioFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace Kivo {
namespace {

using Fixtures::MakeWave;
using Fixtures::Pcm16;

// Serves as ReadWave's source-time callback in tests that are not about cached sounds; it answers
// 0 for any path.
uint64_t NoSource(std::string_view) {
    return 0;
}

// Takes ints so that characters and numbers can be mixed in one list; each value is narrowed to
// its low byte.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(uint8_t(v));
    return out;
}

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& more) {
    out.insert(out.end(), more.begin(), more.end());
}

// Builds a RIFF-style chunk header: four characters without a terminator, then the size with its
// low byte first. Size 4 becomes 4, 0, 0, 0. The tag must have at least four characters, because
// exactly four are read.
std::vector<uint8_t> Tag(const char* tag, uint32_t size) {
    std::vector<uint8_t> out(tag, tag + 4);
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(size >> (8 * i)));
    return out;
}

// Writes each value high byte first, as Sun audio headers need: 8000 is 0x1F40 and becomes 00 00
// 1F 40.
std::vector<uint8_t> BigEndian(std::initializer_list<uint32_t> values) {
    std::vector<uint8_t> out;
    for (uint32_t v : values)
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(uint8_t(v >> shift));
    return out;
}

TEST(VolumeToDecibels, FollowsTheLogarithmicCurveAndSilencesBelowMinus2000) {
    // The pair 0.05 and 0.04 brackets the cut-off: the first still yields -1956, while the second
    // would pass -2000 and drops straight to -10000. Out-of-range input is pinned too: 2.0 is held
    // at 0, and negative volumes and NaN count as silence.
    const std::pair<double, int> cases[] = {{1.0, 0},
                                            {0.75, -258},
                                            {0.5, -605},
                                            {0.25, -1138},
                                            {0.1, -1682},
                                            {0.05, -1956},
                                            {0.0, -10000},
                                            {0.04, -10000},
                                            {-0.5, -10000},
                                            {2.0, 0},
                                            {std::numeric_limits<double>::quiet_NaN(), -10000}};
    for (auto [volume, expected] : cases)
        EXPECT_EQ(VolumeToDecibels(volume), expected) << "volume " << volume;
}

// Codes 0x80 to 0xFF run from the loudest positive value, 4 * 7904 = 31616, down to 0, and 0x00 to
// 0x7F are the negative side. The loop stops at 0xFE because it compares each code with the next,
// and going past 0xFF would wrap to 0x00, the negative end.
TEST(MuLaw, ExpandsTheEndsOfTheTableAndFallsSteadilyInBetween) {
    EXPECT_EQ(MuLawToLinear(0xFF), 0);
    EXPECT_EQ(MuLawToLinear(0x80), 4 * 7904);
    EXPECT_EQ(MuLawToLinear(0x00), -4 * 7904);
    EXPECT_EQ(MuLawToLinear(0x7F), 0);
    // Across every segment boundary the magnitude keeps falling as the code rises.
    for (int u = 0x80; u < 0xFF; ++u)
        EXPECT_GT(MuLawToLinear(uint8_t(u)), MuLawToLinear(uint8_t(u + 1))) << "code " << u;
}

TEST(ReadWave, ReadsFormatAndSamplesSkippingUnknownChunks) {
    PcmSound eight;
    eight.channels = 2;
    eight.samplesPerSecond = 11025;
    eight.bitsPerSample = 8;
    eight.data = {1, 2, 3, 4, 5, 6};
    std::vector<uint8_t> file = MakeWave(eight);
    // An odd "LIST" chunk between "fmt " and "data".
    std::vector<uint8_t> list = Tag("LIST", 4);
    Append(list, Bytes({'a', 'b', 'c', 'd'}));
    // Offset 36 is the end of the RIFF header (12 bytes) and the format chunk (8 + 16). The insert
    // leaves the RIFF size field unchanged, so the reader must find the samples by walking the
    // chunks.
    file.insert(file.begin() + 36, list.begin(), list.end());

    auto sound = ReadWave(file, NoSource);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->channels, 2);
    EXPECT_EQ(sound->samplesPerSecond, 11025);
    EXPECT_EQ(sound->bitsPerSample, 8);
    EXPECT_EQ(sound->data, eight.data);
}

TEST(ReadWave, UsesMonoSixteenBit22050WithoutAFormatChunk) {
    // The declared size of 12 is less than the 16 bytes that follow it, yet the file has to be
    // read: the limits that count are the chunk's own size and the real end of the file.
    std::vector<uint8_t> file = Tag("RIFF", 12);
    Append(file, Bytes({'W', 'A', 'V', 'E'}));
    Append(file, Tag("data", 4));
    Append(file, Bytes({1, 0, 2, 0}));
    auto sound = ReadWave(file, NoSource);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->channels, 1);
    EXPECT_EQ(sound->samplesPerSecond, 22050);
    EXPECT_EQ(sound->bitsPerSample, 16);
    EXPECT_EQ(sound->data.size(), 4u);
}

TEST(ReadWave, ReadsAFormatChunkWithAnExtension) {
    std::vector<uint8_t> file = MakeWave(Pcm16({100, -100}, 1, 44100));
    // Patches the low byte of the format chunk's size. The two bytes inserted next keep the chunk
    // as long as it claims, which moves "data" from offset 36 to 38; a reader that assumed a
    // 16-byte format chunk would miss it.
    file[16] = 18;                          // "fmt " size 18 ...
    file.insert(file.begin() + 36, {0, 0}); // ... with an empty extension
    auto sound = ReadWave(file, NoSource);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->samplesPerSecond, 44100);
    EXPECT_EQ(sound->data.size(), 4u);
}

TEST(ReadWave, RefusesDamagedOrUnplayableFiles) {
    const std::vector<uint8_t> good = MakeWave(Pcm16({1, 2, 3, 4}, 2, 22050));
    // Copies the good file and overwrites bytes in place, so the length stays the same and each
    // patched case differs from a readable file in one field.
    auto with = [&](size_t at, std::initializer_list<int> bytes) {
        std::vector<uint8_t> file = good;
        size_t i = at;
        for (int b : bytes)
            file[i++] = uint8_t(b);
        return file;
    };
    // Three cuts at different depths: one byte short of the declared samples, right after the
    // format chunk, and 10 bytes into the 16-byte format data.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
    std::vector<uint8_t> noData(good.begin(), good.begin() + 36);
    std::vector<uint8_t> shortFormat(good.begin(), good.begin() + 30);
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"empty", {}},
        {"not RIFF", with(0, {'R', 'I', 'F', 'X'})},
        {"not WAVE", with(8, {'A', 'V', 'I', ' '})},
        {"format tag 3 (float)", with(20, {3, 0})},
        {"three channels", with(22, {3, 0})},
        {"24 bits", with(34, {24, 0})},
        {"rate 0", with(24, {0, 0, 0, 0})},
        {"samples cut short", truncated},
        {"no data chunk", noData},
        {"format chunk cut short", shortFormat},
        {"chunk larger than the file", with(36 + 4, {0xFF, 0xFF, 0xFF, 0x7F})},
    };
    for (const auto& [what, file] : cases)
        EXPECT_FALSE(ReadWave(file, NoSource)) << what;
}

TEST(SoundCache, HasTheCacheLayoutAndReadsBackWhileTheSourceTimeMatches) {
    PcmSound sound = Pcm16({1000, -1000, 2000, -2000}, 2, 32000);
    const std::string source = "sounds\\boom.ogg";
    const uint64_t time = 0x0123456789ABCDEFull;
    std::vector<uint8_t> cache = MakeSoundCache(sound, source, time);

    const size_t n = source.size();
    // The fixed part is 36 bytes of RIFF and format, 8 of "dep " header, 2 of path length, 8 of
    // time and 8 of "data" header, which makes 62. With the 15-character path and 8 sample bytes
    // the cache is 85 bytes long.
    ASSERT_EQ(cache.size(), 62 + n + 8);
    auto u32 = [&](size_t at) {
        return uint32_t(cache[at]) | uint32_t(cache[at + 1]) << 8 | uint32_t(cache[at + 2]) << 16 |
               uint32_t(cache[at + 3]) << 24;
    };
    EXPECT_EQ(std::memcmp(cache.data(), "RIFF", 4), 0);
    // The RIFF size counts the samples plus 36 and leaves out the "dep " chunk.
    EXPECT_EQ(u32(4), 8u + 36u);
    EXPECT_EQ(u32(16), 16u);
    EXPECT_EQ(u32(28), 32000u * 4u); // average bytes per second
    EXPECT_EQ(cache[32], 4);         // block align
    EXPECT_EQ(std::memcmp(cache.data() + 36, "dep ", 4), 0);
    // The chunk holds a 2-byte length, the path and an 8-byte time, here 25 bytes. Although that
    // is odd, no pad byte follows: "data" starts directly at 54 + n.
    EXPECT_EQ(u32(40), n + 10);
    EXPECT_EQ(cache[44] | cache[45] << 8, int(n));
    EXPECT_EQ(std::string(cache.begin() + 46, cache.begin() + 46 + long(n)), source);
    EXPECT_EQ(u32(46 + n), 0x89ABCDEFu); // low half first
    EXPECT_EQ(u32(50 + n), 0x01234567u);
    EXPECT_EQ(std::memcmp(cache.data() + 54 + n, "data", 4), 0);
    EXPECT_EQ(u32(58 + n), 8u);

    std::string asked;
    auto current = [&](std::string_view path) {
        // Copies the path into a string, since the view need not stay valid after ReadWave
        // returns.
        asked = path;
        return time;
    };
    auto back = ReadWave(cache, current);
    ASSERT_TRUE(back);
    EXPECT_EQ(asked, source);
    EXPECT_EQ(back->data, sound.data);
    EXPECT_EQ(back->samplesPerSecond, 32000);

    // One tick of difference is enough to refuse the cache, so the times are compared for
    // equality, and a later source time does not pass.
    auto changed = [&](std::string_view) { return time + 1; };
    EXPECT_FALSE(ReadWave(cache, changed)) << "a source with another time makes the cache stale";
}

TEST(ReadSunAudio, ExpandsMuLawAndConvertsSignedLinearToUnsigned) {
    std::vector<uint8_t> muLaw = Bytes({'.', 's', 'n', 'd'});
    // The five words after the magic are data offset, data size, encoding, rate and channels, so
    // the header is 24 bytes. Offset 28 leaves a gap of four bytes that the reader has to skip.
    Append(muLaw, BigEndian({28, 4, 1, 8000, 2}));
    Append(muLaw, Bytes({0, 0, 0, 0})); // padding up to the data offset
    Append(muLaw, Bytes({0xFF, 0x80, 0x00, 0x7F}));
    auto sound = ReadSunAudio(muLaw);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->channels, 2);
    EXPECT_EQ(sound->samplesPerSecond, 8000);
    EXPECT_EQ(sound->bitsPerSample, 16);
    std::vector<int16_t> samples(4);
    // Each mu-law byte becomes a 16-bit sample, so 4 bytes grow to 8. The size is asserted before
    // the memcpy, which would otherwise read past a shorter buffer.
    ASSERT_EQ(sound->data.size(), 8u);
    std::memcpy(samples.data(), sound->data.data(), 8);
    EXPECT_EQ(samples, (std::vector<int16_t>{0, 31616, -31616, 0}));

    std::vector<uint8_t> linear = Bytes({'.', 's', 'n', 'd'});
    Append(linear, BigEndian({24, 0xFFFFFFFFu, 2, 11025, 1})); // size unknown: to the end
    Append(linear, Bytes({0x00, 0x7F, 0x80, 0xFF}));
    sound = ReadSunAudio(linear);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->bitsPerSample, 8);
    // Signed samples move to unsigned by adding 0x80 modulo 256: 0x00 becomes 0x80, the new
    // midpoint, and 0x80 (-128) becomes 0x00.
    EXPECT_EQ(sound->data, Bytes({0x80, 0xFF, 0x00, 0x7F}));
}

TEST(ReadSunAudio, RefusesOtherEncodingsAndShortFiles) {
    auto file = [](std::initializer_list<uint32_t> header, size_t dataBytes, char magic = '.') {
        std::vector<uint8_t> out = Bytes({magic, 's', 'n', 'd'});
        Append(out, BigEndian(header));
        // Fills the data with a fixed byte, so the header words alone decide these cases. The
        // three-channel case gets 6 bytes, which is two whole frames, so it cannot fail for a
        // partial one.
        out.resize(out.size() + dataBytes, 0x55);
        return out;
    };
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"bad magic", file({24, 4, 1, 8000, 1}, 4, 'x')},
        {"16-bit linear encoding", file({24, 4, 3, 8000, 1}, 4)},
        {"data shorter than its size", file({24, 8, 1, 8000, 1}, 4)},
        {"offset past the end", file({100, 4, 1, 8000, 1}, 4)},
        {"offset inside the header", file({8, 4, 1, 8000, 1}, 4)},
        {"three channels", file({24, 6, 1, 8000, 3}, 6)},
        {"rate 0", file({24, 4, 1, 0, 1}, 4)},
        {"header cut short", Bytes({'.', 's', 'n', 'd', 0, 0, 0, 24})},
    };
    for (const auto& [what, bytes] : cases)
        EXPECT_FALSE(ReadSunAudio(bytes)) << what;
}

TEST(Decoders, DecodeOggAndMp3ToSixteenBitAndRefuseDamagedFiles) {
    Fixtures::TempFolder folder;
    const auto tone = Fixtures::SquareWave(4410, 2, 8000, 50);
    Fixtures::WriteFile(folder.Path() / "a.ogg", Fixtures::EncodeOgg(tone, 2, 22050));
    Fixtures::WriteFile(folder.Path() / "a.mp3", Fixtures::EncodeMp3(tone, 2, 22050));
    // Starts with the Ogg page signature but ends within the page header, so checking the
    // signature alone is not enough to refuse it. The MP3 counterpart is all zeros and has no
    // frame sync.
    Fixtures::WriteFile(folder.Path() / "bad.ogg", Bytes({'O', 'g', 'g', 'S', 1, 2, 3}));
    Fixtures::WriteFile(folder.Path() / "bad.mp3", std::vector<uint8_t>(64, 0));

    auto ogg = DecodeOgg(folder.Path() / "a.ogg");
    ASSERT_TRUE(ogg);
    EXPECT_EQ(ogg->channels, 2);
    EXPECT_EQ(ogg->samplesPerSecond, 22050);
    EXPECT_EQ(ogg->bitsPerSample, 16);
    EXPECT_EQ(ogg->data.size(), tone.size() * 2) << "Vorbis decodes sample-exact";

    auto mp3 = DecodeMp3(folder.Path() / "a.mp3");
    ASSERT_TRUE(mp3);
    EXPECT_EQ(mp3->channels, 2);
    EXPECT_EQ(mp3->samplesPerSecond, 22050);
    // Only a lower bound can be checked here, unlike the exact size for Ogg above.
    EXPECT_GE(mp3->data.size(), tone.size() * 2) << "MP3 adds encoder delay and padding";

    EXPECT_FALSE(DecodeOgg(folder.Path() / "bad.ogg"));
    EXPECT_FALSE(DecodeMp3(folder.Path() / "bad.mp3"));
    // A missing file must give the same empty result as a damaged one.
    EXPECT_FALSE(DecodeOgg(folder.Path() / "missing.ogg"));
    EXPECT_FALSE(DecodeMp3(folder.Path() / "missing.mp3"));
}

} // namespace
} // namespace Kivo
