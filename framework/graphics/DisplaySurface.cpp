/*
 * Holds the pixel memory behind a surface and copies rectangles from one surface to another.
 * CopySurfaceRect checks both rectangles once, then either moves whole rows or picks a pixel type
 * and lets KeyedCopy leave the destination alone wherever the source holds the key. With SSE2 the
 * keyed path handles 16 bytes at a time and finishes each row pixel by pixel. The copy respects
 * the lost flag but neither takes nor checks locks.
 */
#include "framework/graphics/DisplaySurface.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Kivo {

namespace {

#if defined(__SSE2__)
// Pixels [i, width) of one row in groups, skipping the keyed ones; returns where it stopped.
int KeyedGroups(const uint16_t* s, uint16_t* d, int width, uint16_t key, uint16_t mask) {
    const __m128i k = _mm_set1_epi16(short(key)), m = _mm_set1_epi16(short(mask));
    int i = 0;
    for (; i + 8 <= width; i += 8) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        // Lanes whose masked source equals the key become all ones, so the blend below writes the
        // destination's own pixel back there and the source pixel elsewhere.
        const __m128i hole = _mm_cmpeq_epi16(_mm_and_si128(sv, m), k);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm_or_si128(_mm_and_si128(hole, dv), _mm_andnot_si128(hole, sv)));
    }
    return i;
}

int KeyedGroups(const uint32_t* s, uint32_t* d, int width, uint32_t key, uint32_t mask) {
    const __m128i k = _mm_set1_epi32(int(key)), m = _mm_set1_epi32(int(mask));
    int i = 0;
    for (; i + 4 <= width; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i hole = _mm_cmpeq_epi32(_mm_and_si128(sv, m), k);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm_or_si128(_mm_and_si128(hole, dv), _mm_andnot_si128(hole, sv)));
    }
    return i;
}
#endif

// The key must already be reduced by the mask, since a key bit outside it could never match.
// Bounds are the caller's duty.
template <typename Pixel>
void KeyedCopy(DisplaySurface& dst, int x, int y, const DisplaySurface& src, const Rect& r, Pixel key,
               Pixel mask) {
    const int width = r.width;
    for (int row = 0; row < r.height; ++row) {
        const Pixel* s = reinterpret_cast<const Pixel*>(src.Row(r.y + row)) + r.x;
        Pixel* d = reinterpret_cast<Pixel*>(dst.Row(y + row)) + x;
        int i = 0;
#if defined(__SSE2__)
        i = KeyedGroups(s, d, width, key, mask);
#endif
        // Takes what the groups left: a row of 19 16-bit pixels leaves 3. Without SSE2 the whole
        // row is done here.
        for (; i < width; ++i) {
            if ((s[i] & mask) != key) {
                d[i] = s[i];
            }
        }
    }
}

} // namespace

// Members initialise in declaration order: pitch, then storage, then pixels, each needing the one
// before. Width 10 at 16 bits with p = 0 gives a pitch of 20 bytes; a negative height allocates
// nothing.
DisplaySurface::DisplaySurface(int w, int h, int bits, int p, bool video)
    : width(w), height(h), bitCount(bits), pitch(std::max(p, w * (bits / 8))), videoMemory(video),
      storage(size_t(pitch) * size_t(std::max(h, 0))), pixels(storage.data()) {}

DisplaySurface::DisplaySurface(void* memory, int w, int h, int p, int bits)
    : width(w), height(h), bitCount(bits), pitch(p), pixels(static_cast<uint8_t*>(memory)) {}

uint8_t* DisplaySurface::Lock() {
    // A refused lock is not counted, so pairing it with Unlock would release an outer lock
    // instead.
    if (isLost) {
        return nullptr;
    }
    ++lockCount;
    return pixels;
}

void DisplaySurface::Unlock() {
    if (lockCount > 0) {
        --lockCount;
    }
}

bool CopySurfaceRect(DisplaySurface& dst, int x, int y, const DisplaySurface& src, const Rect& r, bool useKey,
                     uint32_t colorMask) {
    if (dst.IsLost() || src.IsLost() || dst.GetBitCount() != src.GetBitCount() || r.x < 0 || r.y < 0 ||
        r.width < 0 || r.height < 0 || r.x + r.width > src.GetWidth() || r.y + r.height > src.GetHeight() ||
        x < 0 || y < 0 || x + r.width > dst.GetWidth() || y + r.height > dst.GetHeight()) {
        return false;
    }
    const bool keyed = useKey && src.GetColorKey().has_value();
    const uint32_t key = keyed ? *src.GetColorKey() & colorMask : 0;
    if (src.GetBitCount() == 16) {
        if (keyed) {
            KeyedCopy<uint16_t>(dst, x, y, src, r, uint16_t(key), uint16_t(colorMask));
            return true;
        }
    } else if (keyed) {
        KeyedCopy<uint32_t>(dst, x, y, src, r, key, colorMask);
        return true;
    }
    const size_t bytes = size_t(r.width) * size_t(src.GetBitCount() / 8);
    for (int row = 0; row < r.height; ++row) {
        // memmove, because within one surface the two ranges of a row may overlap.
        std::memmove(dst.Row(y + row) + size_t(x) * (dst.GetBitCount() / 8),
                     src.Row(r.y + row) + size_t(r.x) * (src.GetBitCount() / 8), bytes);
    }
    return true;
}

} // namespace Kivo
