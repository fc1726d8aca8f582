// The surface side of display images and how their drawing operations are routed.
#include "framework/graphics/DDImage.h"

#include "framework/graphics/DisplayDevice.h"

#include <algorithm>
#include <cmath>

namespace Kivo {

namespace {

// A set of display colour values, one bit each, for finding a colour key no pixel uses.
class ValueSet {
public:
    // Sizes round up to whole 64-bit words; nothing checks a value against the size, so callers
    // must stay below it.
    explicit ValueSet(uint32_t size) : words((size + 63) / 64, 0) {}
    void Insert(uint32_t v) { words[v / 64] |= uint64_t(1) << (v % 64); }
    bool Contains(uint32_t v) const { return words[v / 64] >> (v % 64) & 1; }

private:
    std::vector<uint64_t> words;
};

// Writes the image's pixels into a locked surface and gives the colour key, or nothing when every
// value the surface can hold is taken by a visible pixel.
template <typename Pixel>
std::optional<uint32_t> FillSurface(const DisplayFormat& f, const uint32_t* bits, int w, int h, uint8_t* dst,
                                    int pitch, bool transparent) {
    const uint32_t mask = f.ColorMask();
    const bool is16 = sizeof(Pixel) == 2;
    const size_t count = size_t(w) * size_t(h);
    // The candidate: on 16 bits the first non-opaque pixel converted, on 32 bits its own colour bits.
    uint32_t key = 0;
    for (size_t i = 0; i < count; ++i) {
        if (bits[i] >> 24 != 255) {
            key = (is16 ? f.ConvertColor(bits[i]) : bits[i] & 0xFFFFFF) & mask;
            break;
        }
    }
    if (transparent) {
        // Collisions are judged on the values actually written, so the key never equals a visible
        // pixel (on 32 bits the raw pixel is not what lands in the surface).
        bool collides = false;
        for (size_t i = 0; i < count && !collides; ++i) {
            collides = bits[i] >> 24 == 255 && f.ConvertColor(bits[i]) == key;
        }
        if (collides) {
            // The set is built only after a collision, since it is not small: one bit per value
            // makes 8 KB for 16-bit surfaces and 2 MB for 32-bit ones.
            const uint32_t range = is16 ? 0x10000u : 0x1000000u;
            ValueSet used(range);
            for (size_t i = 0; i < count; ++i) {
                if (bits[i] >> 24 != 0) {
                    used.Insert(f.ConvertColor(bits[i]));
                }
            }
            uint32_t v = 0;
            // Values with bits outside the colour mask are passed over, because ReadSurface masks
            // a pixel before comparing it with the key. With 5-5-5 masks (0x7FFF together) nothing
            // from 0x8000 up can be chosen.
            while (v < range && ((v & ~mask) != 0 || used.Contains(v))) {
                ++v;
            }
            if (v == range) {
                return std::nullopt;
            }
            key = v;
        }
    }
    // Rows are addressed through the pitch, which counts bytes and may be larger than the pixels
    // of a row need. Each pixel that is not fully opaque becomes the key when the image has holes.
    for (int y = 0; y < h; ++y) {
        const uint32_t* s = bits + size_t(y) * w;
        Pixel* d = reinterpret_cast<Pixel*>(dst + size_t(y) * pitch);
        for (int x = 0; x < w; ++x) {
            d[x] = Pixel(transparent && s[x] >> 24 != 255 ? key : f.ConvertColor(s[x]));
        }
    }
    // For an image without holes this value only signals success; GenerateSurface sets a colour
    // key just for transparent images.
    return key;
}

template <typename Pixel>
void ReadSurface(const DisplayFormat& f, const uint8_t* src, int pitch, int w, int h, uint32_t* bits,
                 std::optional<uint32_t> key) {
    // Bits outside the channels, such as the top byte of an 8-8-8 pixel, must not decide whether a
    // pixel matches the key.
    const uint32_t mask = f.ColorMask();
    for (int y = 0; y < h; ++y) {
        const Pixel* s = reinterpret_cast<const Pixel*>(src + size_t(y) * pitch);
        uint32_t* d = bits + size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            // Keyed pixels come back transparent, so a surface made again from them keeps its holes.
            d[x] = key && (s[x] & mask) == *key ? 0 : f.ReadBack(s[x]);
        }
    }
}

} // namespace

DDImage::DDImage(DisplayDevice* dev) : device(dev) {
    if (device) {
        device->AddImage(this);
    }
}

// The surface is shared and may outlive the image, so a lock still held here is given back before
// the reference is dropped.
DDImage::~DDImage() {
    ReleaseSurface();
    if (device) {
        device->RemoveImage(this);
    }
}

const DisplayFormat* DDImage::GetDisplayFormat() const {
    return device ? &device->GetDisplayFormat() : nullptr;
}

// A failed attempt is not remembered: each call without a surface tries to make one again.
DisplaySurface* DDImage::GetSurface() {
    if (!surface) {
        (void)GenerateSurface();
    }
    return surface.get();
}

bool DDImage::GenerateSurface() {
    if (surface) {
        return true;
    }
    // Comes before the tests below because they rely on the alpha and transparency flags being up
    // to date.
    CommitBits();
    if (hasAlpha || device == nullptr) {
        return false;
    }
    const DisplayFormat& f = device->GetDisplayFormat();
    // An indexed image keeps its compact form: its pixels are expanded only for the copy.
    std::vector<uint32_t> expanded;
    const uint32_t* pixels = ReadPixels(expanded);
    if (pixels == nullptr) {
        return false;
    }
    std::shared_ptr<DisplaySurface> s = device->CreateSurface(width, height, preferVideoMemory);
    if (!s) {
        return false;
    }
    uint8_t* dst = s->Lock();
    if (dst == nullptr) {
        return false;
    }
    // Any depth other than 16 is written as 32-bit words.
    const std::optional<uint32_t> key =
        f.bitCount == 16
            ? FillSurface<uint16_t>(f, pixels, width, height, dst, s->GetPitch(), hasTransparency)
            : FillSurface<uint32_t>(f, pixels, width, height, dst, s->GetPitch(), hasTransparency);
    // Unlocking comes before the key is tested, so the failure path does not drop a surface that
    // is still locked.
    s->Unlock();
    if (!key) {
        return false;
    }
    if (hasTransparency) {
        s->SetColorKey(*key);
    }
    // The member is set only once everything has succeeded, so every earlier return leaves the
    // image without a surface. The pixel array is kept as well until something is drawn into the
    // surface.
    surface = std::move(s);
    return true;
}

// Pixels or a colour table in memory take precedence; the surface is read only when it is the sole
// copy. The surface stays in place afterwards, so a caller that writes through the returned
// pointer must call BitsChanged, or GetSurface goes on giving the old picture.
uint32_t* DDImage::GetBits() {
    if (HasBits() || HasPalette() || !surface) {
        return MemoryImage::GetBits();
    }
    if (isVideoScreen) {
        return nullptr;
    }
    const DisplayFormat& f = device->GetDisplayFormat();
    // Locks the surface itself rather than through LockSurface, so lockCount and lockedPixels are
    // left as they are.
    uint8_t* src = surface->Lock();
    uint32_t* pixels = MemoryImage::GetBits();
    if (src == nullptr) {
        return pixels;
    }
    const int w = std::min(width, surface->GetWidth()), h = std::min(height, surface->GetHeight());
    if (f.bitCount == 16) {
        ReadSurface<uint16_t>(f, src, surface->GetPitch(), w, h, pixels, surface->GetColorKey());
    } else {
        ReadSurface<uint32_t>(f, src, surface->GetPitch(), w, h, pixels, surface->GetColorKey());
    }
    surface->Unlock();
    return pixels;
}

void DDImage::CommitBits() {
    if (!surface) {
        MemoryImage::CommitBits();
    }
}

void DDImage::BitsChanged() {
    MemoryImage::BitsChanged();
    ReleaseSurface();
}

void DDImage::PaletteCreated() {
    ReleaseSurface();
}

// One Unlock is enough for any lockCount, since only the first LockSurface locks the surface
// itself. Pixels held nowhere else are lost here, which is why PurgeSurface reads them back first.
void DDImage::ReleaseSurface() {
    if (surface && lockCount > 0) {
        surface->Unlock();
    }
    lockCount = 0;
    lockedPixels = nullptr;
    surface.reset();
}

void DDImage::PurgeSurface() {
    if (surface && !HasBits() && !HasPalette()) {
        GetBits();
    }
    ReleaseSurface();
}

void DDImage::SetVideoMemory(bool flag) {
    if (flag != preferVideoMemory) {
        PurgeSurface();
        preferVideoMemory = flag;
    }
}

// Only the step from 0 to 1 locks the surface; nested calls reuse lockedPixels. Two locks
// therefore need two UnlockSurface calls, and only the second one unlocks.
bool DDImage::LockSurface() {
    if (lockCount == 0) {
        DisplaySurface* s = GetSurface();
        if (s == nullptr) {
            return false;
        }
        uint8_t* p = s->Lock();
        if (p == nullptr) {
            return false;
        }
        lockedPixels = p;
    }
    ++lockCount;
    return true;
}

void DDImage::UnlockSurface() {
    // Also covers a lock that ReleaseSurface has already cancelled, when there may be no surface
    // left to unlock.
    if (lockCount == 0) {
        return;
    }
    if (--lockCount == 0) {
        surface->Unlock();
        lockedPixels = nullptr;
    }
}

// Everything the image held before is discarded, and a null surface leaves it with its old size
// and no pixels. Because the video-screen flag is cleared at the end, SetVideoScreen(true) has to
// follow this call, not precede it.
void DDImage::SetSurface(std::shared_ptr<DisplaySurface> s) {
    ReleaseSurface();
    SurfaceChanged();
    surface = std::move(s);
    if (surface) {
        width = surface->GetWidth();
        height = surface->GetHeight();
    }
    isVideoScreen = false;
}

// Leaves the surface as the only copy of the picture, so it must run only when the surface holds
// the current pixels.
void DDImage::SurfaceChanged() {
    FreeBits();
    // The colour table would otherwise be read in place of what was drawn.
    palette = {};
    paletteIndices = {};
    FreeCaches();
}

bool DDImage::BeginSurfaceDraw() {
    // The lock is tried last, so a false result leaves nothing to unlock; after true the caller
    // owes exactly one UnlockSurface.
    return !isVideoScreen && device != nullptr && LockSurface();
}

void DDImage::FillRect(const Rect& r, const Color& color, int drawMode) {
    CommitBits();
    if (hasAlpha || hasTransparency) {
        MemoryImage::FillRect(r, color, drawMode);
    } else if (drawMode == DRAWMODE_NORMAL) {
        NormalFillRect(r, color);
    } else if (drawMode == DRAWMODE_ADDITIVE) {
        AdditiveFillRect(r, color);
    }
}

void DDImage::FillScanLines(const Span* spans, int count, const Color& color, int drawMode) {
    CommitBits();
    // Only normal fills of an opaque image reach NormalFillSpans, which handles all spans under a
    // single lock.
    if (hasAlpha || hasTransparency || drawMode != DRAWMODE_NORMAL) {
        Image::FillScanLines(spans, count, color, drawMode);
        return;
    }
    NormalFillSpans(spans, count, color);
}

void DDImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) {
    CommitBits();
    if (hasAlpha || hasTransparency) {
        return;
    }
    // Axis-aligned lines become one-pixel-thick rectangles with both ends included, whichever end
    // comes first. From x 7.6 to 3.2 gives lo 3 and hi 7, so the width is 7 - 3 + 1 = 5, columns 3
    // to 7. A single point takes this branch too and fills one pixel.
    if (y1 == y2) {
        const int lo = int(std::min(x1, x2)), hi = int(std::max(x1, x2));
        FillRect(Rect(lo, int(y1), hi - lo + 1, 1), color, drawMode);
    } else if (x1 == x2) {
        const int lo = int(std::min(y1, y2)), hi = int(std::max(y1, y2));
        FillRect(Rect(int(x1), lo, 1, hi - lo + 1), color, drawMode);
    } else if (drawMode == DRAWMODE_NORMAL) {
        NormalDrawLine(x1, y1, x2, y2, color);
    } else if (drawMode == DRAWMODE_ADDITIVE) {
        AdditiveDrawLine(x1, y1, x2, y2, color);
    }
}

void DDImage::Blt(Image& src, int x, int y, const Rect& srcRect, const Color& tint, int drawMode) {
    CommitBits();
    // The test concerns this image, not the source: holes or alpha in the source are dealt with
    // inside NormalBlt and AdditiveBlt. A mode that is neither normal nor additive draws nothing
    // on an opaque image.
    if (hasAlpha || hasTransparency) {
        MemoryImage::Blt(src, x, y, srcRect, tint, drawMode);
    } else if (drawMode == DRAWMODE_NORMAL) {
        NormalBlt(src, x, y, srcRect, tint);
    } else if (drawMode == DRAWMODE_ADDITIVE) {
        AdditiveBlt(src, x, y, srcRect, tint);
    }
}

} // namespace Kivo
