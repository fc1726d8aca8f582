#include "framework/graphics/ImageFile.h"

#include <bit>
#include <csetjmp>
#include <cstring>
#include <png.h>

namespace Kivo {

// libpng hands out the bytes red, green, blue, alpha, which is our pixel layout only on a
// little-endian machine.
static_assert(std::endian::native == std::endian::little);

namespace {

struct MemorySource {
    std::span<const uint8_t> data;
    size_t offset = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, size_t length) {
    auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (length > source->data.size() - source->offset)
        png_error(png, "unexpected end of file");
    std::memcpy(out, source->data.data() + source->offset, length);
    source->offset += length;
}

// A damaged file is an ordinary outcome for us: no messages, the error only unwinds to the reader.
[[noreturn]] void OnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Owns the libpng structures so that every way out of the reader frees them.
class PngDecoder {
public:
    explicit PngDecoder(std::span<const uint8_t> data) : source{data} {}
    ~PngDecoder() {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }

    // Decodes into `image`; false on any libpng error (control comes back here through longjmp,
    // so no object with a destructor may live in this frame).
    bool Read(std::unique_ptr<DecodedImage>& image) {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
        if (!png)
            return false;
        info = png_create_info_struct(png);
        if (!info)
            return false;
        if (setjmp(png_jmpbuf(png)))
            return false;

        png_set_user_limits(png, MAX_IMAGE_SIDE, MAX_IMAGE_SIDE);
        png_set_read_fn(png, &source, ReadFromMemory);
        png_read_info(png, info);
        png_uint_32 width = 0;
        png_uint_32 height = 0;
        int bitDepth = 0;
        int colorType = 0;
        int interlace = 0;
        png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
        if (!IsImageSizeAllowed(width, height))
            return false;

        png_set_expand(png);
        png_set_strip_16(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_gray_to_rgb(png);
        int passes = png_set_interlace_handling(png);
        png_read_update_info(png, info);
        if (png_get_rowbytes(png, info) != size_t(width) * 4)
            return false;

        image = std::make_unique<DecodedImage>(int(width), int(height));
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < height; ++y)
                png_read_row(png, reinterpret_cast<png_bytep>(&image->bits[size_t(y) * width]), nullptr);
        png_read_end(png, nullptr);
        return true;
    }

private:
    MemorySource source;
    png_structp png = nullptr;
    png_infop info = nullptr;
};

} // namespace

std::unique_ptr<DecodedImage> DecodePNG(std::span<const uint8_t> data) {
    PngDecoder decoder(data);
    std::unique_ptr<DecodedImage> image;
    if (!decoder.Read(image))
        return nullptr;
    return image;
}

} // namespace Kivo
