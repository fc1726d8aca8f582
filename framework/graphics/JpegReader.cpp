#include "framework/graphics/ImageFile.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace Kivo {

namespace {

// A progressive file may hold any number of scans, each a full pass over the image; real files
// have a dozen, a hostile one millions.
constexpr int MAX_SCANS = 256;

struct ErrorManager {
    jpeg_error_mgr standard;
    jmp_buf jump;
};

[[noreturn]] void OnError(j_common_ptr cinfo) {
    longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings about damaged data are not ours to print; the decoder carries on as the library does.
void OnOutputMessage(j_common_ptr) {}

void CheckScanCount(j_common_ptr cinfo) {
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > MAX_SCANS)
        OnError(cinfo);
}

uint32_t FromRgb(const JSAMPLE* sample) {
    return 0xFF000000u | uint32_t(sample[2]) << 16 | uint32_t(sample[1]) << 8 | sample[0];
}

// Files written with an Adobe marker store the ink amounts inverted (0 is full ink).
uint32_t FromCmyk(const JSAMPLE* sample, bool inverted) {
    auto channel = [&](int ink) {
        unsigned c = inverted ? sample[ink] : 255u - sample[ink];
        unsigned k = inverted ? sample[3] : 255u - sample[3];
        return (c * k + 127) / 255;
    };
    return 0xFF000000u | channel(2) << 16 | channel(1) << 8 | channel(0);
}

// Owns the decompressor so that every way out of the reader destroys it.
class JpegDecoder {
public:
    explicit JpegDecoder(std::span<const uint8_t> data) : data(data) {}
    ~JpegDecoder() { jpeg_destroy_decompress(&cinfo); }

    // Decodes into `image`; false on any libjpeg error (control comes back here through longjmp,
    // so no object with a destructor may live in this frame). Greyscale files become grey RGB,
    // CMYK and YCCK files are converted to RGB, files of other colour spaces are refused.
    bool Read(std::unique_ptr<DecodedImage>& image) {
        cinfo.err = jpeg_std_error(&errors.standard);
        errors.standard.error_exit = OnError;
        errors.standard.output_message = OnOutputMessage;
        if (setjmp(errors.jump))
            return false;
        jpeg_create_decompress(&cinfo);
        progress.progress_monitor = CheckScanCount;
        cinfo.progress = &progress;
        jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
        jpeg_read_header(&cinfo, TRUE);
        if (!IsImageSizeAllowed(cinfo.image_width, cinfo.image_height))
            return false;

        bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
        if (cmyk)
            cinfo.out_color_space = JCS_CMYK;
        else if (cinfo.jpeg_color_space == JCS_GRAYSCALE || cinfo.jpeg_color_space == JCS_RGB ||
                 cinfo.jpeg_color_space == JCS_YCbCr)
            cinfo.out_color_space = JCS_RGB;
        else
            return false;

        jpeg_start_decompress(&cinfo);
        if (cinfo.output_components != (cmyk ? 4 : 3))
            return false;
        JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                    cinfo.output_width * cinfo.output_components, 1);
        image = std::make_unique<DecodedImage>(int(cinfo.output_width), int(cinfo.output_height));
        uint32_t* out = image->bits.data();
        bool inverted = cinfo.saw_Adobe_marker;
        while (cinfo.output_scanline < cinfo.output_height) {
            jpeg_read_scanlines(&cinfo, row, 1);
            for (JDIMENSION x = 0; x < cinfo.output_width; ++x)
                *out++ = cmyk ? FromCmyk(row[0] + 4 * x, inverted) : FromRgb(row[0] + 3 * x);
        }
        jpeg_finish_decompress(&cinfo);
        return true;
    }

private:
    std::span<const uint8_t> data;
    jpeg_decompress_struct cinfo{};
    ErrorManager errors{};
    jpeg_progress_mgr progress{};
};

} // namespace

std::unique_ptr<DecodedImage> DecodeJPEG(std::span<const uint8_t> data) {
    if (data.empty())
        return nullptr;
    JpegDecoder decoder(data);
    std::unique_ptr<DecodedImage> image;
    if (!decoder.Read(image))
        return nullptr;
    return image;
}

} // namespace Kivo
