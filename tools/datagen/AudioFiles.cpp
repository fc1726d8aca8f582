/*
 * Turns a clip of float samples into the complete bytes of a sound file, built in memory for the
 * caller. The WAV and AU encoders lay down a fixed header field by field through small byte-order
 * helpers, little-endian for WAV and big-endian for AU, then convert the samples one by one
 * through the same 16-bit rounding. The Ogg encoder instead feeds the clip to libvorbis in blocks
 * and gathers the finished Ogg pages.
 */
#include "tools/datagen/AudioFiles.h"

#include "framework/audio/SoundFiles.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace Datagen {
namespace {

void Append(std::vector<uint8_t>& out, const char* text) {
    out.insert(out.end(), text, text + std::strlen(text));
}
void Le16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Le32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
void Be32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 3; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Clamping first keeps an overshooting sample from wrapping round. The scale is 32767 on both
// sides, so 1.0 gives 32767 and -1.0 gives -32767; -32768 is not produced.
int16_t ToInt16(float v) {
    return int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

} // namespace

std::vector<uint8_t> EncodeWav(const Clip& clip) {
    std::vector<uint8_t> out;
    const uint32_t dataBytes = uint32_t(clip.samples.size() * 2);
    Append(out, "RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 bytes of WAVE, 24 of fmt chunk and 8 of
    // data header make 36. With 100 samples, dataBytes is 200 and this field 236.
    Le32(out, dataBytes + 36);
    Append(out, "WAVE");
    Append(out, "fmt ");
    Le32(out, 16);
    Le16(out, 1);
    Le16(out, uint32_t(clip.channels));
    Le32(out, uint32_t(clip.rate));
    Le32(out, uint32_t(clip.rate * clip.channels * 2));
    Le16(out, uint32_t(clip.channels * 2));
    Le16(out, 16);
    Append(out, "data");
    Le32(out, dataBytes);
    for (float v : clip.samples)
        Le16(out, uint16_t(ToInt16(v)));
    return out;
}

std::vector<uint8_t> EncodeAu(const Clip& clip) {
    // Encode by choosing, for every sample, the byte whose expansion lies nearest: this inverts
    // exactly the table that the reader uses.
    std::array<std::pair<int, uint8_t>, 256> table;
    for (int u = 0; u < 256; ++u)
        table[size_t(u)] = {Kivo::MuLawToLinear(uint8_t(u)), uint8_t(u)};
    // Ordered by expanded value so that each sample can be looked up by binary search.
    std::sort(table.begin(), table.end());
    std::vector<uint8_t> out;
    Append(out, ".snd");
    Be32(out, 24);
    Be32(out, uint32_t(clip.samples.size()));
    Be32(out, 1);
    Be32(out, uint32_t(clip.rate));
    Be32(out, uint32_t(clip.channels));
    for (float v : clip.samples) {
        int target = ToInt16(v);
        auto it = std::lower_bound(table.begin(), table.end(), std::make_pair(target, uint8_t(0)));
        // The search gives the first value not below the target; the entry before it is taken when
        // it is as near or nearer, or when the target lies above the whole table.
        if (it == table.end() ||
            (it != table.begin() && std::abs((it - 1)->first - target) <= std::abs(it->first - target)))
            --it;
        out.push_back(it->second);
    }
    return out;
}

bool EncodeOgg(const Clip& clip, float quality, std::vector<uint8_t>& out) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    // On failure nothing has been appended to out yet, and only vi needs clearing.
    if (vorbis_encode_init_vbr(&vi, clip.channels, clip.rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", "Moltrix");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x4D6F6C74);
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    auto emit = [&]() {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    // Flushing ends the page after the three header packets, because Vorbis in Ogg requires audio
    // to start on a fresh page.
    while (ogg_stream_flush(&os, &page) != 0)
        emit();

    const size_t frames = clip.samples.size() / size_t(clip.channels);
    const size_t chunk = 1024;
    bool eos = false;
    for (size_t at = 0; !eos;) {
        size_t n = std::min(chunk, frames - at);
        if (n == 0) {
            // Writing zero frames marks the end of input, which lets libvorbis release its last
            // blocks and flag the final packet.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, int(n));
            // libvorbis wants one array per channel, so the interleaved samples are split here.
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < clip.channels; ++c)
                    buffer[c][i] = clip.samples[(at + i) * size_t(clip.channels) + size_t(c)];
            vorbis_analysis_wrote(&vd, int(n));
            at += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) {
                    emit();
                    if (ogg_page_eos(&page))
                        eos = true;
                }
            }
        }
        if (n == 0)
            eos = true;
    }
    while (ogg_stream_flush(&os, &page) != 0)
        emit();
    // The block and the DSP state go before vi, since the DSP state refers to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return true;
}

} // namespace Datagen
