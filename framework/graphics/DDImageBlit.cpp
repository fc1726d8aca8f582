// The display-format blitters: fills, lines and blits straight into a locked 16- or 32-bit surface.
// All colour arithmetic works on whole pixels with the channel masks in place; the three common
// layouts get their masks as constants so the compiler can fold and vectorise the loops.
#include "framework/graphics/DDImage.h"

#include "framework/graphics/DisplayDevice.h"
#include "framework/graphics/ImageKernels.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Kivo {

namespace {

// Format policy whose masks, shifts and widths are compile-time constants. It uses the same member
// names as RuntimeFormat, so one template loop written against f.mask, f.shift and f.width serves
// both; renaming a member in one policy breaks the other's users.
template <typename PixelT, uint32_t R, uint32_t G, uint32_t B> struct FixedFormat {
    using Pixel = PixelT;
    static constexpr uint32_t mask[3] = {R, G, B};
    // Derived from the masks, so they cannot disagree with them: 5-6-5 gives shifts 11, 5, 0 and
    // widths 5, 6, 5. Index 0 is red, 1 green and 2 blue, the order Channel uses too.
    static constexpr int shift[3] = {std::countr_zero(R), std::countr_zero(G), std::countr_zero(B)};
    static constexpr int width[3] = {std::popcount(R), std::popcount(G), std::popcount(B)};
};

// The fallback policy for layouts without constants of their own. WithFormat fills it from the
// display format for each call, so the loops read the masks from memory instead of having them
// folded in.
template <typename PixelT> struct RuntimeFormat {
    using Pixel = PixelT;
    uint32_t mask[3];
    int shift[3];
    int width[3];
};

// Picks the rounding of the image blends: with 16-bit pixels half a channel mask is added before
// the shift, with 32-bit pixels nothing is. The fills do not consult it and round in both cases.
template <typename F> constexpr bool Is32 = sizeof(typename F::Pixel) == 4;

// Calls fn with the format policy matching the display format.
template <typename Fn> void WithFormat(const DisplayFormat& df, Fn&& fn) {
    const uint32_t r = df.redMask, g = df.greenMask, b = df.blueMask;
    // Any depth other than 16 is handled as 32-bit pixels. Since fn is instantiated for every
    // policy below, it has to be a generic callable that works out its pixel type from the
    // argument.
    if (df.bitCount == 16) {
        if (r == 0xF800 && g == 0x07E0 && b == 0x001F) {
            fn(FixedFormat<uint16_t, 0xF800, 0x07E0, 0x001F>{});
        } else if (r == 0x7C00 && g == 0x03E0 && b == 0x001F) {
            fn(FixedFormat<uint16_t, 0x7C00, 0x03E0, 0x001F>{});
        } else {
            fn(RuntimeFormat<uint16_t>{{r, g, b},
                                       {df.redShift, df.greenShift, df.blueShift},
                                       {df.redWidth, df.greenWidth, df.blueWidth}});
        }
    } else if (r == 0xFF0000 && g == 0x00FF00 && b == 0x0000FF) {
        fn(FixedFormat<uint32_t, 0xFF0000, 0x00FF00, 0x0000FF>{});
    } else {
        fn(RuntimeFormat<uint32_t>{{r, g, b},
                                   {df.redShift, df.greenShift, df.blueShift},
                                   {df.redWidth, df.greenWidth, df.blueWidth}});
    }
}

// A locked surface: first pixel and pitch.
struct Target {
    // Points into locked memory, so a Target is good only between BeginSurfaceDraw and
    // UnlockSurface.
    uint8_t* base;
    int pitch;
    // The size is consulted only when drawing lines, which are checked pixel by pixel; fills and
    // blits have their rectangles checked before the lock.
    int width;
    int height;

    // The pitch is in bytes and may exceed width times pixel size, so the offset is applied to the
    // byte pointer before the cast. Adding it to a Pixel pointer would scale it a second time.
    template <typename Pixel> Pixel* Row(int y) const {
        return reinterpret_cast<Pixel*>(base + size_t(y) * size_t(pitch));
    }
};

// The low byte only, so the result stays within 0 to 255 whatever the colour's members hold. The
// products below rely on that range to stay inside their channels.
uint32_t Channel(const Color& c, int i) {
    return uint32_t(i == 0 ? c.red : i == 1 ? c.green : c.blue) & 0xFF;
}

// The largest value of a channel of that many bits: 5 gives 31, 6 gives 63.
uint32_t ChannelMax(int width) {
    return (1u << width) - 1;
}

bool IsWhite(const Color& c) {
    return c == Color::White;
}

// Opaque fill value: sum over the channels of ((M * c + M / 2) >> 8) & M.
template <typename F> uint32_t OpaqueValue(const F& f, const Color& c) {
    uint32_t v = 0;
    for (int i = 0; i < 3; ++i) {
        // The final mask removes the fraction bits that the shift pushes into the channel below;
        // without it they would add to the neighbour. For a 5-bit blue of 31 and c = 128: (3968 +
        // 15) >> 8 = 15. The product is taken in 64 bits because a runtime mask may reach into the
        // top byte.
        v += uint32_t((uint64_t(f.mask[i]) * Channel(c, i) + (f.mask[i] >> 1)) >> 8) & f.mask[i];
    }
    return v;
}

// Translucent fill: a source term computed once plus the destination weighted by 256 - a.
template <typename F> struct TranslucentPlot {
    F f;
    // Colour already weighted by alpha and placed in the channel positions, so each pixel costs
    // only the destination's half of the blend.
    uint32_t source;
    // Between 1 and 256. Using 256 rather than 255 makes alpha 0 leave the destination channels
    // exactly as they were.
    uint32_t inv;

    TranslucentPlot(const F& format, const Color& c) : f(format), inv(256 - (uint32_t(c.alpha) & 0xFF)) {
        const uint32_t a = uint32_t(c.alpha) & 0xFF;
        source = 0;
        for (int i = 0; i < 3; ++i) {
            // Premultiplied first in 8 bits, then scaled to the channel. With a = 128 and c = 255
            // this is (32640 + 128) >> 8 = 128, which becomes 15 in a 5-bit channel. The result
            // never exceeds a, and the lack of clamping in the operator depends on that.
            const uint64_t premultiplied = (a * Channel(c, i) + 128) >> 8;
            source += uint32_t((f.mask[i] * premultiplied + (f.mask[i] >> 1)) >> 8) & f.mask[i];
        }
    }
    typename F::Pixel operator()(uint32_t d) const {
        uint32_t v = source;
        for (int i = 0; i < 3; ++i) {
            // The sum cannot carry into the next channel: source weight and inv total at most 256,
            // so a 5-bit channel reaches at most (31 * 256 + 30) >> 8 = 31. Continuing the
            // example, a destination of 31 with inv = 128 adds 15 to the source's 15 and gives 30.
            v += (((d & f.mask[i]) * inv + (f.mask[i] >> 1)) >> 8) & f.mask[i];
        }
        return typename F::Pixel(v);
    }
};

// Additive fill: each channel saturated through the format's additive table.
template <typename F> struct AdditivePlot {
    F f;
    // Borrowed from the display format, so a plot must not outlive it. The index is the sum of two
    // channel values, so a 5-bit table is read up to entry 62.
    const int* table[3];
    uint32_t add[3];

    AdditivePlot(const F& format, const DisplayFormat& df, const Color& c) : f(format) {
        table[0] = df.redAdditive.data();
        table[1] = df.greenAdditive.data();
        table[2] = df.blueAdditive.data();
        for (int i = 0; i < 3; ++i) {
            // Reduces the 8-bit colour to the channel's own units by dropping low bits, which
            // needs channels of at most 8 bits: 200 becomes 25 in a 5-bit channel. The colour's
            // alpha plays no part in an additive fill.
            add[i] = Channel(c, i) >> (8 - f.width[i]);
        }
    }
    typename F::Pixel operator()(uint32_t d) const {
        uint32_t v = 0;
        for (int i = 0; i < 3; ++i) {
            // Channels can be joined with OR because each table entry is already limited to its
            // channel: 25 added to a destination of 10 looks up entry 35, which holds 31.
            v |= uint32_t(table[i][add[i] + ((d & f.mask[i]) >> f.shift[i])]) << f.shift[i];
        }
        return typename F::Pixel(v);
    }
};

// One row of an opaque fill: aligned 64-byte stores in the middle (the frame clear runs at memory
// speed), single pixels at the ends.
template <typename Pixel> void FillRow(Pixel* d, int count, Pixel value) {
#if defined(__SSE2__)
    int i = 0;
    // The block stores below need a 16-byte boundary and would fault off one. A row of 32-bit
    // pixels starting 8 bytes past a boundary writes 2 single pixels here; with 53 pixels in all,
    // 48 then go in three blocks and 3 are left for the tail.
    for (; i < count && reinterpret_cast<uintptr_t>(d + i) % 16 != 0; ++i) {
        d[i] = value;
    }
    // The loop above may also have ended because the row ran out, with the pointer still off a
    // boundary. Then the blocks are passed over and the fill at the end does what remains,
    // possibly nothing.
    if (reinterpret_cast<uintptr_t>(d + i) % 16 == 0) {
        const __m128i v = sizeof(Pixel) == 2 ? _mm_set1_epi16(short(value)) : _mm_set1_epi32(int(value));
        constexpr int perStore = 16 / sizeof(Pixel);
        for (; i + 4 * perStore <= count; i += 4 * perStore) {
            __m128i* p = reinterpret_cast<__m128i*>(d + i);
            _mm_store_si128(p, v);
            _mm_store_si128(p + 1, v);
            _mm_store_si128(p + 2, v);
            _mm_store_si128(p + 3, v);
        }
    }
    std::fill(d + i, d + count, value);
#else
    std::fill_n(d, count, value);
#endif
}

using Format888 = FixedFormat<uint32_t, 0xFF0000, 0xFF00, 0xFF>;

// The first pixels of a translucent 8-8-8 row, four at a time, to exactly TranslucentPlot's values:
// each channel becomes its source term plus (d * inv + 127) >> 8, a sum that never passes 255, and
// the unused byte ends up 0. Returns how many pixels it did.
int TranslucentGroups888(uint32_t* d, int count, const TranslucentPlot<Format888>& plot) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i weight = _mm_set1_epi16(short(plot.inv));
    const __m128i round = _mm_set1_epi16(127);
    const __m128i source = _mm_set1_epi32(int(plot.source));
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i lo =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), weight), round), 8);
        const __m128i hi =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), weight), round), 8);
        const __m128i v = _mm_add_epi8(_mm_packus_epi16(lo, hi), source);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_and_si128(v, colour));
    }
    return i;
#else
    (void)d;
    (void)count;
    (void)plot;
    return 0;
#endif
}

using Format565 = FixedFormat<uint16_t, 0xF800, 0x07E0, 0x001F>;

// The same for 5-6-5, eight at a time. With x = c * inv for a channel c moved down to bit 0, the
// plot's ((c << s) * inv + round) >> 8 & M is red (8x + 124) >> 11, green (4x + 126) >> 10 and blue
// (x + 15) >> 8, moved back: every sum stays below 2^16. The source term is added as the plot adds
// it, wrapping within the 16-bit pixel.
int TranslucentGroups565(uint16_t* d, int count, const TranslucentPlot<Format565>& plot) {
#if defined(__SSE2__)
    const __m128i weight = _mm_set1_epi16(short(plot.inv));
    const __m128i source = _mm_set1_epi16(short(plot.source));
    const __m128i m5 = _mm_set1_epi16(0x1F), m6 = _mm_set1_epi16(0x3F);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i xr = _mm_mullo_epi16(_mm_srli_epi16(p, 11), weight);
        const __m128i xg = _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(p, 5), m6), weight);
        const __m128i xb = _mm_mullo_epi16(_mm_and_si128(p, m5), weight);
        const __m128i r =
            _mm_slli_epi16(_mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(xr, 3), _mm_set1_epi16(124)), 11), 11);
        const __m128i g =
            _mm_slli_epi16(_mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(xg, 2), _mm_set1_epi16(126)), 10), 5);
        const __m128i b = _mm_srli_epi16(_mm_add_epi16(xb, _mm_set1_epi16(15)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm_add_epi16(source, _mm_or_si128(_mm_or_si128(r, g), b)));
    }
    return i;
#else
    (void)d;
    (void)count;
    (void)plot;
    return 0;
#endif
}

template <typename F, typename Plot> void FillWith(const Target& t, const Rect& r, const Plot& plot) {
    using Pixel = typename F::Pixel;
    for (int y = r.y; y < r.y + r.height; ++y) {
        Pixel* d = t.Row<Pixel>(y) + r.x;
        int i = 0;
        // The board's floors and shades are large translucent fills: a frame's worth of pixels.
        if constexpr (std::is_same_v<Plot, TranslucentPlot<Format888>>) {
            i = TranslucentGroups888(d, r.width, plot);
        } else if constexpr (std::is_same_v<Plot, TranslucentPlot<Format565>>) {
            i = TranslucentGroups565(d, r.width, plot);
        }
        for (; i < r.width; ++i) {
            d[i] = plot(d[i]);
        }
    }
}

// The midpoint walk with the sub-pixel start of the minor coordinate biasing the decision.
// (a1, b1) - (a2, b2) are major and minor coordinates; plot receives (major, minor).
template <typename PlotAt> void WalkLine(double a1, double b1, double a2, double b2, PlotAt&& plotAt) {
    // Walking always goes towards larger major coordinates, so both ends are exchanged together
    // and only the minor direction can be negative. The same line given from either end therefore
    // covers the same pixels.
    if (a2 < a1) {
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    const double da = a2 - a1;
    const double db = std::fabs(b2 - b1);
    const int step = b2 > b1 ? 1 : -1;
    int a = int(a1);
    int b = int(b1);
    const int incE = int(2 * db);
    const int incNE = int(2 * (db - da));
    // Steps when positive. From (0, 0) to (4, 2) incE is 4, incNE is -4 and the decision starts at
    // 0, giving (0,0) (1,0) (2,1) (3,1) (4,2). Starting at minor 0.5 and ending at 2.5 adds 0.5 *
    // 4 = 2, so the first step comes one pixel earlier, at major 1.
    int decision = int(int(2 * db - da) + (b1 - int(b1)) * incE);
    plotAt(a, b);
    // The first pixel is plotted before the loop, so a line of no length still gives one pixel.
    // The end point's pixel is included, because the whole-number a is compared with the
    // fractional a2.
    for (++a; a <= a2; ++a) {
        if (decision > 0) {
            b += step;
            decision += incNE;
        } else {
            decision += incE;
        }
        plotAt(a, b);
    }
}

template <typename F, typename Plot>
void DrawLineWith(const Target& t, double x1, double y1, double x2, double y2, bool xMajor,
                  const Plot& plot) {
    using Pixel = typename F::Pixel;
    // Graphics clips the end points; the walk can still drift a pixel past them, so stay inside.
    auto put = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < t.width && y < t.height) {
            Pixel* p = t.Row<Pixel>(y) + x;
            *p = plot(*p);
        }
    };
    if (xMajor) {
        WalkLine(x1, y1, x2, y2, [&](int a, int b) { put(a, b); });
    } else {
        // For steep lines y is handed over as the major coordinate, and the callback swaps the
        // pair back before plotting.
        WalkLine(y1, x1, y2, x2, [&](int a, int b) { put(b, a); });
    }
}

// Both tables cover the whole source image, not just the rectangle being drawn, so they are
// indexed by source position and may describe runs that go on past the rectangle's right edge.
struct BlitSource {
    // One 32-bit word per pixel even for a 16-bit display: alpha in the top byte, the
    // display-format pixel in the low bits. The untinted blend adds these colour bits unscaled, so
    // they have to be weighted by alpha beforehand.
    const uint32_t* native; // display-format copy, full source rows
    const uint8_t* runs;    // run table, full source rows
    int stride;             // source width
};

// Case of an opaque or colour-keyed source drawn untinted: the display-format copy as it is.
template <typename F>
void CopyNative(const Target& t, int x, int y, const BlitSource& s, const Rect& sr, bool keyed) {
    using Pixel = typename F::Pixel;
    for (int row = 0; row < sr.height; ++row) {
        // The restrict qualifiers promise that source and surface do not overlap, which lets the
        // loops be vectorised. They hold because the native copy is an array apart from the
        // surface.
        const uint32_t* __restrict n = s.native + size_t(sr.y + row) * s.stride + sr.x;
        Pixel* __restrict d = t.Row<Pixel>(y + row) + x;
        if (keyed) {
            for (int i = 0; i < sr.width; ++i) {
                // A hole writes the destination's own value back instead of branching around the
                // store, which keeps the loop in a form that vectorises. Any alpha other than 0
                // counts as solid here.
                d[i] = n[i] >> 24 == 0 ? d[i] : Pixel(n[i]);
            }
        } else {
            for (int i = 0; i < sr.width; ++i) {
                d[i] = Pixel(n[i]);
            }
        }
    }
}

template <typename F> inline typename F::Pixel BlendUntinted(const F& f, uint32_t n, uint32_t d) {
    constexpr bool wide = Is32<F>;
    const uint32_t inv = 256 - (n >> 24);
    // The source goes in as it is, being premultiplied; only the destination is weighted. Its
    // alpha byte comes along in the top bits, where a 16-bit result drops it and a 32-bit one
    // keeps it.
    uint32_t v = n;
    for (int i = 0; i < 3; ++i) {
        const uint32_t round = wide ? 0 : f.mask[i] >> 1;
        v += (((d & f.mask[i]) * inv + round) >> 8) & f.mask[i];
    }
    return typename F::Pixel(v);
}

// The same for 5-6-5 with red and blue in one multiply: red moved up 8 bits so that neither the
// blue product nor its rounding term can reach it; the results are those of the loop above.
inline uint16_t BlendUntinted(const FixedFormat<uint16_t, 0xF800, 0x07E0, 0x001F>&, uint32_t n, uint32_t d) {
    const uint32_t inv = 256 - (n >> 24);
    // Blue's product with its rounding is at most 31 * 256 + 15 = 7951, below bit 13, while red's
    // starts at bit 19. At the top, 0xF80000 * 256 plus the rounding still fits in 32 bits.
    const uint32_t rb = ((d & 0xF800) << 8 | (d & 0x001F)) * inv + (0x7C00u << 8 | 0x000F);
    const uint32_t g = (d & 0x07E0) * inv + 0x03F0;
    // Red comes down by 16, 8 for the weight and 8 for the move up; blue and green only by 8. The
    // cast discards the alpha byte of n.
    return uint16_t(n + ((rb >> 16) & 0xF800) + ((rb >> 8) & 0x001F) + ((g >> 8) & 0x07E0));
}

// 8-8-8 without rounding: red and blue are a byte apart plus a byte of room, so one multiply
// serves both.
inline uint32_t BlendUntinted(const FixedFormat<uint32_t, 0xFF0000, 0x00FF00, 0x0000FF>&, uint32_t n,
                              uint32_t d) {
    const uint32_t inv = 256 - (n >> 24);
    // With inv at its largest, 256, blue's product is 0xFF00 and ends just below red's, and red's
    // just fits in 32 bits. The masks after the shift remove red's fraction, which lands in the
    // green byte.
    return n + (((d & 0xFF00FF) * inv >> 8) & 0xFF00FF) + (((d & 0x00FF00) * inv >> 8) & 0x00FF00);
}

using Fmt565 = FixedFormat<uint16_t, 0xF800, 0x07E0, 0x001F>;
using Fmt8888 = FixedFormat<uint32_t, 0xFF0000, 0x00FF00, 0x0000FF>;

// SSE2 forms of the untinted blend and the opaque copy for the two common formats. The blend
// formula gives exactly the run rules for every class of pixel (inv = 1 leaves n, inv = 256 leaves
// the destination), so a group may reach past the end of a translucent run; only the alpha-0 lanes
// of 8-8-8 need the destination's unused top byte kept. Each returns how far it got; the scalar
// loops finish the rest.
#if defined(__SSE2__)
template <typename F> constexpr bool HAS_VECTOR_BLEND = false;
// Setting this for a format promises overloads of BlendGroups, CopyGroups and AddGroups for it.
// The if constexpr tests keep those calls from being compiled for formats that lack them.
template <> constexpr bool HAS_VECTOR_BLEND<Fmt565> = true;
template <> constexpr bool HAS_VECTOR_BLEND<Fmt8888> = true;

// Low 16 bits of eight native words as eight 16-bit lanes.
inline __m128i Narrow8(const uint32_t* n) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + 4));
    // The pack saturates as signed, so a plain 0xF81F would come out as 0x7FFF. Shifting up and
    // arithmetically back down drops the alpha byte and sign-extends the low half, which the pack
    // then passes through bit for bit.
    return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(lo, 16), 16),
                           _mm_srai_epi32(_mm_slli_epi32(hi, 16), 16));
}

int BlendGroups(const Fmt565&, const uint32_t* n, uint16_t* d, int i, int end, int rowEnd) {
    const __m128i h5 = _mm_set1_epi16(15), h6 = _mm_set1_epi16(31), m5 = _mm_set1_epi16(0x1F),
                  m6 = _mm_set1_epi16(0x3F), full = _mm_set1_epi16(256);
    // Two limits: end only decides whether another group starts, rowEnd is what no group may
    // cross. The returned position can therefore lie up to 7 pixels beyond end, and callers must
    // continue from it, not from the run's end.
    for (; i < end && i + 8 <= rowEnd; i += 8) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + i));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + i + 4));
        // Alphas are at most 255, so this pack cannot saturate. The products stay within 16 bits
        // as well, the largest being 63 * 256 + 31 = 16159 for green.
        const __m128i inv =
            _mm_sub_epi16(full, _mm_packs_epi32(_mm_srli_epi32(lo, 24), _mm_srli_epi32(hi, 24)));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        // Per channel ((c * inv + max / 2) >> 8), which is ((d & M) * inv + M / 2) >> 8 & M.
        const __m128i r = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(dv, 11), inv), h5), 8);
        const __m128i g = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(dv, 5), m6), inv), h6), 8);
        const __m128i b = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(dv, m5), inv), h5), 8);
        const __m128i dest = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 11), _mm_slli_epi16(g, 5)), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_add_epi16(Narrow8(n + i), dest));
    }
    return i;
}

int BlendGroups(const Fmt8888&, const uint32_t* n, uint32_t* d, int i, int end, int rowEnd) {
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi32(256), redBlue = _mm_set1_epi32(0xFF00FF),
                  green = _mm_set1_epi32(0xFF00);
    for (; i < end && i + 4 <= rowEnd; i += 4) {
        const __m128i nv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + i));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i alpha = _mm_srli_epi32(nv, 24);
        const __m128i inv32 = _mm_sub_epi32(full, alpha);
        const __m128i inv = _mm_or_si128(inv32, _mm_slli_epi32(inv32, 16));
        // Red and blue in the two 16-bit halves of each pixel, green alone: floor(c * inv / 256)
        // each, which is ((d & M) * inv >> 8) & M for byte-aligned masks. Green sits 8 bits up, so
        // the high half of its product is that already.
        const __m128i rb = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(dv, redBlue), inv), 8);
        const __m128i g = _mm_mulhi_epu16(_mm_and_si128(dv, green), inv);
        const __m128i blended = _mm_add_epi32(nv, _mm_add_epi32(rb, _mm_slli_epi32(g, 8)));
        const __m128i keep = _mm_cmpeq_epi32(alpha, zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm_or_si128(_mm_and_si128(keep, dv), _mm_andnot_si128(keep, blended)));
    }
    return i;
}

int CopyGroups(const Fmt8888&, const uint32_t* n, uint32_t* d, int i, int end) {
    // Unlike the blend, a copy must not pass the end of its run, because it would overwrite the
    // destination under translucent or transparent pixels. Whatever does not fill a group is left
    // to the caller.
    for (; i + 4 <= end; i += 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + i)));
    }
    return i;
}

int CopyGroups(const Fmt565&, const uint32_t* n, uint16_t* d, int i, int end) {
    for (; i + 8 <= end; i += 8) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), Narrow8(n + i));
    }
    return i;
}
#endif

// Runs of the alpha table: opaque runs copied, transparent runs skipped, the rest blended.
template <typename F>
void BlitAlphaRuns(const F& f, const Target& t, int x, int y, const BlitSource& s, const Rect& sr) {
    using Pixel = typename F::Pixel;
    for (int row = 0; row < sr.height; ++row) {
        const size_t start = size_t(sr.y + row) * s.stride + sr.x;
        const uint32_t* __restrict n = s.native + start;
        const uint8_t* rl = s.runs + start;
        Pixel* __restrict d = t.Row<Pixel>(y + row) + x;
        for (int i = 0; i < sr.width;) {
            // An entry is read wherever the previous step stopped, often in the middle of a run,
            // so it must give the length left from that pixel on, and at least 1 or the loop would
            // not advance. Entries are bytes, so a stretch longer than 255 takes several turns.
            // The clamp stops at the rectangle's edge.
            const int run = std::min<int>(rl[i], sr.width - i);
            // The first pixel's class stands for the whole run: 255 throughout, 0 throughout, or
            // something between. In the last case the alphas may differ, so the blend reads each
            // pixel's own.
            const uint32_t a = n[i] >> 24;
            int k = i;
            if (a == 255) {
#if defined(__SSE2__)
                if constexpr (HAS_VECTOR_BLEND<F>) {
                    // The remainder of the run as one blended group rather than a scalar tail.
                    k = BlendGroups(f, n, d, CopyGroups(f, n, d, i, i + run), i + run, sr.width);
                }
#endif
                for (; k < i + run; ++k) {
                    d[k] = Pixel(n[k]);
                }
            } else if (a != 0) {
#if defined(__SSE2__)
                if constexpr (HAS_VECTOR_BLEND<F>) {
                    k = BlendGroups(f, n, d, i, i + run, sr.width);
                }
#endif
                // Finishes what the groups could not, which is only the case near the row's end,
                // where a full group would cross the rectangle's edge. Without vector code it does
                // the whole run.
                for (; k < i + run; ++k) {
                    d[k] = BlendUntinted(f, n[k], d[k]);
                }
            } else {
                k = i + run;
            }
            // Takes k rather than i + run, since a group may already have drawn pixels of the next
            // run. Blending those a second time would weight the destination twice.
            i = k;
        }
    }
}

#if defined(__SSE2__)
// The same in groups, for 5-6-5. Short runs of any class go through the blend, which handles every
// class exactly, so the run structure costs a branch only where runs are long enough to skip or
// copy (on 8-8-8, where a pixel costs more, following the runs is faster).
template <typename F>
void BlitAlphaGroups(const F& f, const Target& t, int x, int y, const BlitSource& s, const Rect& sr) {
    using Pixel = typename F::Pixel;
    constexpr int group = 8;
    for (int row = 0; row < sr.height; ++row) {
        const size_t start = size_t(sr.y + row) * s.stride + sr.x;
        const uint32_t* __restrict n = s.native + start;
        const uint8_t* rl = s.runs + start;
        Pixel* __restrict d = t.Row<Pixel>(y + row) + x;
        int i = 0;
        // For a row of 30 with 12 transparent then 18 opaque pixels: the first 12 are skipped, two
        // copied groups lead from 12 to 28, and the last 2 pixels are left for the scalar loop.
        while (i + group <= sr.width) {
            const int run = std::min<int>(rl[i], sr.width - i);
            const uint32_t a = n[i] >> 24;
            if (a == 0 && run >= group) {
                i += run;
            } else if (a == 255 && run >= 2 * group) {
                // With at least 16 pixels in the run this advances by two groups or more. An
                // opaque remainder shorter than a group goes through the blend on the next turn,
                // which reproduces it exactly.
                i = CopyGroups(f, n, d, i, i + run);
            } else {
                // An end of i + 1 limits the call to a single group, after which the runs are
                // consulted again. The loop condition guarantees the group fits, so i always moves
                // on by 8.
                i = BlendGroups(f, n, d, i, i + 1, sr.width);
            }
        }
        // Fewer than 8 pixels remain, unless the row was narrower than a group to begin with. Each
        // is judged by its own alpha, so no run lengths are needed.
        while (i < sr.width) {
            const uint32_t a = n[i] >> 24;
            if (a == 255) {
                d[i] = Pixel(n[i]);
            } else if (a != 0) {
                d[i] = BlendUntinted(f, n[i], d[i]);
            }
            ++i;
        }
    }
}
#endif

// Untinted alpha blit: 5-6-5 in groups, the other formats along the runs.
template <typename F>
void BlitAlpha(const F& f, const Target& t, int x, int y, const BlitSource& s, const Rect& sr) {
#if defined(__SSE2__)
    if constexpr (std::is_same_v<F, Fmt565>) {
        BlitAlphaGroups(f, t, x, y, s, sr);
    } else {
        BlitAlphaRuns(f, t, x, y, s, sr);
    }
#else
    BlitAlphaRuns(f, t, x, y, s, sr);
#endif
}

// A tint's factors: per channel k = c * ta / 255, and the tint alpha ta.
struct TintFactors {
    uint32_t k[3];
    uint32_t ta;

    explicit TintFactors(const Color& tint) : ta(uint32_t(tint.alpha) & 0xFF) {
        for (int i = 0; i < 3; ++i) {
            k[i] = Channel(tint, i) * ta / 255;
        }
    }
};

// floor(p / 255) without a division, for p <= 255 * 255.
constexpr uint32_t DivideBy255(uint32_t p) {
    return (p + (p >> 8) + 1) >> 8;
}

// One tinted pixel of alpha a != 0: opaque pixels under an opaque tint replace the destination,
// the others blend with it by 256 - a * ta / 255.
template <typename F>
inline typename F::Pixel TintedPixel(const F& f, uint32_t n, uint32_t d, const TintFactors& tf) {
    const uint32_t a = n >> 24;
    const uint64_t inv = a == 255 && tf.ta == 255 ? 0 : 256 - DivideBy255(a * tf.ta);
    uint32_t v = 0;
    for (int c = 0; c < 3; ++c) {
        const uint64_t round = Is32<F> ? 0 : f.mask[c] >> 1;
        v += uint32_t(((n & f.mask[c]) * uint64_t(tf.k[c]) + round + (d & f.mask[c]) * inv) >> 8) & f.mask[c];
    }
    return typename F::Pixel(v);
}

#if defined(__SSE2__)
// SSE2 forms of the tinted blend for the two common formats. The blend groups handle every class of
// pixel exactly (alpha 0 leaves the destination), so they may reach past the end of a run; the
// opaque groups stay inside an opaque run, where the inverse is one constant (0 under an opaque
// tint: the destination is not read). inv = 256 - floor(a * ta / 255), where for ta < 255 and every
// alpha floor(a * ta / 255) = (a * s) >> 16 with s = floor(ta * 65536 / 255) + 1 (s overshoots
// ta * 65536 / 255 by at most 1, which adds less than 1/255 to a * ta / 255); each channel's
// n * k + d * inv stays below 2^16. Each returns how far it got.
struct TintLanes {
    __m128i kr, kg, kb;         // one factor in every lane
    __m128i k;                  // the factors in the lanes of 8-8-8 channels: blue, green, red, unused
    __m128i kRedBlue;           // per 8-8-8 pixel blue's factor in the low 16 bits, red's in the high
    __m128i kGreen;             // per 8-8-8 pixel green's factor in the low 16 bits
    __m128i taScale, opaqueInv; // s above (0 under an opaque tint, which does not use it)
    bool opaque;                // tint alpha 255: opaque pixels replace the destination

    explicit TintLanes(const TintFactors& tf)
        : kr(_mm_set1_epi16(short(tf.k[0]))), kg(_mm_set1_epi16(short(tf.k[1]))),
          kb(_mm_set1_epi16(short(tf.k[2]))),
          k(_mm_set_epi16(0, short(tf.k[0]), short(tf.k[1]), short(tf.k[2]), 0, short(tf.k[0]),
                          short(tf.k[1]), short(tf.k[2]))),
          kRedBlue(_mm_set1_epi32(int(tf.k[0] << 16 | tf.k[2]))), kGreen(_mm_set1_epi32(int(tf.k[1]))),
          taScale(_mm_set1_epi16(short(tf.ta == 255 ? 0 : tf.ta * 65536 / 255 + 1))),
          opaqueInv(_mm_set1_epi16(short(tf.ta == 255 ? 0 : 256 - tf.ta))), opaque(tf.ta == 255) {}
};

// Under an opaque tint floor(a * 255 / 255) is a itself.
template <bool opaqueTint> inline __m128i TintInverse(__m128i alpha, const TintLanes& t) {
    if constexpr (opaqueTint) {
        const __m128i opaque = _mm_cmpeq_epi16(alpha, _mm_set1_epi16(255));
        return _mm_andnot_si128(opaque, _mm_sub_epi16(_mm_set1_epi16(256), alpha));
    }
    return _mm_sub_epi16(_mm_set1_epi16(256), _mm_mulhi_epu16(alpha, t.taScale));
}

// The same for alphas known to be neither 0 nor 255, where an opaque tint needs no exception.
template <bool opaqueTint> inline __m128i TranslucentInverse(__m128i alpha, const TintLanes& t) {
    if constexpr (opaqueTint) {
        return _mm_sub_epi16(_mm_set1_epi16(256), alpha);
    }
    return TintInverse<false>(alpha, t);
}

// 5-6-5: with the channel c in place, ((c << s) * k + round + ...) >> 8 & M reduces to these sums of
// x = n * k + d * inv: red (2x + 31) >> 9, green (2x + 63) >> 9, blue (x + 15) >> 8.
// The destination's share is left out when `blend` is false (inv = 0).
template <bool blend> inline __m128i Tint565(__m128i nv, __m128i dv, __m128i inv, const TintLanes& t) {
    const __m128i m5 = _mm_set1_epi16(0x1F), m6 = _mm_set1_epi16(0x3F);
    __m128i xr = _mm_mullo_epi16(_mm_srli_epi16(nv, 11), t.kr);
    __m128i xg = _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(nv, 5), m6), t.kg);
    __m128i xb = _mm_mullo_epi16(_mm_and_si128(nv, m5), t.kb);
    if constexpr (blend) {
        xr = _mm_add_epi16(xr, _mm_mullo_epi16(_mm_srli_epi16(dv, 11), inv));
        xg = _mm_add_epi16(xg, _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(dv, 5), m6), inv));
        xb = _mm_add_epi16(xb, _mm_mullo_epi16(_mm_and_si128(dv, m5), inv));
    }
    const __m128i r =
        _mm_and_si128(_mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(xr, xr), _mm_set1_epi16(31)), 9), m5);
    const __m128i g =
        _mm_and_si128(_mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(xg, xg), _mm_set1_epi16(63)), 9), m6);
    const __m128i b = _mm_and_si128(_mm_srli_epi16(_mm_add_epi16(xb, _mm_set1_epi16(15)), 8), m5);
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 11), _mm_slli_epi16(g, 5)), b);
}

// Eight pixels from n on blended onto dv, every class of pixel exactly (alpha 0 leaves the
// destination).
template <bool opaqueTint>
[[gnu::always_inline]] inline __m128i TintBlended565(const uint32_t* n, __m128i dv, const TintLanes& t) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + 4));
    const __m128i inv =
        TintInverse<opaqueTint>(_mm_packs_epi32(_mm_srli_epi32(lo, 24), _mm_srli_epi32(hi, 24)), t);
    return Tint565<true>(Narrow8(n), dv, inv, t);
}

template <bool opaqueTint>
[[gnu::always_inline]] inline int TintBlendGroups(const Fmt565&, const uint32_t* n, uint16_t* d, int i,
                                                  int end, int rowEnd, const TintLanes& t) {
    for (; i < end && i + 8 <= rowEnd; i += 8) {
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), TintBlended565<opaqueTint>(n + i, dv, t));
    }
    return i;
}

// The last pixels of a row of at least eight, fewer than a group, from `from` on: the group ending
// at the row end, its lanes before `from` stored back as they are.
template <bool opaqueTint>
[[gnu::always_inline]] inline void TintLastGroup(const uint32_t* n, uint16_t* d, int from, int width,
                                                 const TintLanes& t) {
    const int i = width - 8;
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i keep =
        _mm_cmpgt_epi16(_mm_set1_epi16(short(from - i)), _mm_set_epi16(7, 6, 5, 4, 3, 2, 1, 0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                     _mm_or_si128(_mm_and_si128(keep, dv),
                                  _mm_andnot_si128(keep, TintBlended565<opaqueTint>(n + i, dv, t))));
}

[[gnu::always_inline]] inline int TintOpaqueGroups(const Fmt565&, const uint32_t* n, uint16_t* d, int i,
                                                   int end, const TintLanes& t) {
    if (t.opaque) {
        for (; i + 8 <= end; i += 8) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), Tint565<false>(Narrow8(n + i), t.k, t.k, t));
        }
    }
    for (; i + 8 <= end; i += 8) {
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         Tint565<true>(Narrow8(n + i), dv, t.opaqueInv, t));
    }
    return i;
}

// 8-8-8: (n * k + d * inv) >> 8 per channel with the channels where they are: blue and red in the
// two 16-bit halves of a pixel, green alone in the low half, so no unpacking is needed. The unused
// byte comes out 0 as in the plain loop; alpha-0 pixels keep the destination whole. `blend` false
// leaves the destination's share out (inv = 0).
template <bool blend>
[[gnu::always_inline]] inline __m128i Tint8888(__m128i nv, __m128i dv, __m128i inv, const TintLanes& t) {
    const __m128i redBlue = _mm_set1_epi32(0xFF00FF), low = _mm_set1_epi32(0xFF),
                  green = _mm_set1_epi32(0xFF00);
    __m128i rb = _mm_mullo_epi16(_mm_and_si128(nv, redBlue), t.kRedBlue);
    __m128i g = _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi32(nv, 8), low), t.kGreen);
    if constexpr (blend) {
        rb = _mm_add_epi16(rb, _mm_mullo_epi16(_mm_and_si128(dv, redBlue), inv));
        g = _mm_add_epi16(g, _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi32(dv, 8), low), inv));
    }
    return _mm_or_si128(_mm_srli_epi16(rb, 8), _mm_and_si128(g, green));
}

// One group of four, every class of pixel exactly; lanes set in `keep` are stored back unchanged.
template <bool opaqueTint>
[[gnu::always_inline]] inline void TintBlendGroup(const uint32_t* n, uint32_t* d, int i, __m128i keep,
                                                  const TintLanes& t) {
    const __m128i nv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + i));
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i alpha = _mm_srli_epi32(nv, 24);
    // The inverse in both halves of each pixel.
    const __m128i inv = TintInverse<opaqueTint>(_mm_or_si128(alpha, _mm_slli_epi32(alpha, 16)), t);
    keep = _mm_or_si128(keep, _mm_cmpeq_epi32(alpha, _mm_setzero_si128()));
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(d + i),
        _mm_or_si128(_mm_and_si128(keep, dv), _mm_andnot_si128(keep, Tint8888<true>(nv, dv, inv, t))));
}

template <bool opaqueTint>
[[gnu::always_inline]] inline int TintBlendGroups(const Fmt8888&, const uint32_t* n, uint32_t* d, int i,
                                                  int end, int rowEnd, const TintLanes& t) {
    for (; i < end && i + 4 <= rowEnd; i += 4) {
        TintBlendGroup<opaqueTint>(n, d, i, _mm_setzero_si128(), t);
    }
    return i;
}

// The last pixels of a row of at least four, fewer than a group, from `from` on: the group ending
// at the row end, its lanes before `from` stored back as they are.
template <bool opaqueTint>
[[gnu::always_inline]] inline void TintLastGroup(const uint32_t* n, uint32_t* d, int from, int width,
                                                 const TintLanes& t) {
    const int i = width - 4;
    TintBlendGroup<opaqueTint>(n, d, i, _mm_cmpgt_epi32(_mm_set1_epi32(from - i), _mm_set_epi32(3, 2, 1, 0)),
                               t);
}

// The groups wholly inside a translucent run: no pixel there keeps the destination.
template <bool opaqueTint>
[[gnu::always_inline]] inline int TintTranslucentGroups(const Fmt8888&, const uint32_t* n, uint32_t* d, int i,
                                                        int end, const TintLanes& t) {
    for (; i + 4 <= end; i += 4) {
        const __m128i nv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + i));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i alpha = _mm_srli_epi32(nv, 24);
        const __m128i inv = TranslucentInverse<opaqueTint>(_mm_or_si128(alpha, _mm_slli_epi32(alpha, 16)), t);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), Tint8888<true>(nv, dv, inv, t));
    }
    return i;
}

[[gnu::always_inline]] inline int TintOpaqueGroups(const Fmt8888&, const uint32_t* n, uint32_t* d, int i,
                                                   int end, const TintLanes& t) {
    if (t.opaque) {
        for (; i + 4 <= end; i += 4) {
            const __m128i nv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), Tint8888<false>(nv, nv, nv, t));
        }
    }
    for (; i + 4 <= end; i += 4) {
        const __m128i nv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + i));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), Tint8888<true>(nv, dv, t.opaqueInv, t));
    }
    return i;
}
#endif

// Tinted alpha blit along the runs: transparent runs skipped, the rest in groups where the format
// has them and pixel by pixel otherwise.
template <typename F>
void BlitAlphaTinted(const F& f, const Target& t, int x, int y, const BlitSource& s, const Rect& sr,
                     const Color& tint) {
    using Pixel = typename F::Pixel;
    const TintFactors tf(tint);
#if defined(__SSE2__)
    const TintLanes lanes(tf);
#endif
    // Under an opaque tint the inverse needs no division; the choice is made once, not per run.
    auto rows = [&](auto opaqueTint) {
        const int width = sr.width;
        [[maybe_unused]] constexpr int group = Is32<F> ? 4 : 8;
        for (int row = 0; row < sr.height; ++row) {
            const size_t start = size_t(sr.y + row) * s.stride + sr.x;
            const uint32_t* __restrict n = s.native + start;
            const uint8_t* rl = s.runs + start;
            Pixel* __restrict d = t.Row<Pixel>(y + row) + x;
            for (int i = 0; i < width;) {
                const int end = i + std::min<int>(rl[i], width - i);
                const uint32_t a = n[i] >> 24;
                int k = i;
                if (a == 0) {
                    k = end;
                } else {
#if defined(__SSE2__)
                    if constexpr (HAS_VECTOR_BLEND<F>) {
                        constexpr bool opaque = decltype(opaqueTint)::value;
                        if (a == 255) {
                            k = TintOpaqueGroups(f, n, d, k, end, lanes);
                        } else if constexpr (std::is_same_v<F, Fmt8888>) {
                            k = TintTranslucentGroups<opaque>(f, n, d, k, end, lanes);
                        }
                        k = TintBlendGroups<opaque>(f, n, d, k, end, width, lanes);
                        if (k < end && width >= group) {
                            TintLastGroup<opaque>(n, d, k, width, lanes);
                            k = width;
                        }
                    }
#endif
                    for (; k < end; ++k) {
                        d[k] = TintedPixel(f, n[k], d[k], tf);
                    }
                }
                i = k;
            }
        }
    };
    if (tf.ta == 255) {
        rows(std::true_type{});
    } else {
        rows(std::false_type{});
    }
}

#if defined(__SSE2__)
// Untinted additive groups over a whole row. A pixel without colour adds nothing, so on 5-6-5 the
// saturating sum leaves it as it was; on 8-8-8 it is kept whole (its unused top byte included),
// which is what skipping its run does. Returns where it stopped.
int AddGroups(const Fmt565&, const uint32_t* n, uint16_t* d, int width) {
    const __m128i m5 = _mm_set1_epi16(0x1F), m6 = _mm_set1_epi16(0x3F);
    int i = 0;
    for (; i + 8 <= width; i += 8) {
        const __m128i nv = Narrow8(n + i);
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i r = _mm_min_epi16(_mm_add_epi16(_mm_srli_epi16(dv, 11), _mm_srli_epi16(nv, 11)), m5);
        const __m128i g = _mm_min_epi16(
            _mm_add_epi16(_mm_and_si128(_mm_srli_epi16(dv, 5), m6), _mm_and_si128(_mm_srli_epi16(nv, 5), m6)),
            m6);
        const __m128i b = _mm_min_epi16(_mm_add_epi16(_mm_and_si128(dv, m5), _mm_and_si128(nv, m5)), m5);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 11), _mm_slli_epi16(g, 5)), b));
    }
    return i;
}

int AddGroups(const Fmt8888&, const uint32_t* n, uint32_t* d, int width) {
    const __m128i colour = _mm_set1_epi32(0xFFFFFF), zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= width; i += 4) {
        const __m128i nv = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(n + i)), colour);
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i sum = _mm_and_si128(_mm_adds_epu8(dv, nv), colour);
        const __m128i none = _mm_cmpeq_epi32(nv, zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm_or_si128(_mm_and_si128(none, dv), _mm_andnot_si128(none, sum)));
    }
    return i;
}

// Tinted additive groups: each channel's n * k >> 8 added to the destination with saturation. On
// 5-6-5 a pixel without colour adds nothing; on 8-8-8 it is kept whole, as above.
int AddTintedGroups(const Fmt565&, const uint32_t* n, uint16_t* d, int width, const TintLanes& t) {
    const __m128i m5 = _mm_set1_epi16(0x1F), m6 = _mm_set1_epi16(0x3F);
    int i = 0;
    for (; i + 8 <= width; i += 8) {
        const __m128i nv = Narrow8(n + i);
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i r =
            _mm_min_epi16(_mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_srli_epi16(nv, 11), t.kr), 8),
                                        _mm_srli_epi16(dv, 11)),
                          m5);
        const __m128i g = _mm_min_epi16(
            _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(nv, 5), m6), t.kg), 8),
                          _mm_and_si128(_mm_srli_epi16(dv, 5), m6)),
            m6);
        const __m128i b =
            _mm_min_epi16(_mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(nv, m5), t.kb), 8),
                                        _mm_and_si128(dv, m5)),
                          m5);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 11), _mm_slli_epi16(g, 5)), b));
    }
    return i;
}

int AddTintedGroups(const Fmt8888&, const uint32_t* n, uint32_t* d, int width, const TintLanes& t) {
    const __m128i k = t.k, zero = _mm_setzero_si128(), colour = _mm_set1_epi32(0xFFFFFF);
    int i = 0;
    for (; i + 4 <= width; i += 4) {
        const __m128i nv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + i));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i lo = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(nv, zero), k), 8),
                                         _mm_unpacklo_epi8(dv, zero));
        const __m128i hi = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(nv, zero), k), 8),
                                         _mm_unpackhi_epi8(dv, zero));
        const __m128i sum = _mm_and_si128(_mm_packus_epi16(lo, hi), colour);
        const __m128i none = _mm_cmpeq_epi32(_mm_and_si128(nv, colour), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm_or_si128(_mm_and_si128(none, dv), _mm_andnot_si128(none, sum)));
    }
    return i;
}
#endif

// One additive pixel with colour: each channel, scaled by the tint unless it is white, added with
// saturation.
template <typename F>
inline typename F::Pixel AddedPixel(const F& f, uint32_t n, uint32_t d, bool white, const TintFactors& tf) {
    uint32_t v = 0;
    for (int c = 0; c < 3; ++c) {
        const uint32_t idx =
            white ? ((d & f.mask[c]) + (n & f.mask[c])) >> f.shift[c]
                  : ((((n & f.mask[c]) >> f.shift[c]) * tf.k[c]) >> 8) + ((d & f.mask[c]) >> f.shift[c]);
        v |= std::min(idx, ChannelMax(f.width[c])) << f.shift[c];
    }
    return typename F::Pixel(v);
}

// Runs of the additive table: runs without colour skipped, the rest added with saturation
// (min(sum, max) gives exactly the additive table's entries).
template <typename F>
void BlitAdditive(const F& f, const Target& t, int x, int y, const BlitSource& s, const Rect& sr,
                  const Color& tint) {
    using Pixel = typename F::Pixel;
    const bool white = IsWhite(tint);
    const TintFactors tf(tint);
#if defined(__SSE2__)
    const TintLanes lanes(tf);
#endif
    for (int row = 0; row < sr.height; ++row) {
        const size_t start = size_t(sr.y + row) * s.stride + sr.x;
        const uint32_t* n = s.native + start;
        const uint8_t* rl = s.runs + start;
        Pixel* d = t.Row<Pixel>(y + row) + x;
        int done = 0;
#if defined(__SSE2__)
        if constexpr (HAS_VECTOR_BLEND<F>) {
            done = white ? AddGroups(f, n, d, sr.width) : AddTintedGroups(f, n, d, sr.width, lanes);
        }
#endif
        for (int i = done; i < sr.width;) {
            const int run = std::min<int>(rl[i], sr.width - i);
            if ((n[i] & 0xFFFFFF) != 0) {
                for (int p = i; p < i + run; ++p) {
                    d[p] = AddedPixel(f, n[p], d[p], white, tf);
                }
            }
            i += run;
        }
    }
}

// Display-format words of stretched pixels as drawing them onto a transparent image and copying
// that would give: channels (255 * c) >> 8, which is c - 1 for c > 0, with alpha a, converted.
void StretchedToNative(const NativeConverter& converter, const uint32_t* pixels, uint32_t* out, int w) {
    int j = 0;
#if defined(__SSE2__)
    const __m128i one = _mm_set1_epi32(0x010101);
    for (; j + 4 <= w; j += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + j));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_subs_epu8(p, one));
    }
#endif
    for (; j < w; ++j) {
        uint32_t v = pixels[j] & 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            v |= (255 * (pixels[j] >> (8 * c) & 0xFF) >> 8) << (8 * c);
        }
        out[j] = v;
    }
    converter.Convert(out, out, w);
}

#if defined(__SSE2__)
// Stretched pixels drawn untinted onto 8-8-8 in one pass, to the words StretchedToNative and the
// blend give: per channel c' = c - 1 (0 stays 0), the premultiplied ((c' * a) >> 8) - 1 (the
// same), then that plus (d * (256 - a)) >> 8, with the unused byte taking a. Red and blue share the
// two 16-bit halves of a pixel, green is alone, so no unpacking is needed. Alpha-0 pixels keep the
// destination whole; wholly transparent groups are not touched. Returns how far it got.
int DrawStretched(const Fmt8888&, const uint32_t* p, uint32_t* d, int w) {
    const __m128i zero = _mm_setzero_si128(), colourOne = _mm_set1_epi32(0x010101), one = _mm_set1_epi16(1),
                  greenOne = _mm_set1_epi32(1), low = _mm_set1_epi32(0xFF),
                  redBlue = _mm_set1_epi32(0xFF00FF), top = _mm_set1_epi32(int(0xFF000000u)),
                  full = _mm_set1_epi16(256);
    int i = 0;
    for (; i + 4 <= w; i += 4) {
        const __m128i pv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i alpha = _mm_srli_epi32(pv, 24);
        const __m128i keep = _mm_cmpeq_epi32(alpha, zero);
        if (_mm_movemask_epi8(keep) == 0xFFFF) {
            continue;
        }
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i a = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16)), inv = _mm_sub_epi16(full, a);
        const __m128i c = _mm_subs_epu8(pv, colourOne);
        // Red and blue trade halves into the display order.
        const __m128i rb = _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_and_si128(c, redBlue), 0xB1), 0xB1);
        const __m128i nrb = _mm_subs_epu16(_mm_srli_epi16(_mm_mullo_epi16(rb, a), 8), one);
        const __m128i ng = _mm_subs_epu16(
            _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_srli_epi32(c, 8), low), a), 8), greenOne);
        const __m128i orb =
            _mm_add_epi16(nrb, _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(dv, redBlue), inv), 8));
        const __m128i og = _mm_add_epi16(
            ng, _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_srli_epi32(dv, 8), low), inv), 8));
        const __m128i out = _mm_or_si128(_mm_or_si128(orb, _mm_slli_epi32(og, 8)), _mm_and_si128(pv, top));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm_or_si128(_mm_and_si128(keep, dv), _mm_andnot_si128(keep, out)));
    }
    return i;
}

// A whole row of untinted blending without a run table: groups wholly transparent are skipped and
// groups wholly opaque copied, as their runs would be.
template <typename F> int BlendRowGroups(const F& f, const uint32_t* n, typename F::Pixel* d, int w) {
    constexpr int group = Is32<F> ? 4 : 8;
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi32(255);
    int i = 0;
    while (i + group <= w) {
        __m128i transparent = _mm_set1_epi32(-1), opaque = transparent;
        for (int k = 0; k < group; k += 4) {
            const __m128i a =
                _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(n + i + k)), 24);
            transparent = _mm_and_si128(transparent, _mm_cmpeq_epi32(a, zero));
            opaque = _mm_and_si128(opaque, _mm_cmpeq_epi32(a, full));
        }
        if (_mm_movemask_epi8(transparent) == 0xFFFF) {
            i += group;
        } else if (_mm_movemask_epi8(opaque) == 0xFFFF) {
            i = CopyGroups(f, n, d, i, i + group);
        } else {
            i = BlendGroups(f, n, d, i, i + 1, w);
        }
    }
    return i;
}
#endif

// One row of display-format words drawn by the rules of the blits for the mode and tint, each pixel
// on its own: a stretched row is drawn once, so it gets no run table.
template <typename F> class RowDrawer {
public:
    RowDrawer(const F& format, const Color& tint, int drawMode)
        : f(format), tf(tint), white(IsWhite(tint)), additive(drawMode == DRAWMODE_ADDITIVE)
#if defined(__SSE2__)
          ,
          lanes(tf)
#endif
    {
    }

    void Draw(const uint32_t* n, typename F::Pixel* d, int w) const {
        int i = 0;
#if defined(__SSE2__)
        if constexpr (HAS_VECTOR_BLEND<F>) {
            if (additive) {
                i = white ? AddGroups(f, n, d, w) : AddTintedGroups(f, n, d, w, lanes);
            } else {
                i = white          ? BlendRowGroups(f, n, d, w)
                    : lanes.opaque ? TintBlendGroups<true>(f, n, d, 0, w, w, lanes)
                                   : TintBlendGroups<false>(f, n, d, 0, w, w, lanes);
            }
        }
#endif
        for (; i < w; ++i) {
            const uint32_t a = n[i] >> 24;
            if (additive) {
                if ((n[i] & 0xFFFFFF) != 0) {
                    d[i] = AddedPixel(f, n[i], d[i], white, tf);
                }
            } else if (a != 0) {
                d[i] = !white     ? TintedPixel(f, n[i], d[i], tf)
                       : a == 255 ? typename F::Pixel(n[i])
                                  : BlendUntinted(f, n[i], d[i]);
            }
        }
    }

private:
    F f;
    TintFactors tf;
    bool white, additive;
#if defined(__SSE2__)
    TintLanes lanes;
#endif
};

// Integer division truncates towards zero, which for negative results is one too high when there
// is a remainder: -7 / 2 gives -3 where the floor is -4. The divisor must not be 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int64_t CeilDiv(int64_t a, int64_t b) {
    return -FloorDiv(-a, b);
}

// Narrows [first, last] to the j with lo <= r + j * d <= hi.
void KeepInside(int64_t r, int64_t d, int64_t lo, int64_t hi, int64_t& first, int64_t& last) {
    // Without a step every j gives the same value, so the range is either left alone or emptied.
    // Empty is expressed as last below first, which the drawing loop then simply does not enter.
    if (d == 0) {
        if (r < lo || r > hi) {
            last = first - 1;
        }
    } else if (d > 0) {
        first = std::max(first, CeilDiv(lo - r, d));
        last = std::min(last, FloorDiv(hi - r, d));
    } else {
        // A negative step turns the inequalities round, so hi bounds the first j and lo the last.
        // With r = 10, d = -4 and limits 0 to 20 the bounds are -2 and 2, and j = 0 to 2 gives 10,
        // 6, 2.
        first = std::max(first, CeilDiv(hi - r, d));
        last = std::min(last, FloorDiv(lo - r, d));
    }
}

// The pixels of one row of a rotated blit whose 2 x 2 neighbourhood lies inside the source.
void RotatedRowRange(int64_t ru, int64_t rv, int64_t du, int64_t dv, int w, int h, int64_t& first,
                     int64_t& last) {
    // Source positions are in 16.16 fixed point, so one source pixel is 65536.
    const int64_t W = int64_t(w) * 65536, H = int64_t(h) * 65536;
    if (du < -1) {
        first = std::max(first, (W - ru - 0x27FFF) / du);
        last = std::min(last, (0x7FFF - ru) / du);
    } else if (du >= 1) {
        // With w = 100, ru = -131072 and du = 65536 this gives first = 3 and the next line last =
        // 100, which are source columns 1 to 98. Column 98 still has its right neighbour, 99.
        first = std::max(first, (0x10000 - ru) / du);
        last = std::min(last, (W - ru - 0x17FFF) / du);
    } else if (ru < 0 || ru >= int64_t(w - 1) * 65536) {
        // A step of 0 or -1 is treated as constant here, so only the row's start is tested. The
        // slow drift of a step of -1 is accounted for by the KeepInside call further down.
        last = first - 1;
    }
    if (dv < 0) {
        first = std::max(first, (H - rv - 0x27FFF) / dv);
        last = std::min(last, -(rv / dv));
    } else if (dv > 0) {
        first = std::max(first, (0x10000 - rv) / dv);
        last = std::min(last, (H - rv - 0x17FFF) / dv);
    } else if (rv < 0 || rv >= int64_t(h - 1) * 65536) {
        last = first - 1;
    }
    // The bounds above truncate towards zero; make sure no sample falls outside the source.
    KeepInside(ru, du, 0, int64_t(w - 1) * 65536 - 1, first, last);
    // The largest position allowed is one unit short of the last row, so the whole part is at most
    // h - 2 and the sample's lower neighbour still exists. The call before it does the same for
    // columns.
    KeepInside(rv, dv, 0, int64_t(h - 1) * 65536 - 1, first, last);
}

// Works backwards: each destination pixel is turned about (cx, cy) into a source position, where
// four neighbours are mixed. Going from destination to source leaves no gaps. (x, y) is where the
// top left of visible lands.
template <typename F>
void BlitRotated(const F& f, const Target& t, int x, int y, const uint32_t* src, int w, int h,
                 const Rect& visible, double angle, int cx, int cy) {
    using Pixel = typename F::Pixel;
    const double cosA = std::cos(angle), sinA = std::sin(angle);
    // Moving one pixel right in the destination moves the source position by this much. At angle 0
    // it is 65536 and 0, one whole column and no rows.
    const int64_t du = int64_t(cosA * 65536), dv = int64_t(sinA * 65536);
    // Fractions are at most 0xFFFF, so one - fx cannot go below zero with either value. The four
    // shares together never exceed 0x10000, which keeps the alpha total below within 255.
    const uint64_t one = Is32<F> ? 0xFFFF : 0x10000;
    for (int i = 0; i < visible.height; ++i) {
        const double ex = visible.x - cx, ey = visible.y + i - cy;
        // Recomputed from the angle for each row instead of being stepped, so the truncation in du
        // and dv builds up only along a row and not down the image.
        const int64_t ru = int64_t((ex * cosA - ey * sinA + cx + 0.5) * 65536);
        const int64_t rv = int64_t((ex * sinA + ey * cosA + cy + 0.5) * 65536);
        int64_t first = 0, last = visible.width - 1;
        RotatedRowRange(ru, rv, du, dv, w, h, first, last);
        Pixel* d = t.Row<Pixel>(y + i) + x;
        for (int64_t j = first; j <= last; ++j) {
            const int64_t u = ru + j * du, v = rv + j * dv;
            const int64_t xi = u >> 16, yi = v >> 16;
            const uint64_t fx = uint64_t(u & 0xFFFF), fy = uint64_t(v & 0xFFFF);
            // Row and column are read without a check, together with the next column and the next
            // row. RotatedRowRange is what keeps all four inside the source.
            const uint32_t* r0 = src + yi * w + xi;
            const uint32_t* r1 = r0 + w;
            const uint32_t p[4] = {r0[0], r0[1], r1[0], r1[1]};
            // Each neighbour's share of the area times its alpha, so a transparent neighbour
            // contributes nothing and its colour does not bleed into the edges.
            const uint64_t wt[4] = {((((one - fx) * (one - fy)) >> 16) * (p[0] >> 24)) >> 16,
                                    (((fx * (one - fy)) >> 16) * (p[1] >> 24)) >> 16,
                                    (((fy * (one - fx)) >> 16) * (p[2] >> 24)) >> 16,
                                    (((fx * fy) >> 16) * (p[3] >> 24)) >> 16};
            // What the four weights leave over goes to the destination. It is 256 where all
            // neighbours are transparent, which keeps the old colour, and never less than 1.
            const uint64_t inv = 256 - (wt[0] + wt[1] + wt[2] + wt[3]);
            const uint32_t old = d[j];
            uint32_t out = 0;
            for (int c = 0; c < 3; ++c) {
                const uint32_t field = 0xFFu << (8 * c);
                uint64_t sum = 0;
                for (int s = 0; s < 4; ++s) {
                    sum += (p[s] & field) * wt[s];
                }
                out += uint32_t(sum >> (8 * (c + 2) - f.width[c])) << f.shift[c];
                out += uint32_t(((old & f.mask[c]) * inv) >> 8) & f.mask[c];
            }
            d[j] = Pixel(out);
        }
    }
}

// Refuses instead of clipping: a rectangle even one pixel over the edge makes the caller draw
// nothing, so clipping has to be done beforehand. Empty rectangles pass.
bool InsideImage(const Rect& r, int w, int h) {
    return r.x >= 0 && r.y >= 0 && r.width >= 0 && r.height >= 0 && r.x + r.width <= w && r.y + r.height <= h;
}

} // namespace

void DDImage::NormalFillRect(const Rect& r, const Color& color) {
    // The rectangle is tested before BeginSurfaceDraw takes the lock, so a refused one returns
    // with nothing to unlock. The other drawing methods keep the same order.
    if (!InsideImage(r, width, height) || !BeginSurfaceDraw()) {
        return;
    }
    const Target t{lockedPixels, surface->GetPitch(), surface->GetWidth(), surface->GetHeight()};
    WithFormat(*GetDisplayFormat(), [&](const auto& f) {
        using F = std::decay_t<decltype(f)>;
        using Pixel = typename F::Pixel;
        // An opaque fill does not read the surface, so it can use the block stores; every other
        // alpha has to fetch each old pixel.
        if ((color.alpha & 0xFF) == 255) {
            const Pixel value = Pixel(OpaqueValue(f, color));
            for (int y = r.y; y < r.y + r.height; ++y) {
                FillRow(t.Row<Pixel>(y) + r.x, r.width, value);
            }
        } else {
            FillWith<F>(t, r, TranslucentPlot<F>(f, color));
        }
    });
    UnlockSurface();
    // Comes after the drawing and the unlock. From here on the surface holds the current picture
    // and the pixel array no longer counts.
    SurfaceChanged();
}

void DDImage::NormalFillSpans(const Span* spans, int count, const Color& color) {
    if (count <= 0 || !BeginSurfaceDraw()) {
        return;
    }
    const Target t{lockedPixels, surface->GetPitch(), surface->GetWidth(), surface->GetHeight()};
    WithFormat(*GetDisplayFormat(), [&](const auto& f) {
        using F = std::decay_t<decltype(f)>;
        using Pixel = typename F::Pixel;
        const bool opaque = (color.alpha & 0xFF) == 255;
        const Pixel value = Pixel(OpaqueValue(f, color));
        const auto plot = TranslucentPlot<F>(f, color);
        for (int i = 0; i < count; ++i) {
            const Rect r(spans[i].x, spans[i].y, spans[i].width, 1);
            if (!InsideImage(r, width, height)) {
                continue;
            }
            if (opaque) {
                FillRow(t.Row<Pixel>(r.y) + r.x, r.width, value);
            } else {
                FillWith<F>(t, r, plot);
            }
        }
    });
    UnlockSurface();
    SurfaceChanged();
}

void DDImage::AdditiveFillRect(const Rect& r, const Color& color) {
    if (!InsideImage(r, width, height) || !BeginSurfaceDraw()) {
        return;
    }
    const Target t{lockedPixels, surface->GetPitch(), surface->GetWidth(), surface->GetHeight()};
    const DisplayFormat& df = *GetDisplayFormat();
    WithFormat(df, [&](const auto& f) {
        using F = std::decay_t<decltype(f)>;
        FillWith<F>(t, r, AdditivePlot<F>(f, df, color));
    });
    UnlockSurface();
    SurfaceChanged();
}

void DDImage::NormalDrawLine(double x1, double y1, double x2, double y2, const Color& color) {
    // There is no rectangle to check: parts of the line outside the surface are dropped pixel by
    // pixel while it is walked.
    if (!BeginSurfaceDraw()) {
        return;
    }
    const Target t{lockedPixels, surface->GetPitch(), surface->GetWidth(), surface->GetHeight()};
    const bool opaque = (color.alpha & 0xFF) == 255;
    // Opaque lines compare the exact lengths, translucent ones whole pixels. From (0, 0) to (3.9,
    // 3.2) the opaque line runs along x, while the translucent one compares 3 with 3 and runs
    // along y, so the two may cover slightly different pixels.
    const bool xMajor =
        opaque ? std::fabs(x2 - x1) > std::fabs(y2 - y1) : std::abs(int(y2 - y1)) < std::abs(int(x2 - x1));
    WithFormat(*GetDisplayFormat(), [&](const auto& f) {
        using F = std::decay_t<decltype(f)>;
        using Pixel = typename F::Pixel;
        if (opaque) {
            const Pixel value = Pixel(OpaqueValue(f, color));
            DrawLineWith<F>(t, x1, y1, x2, y2, xMajor, [value](uint32_t) { return value; });
        } else {
            DrawLineWith<F>(t, x1, y1, x2, y2, xMajor, TranslucentPlot<F>(f, color));
        }
    });
    UnlockSurface();
    SurfaceChanged();
}

void DDImage::AdditiveDrawLine(double x1, double y1, double x2, double y2, const Color& color) {
    if (!BeginSurfaceDraw()) {
        return;
    }
    const Target t{lockedPixels, surface->GetPitch(), surface->GetWidth(), surface->GetHeight()};
    // Compares whole pixels like the translucent line, so both effects cover the same pixels for
    // the same end points. A tie runs along y.
    const bool xMajor = std::abs(int(y2 - y1)) < std::abs(int(x2 - x1));
    const DisplayFormat& df = *GetDisplayFormat();
    WithFormat(df, [&](const auto& f) {
        using F = std::decay_t<decltype(f)>;
        DrawLineWith<F>(t, x1, y1, x2, y2, xMajor, AdditivePlot<F>(f, df, color));
    });
    UnlockSurface();
    SurfaceChanged();
}

void DDImage::NormalBlt(Image& srcImage, int x, int y, const Rect& sr, const Color& tint) {
    auto* src = srcImage.AsMemoryImage();
    if (src == nullptr || device == nullptr || !InsideImage(sr, src->GetWidth(), src->GetHeight()) ||
        !InsideImage(Rect(x, y, sr.width, sr.height), width, height)) {
        return;
    }
    src->CommitBits();
    const bool white = IsWhite(tint);
    const DisplayFormat& df = *GetDisplayFormat();
    if (!src->HasAlpha() && white) {
        auto* dd = src->AsDDImage();
        if (dd != nullptr && dd != this && dd->HasSurface() &&
            (preferVideoMemory || !dd->preferVideoMemory)) {
            // The device copy, keyed when the source has holes.
            DisplaySurface* dst = GetSurface();
            if (dst != nullptr &&
                CopySurfaceRect(*dst, x, y, *dd->surface, sr, src->HasTransparency(), df.ColorMask())) {
                SurfaceChanged();
            }
            return;
        }
    }
    const uint32_t* native = src->GetNativeAlphaData(df.bitCount, df.redMask, df.greenMask, df.blueMask);
    const uint8_t* runs = src->GetRLAlphaData();
    if (native == nullptr || !BeginSurfaceDraw()) {
        return;
    }
    const Target t{lockedPixels, surface->GetPitch(), surface->GetWidth(), surface->GetHeight()};
    const BlitSource s{native, runs, src->GetWidth()};
    WithFormat(df, [&](const auto& f) {
        using F = std::decay_t<decltype(f)>;
        if (!src->HasAlpha() && white) {
            CopyNative<F>(t, x, y, s, sr, src->HasTransparency());
        } else if (white) {
            BlitAlpha(f, t, x, y, s, sr);
        } else {
            BlitAlphaTinted(f, t, x, y, s, sr, tint);
        }
    });
    UnlockSurface();
    SurfaceChanged();
}

void DDImage::AdditiveBlt(Image& srcImage, int x, int y, const Rect& sr, const Color& tint) {
    auto* src = srcImage.AsMemoryImage();
    if (src == nullptr || device == nullptr || !InsideImage(sr, src->GetWidth(), src->GetHeight()) ||
        !InsideImage(Rect(x, y, sr.width, sr.height), width, height)) {
        return;
    }
    const DisplayFormat& df = *GetDisplayFormat();
    const uint32_t* native = src->GetNativeAlphaData(df.bitCount, df.redMask, df.greenMask, df.blueMask);
    // Separate runs from those NormalBlt uses: BlitAdditive skips by absence of colour, not by
    // alpha.
    const uint8_t* runs = src->GetRLAdditiveData(df.bitCount, df.redMask, df.greenMask, df.blueMask);
    if (native == nullptr || !BeginSurfaceDraw()) {
        return;
    }
    const Target t{lockedPixels, surface->GetPitch(), surface->GetWidth(), surface->GetHeight()};
    const BlitSource s{native, runs, src->GetWidth()};
    WithFormat(df, [&](const auto& f) { BlitAdditive(f, t, x, y, s, sr, tint); });
    UnlockSurface();
    SurfaceChanged();
}

void DDImage::BltRotated(Image& srcImage, int x, int y, const Rect& visible, const Color& tint, int,
                         double angle, int centerX, int centerY) {
    auto* src = srcImage.AsMemoryImage();
    // The mixing needs a 2 by 2 neighbourhood, so a source one pixel wide or high draws nothing.
    // The visible rectangle is checked only where it lands; its position in the source is limited
    // row by row in BlitRotated.
    if (src == nullptr || !IsWhite(tint) || device == nullptr || src->GetWidth() < 2 ||
        src->GetHeight() < 2 || !InsideImage(Rect(x, y, visible.width, visible.height), width, height)) {
        return;
    }
    // Declared outside the drawing step so that it lives until the end, in case the pointer
    // returned by ReadPixels leads into it.
    std::vector<uint32_t> expanded;
    const uint32_t* pixels = src->ReadPixels(expanded);
    if (pixels == nullptr || !BeginSurfaceDraw()) {
        return;
    }
    const Target t{lockedPixels, surface->GetPitch(), surface->GetWidth(), surface->GetHeight()};
    WithFormat(*GetDisplayFormat(), [&](const auto& f) {
        BlitRotated(f, t, x, y, pixels, src->GetWidth(), src->GetHeight(), visible, angle, centerX, centerY);
    });
    UnlockSurface();
    SurfaceChanged();
}

void DDImage::StretchBlt(Image& srcImage, const Rect& dr, const FRect& f, const Color& tint, int drawMode,
                         bool fast) {
    CommitBits();
    if (hasAlpha || hasTransparency) {
        MemoryImage::StretchBlt(srcImage, dr, f, tint, drawMode, fast);
        return;
    }
    auto* src = srcImage.AsMemoryImage();
    if (src == nullptr || device == nullptr || dr.width < 1 || dr.height < 1 ||
        !InsideImage(dr, width, height) || (drawMode != DRAWMODE_NORMAL && drawMode != DRAWMODE_ADDITIVE)) {
        return;
    }
    const DisplayFormat& df = *GetDisplayFormat();
    // The nearest-neighbour stretch picks words of the source's own display-format copy.
    StretchArea area;
    const uint32_t* native = nullptr;
    if (fast &&
        (!FindStretchArea(*src, f, area) ||
         (native = src->GetNativeAlphaData(df.bitCount, df.redMask, df.greenMask, df.blueMask)) == nullptr)) {
        return;
    }
    if (!BeginSurfaceDraw()) {
        return;
    }
    const Target t{lockedPixels, surface->GetPitch(), surface->GetWidth(), surface->GetHeight()};
    bool drawn = false;
    WithFormat(df, [&](const auto& format) {
        using F = std::decay_t<decltype(format)>;
        using Pixel = typename F::Pixel;
        const RowDrawer<F> drawer(format, tint, drawMode);
        std::vector<uint32_t> row(static_cast<size_t>(dr.width));
        if (fast) {
            const std::vector<int> xs = NearestIndices(dr.width, f.x, f.width, area.x0, area.cols);
            const std::vector<int> ys = NearestIndices(dr.height, f.y, f.height, area.y0, area.rows);
            for (int i = 0; i < dr.height; ++i) {
                const uint32_t* line = native + size_t(ys[i]) * src->GetWidth();
                for (int j = 0; j < dr.width; ++j) {
                    row[j] = line[xs[j]];
                }
                drawer.Draw(row.data(), t.Row<Pixel>(dr.y + i) + dr.x, dr.width);
            }
            drawn = true;
            return;
        }
        // Made when first needed: its tables cost about as much as a small stretch.
        std::optional<NativeConverter> converter;
        [[maybe_unused]] const bool plain = IsWhite(tint) && drawMode == DRAWMODE_NORMAL;
        drawn = FilterStretch(*src, dr.width, dr.height, f, [&](int i, const uint32_t* pixels) {
            Pixel* d = t.Row<Pixel>(dr.y + i) + dr.x;
            int j = 0;
#if defined(__SSE2__)
            if constexpr (std::is_same_v<F, Fmt8888>) {
                j = plain ? DrawStretched(format, pixels, d, dr.width) : 0;
            }
#endif
            if (j < dr.width) {
                if (!converter) {
                    converter.emplace(df.bitCount, df.redMask, df.greenMask, df.blueMask);
                }
                StretchedToNative(*converter, pixels + j, row.data(), dr.width - j);
                drawer.Draw(row.data(), d + j, dr.width - j);
            }
        });
    });
    UnlockSurface();
    if (drawn) {
        SurfaceChanged();
    }
}

} // namespace Kivo
