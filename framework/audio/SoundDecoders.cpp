/*
 * Decodes Ogg Vorbis and MP3 files completely into memory as 16-bit mono or stereo PCM. Both
 * decoders open the file, take the format from its start, then append blocks until the end. A
 * sound has one format throughout, so a change of rate or channel count on the way fails the
 * decode, as does an empty result. Owning pointers with their own closers free the library state
 * on each return path.
 */
#include "framework/audio/SoundFiles.h"

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <memory>

namespace Kivo {

namespace {

struct VorbisFileCloser {
    void operator()(OggVorbis_File* vf) const {
        // ov_clear closes the file and frees what the decoder allocated, but not the struct
        // itself.
        ov_clear(vf);
        delete vf;
    }
};

struct Mpg123Closer {
    void operator()(mpg123_handle* mh) const {
        mpg123_close(mh);
        mpg123_delete(mh);
    }
};

} // namespace

std::optional<PcmSound> DecodeOgg(const std::filesystem::path& file) {
    auto vf = std::make_unique<OggVorbis_File>();
    if (ov_fopen(file.c_str(), vf.get()) != 0)
        return std::nullopt;
    // The closer takes over after a successful open, since ov_clear is meant for an opened file;
    // until then a plain delete is enough.
    std::unique_ptr<OggVorbis_File, VorbisFileCloser> owned(vf.release());
    vorbis_info* info = ov_info(owned.get(), -1);
    if (!info || (info->channels != 1 && info->channels != 2) || info->rate <= 0)
        return std::nullopt;

    PcmSound sound;
    sound.channels = info->channels;
    sound.samplesPerSecond = int(info->rate);
    sound.bitsPerSample = 16;
    char buffer[16384];
    for (;;) {
        int section = 0;
        // Asks for little-endian, 2-byte, signed samples, and returns the number of bytes written.
        long n = ov_read(owned.get(), buffer, sizeof buffer, 0, 2, 1, &section);
        if (n == 0)
            break;
        if (n == OV_HOLE)
            continue; // a gap in the stream: the samples on either side are still good
        if (n < 0)
            return std::nullopt;
        // A chained stream may switch format; the buffer holds one format only.
        vorbis_info* now = ov_info(owned.get(), section);
        if (!now || now->channels != sound.channels || now->rate != sound.samplesPerSecond)
            return std::nullopt;
        sound.data.insert(sound.data.end(), buffer, buffer + n);
    }
    if (sound.data.empty())
        return std::nullopt;
    return sound;
}

std::optional<PcmSound> DecodeMp3(const std::filesystem::path& file) {
    int error = MPG123_OK;
    std::unique_ptr<mpg123_handle, Mpg123Closer> mh(mpg123_new(nullptr, &error));
    if (!mh)
        return std::nullopt;
    mpg123_param(mh.get(), MPG123_FLAGS, MPG123_QUIET, 0.0);
    // All output formats are cleared, then signed 16-bit is allowed at each rate the library
    // supports. That keeps the file's own rate and makes the fixed 16 bits below true.
    mpg123_format_none(mh.get());
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(mh.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(mh.get(), file.c_str()) != MPG123_OK)
        return std::nullopt;
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(mh.get(), &rate, &channels, &encoding) != MPG123_OK)
        return std::nullopt;

    PcmSound sound;
    sound.channels = channels;
    sound.samplesPerSecond = int(rate);
    sound.bitsPerSample = 16;
    unsigned char buffer[16384];
    for (;;) {
        size_t done = 0;
        int result = mpg123_read(mh.get(), buffer, sizeof buffer, &done);
        // Appended before the result is looked at, because a call that reports the end or a new
        // format may still have delivered bytes.
        sound.data.insert(sound.data.end(), buffer, buffer + done);
        if (result == MPG123_DONE)
            break;
        if (result == MPG123_NEW_FORMAT) {
            long newRate = 0;
            int newChannels = 0;
            mpg123_getformat(mh.get(), &newRate, &newChannels, &encoding);
            // mpg123 may announce a format that is the same as before; that is no reason to stop.
            if (newRate != rate || newChannels != channels)
                return std::nullopt;
            continue;
        }
        if (result != MPG123_OK)
            return std::nullopt;
    }
    if (sound.data.empty() || (channels != 1 && channels != 2))
        return std::nullopt;
    return sound;
}

} // namespace Kivo
