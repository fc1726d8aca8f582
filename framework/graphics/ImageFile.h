#pragma once

#include "framework/core/FileSystem.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace Kivo {

// Pixels as a reader decoded them: width × height 32-bit pixels, row after row from the top, red in
// bits 0-7, green 8-15, blue 16-23, alpha 24-31 (straight alpha). New images are transparent black;
// the sizes must be positive (the readers check them with IsImageSizeAllowed first).
class DecodedImage {
public:
    DecodedImage(int width, int height);
    virtual ~DecodedImage() = default;

    int width;
    int height;
    std::vector<uint32_t> bits;
};

// The largest image any reader accepts, so that a damaged header cannot make us allocate gigabytes.
inline constexpr int MAX_IMAGE_SIDE = 16384;
inline constexpr int64_t MAX_IMAGE_PIXELS = int64_t(1) << 24;

// True when an image of this size may be decoded: both sides positive and within the limits above.
constexpr bool IsImageSizeAllowed(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= MAX_IMAGE_SIDE && height <= MAX_IMAGE_SIDE &&
           width * height <= MAX_IMAGE_PIXELS;
}

// Finds the image `name` (a resource name with backslashes, usually without extension) below the
// data folder, or at the absolute path it names, trying ".jpg", ".png", ".gif", ".tga" in that
// order, and merges the alpha mask "_name" found beside it. Nothing when no file could be read.
[[nodiscard]] std::unique_ptr<DecodedImage> ReadImageFile(std::string_view name);
// The same below `base` instead of the data folder.
[[nodiscard]] std::unique_ptr<DecodedImage> ReadImageFile(const std::filesystem::path& base,
                                                          std::string_view name);

// Each reader opens exactly `path`; nothing when the file cannot be read, is not of its format, is
// damaged beyond use or is larger than MAX_IMAGE_SIDE / MAX_IMAGE_PIXELS.
[[nodiscard]] std::unique_ptr<DecodedImage> ReadJPEG(const std::filesystem::path& path);
[[nodiscard]] std::unique_ptr<DecodedImage> ReadPNG(const std::filesystem::path& path);
[[nodiscard]] std::unique_ptr<DecodedImage> ReadGIF(const std::filesystem::path& path);
[[nodiscard]] std::unique_ptr<DecodedImage> ReadTGA(const std::filesystem::path& path);

// The decoders behind the readers, on the file's bytes.
[[nodiscard]] std::unique_ptr<DecodedImage> DecodeJPEG(std::span<const uint8_t> data);
[[nodiscard]] std::unique_ptr<DecodedImage> DecodePNG(std::span<const uint8_t> data);
[[nodiscard]] std::unique_ptr<DecodedImage> DecodeGIF(std::span<const uint8_t> data);
[[nodiscard]] std::unique_ptr<DecodedImage> DecodeTGA(std::span<const uint8_t> data);

// Encodes width × height pixels of the layout above as an 8-bit RGBA PNG. Nothing when the size is
// not positive or the pixel count does not match.
[[nodiscard]] std::optional<std::vector<uint8_t>> EncodePNG(std::span<const uint32_t> pixels, int width,
                                                            int height);
// Writes such a PNG to `file`, atomically (the old file survives any failure).
[[nodiscard]] FileResult WritePNG(const std::filesystem::path& file, std::span<const uint32_t> pixels,
                                  int width, int height);

} // namespace Kivo
