#include "framework/graphics/ImageFile.h"

#include <array>
#include <cstring>

namespace Kivo {

namespace {

constexpr uint8_t BLOCK_TRAILER = 0x3B;
constexpr uint8_t BLOCK_EXTENSION = 0x21;
constexpr uint8_t BLOCK_IMAGE = 0x2C;
constexpr uint8_t LABEL_GRAPHIC_CONTROL = 0xF9;
constexpr int NO_TRANSPARENCY = -1;
constexpr int MAX_CODES = 4096;

// Indices beyond the table (or every index, in a file without any table) are opaque black.
using ColorTable = std::array<uint32_t, 256>;

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> data) : data(data) {}

    bool Byte(uint8_t& value) {
        if (pos >= data.size())
            return false;
        value = data[pos++];
        return true;
    }

    bool Word(int& value) {
        uint8_t low = 0;
        uint8_t high = 0;
        if (!Byte(low) || !Byte(high))
            return false;
        value = low | high << 8;
        return true;
    }

    const uint8_t* Take(size_t count) {
        if (data.size() - pos < count)
            return nullptr;
        pos += count;
        return data.data() + pos - count;
    }

private:
    std::span<const uint8_t> data;
    size_t pos = 0;
};

// A table of 2^((flags & 7) + 1) entries of red, green, blue.
bool ReadColorTable(ByteReader& in, uint8_t flags, ColorTable& table) {
    size_t entries = size_t(2) << (flags & 7);
    const uint8_t* rgb = in.Take(entries * 3);
    if (!rgb)
        return false;
    table.fill(0xFF000000u);
    for (size_t i = 0; i < entries; ++i, rgb += 3)
        table[i] = 0xFF000000u | uint32_t(rgb[2]) << 16 | uint32_t(rgb[1]) << 8 | rgb[0];
    return true;
}

// Reads an extension's sub-blocks up to the empty one. Only a graphic control extension matters
// to us: its first data byte's bit 0 makes its fourth data byte the transparent index.
bool ReadExtension(ByteReader& in, int& transparent) {
    uint8_t label = 0;
    if (!in.Byte(label))
        return false;
    for (bool first = true;; first = false) {
        uint8_t length = 0;
        if (!in.Byte(length))
            return false;
        if (length == 0)
            return true;
        const uint8_t* block = in.Take(length);
        if (!block)
            return false;
        if (label == LABEL_GRAPHIC_CONTROL && first && length >= 4 && (block[0] & 1))
            transparent = block[3];
    }
}

// The LZW codes, least significant bit first, from the concatenated data sub-blocks.
class CodeReader {
public:
    explicit CodeReader(ByteReader& in) : in(in) {}

    // False when the data runs out: an empty sub-block or the end of the file.
    bool Next(int size, int& code) {
        while (bitCount < size) {
            if (blockLeft == 0 && (!in.Byte(blockLeft) || blockLeft == 0))
                return false;
            uint8_t byte = 0;
            if (!in.Byte(byte))
                return false;
            --blockLeft;
            bits |= uint32_t(byte) << bitCount;
            bitCount += 8;
        }
        code = int(bits & ((1u << size) - 1));
        bits >>= size;
        bitCount -= size;
        return true;
    }

private:
    ByteReader& in;
    uint32_t bits = 0;
    int bitCount = 0;
    uint8_t blockLeft = 0;
};

// Places decoded indices row by row, in natural order or in the four interlace passes.
class RowWriter {
public:
    RowWriter(DecodedImage& image, const ColorTable& table, int transparent, bool interlaced)
        : image(image), table(table), transparent(transparent), interlaced(interlaced) {}

    // False once the last pixel is placed.
    bool Put(uint8_t index) {
        image.bits[size_t(y) * image.width + x] = index == transparent ? 0 : table[index];
        if (++x == image.width) {
            x = 0;
            NextRow();
        }
        return !full;
    }

private:
    void NextRow() {
        static constexpr int passStart[4] = {0, 4, 2, 1};
        static constexpr int passStep[4] = {8, 8, 4, 2};
        if (!interlaced) {
            full = ++y == image.height;
            return;
        }
        y += passStep[pass];
        while (y >= image.height) {
            if (++pass == 4) {
                full = true;
                return;
            }
            y = passStart[pass];
        }
    }

    DecodedImage& image;
    const ColorTable& table;
    int transparent;
    bool interlaced;
    int x = 0;
    int y = 0;
    int pass = 0;
    bool full = false;
};

// Decodes until the image is full or a stop rule applies; what is not reached stays transparent.
class LzwDecoder {
public:
    LzwDecoder(int minimumCodeSize, CodeReader& codes, RowWriter& rows)
        : minimumSize(minimumCodeSize), clear(1 << minimumCodeSize), end(clear + 1), codes(codes),
          rows(rows) {
        for (int i = 0; i < clear; ++i)
            suffix[i] = uint8_t(i);
        Reset();
    }

    void Run() {
        int code = 0;
        while (codes.Next(codeSize, code)) {
            if (code > nextFree || code == end)
                return;
            if (code == clear) {
                Reset();
                continue;
            }
            if (!Expand(code) || !Flush())
                return;
        }
    }

private:
    void Reset() {
        codeSize = minimumSize + 1;
        nextFree = clear + 2;
        previous = -1;
    }

    bool Push(uint8_t value) {
        if (stackSize == int(stack.size()))
            return false;
        stack[stackSize++] = value;
        return true;
    }

    // Pushes the string of `code` (last character first) and extends the table; false when
    // decoding stops. Damaged data can chain table entries into a loop, which the stack bounds.
    bool Expand(int code) {
        if (previous < 0) {
            previous = code;
            firstChar = uint8_t(code);
            return Push(suffix[code]);
        }
        int incoming = code;
        if (code == nextFree) {
            if (!Push(firstChar))
                return false;
            code = previous;
        }
        while (code >= clear) {
            if (!Push(suffix[code]))
                return false;
            code = prefix[code];
        }
        firstChar = suffix[code];
        if (nextFree >= MAX_CODES)
            return false;
        if (!Push(firstChar))
            return false;
        prefix[nextFree] = uint16_t(previous);
        suffix[nextFree] = firstChar;
        ++nextFree;
        if (nextFree < MAX_CODES && (nextFree & (nextFree - 1)) == 0)
            ++codeSize;
        previous = incoming;
        return true;
    }

    // Pops the stacked pixels into the rows; false once the image is full.
    bool Flush() {
        while (stackSize > 0)
            if (!rows.Put(stack[--stackSize]))
                return false;
        return true;
    }

    int minimumSize;
    int clear;
    int end;
    CodeReader& codes;
    RowWriter& rows;
    int codeSize = 0;
    int nextFree = 0;
    int previous = -1;
    uint8_t firstChar = 0;
    std::array<uint16_t, MAX_CODES> prefix{};
    std::array<uint8_t, MAX_CODES> suffix{};
    std::array<uint8_t, MAX_CODES + 1> stack{};
    int stackSize = 0;
};

} // namespace

std::unique_ptr<DecodedImage> DecodeGIF(std::span<const uint8_t> data) {
    ByteReader in(data);
    const uint8_t* signature = in.Take(6);
    if (!signature || (std::memcmp(signature, "GIF87", 5) != 0 && std::memcmp(signature, "GIF89", 5) != 0))
        return nullptr;

    int screenWidth = 0;
    int screenHeight = 0;
    uint8_t screenFlags = 0;
    if (!in.Word(screenWidth) || !in.Word(screenHeight) || !in.Byte(screenFlags) || !in.Take(2))
        return nullptr;
    ColorTable globalTable;
    globalTable.fill(0xFF000000u);
    if ((screenFlags & 0x80) && !ReadColorTable(in, screenFlags, globalTable))
        return nullptr;

    int transparent = NO_TRANSPARENCY;
    for (uint8_t block = 0; block != BLOCK_IMAGE;) {
        if (!in.Byte(block) || block == BLOCK_TRAILER)
            return nullptr;
        if (block == BLOCK_EXTENSION && !ReadExtension(in, transparent))
            return nullptr;
    }

    int width = 0;
    int height = 0;
    uint8_t flags = 0;
    if (!in.Take(4) || !in.Word(width) || !in.Word(height) || !in.Byte(flags))
        return nullptr;
    if (!IsImageSizeAllowed(width, height))
        return nullptr;
    ColorTable localTable = globalTable;
    if ((flags & 0x80) && !ReadColorTable(in, flags, localTable))
        return nullptr;
    bool interlaced = flags & 0x40;

    // Encoders write 2 to 8; anything else cannot index a 256-entry table.
    uint8_t minimumCodeSize = 0;
    if (!in.Byte(minimumCodeSize) || minimumCodeSize < 1 || minimumCodeSize > 8)
        return nullptr;

    auto image = std::make_unique<DecodedImage>(width, height);
    CodeReader codes(in);
    RowWriter rows(*image, localTable, transparent, interlaced);
    LzwDecoder(minimumCodeSize, codes, rows).Run();
    return image;
}

} // namespace Kivo
