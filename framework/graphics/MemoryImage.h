#pragma once

#include "framework/graphics/Image.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace Kivo {

class DDImage;

// Written after the last pixel of every pixel array; nothing reads it.
inline constexpr uint32_t PIXEL_GUARD = 0x4BEEFADE;

// 512 entries: i for i below 256, 255 above; saturates the sum of two channel values.
const std::array<uint8_t, 512>& ClampTable();

// Blend of one 8-bit channel: green and blue floor((d*wd + s*ws) / 256), red the two terms
// truncated separately. wd + ws must not exceed 256.
constexpr uint32_t Blend8Red(uint32_t d, uint32_t wd, uint32_t s, uint32_t ws) {
    return (d * wd >> 8) + (s * ws >> 8);
}
constexpr uint32_t Blend8(uint32_t d, uint32_t wd, uint32_t s, uint32_t ws) {
    return (d * wd + s * ws) >> 8;
}

// A picture of 32-bit pixels with straight alpha (red bits 0-7 ... alpha bits 24-31), plus the
// caches that make drawing it onto the display cheap: a premultiplied display-format copy and
// run-length tables. Every image registers in the set of live images while it exists, so that the
// application can drop display-dependent caches of all of them.
class MemoryImage : public Image {
public:
    MemoryImage();
    MemoryImage(int width, int height);
    ~MemoryImage() override;

    MemoryImage* AsMemoryImage() override { return this; }
    virtual DDImage* AsDDImage() { return nullptr; }

    void FillRect(const Rect& rect, const Color& color, int drawMode) override;
    void ClearRect(const Rect& rect) override;
    // Normal or additive blit by mode; a source that is not a memory image draws nothing.
    void Blt(Image& src, int x, int y, const Rect& srcRect, const Color& tint, int drawMode) override;
    // The filtered stretch, or with `fast` the nearest source pixel composited the same way. The
    // source area touched is kept inside the source; nothing is drawn when it starts outside.
    void StretchBlt(Image& src, const Rect& destRect, const FRect& srcRect, const Color& tint, int drawMode,
                    bool fast) override;

    // The premultiplied display-format copy: per pixel the channels scaled into the masks, alpha in
    // bits 24-31. Built once per format (asked for another, it is made again); bit count 16 or 32.
    virtual const uint32_t* GetNativeAlphaData(int bitCount, uint32_t redMask, uint32_t greenMask,
                                               uint32_t blueMask);
    // Per pixel the length of its run of equal class (alpha 0, 255, other) to the row end, max 255.
    virtual const uint8_t* GetRLAlphaData();
    // The same over the display-format copy with two classes: colour bits zero or not.
    virtual const uint8_t* GetRLAdditiveData(int bitCount, uint32_t redMask, uint32_t greenMask,
                                             uint32_t blueMask);
    // Call after writing into the pixel array: flags need recomputing and all caches go.
    virtual void BitsChanged();
    // Recomputes hasTransparency and hasAlpha when the pixels changed, unless the mode is forced.
    virtual void CommitBits();
    // Drops the caches that depend on the display format.
    virtual void PurgeNativeData();
    virtual void Clear();
    virtual void SetBits(const uint32_t* pixels, int width, int height);
    // New size; the pixels read back as zeros.
    virtual void Create(int width, int height);
    // The pixel array (width * height + guard), made when absent: as zeros, or from the colour table
    // of an indexed image, which then goes back to full pixels.
    virtual uint32_t* GetBits();
    // Forces the flags; CommitBits leaves them alone from then on.
    virtual void SetImageMode(bool hasTransparency, bool hasAlpha);
    // Kept for callers that set it; it changes nothing.
    virtual void SetDirectBlend(bool flag);
    // Replaces the pixels by a 256-entry colour table and one index byte per pixel. False (pixels
    // kept) when the image has more than 256 distinct pixel values or no pixels.
    [[nodiscard]] virtual bool ConvertToPalette();

    bool HasTransparency() const { return hasTransparency; }
    bool HasAlpha() const { return hasAlpha; }
    bool HasPalette() const { return !paletteIndices.empty(); }
    bool HasBits() const { return !bits.empty(); }

    // Pixel (x, y) from whatever form holds the pixels (full array or colour table); 0 when the
    // image has neither.
    uint32_t GetPixel(int x, int y);
    // Pixels [x, x + count) of row y, either pointing into the pixel array or expanded into `scratch`.
    const uint32_t* ReadRow(int x, int y, int count, std::vector<uint32_t>& scratch);
    // All pixels row after row, the same way; nothing when the image has no pixels.
    const uint32_t* ReadPixels(std::vector<uint32_t>& scratch);

    // Visits every live memory image; the set is locked meanwhile, so the visitor must not create or
    // delete images.
    static void ForEachLiveImage(const std::function<void(MemoryImage&)>& visit);

protected:
    // Called when the colour table replaced the pixels (a display image then gives up its surface).
    virtual void PaletteCreated() {}
    // Drops the pixel array only.
    void FreeBits();
    // Frees the three caches.
    void FreeCaches();
    bool HasPixelSource() const { return HasBits() || HasPalette(); }
    // True when pixels can be read, making the pixel array if needed (the video-memory screen has
    // none).
    bool HasReadablePixels() { return HasPixelSource() || GetBits() != nullptr; }

    std::vector<uint32_t> bits; // width * height pixels + guard, or empty
    std::vector<uint32_t> palette;
    std::vector<uint8_t> paletteIndices;
    std::vector<uint32_t> nativeAlphaData;
    // The display format nativeAlphaData was made for.
    struct NativeFormat {
        int bitCount = 0;
        uint32_t redMask = 0, greenMask = 0, blueMask = 0;
        bool operator==(const NativeFormat&) const = default;
    } nativeFormat;
    std::vector<uint8_t> rlAlphaData;
    std::vector<uint8_t> rlAdditiveData;
    bool hasTransparency = false;
    bool hasAlpha = false;
    bool modeForced = false;
    bool bitsChanged = true;

private:
    void NormalBlt(MemoryImage& src, int x, int y, const Rect& srcRect, const Color& tint);
    void AdditiveBlt(MemoryImage& src, int x, int y, const Rect& srcRect, const Color& tint);
};

} // namespace Kivo
