/*
 * Turns a module into the bytes of a tracker file in a growing buffer. The front part, made of
 * header, order list, offset tables and sample headers, is sized and zeroed first. Packed patterns
 * and then sample data are appended behind it, and the start offset of each is written back into
 * the front part. Limits are checked before anything is written, and a failure gives an empty
 * vector instead of a partial file.
 */
#include "tools/datagen/ItWriter.h"

#include <algorithm>
#include <cstring>

namespace Datagen {
namespace {

// Writes little-endian over bytes that already exist, so the buffer must be large enough
// beforehand. Bits above the low 16 are dropped.
void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

void PutText(std::vector<uint8_t>& out, size_t at, const std::string& text, size_t room) {
    // The last byte of every text field stays NUL.
    size_t n = std::min(text.size(), room - 1);
    // The rest of the field is already zero from the buffer's zero fill, so the terminator needs
    // no write. With a room of 26, a longer title keeps 25 characters.
    std::memcpy(out.data() + at, text.data(), n);
}

// Packs one pattern: per row, every non-empty channel with a fresh mask, then the row's 0 byte.
std::vector<uint8_t> PackPattern(const ItPattern& pattern) {
    std::vector<uint8_t> data;
    for (int row = 0; row < pattern.rows; ++row) {
        for (int ch = 0; ch < pattern.channels; ++ch) {
            const ItCell& cell = pattern.cells[size_t(row) * size_t(pattern.channels) + size_t(ch)];
            if (cell.Empty())
                continue;
            uint8_t mask = 0;
            if (cell.note != IT_NOTE_NONE)
                mask |= 0x01;
            if (cell.sample != 0)
                mask |= 0x02;
            if (cell.volume != IT_VOLUME_NONE)
                mask |= 0x04;
            if (cell.command != 0)
                mask |= 0x08;
            // Channel numbers are 1-based in the file and bit 7 announces that a mask byte
            // follows, so channel 0 becomes 0x81.
            data.push_back(uint8_t((ch + 1) | 0x80));
            data.push_back(mask);
            if (mask & 0x01)
                data.push_back(cell.note);
            if (mask & 0x02)
                data.push_back(cell.sample);
            if (mask & 0x04)
                data.push_back(cell.volume);
            if (mask & 0x08) {
                data.push_back(cell.command);
                data.push_back(cell.param);
            }
        }
        data.push_back(0);
    }
    return data;
}

bool WithinLimits(const ItModule& module) {
    if (module.patterns.size() > 200 || module.samples.size() > 99 || module.orders.size() > 255)
        return false;
    for (const ItPattern& p : module.patterns)
        if (p.channels > 64 || p.rows < 1 || p.rows > 200)
            return false;
    // Order 254 is the skip marker and needs no pattern. An order of 255 would end the list early
    // and is rejected here, since at most 200 patterns exist.
    for (uint8_t order : module.orders)
        if (order != 254 && order >= module.patterns.size())
            return false;
    return true;
}

} // namespace

std::vector<uint8_t> WriteItModule(const ItModule& module) {
    if (!WithinLimits(module))
        return {};
    const size_t orderCount = module.orders.size() + 1;
    const size_t headerSize = 0xC0;
    // The tables follow each other without padding. With 2 orders and 1 sample the order list
    // takes 3 bytes, so the sample offsets start at 0xC3 and the pattern offsets at 0xC7.
    const size_t sampleTable = headerSize + orderCount;
    const size_t patternTable = sampleTable + 4 * module.samples.size();
    const size_t sampleHeaders = patternTable + 4 * module.patterns.size();
    std::vector<uint8_t> out(sampleHeaders + 0x50 * module.samples.size(), 0);

    std::memcpy(out.data(), "IMPM", 4);
    PutText(out, 0x04, module.title, 26);
    out[0x1E] = 4;
    out[0x1F] = 16;
    Put16(out, 0x20, uint32_t(orderCount));
    Put16(out, 0x22, 0);
    Put16(out, 0x24, uint32_t(module.samples.size()));
    Put16(out, 0x26, uint32_t(module.patterns.size()));
    Put16(out, 0x28, 0x0214);
    Put16(out, 0x2A, 0x0214);
    Put16(out, 0x2C, 0x0009); // stereo, linear slides, sample mode
    Put16(out, 0x2E, 0x0004); // the highlight bytes are valid
    out[0x30] = module.globalVolume;
    out[0x31] = module.mixVolume;
    out[0x32] = module.initialSpeed;
    out[0x33] = module.initialTempo;
    out[0x34] = 128;
    for (size_t ch = 0; ch < 64; ++ch) {
        out[0x40 + ch] = ch < module.channelPan.size() ? module.channelPan[ch] : 32;
        out[0x80 + ch] = 64;
    }
    for (size_t i = 0; i < module.orders.size(); ++i)
        out[headerSize + i] = module.orders[i];
    out[headerSize + module.orders.size()] = IT_ORDER_END;

    for (size_t p = 0; p < module.patterns.size(); ++p) {
        std::vector<uint8_t> packed = PackPattern(module.patterns[p]);
        // The packed length is stored in a 16-bit field, so a larger pattern has no
        // representation.
        if (packed.size() + 8 > 0xFFFF)
            return {};
        // The offset is taken before the buffer grows by this pattern. Positions are kept as
        // offsets, not pointers, because a resize can move the buffer.
        Put32(out, patternTable + 4 * p, uint32_t(out.size()));
        size_t at = out.size();
        out.resize(at + 8 + packed.size(), 0);
        Put16(out, at, uint32_t(packed.size()));
        Put16(out, at + 2, uint32_t(module.patterns[p].rows));
        std::memcpy(out.data() + at + 8, packed.data(), packed.size());
    }

    for (size_t s = 0; s < module.samples.size(); ++s) {
        const ItSample& sample = module.samples[s];
        size_t h = sampleHeaders + 0x50 * s;
        Put32(out, sampleTable + 4 * s, uint32_t(h));
        std::memcpy(out.data() + h, "IMPS", 4);
        PutText(out, h + 0x04, sample.name.substr(0, 12), 13);
        out[h + 0x11] = sample.globalVolume;
        uint8_t flags = 0x01 | 0x02; // data present, 16-bit
        // An empty or reversed range leaves the loop flag off, so the sample plays once.
        if (sample.loop && sample.loopBegin < sample.loopEnd)
            flags |= 0x10;
        out[h + 0x12] = flags;
        out[h + 0x13] = sample.defaultVolume;
        PutText(out, h + 0x14, sample.name, 26);
        out[h + 0x2E] = 0x01; // signed samples
        out[h + 0x2F] = 32;
        // Length and loop points count samples, not bytes; the data appended below takes two bytes
        // for each.
        Put32(out, h + 0x30, uint32_t(sample.pcm.size()));
        Put32(out, h + 0x34, sample.loopBegin);
        Put32(out, h + 0x38, sample.loopEnd);
        Put32(out, h + 0x3C, sample.c5Speed);
        Put32(out, h + 0x48, uint32_t(out.size()));
        out[h + 0x4C] = sample.vibratoSpeed;
        out[h + 0x4D] = sample.vibratoDepth;
        out[h + 0x4E] = sample.vibratoSweep;
        size_t at = out.size();
        out.resize(at + 2 * sample.pcm.size());
        for (size_t i = 0; i < sample.pcm.size(); ++i)
            Put16(out, at + 2 * i, uint16_t(sample.pcm[i]));
    }
    return out;
}

} // namespace Datagen
