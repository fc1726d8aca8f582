#include "framework/graphics/ImageFile.h"

#include <csetjmp>
#include <png.h>

namespace Kivo {

namespace {

void WriteToMemory(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void FlushMemory(png_structp) {}

[[noreturn]] void OnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Owns the libpng structures so that every way out of the writer frees them.
class PngEncoder {
public:
    ~PngEncoder() {
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
    }

    // Appends the PNG to `out`; false on any libpng error (which longjmps back here, so no object
    // with a destructor may live in this frame).
    bool Write(std::span<const uint32_t> pixels, int width, int height, std::vector<uint8_t>& out) {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
        if (!png)
            return false;
        info = png_create_info_struct(png);
        if (!info)
            return false;
        if (setjmp(png_jmpbuf(png)))
            return false;
        png_set_write_fn(png, &out, WriteToMemory, FlushMemory);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // Our pixel layout is the byte sequence red, green, blue, alpha that libpng expects.
        for (int y = 0; y < height; ++y)
            png_write_row(png, reinterpret_cast<png_const_bytep>(&pixels[size_t(y) * size_t(width)]));
        png_write_end(png, nullptr);
        return true;
    }

private:
    png_structp png = nullptr;
    png_infop info = nullptr;
};

} // namespace

std::optional<std::vector<uint8_t>> EncodePNG(std::span<const uint32_t> pixels, int width, int height) {
    if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height))
        return std::nullopt;
    std::vector<uint8_t> out;
    PngEncoder encoder;
    if (!encoder.Write(pixels, width, height, out))
        return std::nullopt;
    return out;
}

FileResult WritePNG(const std::filesystem::path& file, std::span<const uint32_t> pixels, int width,
                    int height) {
    auto bytes = EncodePNG(pixels, width, height);
    if (!bytes)
        return {false, "cannot encode a " + std::to_string(width) + " x " + std::to_string(height) +
                           " image of " + std::to_string(pixels.size()) + " pixels as PNG"};
    return WriteFileAtomically(file, *bytes);
}

} // namespace Kivo
