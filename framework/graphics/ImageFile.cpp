/*
 * Turns a resource name into decoded pixels. The name is split into directory, file part and
 * extension, the readers that fit are tried in table order, and ReadImageFile then calls itself
 * with "_" before the file part to look for a mask. Image and mask are merged into one bitmap, and
 * either can come back alone. A file that is not found, read or decoded yields a null pointer.
 */
#include "framework/graphics/ImageFile.h"

#include <string>

namespace fs = std::filesystem;

namespace Kivo {

DecodedImage::DecodedImage(int width, int height)
    : width(width), height(height), bits(size_t(width) * size_t(height), 0) {}

namespace {

using Decoder = std::unique_ptr<DecodedImage> (*)(std::span<const uint8_t>);

std::unique_ptr<DecodedImage> ReadWith(Decoder decode, const fs::path& path) {
    auto data = ReadFileBytes(path);
    if (!data)
        return nullptr;
    return decode(*data);
}

// The views point into the string given to Split, so that string must outlive the result.
struct SplitName {
    std::string_view directory; // up to and including the last separator
    std::string_view file;      // the rest, extension included
    std::string_view base;      // the whole name without the extension
    std::string_view extension; // from the last '.' of the file part, or empty
};

// Our names use '\' only; in a name that mixes both separators the later one ends the directory.
SplitName Split(std::string_view name) {
    SplitName split;
    size_t slash = name.find_last_of("\\/");
    size_t fileStart = slash == std::string_view::npos ? 0 : slash + 1;
    split.directory = name.substr(0, fileStart);
    split.file = name.substr(fileStart);
    size_t dot = name.rfind('.');
    // A dot before the file part belongs to a directory: in "v1.2\pic" the file starts at 5 and
    // the dot is at 2, so base is the whole name and extension stays empty.
    if (dot != std::string_view::npos && dot >= fileStart) {
        split.base = name.substr(0, dot);
        split.extension = name.substr(dot);
    } else {
        split.base = name;
    }
    return split;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

std::optional<fs::path> Locate(const fs::path& base, const std::string& name) {
    if (!name.empty() && name.front() == '/')
        return FindResource("/", name);
    return FindResource(base, name);
}

// Steps 1 and 2: the first reader that succeeds on base + its extension.
std::unique_ptr<DecodedImage> ReadByExtension(const fs::path& base, const SplitName& split) {
    struct Reader {
        const char* extension;
        Decoder decode;
    };
    static constexpr Reader readers[] = {
        {".jpg", DecodeJPEG}, {".png", DecodePNG}, {".gif", DecodeGIF}, {".tga", DecodeTGA}};
    for (const Reader& reader : readers) {
        // A given extension admits only its own reader, whatever its letter case; an unlisted one
        // such as ".bmp" skips every reader and gives null.
        if (!split.extension.empty() && !SameIgnoringCase(split.extension, reader.extension))
            continue;
        auto path = Locate(base, std::string(split.base) + reader.extension);
        if (!path)
            continue;
        // A file that is found but fails to decode does not end the search; the loop goes on to
        // the next extension.
        if (auto image = ReadWith(reader.decode, *path))
            return image;
    }
    return nullptr;
}

} // namespace

std::unique_ptr<DecodedImage> ReadImageFile(std::string_view name) {
    return ReadImageFile(DataFolder(), name);
}

std::unique_ptr<DecodedImage> ReadImageFile(const fs::path& base, std::string_view name) {
    SplitName split = Split(name);
    auto image = ReadByExtension(base, split);
    // A mask name ends the recursion here; otherwise "_pic" would go on to look for "__pic".
    if (!split.file.empty() && split.file.front() == '_')
        return image;

    std::string maskName = std::string(split.directory) + "_" + std::string(split.file);
    auto mask = ReadImageFile(base, maskName);
    if (image && mask) {
        // A mask of another size is ignored. Otherwise its low byte, red, replaces the image's
        // alpha: 0xFF336699 under mask pixel 0xFF808080 becomes 0x80336699.
        if (mask->width == image->width && mask->height == image->height)
            for (size_t i = 0; i < image->bits.size(); ++i)
                image->bits[i] = (image->bits[i] & 0x00FFFFFF) | ((mask->bits[i] & 0xFF) << 24);
        return image;
    }
    if (mask) {
        // With only a mask, the result is white with the mask as alpha: 0xFF404040 becomes
        // 0x40FFFFFF.
        for (uint32_t& pixel : mask->bits)
            pixel = 0x00FFFFFF | ((pixel & 0xFF) << 24);
        return mask;
    }
    return image;
}

std::unique_ptr<DecodedImage> ReadJPEG(const fs::path& path) {
    return ReadWith(DecodeJPEG, path);
}

std::unique_ptr<DecodedImage> ReadPNG(const fs::path& path) {
    return ReadWith(DecodePNG, path);
}

std::unique_ptr<DecodedImage> ReadGIF(const fs::path& path) {
    return ReadWith(DecodeGIF, path);
}

std::unique_ptr<DecodedImage> ReadTGA(const fs::path& path) {
    return ReadWith(DecodeTGA, path);
}

} // namespace Kivo
