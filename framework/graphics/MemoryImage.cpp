#include "framework/graphics/MemoryImage.h"

#include "framework/graphics/ImageKernels.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace Kivo {

namespace {

// The loading thread creates images while the main thread creates and deletes others, so the set
// of live images is guarded.
std::mutex& LiveImagesMutex() {
    static std::mutex m;
    return m;
}

std::unordered_set<MemoryImage*>& LiveImages() {
    static std::unordered_set<MemoryImage*> images;
    return images;
}

constexpr uint32_t Alpha(uint32_t p) {
    return p >> 24;
}

// Per-pixel run lengths of equal class to the row end, capped at 255.
template <typename ClassOf>
void BuildRunTable(std::vector<uint8_t>& table, int width, int height, ClassOf&& classOf) {
    table.resize(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = table.data() + size_t(y) * width;
        int run = 0;
        int runClass = -1;
        for (int x = width - 1; x >= 0; --x) {
            const int c = classOf(x, y);
            run = c == runClass ? run + 1 : 1;
            runClass = c;
            row[x] = uint8_t(std::min(run, 255));
        }
    }
}

} // namespace

NativeChannelTables MakeNativeChannelTables(uint32_t redMask, uint32_t greenMask, uint32_t blueMask) {
    NativeChannelTables scaled;
    const uint32_t masks[3] = {redMask, greenMask, blueMask};
    for (int c = 0; c < 3; ++c) {
        for (uint32_t v = 0; v < 256; ++v) {
            scaled[c][v] = uint32_t((uint64_t(v) * masks[c] >> 8) & masks[c]);
        }
    }
    return scaled;
}

const std::array<uint8_t, 512>& ClampTable() {
    static const std::array<uint8_t, 512> table = [] {
        std::array<uint8_t, 512> t{};
        for (int i = 0; i < 512; ++i) {
            t[i] = uint8_t(std::min(i, 255));
        }
        return t;
    }();
    return table;
}

MemoryImage::MemoryImage() {
    std::lock_guard lock(LiveImagesMutex());
    LiveImages().insert(this);
}

MemoryImage::MemoryImage(int w, int h) : MemoryImage() {
    width = w;
    height = h;
}

MemoryImage::~MemoryImage() {
    std::lock_guard lock(LiveImagesMutex());
    LiveImages().erase(this);
}

void MemoryImage::ForEachLiveImage(const std::function<void(MemoryImage&)>& visit) {
    std::lock_guard lock(LiveImagesMutex());
    for (MemoryImage* image : LiveImages()) {
        visit(*image);
    }
}

void MemoryImage::FreeBits() {
    bits.clear();
    bits.shrink_to_fit();
}

void MemoryImage::FreeCaches() {
    nativeAlphaData = {};
    rlAlphaData = {};
    rlAdditiveData = {};
}

uint32_t* MemoryImage::GetBits() {
    if (bits.empty()) {
        const size_t count = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
        bits.assign(count + 1, 0);
        if (HasPalette()) {
            // Writers need the full array: expand the colour table back into pixels.
            for (size_t i = 0; i < count; ++i) {
                bits[i] = palette[paletteIndices[i]];
            }
            palette = {};
            paletteIndices = {};
        }
        bits[count] = PIXEL_GUARD;
    }
    return bits.data();
}

void MemoryImage::SetBits(const uint32_t* pixels, int w, int h) {
    FreeBits();
    palette = {};
    paletteIndices = {};
    width = w;
    height = h;
    const size_t count = size_t(w) * size_t(h);
    bits.resize(count + 1);
    std::copy(pixels, pixels + count, bits.begin());
    bits[count] = PIXEL_GUARD;
    BitsChanged();
    CommitBits();
}

void MemoryImage::Create(int w, int h) {
    FreeBits();
    palette = {};
    paletteIndices = {};
    width = w;
    height = h;
    BitsChanged();
}

void MemoryImage::Clear() {
    uint32_t* p = GetBits();
    if (p == nullptr) {
        return;
    }
    std::fill(p, p + size_t(width) * height, 0u);
    BitsChanged();
}

void MemoryImage::ClearRect(const Rect& r) {
    uint32_t* p = GetBits();
    if (p == nullptr) {
        return;
    }
    for (int y = r.y; y < r.y + r.height; ++y) {
        std::fill_n(p + size_t(y) * width + r.x, std::max(r.width, 0), 0u);
    }
    BitsChanged();
}

void MemoryImage::BitsChanged() {
    bitsChanged = true;
    FreeCaches();
}

void MemoryImage::CommitBits() {
    if (!bitsChanged || modeForced) {
        return;
    }
    hasAlpha = false;
    if (HasPixelSource()) {
        hasTransparency = false;
        auto examine = [this](uint32_t p) {
            const uint32_t a = Alpha(p);
            hasTransparency |= a == 0;
            hasAlpha |= a != 0 && a != 255;
        };
        if (HasPalette()) {
            std::for_each(palette.begin(), palette.end(), examine);
        } else {
            const size_t count = size_t(width) * height;
            for (size_t i = 0; i < count && !(hasTransparency && hasAlpha); ++i) {
                examine(bits[i]);
            }
        }
    } else {
        hasTransparency = true;
    }
    bitsChanged = false;
}

void MemoryImage::SetImageMode(bool transparency, bool alpha) {
    modeForced = true;
    hasTransparency = transparency;
    hasAlpha = alpha;
}

void MemoryImage::SetDirectBlend(bool) {}

void MemoryImage::PurgeNativeData() {
    nativeAlphaData = {};
    rlAdditiveData = {};
}

uint32_t MemoryImage::GetPixel(int x, int y) {
    const size_t i = size_t(y) * width + x;
    if (HasBits()) {
        return bits[i];
    }
    return HasPalette() ? palette[paletteIndices[i]] : 0;
}

const uint32_t* MemoryImage::ReadRow(int x, int y, int count, std::vector<uint32_t>& scratch) {
    if (!HasPalette()) {
        return GetBits() + size_t(y) * width + x;
    }
    scratch.resize(std::max(count, 0));
    const uint8_t* idx = paletteIndices.data() + size_t(y) * width + x;
    for (int i = 0; i < count; ++i) {
        scratch[i] = palette[idx[i]];
    }
    return scratch.data();
}

const uint32_t* MemoryImage::ReadPixels(std::vector<uint32_t>& scratch) {
    if (!HasPalette()) {
        return GetBits();
    }
    scratch.resize(size_t(width) * height);
    for (size_t i = 0; i < scratch.size(); ++i) {
        scratch[i] = palette[paletteIndices[i]];
    }
    return scratch.data();
}

bool MemoryImage::ConvertToPalette() {
    CommitBits();
    if (HasPalette()) {
        return true;
    }
    const size_t count = size_t(width) * height;
    if (GetBits() == nullptr || count == 0) {
        return false;
    }
    std::vector<uint32_t> table;
    std::vector<uint8_t> indices(count);
    std::unordered_map<uint32_t, uint8_t> seen;
    for (size_t i = 0; i < count; ++i) {
        auto [it, inserted] = seen.try_emplace(bits[i], uint8_t(table.size()));
        if (inserted) {
            if (table.size() == 256) {
                return false;
            }
            table.push_back(bits[i]);
        }
        indices[i] = it->second;
    }
    palette = std::move(table);
    paletteIndices = std::move(indices);
    FreeBits();
    nativeAlphaData = {};
    PaletteCreated();
    return true;
}

const uint32_t* MemoryImage::GetNativeAlphaData(int bitCount, uint32_t redMask, uint32_t greenMask,
                                                uint32_t blueMask) {
    const std::array<uint32_t, 4> format = {uint32_t(bitCount), redMask, greenMask, blueMask};
    if (!nativeAlphaData.empty() && nativeFormat == format) {
        return nativeAlphaData.data();
    }
    // Made for another format (one image drawn onto screens of two depths): both copies go.
    nativeAlphaData = {};
    rlAdditiveData = {};
    if (bitCount != 16 && bitCount != 32) {
        return nullptr;
    }
    CommitBits();
    if (!HasReadablePixels()) {
        return nullptr;
    }
    // The premultiplied channel (c * a) >> 8 is at most 254; its display bits come from a table.
    const NativeChannelTables scaled = MakeNativeChannelTables(redMask, greenMask, blueMask);
    nativeAlphaData.resize(size_t(width) * height);
    std::vector<uint32_t> scratch;
    for (int y = 0; y < height; ++y) {
        const uint32_t* src = ReadRow(0, y, width, scratch);
        uint32_t* out = nativeAlphaData.data() + size_t(y) * width;
        for (int x = 0; x < width; ++x) {
            const uint32_t p = src[x];
            const uint32_t a = Alpha(p);
            out[x] = scaled[0][(p & 0xFF) * a >> 8] | scaled[1][(p >> 8 & 0xFF) * a >> 8] |
                     scaled[2][(p >> 16 & 0xFF) * a >> 8] | a << 24;
        }
    }
    nativeFormat = format;
    return nativeAlphaData.data();
}

const uint8_t* MemoryImage::GetRLAlphaData() {
    CommitBits();
    if (!rlAlphaData.empty() || width <= 0 || height <= 0) {
        return rlAlphaData.data();
    }
    if (!HasReadablePixels()) {
        return nullptr;
    }
    std::vector<uint32_t> scratch;
    int rowY = -1;
    const uint32_t* row = nullptr;
    BuildRunTable(rlAlphaData, width, height, [&](int x, int y) {
        if (y != rowY) {
            row = ReadRow(0, y, width, scratch);
            rowY = y;
        }
        const uint32_t a = Alpha(row[x]);
        return a == 0 ? 0 : a == 255 ? 1 : 2;
    });
    return rlAlphaData.data();
}

const uint8_t* MemoryImage::GetRLAdditiveData(int bitCount, uint32_t redMask, uint32_t greenMask,
                                              uint32_t blueMask) {
    if (width <= 0 || height <= 0) {
        return rlAdditiveData.data();
    }
    // First, so that a copy made for another format takes its run table with it.
    const uint32_t* native = GetNativeAlphaData(bitCount, redMask, greenMask, blueMask);
    if (native == nullptr) {
        return nullptr;
    }
    if (!rlAdditiveData.empty()) {
        return rlAdditiveData.data();
    }
    BuildRunTable(rlAdditiveData, width, height,
                  [&](int x, int y) { return (native[size_t(y) * width + x] & 0xFFFFFF) != 0 ? 1 : 0; });
    return rlAdditiveData.data();
}

void MemoryImage::FillRect(const Rect& r, const Color& color, int) {
    uint32_t* p = GetBits();
    if (p == nullptr) {
        return;
    }
    const uint32_t a = uint32_t(color.alpha) & 0xFF;
    if (a == 255) {
        const uint32_t packed = color.ToPixel();
        for (int y = r.y; y < r.y + r.height; ++y) {
            std::fill_n(p + size_t(y) * width + r.x, std::max(r.width, 0), packed);
        }
        BitsChanged();
        return;
    }
    const uint32_t cr = uint32_t(color.red) & 0xFF, cg = uint32_t(color.green) & 0xFF,
                   cb = uint32_t(color.blue) & 0xFF;
    for (int y = r.y; y < r.y + r.height; ++y) {
        uint32_t* row = p + size_t(y) * width;
        for (int x = r.x; x < r.x + r.width; ++x) {
            const uint32_t d = row[x];
            const uint32_t da = Alpha(d);
            const uint32_t n = da + (255 - da) * a / 255;
            const uint32_t k = n == 0 ? 0 : a * 255 / n;
            const uint32_t inv = 256 - k;
            row[x] = Blend8Red(d & 0xFF, inv, cr, k) | Blend8(d >> 8 & 0xFF, inv, cg, k) << 8 |
                     Blend8(d >> 16 & 0xFF, inv, cb, k) << 16 | n << 24;
        }
    }
    BitsChanged();
}

} // namespace Kivo
