/*
 * Reads WAVE and Sun audio files into PCM and builds the WAVE files that cache decoded sounds. A
 * cache carries an extra "dep " chunk with its source's name and time; ReadWave passes the name to
 * the caller's lookup and refuses the file when the times differ. MakeSoundCache and ReadWave must
 * therefore agree on that chunk's layout and on its place before "data". Times are counted in
 * 100-nanosecond units from 1601. Input is checked for length before it is used, and failure comes
 * back as an empty optional.
 */
#include "framework/audio/SoundFiles.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace Kivo {

namespace {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr uint64_t kUnixEpochInFileTime = 11644473600ull;

// The rates a sound buffer may have; outside them the file is taken as damaged.
constexpr uint32_t kMinRate = 100;
constexpr uint32_t kMaxRate = 200000;

// Sequential little-endian reads that fail, rather than run past the end, on a short file.
class LittleReader {
public:
    explicit LittleReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    // `pos_` does not pass the size, so this cannot wrap, and comparing it with `n` avoids the
    // overflow that `pos_ + n` could have.
    size_t Remaining() const { return bytes_.size() - pos_; }
    bool Read(void* out, size_t n) {
        if (Remaining() < n)
            return false;
        std::memcpy(out, bytes_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    bool U16(uint16_t& v) {
        uint8_t b[2];
        if (!Read(b, 2))
            return false;
        // Low byte first: 0x22 0x56 is 0x5622, or 22050.
        v = uint16_t(b[0] | b[1] << 8);
        return true;
    }
    bool U32(uint32_t& v) {
        uint8_t b[4];
        if (!Read(b, 4))
            return false;
        v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        return true;
    }
    bool U64(uint64_t& v) {
        // The low half comes first, the order in which MakeSoundCache writes the time.
        uint32_t low, high;
        if (!U32(low) || !U32(high))
            return false;
        v = uint64_t(high) << 32 | low;
        return true;
    }
    bool Skip(size_t n) {
        if (Remaining() < n)
            return false;
        pos_ += n;
        return true;
    }

private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

// Does no bounds check: the caller must have made sure of four bytes from `at`.
uint32_t BigU32(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

bool IsPlayableFormat(int channels, int bits, uint32_t rate) {
    return (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && rate >= kMinRate &&
           rate <= kMaxRate;
}

// Writes little-endian fields into a buffer sized beforehand.
class LittleWriter {
public:
    explicit LittleWriter(uint8_t* out) : out_(out) {}
    void Bytes(const void* data, size_t n) {
        // An empty vector's data pointer may be null, which memcpy does not allow even for zero
        // bytes.
        if (n == 0)
            return;
        std::memcpy(out_, data, n);
        out_ += n;
    }
    void Tag(const char* tag) { Bytes(tag, 4); }
    // Keeps the low 16 bits of `v`; U32 relies on this to write its two halves.
    void U16(uint32_t v) {
        *out_++ = uint8_t(v);
        *out_++ = uint8_t(v >> 8);
    }
    void U32(uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }

private:
    uint8_t* out_;
};

// "dep ": the source's name and the time it had when the cache was made; the chunk's size field is
// not used. A path longer than 255 bytes is cut there, so its cache never matches and is rebuilt.
bool SourceUnchanged(LittleReader& in, const SourceTimeLookup& sourceTime) {
    uint16_t length;
    if (!in.U16(length))
        return false;
    std::string path(std::min<uint16_t>(length, 255), '\0');
    uint64_t stored;
    if (!in.Read(path.data(), path.size()) || !in.U64(stored))
        return false;
    // Any difference counts, so a source replaced by an older file also invalidates the cache.
    return sourceTime(path) == stored;
}

} // namespace

uint64_t FileTimeOf(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return 0;
    // One second and 500 nanoseconds after the start of 1970 gives (1 + 11644473600) * 10000000 +
    // 5 = 116444736010000005.
    return (uint64_t(st.st_mtim.tv_sec) + kUnixEpochInFileTime) * 10000000ull +
           uint64_t(st.st_mtim.tv_nsec) / 100;
}

std::optional<PcmSound> ReadWave(std::span<const uint8_t> file, const SourceTimeLookup& sourceTime) {
    LittleReader in(file);
    char riff[4], wave[4];
    uint32_t riffSize;
    if (!in.Read(riff, 4) || !in.U32(riffSize) || !in.Read(wave, 4) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(wave, "WAVE", 4) != 0)
        return std::nullopt;

    PcmSound sound; // 1 channel, 22050 Hz, 16 bits unless a "fmt " chunk says otherwise
    uint32_t rate = uint32_t(sound.samplesPerSecond);
    // Walks the chunks in file order and returns at "data", so "fmt " and "dep " have an effect
    // when they come before it. Other chunks are skipped by their size.
    for (;;) {
        char id[4];
        uint32_t size;
        if (!in.Read(id, 4) || !in.U32(size))
            return std::nullopt; // end of file before any "data"
        if (std::memcmp(id, "fmt ", 4) == 0) {
            uint16_t tag, channels, blockAlign, bits;
            uint32_t averageBytes;
            if (!in.U16(tag) || !in.U16(channels) || !in.U32(rate) || !in.U32(averageBytes) ||
                !in.U16(blockAlign) || !in.U16(bits) || tag != 1)
                return std::nullopt;
            // Writers that add an extension after the 16 bytes still describe plain PCM.
            if (size > 16 && !in.Skip(size - 16))
                return std::nullopt;
            sound.channels = channels;
            sound.bitsPerSample = bits;
        } else if (std::memcmp(id, "dep ", 4) == 0) {
            if (!SourceUnchanged(in, sourceTime))
                return std::nullopt;
        } else if (std::memcmp(id, "data", 4) == 0) {
            if (!IsPlayableFormat(sound.channels, sound.bitsPerSample, rate))
                return std::nullopt;
            size_t frameBytes = size_t(sound.channels) * size_t(sound.bitsPerSample / 8);
            // There must be at least one frame, 4 bytes for 16-bit stereo, and the whole chunk
            // must be present. Checking before the resize keeps a damaged size field from causing
            // a huge allocation.
            if (size < frameBytes || in.Remaining() < size)
                return std::nullopt;
            sound.samplesPerSecond = int(rate);
            sound.data.resize(size);
            in.Read(sound.data.data(), size);
            return sound;
        } else if (!in.Skip(size)) {
            return std::nullopt;
        }
    }
}

// The top bit is the sign, set for positive, and the other seven give the magnitude, which grows
// as they fall. Each range of 16 codes has steps twice as large as the range above it: 2, 4, 8 and
// so on up to 256. Code 0xFF gives 0; 0x80 gives m = 40672 - 256 * 128 = 7904, so 31616, and 0x00
// gives -31616, which still fits 16 bits.
int16_t MuLawToLinear(uint8_t u) {
    int g = u | 0x80;
    int m;
    if (g >= 240)
        m = (255 - g) * 2;
    else if (g >= 224)
        m = (247 - g) * 4;
    else if (g >= 208)
        m = (235 - g) * 8;
    else if (g >= 192)
        m = (221 - g) * 16;
    else if (g >= 176)
        m = (206 - g) * 32;
    else if (g >= 160)
        m = 12192 - 64 * g;
    else if (g >= 144)
        m = 22368 - 128 * g;
    else
        m = 40672 - 256 * g;
    return int16_t((u & 0x80) ? 4 * m : -4 * m);
}

std::optional<PcmSound> ReadSunAudio(std::span<const uint8_t> file) {
    constexpr size_t kHeaderSize = 24;
    if (file.size() < kHeaderSize || std::memcmp(file.data(), ".snd", 4) != 0)
        return std::nullopt;
    uint32_t offset = BigU32(file, 4);
    uint32_t size = BigU32(file, 8);
    uint32_t encoding = BigU32(file, 12);
    uint32_t rate = BigU32(file, 16);
    uint32_t channels = BigU32(file, 20);
    // Also keeps the subtraction below from wrapping.
    if (offset < kHeaderSize || offset > file.size())
        return std::nullopt;
    size_t available = file.size() - offset;
    // All ones is the format's "size unknown": the samples run to the end of the file.
    size_t count = size == 0xFFFFFFFFu ? available : size;
    // Encoding 1 is 8-bit mu-law, expanded to 16 bits here; 2 is 8-bit linear. Other encodings get
    // 0 bits and are refused.
    int bits = encoding == 1 ? 16 : encoding == 2 ? 8 : 0;
    if (bits == 0 || channels > 2 || !IsPlayableFormat(int(channels), bits, rate) || count > available ||
        count < channels)
        return std::nullopt;
    // In both encodings a byte is one sample, so this drops a partial last frame: 5 stereo bytes
    // become 4. The channel count cannot be 0 here, as IsPlayableFormat has refused that.
    count -= count % channels;

    PcmSound sound;
    sound.channels = int(channels);
    sound.samplesPerSecond = int(rate);
    sound.bitsPerSample = bits;
    std::span<const uint8_t> samples = file.subspan(offset, count);
    sound.data.reserve(count * size_t(bits / 8));
    for (uint8_t u : samples) {
        if (bits == 16) {
            // Stored low byte first, like the samples of a WAVE file: 31616 is 0x7B80 and becomes
            // 0x80, 0x7B.
            uint16_t sample = uint16_t(MuLawToLinear(u));
            sound.data.push_back(uint8_t(sample));
            sound.data.push_back(uint8_t(sample >> 8));
        } else {
            // Sun's 8-bit linear samples are signed; 8-bit PCM buffers are unsigned.
            sound.data.push_back(uint8_t(u ^ 0x80));
        }
    }
    return sound;
}

std::vector<uint8_t> MakeSoundCache(const PcmSound& sound, std::string_view sourcePath, uint64_t sourceTime) {
    uint32_t blockAlign = uint32_t(sound.channels * sound.bitsPerSample / 8);
    uint32_t dataLength = uint32_t(sound.data.size());
    uint16_t pathLength = uint16_t(std::min<size_t>(sourcePath.size(), 0xFFFF));
    // The writer does no bounds check, so this size must match the fields below: 12 bytes of RIFF
    // header, 24 for "fmt ", 18 for "dep " without its path and 8 for the "data" header make 62.
    std::vector<uint8_t> out(62 + size_t(pathLength) + dataLength);
    LittleWriter w(out.data());
    w.Tag("RIFF");
    w.U32(dataLength + 36);
    w.Tag("WAVE");
    w.Tag("fmt ");
    w.U32(16);
    w.U16(1);
    w.U16(uint32_t(sound.channels));
    w.U32(uint32_t(sound.samplesPerSecond));
    // Bytes per second: 44100 Hz in 16-bit stereo has 4-byte frames, so 176400.
    w.U32(uint32_t(sound.samplesPerSecond) * blockAlign);
    w.U16(blockAlign);
    w.U16(uint32_t(sound.bitsPerSample));
    // Has to precede "data", where ReadWave stops; a stamp behind it would go unchecked.
    w.Tag("dep ");
    // The 10 covers the 2-byte length and the 8-byte time around the path, so a 14-byte path gives
    // 24.
    w.U32(pathLength + 10u);
    w.U16(pathLength);
    w.Bytes(sourcePath.data(), pathLength);
    w.U32(uint32_t(sourceTime));
    w.U32(uint32_t(sourceTime >> 32));
    w.Tag("data");
    w.U32(dataLength);
    w.Bytes(sound.data.data(), dataLength);
    return out;
}

} // namespace Kivo
