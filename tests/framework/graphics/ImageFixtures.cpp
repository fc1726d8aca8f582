/*
 * Builds small PNG, JPEG and GIF files in memory for tests, and writes bytes to disk. PNG and JPEG
 * go through libpng and libjpeg, with layout options passed straight on. GIF is assembled by hand:
 * a header with an optional colour table, an image descriptor, then indices that Compress turns
 * into codes of varying width and PackCodes packs into length-prefixed blocks. GifWithData skips
 * the compression, so that a test can supply a code stream of its own.
 */
#include "tests/framework/graphics/ImageFixtures.h"

#include <cstdio>
#include <fstream>
#include <jpeglib.h>
#include <map>
#include <png.h>
#include <stdexcept>

namespace ImageFixtures {

namespace {

void PngAppend(png_structp png, png_bytep data, size_t length) {
    // The pointer is the one handed to png_set_write_fn, so it must be a Bytes that outlives the
    // writing.
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Has to exist although there is nothing to flush: given a null pointer, libpng would fall back to
// its default, which treats the output pointer as a FILE.
void PngFlush(png_structp) {}

// Low byte first, as GIF stores its numbers. Higher bits are dropped, so values must lie between 0
// and 65535.
void AppendWord(Bytes& out, int value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

// The flags' size field for a table of r, g, b triples, and the table padded to that size.
int AppendTable(Bytes& out, const std::vector<uint8_t>& table) {
    size_t entries = table.size() / 3;
    int bits = 0;
    // GIF tables hold 2, 4, 8 and so on up to 256 colours, stored as an exponent. Three colours
    // give bits = 1, a size of 4 and three zero bytes of padding; a single colour is padded to
    // two.
    while ((size_t(2) << bits) < entries)
        ++bits;
    out.insert(out.end(), table.begin(), table.end());
    out.resize(out.size() + ((size_t(2) << bits) - entries) * 3, 0);
    return bits;
}

Bytes GifHeader(int width, int height, const std::vector<uint8_t>& globalTable) {
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    AppendWord(out, width);
    AppendWord(out, height);
    size_t flagsAt = out.size();
    out.insert(out.end(), {0, 0, 0});
    // The right side of an assignment is evaluated first, so the table has already been appended,
    // and the vector perhaps moved, when the flags byte is looked up. That is why its position is
    // kept as an index and not as a reference.
    if (!globalTable.empty())
        out[flagsAt] = uint8_t(0x80 | AppendTable(out, globalTable));
    return out;
}

void AppendDescriptor(Bytes& out, int width, int height, uint8_t flags) {
    out.push_back(0x2C);
    AppendWord(out, 0);
    AppendWord(out, 0);
    AppendWord(out, width);
    AppendWord(out, height);
    out.push_back(flags);
}

// The GIF variant of LZW: a clear code first, the code size growing one code late as the decoder
// sees it, a clear whenever the table fills, the end code last.
std::vector<Code> Compress(const std::vector<uint8_t>& indices, int minimumCodeSize) {
    const int clear = 1 << minimumCodeSize;
    int size = minimumCodeSize + 1;
    int next = clear + 2;
    std::map<std::pair<int, uint8_t>, int> table;
    std::vector<Code> codes = {{clear, size}};
    // The decoder completes each entry one code after the encoder. The width therefore grows when
    // next passes the power of two, not when it reaches it: with 3 bits at 9, not at 8. Codes
    // never get wider than 12 bits.
    auto added = [&] {
        ++next;
        if (next > (1 << size) && size < 12)
            ++size;
    };
    int prefix = indices.front();
    for (size_t i = 1; i < indices.size(); ++i) {
        auto found = table.find({prefix, indices[i]});
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        codes.push_back({prefix, size});
        table[{prefix, indices[i]}] = next;
        added();
        // The clear code still goes out in the old width, because the decoder resets only after
        // reading it. The current index has not been sent yet and starts the next string below.
        if (next == 4096) {
            codes.push_back({clear, size});
            size = minimumCodeSize + 1;
            next = clear + 2;
            table.clear();
        }
        prefix = indices[i];
    }
    codes.push_back({prefix, size});
    // No entry is stored for the last string, but the decoder counts one, so the width of the end
    // code has to follow.
    added();
    codes.push_back({clear + 1, size});
    return codes;
}

} // namespace

Bytes EncodeRawPng(const PngLayout& layout) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this point, where they become an exception.
    if (setjmp(png_jmpbuf(png)))
        throw std::runtime_error("libpng could not write the fixture");
    png_set_write_fn(png, &out, PngAppend, PngFlush);
    png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colorType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // Takes whole triples only; one or two values left over at the end are ignored.
    for (size_t i = 0; i + 2 < layout.palette.size(); i += 3)
        palette.push_back({layout.palette[i], layout.palette[i + 1], layout.palette[i + 2]});
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    png_color_16 color{};
    if (!layout.trnsColor.empty()) {
        // Gray and red both get the first value, since the colour type decides which of the two
        // libpng reads.
        color.red = layout.trnsColor[0];
        color.gray = layout.trnsColor[0];
        color.green = layout.trnsColor.size() > 1 ? layout.trnsColor[1] : 0;
        color.blue = layout.trnsColor.size() > 2 ? layout.trnsColor[2] : 0;
    }
    if (!layout.trnsAlpha.empty() || !layout.trnsColor.empty())
        png_set_tRNS(png, info, layout.trnsAlpha.data(), int(layout.trnsAlpha.size()),
                     layout.trnsColor.empty() ? nullptr : &color);
    png_write_info(png, info);
    // The row length follows from the data, so height must not be zero and all rows must be
    // equally long, already packed in the chosen bit depth.
    size_t stride = layout.rows.size() / size_t(layout.height);
    std::vector<png_bytep> rows;
    for (int y = 0; y < layout.height; ++y)
        rows.push_back(const_cast<png_bytep>(layout.rows.data() + size_t(y) * stride));
    // Receives all rows at once because libpng picks the pixels for each interlace pass from the
    // full image.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes EncodeJpeg(int width, int height, int components, std::span<const uint8_t> samples) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer, libjpeg allocates the memory itself and leaves it to the caller
    // to free. Pointer and size are final only after jpeg_finish_compress, so the copy is made
    // after that and before the free.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    // Must be set before jpeg_set_defaults, which derives the stored colour space from it.
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    if (components == 4)
        jpeg_set_colorspace(&cinfo, JCS_CMYK);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(samples.data() + size_t(cinfo.next_scanline) * width * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

Bytes PackCodes(const std::vector<Code>& codes) {
    Bytes packed;
    uint32_t bits = 0;
    int count = 0;
    for (const Code& code : codes) {
        // Codes fill each byte from its lowest bit. For 4, 1, 6 in 3 bits the sum is 4 + 8 + 384 =
        // 396: the byte 0x8C goes out and one bit stays for the next code. At most 7 + 12 bits are
        // pending, well within 32.
        bits |= uint32_t(code.value) << count;
        count += code.width;
        for (; count >= 8; count -= 8, bits >>= 8)
            packed.push_back(uint8_t(bits));
    }
    if (count > 0)
        packed.push_back(uint8_t(bits));
    Bytes out;
    // Blocks carry their length in one byte, so 600 bytes become 255, 255 and 90. A block of
    // length zero ends the data.
    for (size_t at = 0; at < packed.size(); at += 255) {
        size_t length = std::min<size_t>(255, packed.size() - at);
        out.push_back(uint8_t(length));
        out.insert(out.end(), packed.begin() + long(at), packed.begin() + long(at + length));
    }
    out.push_back(0);
    return out;
}

// The data is copied as it is, so it must already be split into blocks with the closing zero, as
// PackCodes returns it.
Bytes GifWithData(int width, int height, const std::vector<uint8_t>& globalTable, int minimumCodeSize,
                  const Bytes& lzw) {
    Bytes out = GifHeader(width, height, globalTable);
    AppendDescriptor(out, width, height, 0);
    out.push_back(uint8_t(minimumCodeSize));
    out.insert(out.end(), lzw.begin(), lzw.end());
    out.push_back(0x3B);
    return out;
}

Bytes EncodeGif(const GifLayout& layout) {
    Bytes out = GifHeader(layout.width, layout.height, layout.globalTable);
    // A negative index means no transparency. The extension has to stand before the descriptor of
    // the image it applies to.
    if (layout.transparent >= 0)
        out.insert(out.end(), {0x21, 0xF9, 4, 1, 0, 0, uint8_t(layout.transparent), 0});
    // Built apart from the output because its size field belongs in the descriptor, which comes
    // before the table.
    Bytes localTable;
    uint8_t flags = layout.interlaced ? 0x40 : 0;
    if (!layout.localTable.empty())
        flags |= uint8_t(0x80 | AppendTable(localTable, layout.localTable));
    AppendDescriptor(out, layout.width, layout.height, flags);
    out.insert(out.end(), localTable.begin(), localTable.end());

    std::vector<uint8_t> stored;
    if (layout.interlaced) {
        // Rows are stored in four passes of start and step. With a height of 5 the order is 0, 4,
        // 2, 1, 3; passes that start below the last row add nothing.
        for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
            for (int y = start; y < layout.height; y += step)
                stored.insert(stored.end(), layout.indices.begin() + long(y) * layout.width,
                              layout.indices.begin() + long(y + 1) * layout.width);
    } else {
        stored = layout.indices;
    }
    out.push_back(uint8_t(layout.minimumCodeSize));
    Bytes lzw = PackCodes(Compress(stored, layout.minimumCodeSize));
    out.insert(out.end(), lzw.begin(), lzw.end());
    out.push_back(0x3B);
    return out;
}

void WriteFile(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // when the function returns. An existing file is overwritten.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

} // namespace ImageFixtures
