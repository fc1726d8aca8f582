#include "framework/graphics/ImageFile.h"

#include <algorithm>

namespace Kivo {

namespace {

constexpr size_t HEADER_SIZE = 18;
constexpr int TYPE_TRUE_COLOR = 2;
constexpr int TYPE_TRUE_COLOR_RLE = 10;
constexpr uint8_t DESCRIPTOR_TOP_FIRST = 0x20;

int Word(const uint8_t* p) {
    return p[0] | p[1] << 8;
}

// The file stores blue, green, red (and alpha at 32 bits).
uint32_t ToPixel(const uint8_t* p, size_t bytesPerPixel) {
    uint32_t alpha = bytesPerPixel == 4 ? p[3] : 0xFF;
    return alpha << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

// Fills `out` from the file's pixel stream, which the caller has checked to be long enough.
void ReadUncompressed(std::span<const uint8_t> data, size_t bytesPerPixel, std::vector<uint32_t>& out) {
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = ToPixel(&data[i * bytesPerPixel], bytesPerPixel);
}

// Run-length packets: a header byte whose low 7 bits give count - 1, followed by one pixel to
// repeat (bit 7 set) or by count literal pixels. Packets may run on across rows; a packet running
// past the last pixel is cut short.
bool ReadRunLength(std::span<const uint8_t> data, size_t bytesPerPixel, std::vector<uint32_t>& out) {
    size_t pos = 0;
    size_t done = 0;
    while (done < out.size()) {
        if (pos >= data.size())
            return false;
        uint8_t header = data[pos++];
        size_t count = std::min<size_t>((header & 0x7F) + 1, out.size() - done);
        bool repeated = header & 0x80;
        size_t bytes = repeated ? bytesPerPixel : count * bytesPerPixel;
        if (data.size() - pos < bytes)
            return false;
        for (size_t i = 0; i < count; ++i)
            out[done + i] = ToPixel(&data[pos + (repeated ? 0 : i * bytesPerPixel)], bytesPerPixel);
        pos += bytes;
        done += count;
    }
    return true;
}

} // namespace

std::unique_ptr<DecodedImage> DecodeTGA(std::span<const uint8_t> data) {
    if (data.size() < HEADER_SIZE)
        return nullptr;
    const uint8_t* header = data.data();
    size_t idLength = header[0];
    int colorMapType = header[1];
    int imageType = header[2];
    size_t colorMapLength = size_t(Word(header + 5));
    size_t colorMapEntryBytes = (size_t(header[7]) + 7) / 8;
    int width = Word(header + 12);
    int height = Word(header + 14);
    int bitsPerPixel = header[16];
    uint8_t descriptor = header[17];

    if (bitsPerPixel != 24 && bitsPerPixel != 32)
        return nullptr;
    if (imageType != TYPE_TRUE_COLOR && imageType != TYPE_TRUE_COLOR_RLE)
        return nullptr;
    if (!IsImageSizeAllowed(width, height))
        return nullptr;

    // A true-colour file may still carry a colour map, which sits between the ID and the pixels.
    size_t skip = HEADER_SIZE + idLength + (colorMapType == 1 ? colorMapLength * colorMapEntryBytes : 0);
    if (skip > data.size())
        return nullptr;
    std::span<const uint8_t> pixels = data.subspan(skip);
    size_t bytesPerPixel = size_t(bitsPerPixel) / 8;

    size_t count = size_t(width) * size_t(height);
    bool runLength = imageType == TYPE_TRUE_COLOR_RLE;
    // Refuse files too short for their size before allocating: a packet holds at most 128 pixels.
    size_t most = runLength ? (pixels.size() / (1 + bytesPerPixel) + 1) * 128 : pixels.size() / bytesPerPixel;
    if (most < count)
        return nullptr;

    auto image = std::make_unique<DecodedImage>(width, height);
    if (!runLength)
        ReadUncompressed(pixels, bytesPerPixel, image->bits);
    else if (!ReadRunLength(pixels, bytesPerPixel, image->bits))
        return nullptr;

    // Rows are stored bottom row first unless the descriptor says otherwise.
    if (!(descriptor & DESCRIPTOR_TOP_FIRST))
        for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(&image->bits[size_t(top) * width], &image->bits[size_t(top + 1) * width],
                             &image->bits[size_t(bottom) * width]);
    return image;
}

} // namespace Kivo
