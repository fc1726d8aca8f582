// The drawing operations whose destination is a memory image: normal and additive blit and the
// filtered stretch.
#include "framework/graphics/MemoryImage.h"

#include "framework/graphics/ImageKernels.h"

#include <algorithm>
#include <array>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Kivo {

namespace {

constexpr uint32_t Alpha(uint32_t p) {
    return p >> 24;
}
constexpr uint32_t Chan(uint32_t p, int i) {
    return p >> (8 * i) & 0xFF;
}

bool IsWhite(const Color& c) {
    return c == Color::White;
}

// Rejects rectangles that reach outside an image; Graphics never passes such, direct callers might.
bool Inside(const Rect& r, int w, int h) {
    return r.x >= 0 && r.y >= 0 && r.width >= 0 && r.height >= 0 && r.x + r.width <= w && r.y + r.height <= h;
}

} // namespace

void MemoryImage::Blt(Image& srcImage, int x, int y, const Rect& srcRect, const Color& tint, int drawMode) {
    auto* src = srcImage.AsMemoryImage();
    if (src == nullptr || !Inside(srcRect, src->width, src->height) ||
        !Inside(Rect(x, y, srcRect.width, srcRect.height), width, height) || !src->HasReadablePixels() ||
        GetBits() == nullptr) {
        return;
    }
    if (drawMode == DRAWMODE_NORMAL) {
        NormalBlt(*src, x, y, srcRect, tint);
    } else if (drawMode == DRAWMODE_ADDITIVE) {
        AdditiveBlt(*src, x, y, srcRect, tint);
    } else {
        return;
    }
    BitsChanged();
}

void MemoryImage::NormalBlt(MemoryImage& src, int x, int y, const Rect& sr, const Color& tint) {
    CommitBits();
    const bool white = IsWhite(tint);
    uint32_t* dst = GetBits();
    std::vector<uint32_t> scratch;
    if (!hasTransparency && !hasAlpha && white) {
        const uint8_t* runs = src.GetRLAlphaData();
        for (int row = 0; row < sr.height; ++row) {
            const uint32_t* s = src.ReadRow(sr.x, sr.y + row, sr.width, scratch);
            const uint8_t* rl = runs + size_t(sr.y + row) * src.width + sr.x;
            uint32_t* d = dst + size_t(y + row) * width + x;
            for (int i = 0; i < sr.width;) {
                const int run = std::min<int>(rl[i], sr.width - i);
                const uint32_t a = Alpha(s[i]);
                if (a == 255) {
                    std::copy(s + i, s + i + run, d + i);
                } else if (a != 0) {
                    for (int k = i; k < i + run; ++k) {
                        const uint32_t p = s[k], q = d[k], pa = Alpha(p), inv = 256 - pa;
                        d[k] = Blend8Red(Chan(q, 0), inv, Chan(p, 0), pa) |
                               Blend8(Chan(q, 1), inv, Chan(p, 1), pa) << 8 |
                               Blend8(Chan(q, 2), inv, Chan(p, 2), pa) << 16 | 0xFF000000u;
                    }
                }
                i += run;
            }
        }
        return;
    }
    const uint32_t ta = uint32_t(tint.alpha) & 0xFF;
    const uint32_t m[3] = {(uint32_t(tint.red) & 0xFF) * ta / 255, (uint32_t(tint.green) & 0xFF) * ta / 255,
                           (uint32_t(tint.blue) & 0xFF) * ta / 255};
    for (int row = 0; row < sr.height; ++row) {
        const uint32_t* s = src.ReadRow(sr.x, sr.y + row, sr.width, scratch);
        uint32_t* d = dst + size_t(y + row) * width + x;
        for (int i = 0; i < sr.width; ++i) {
            const uint32_t p = s[i];
            const uint32_t a = white ? Alpha(p) : Alpha(p) * ta / 255;
            if (a == 0) {
                continue;
            }
            const uint32_t q = d[i], da = Alpha(q);
            const uint32_t n = da + (255 - da) * a / 255;
            const uint32_t k = a * 255 / n, inv = 256 - k;
            uint32_t out = n << 24;
            if (white) {
                out |= Blend8Red(Chan(q, 0), inv, Chan(p, 0), k) |
                       Blend8(Chan(q, 1), inv, Chan(p, 1), k) << 8 |
                       Blend8(Chan(q, 2), inv, Chan(p, 2), k) << 16;
            } else {
                out |= (Chan(p, 0) * k * m[0] >> 16) + (Chan(q, 0) * inv >> 8);
                out |= ((Chan(p, 1) * k * m[1] + 256 * Chan(q, 1) * inv) >> 16) << 8;
                out |= ((Chan(p, 2) * k * m[2] + 256 * Chan(q, 2) * inv) >> 16) << 16;
            }
            d[i] = out;
        }
    }
}

void MemoryImage::AdditiveBlt(MemoryImage& src, int x, int y, const Rect& sr, const Color& tint) {
    const auto& clamp = ClampTable();
    const bool white = IsWhite(tint);
    const uint32_t ta = uint32_t(tint.alpha) & 0xFF;
    const uint32_t m[3] = {(uint32_t(tint.red) & 0xFF) * ta / 255, (uint32_t(tint.green) & 0xFF) * ta / 255,
                           (uint32_t(tint.blue) & 0xFF) * ta / 255};
    uint32_t* dst = GetBits();
    std::vector<uint32_t> scratch;
    for (int row = 0; row < sr.height; ++row) {
        const uint32_t* s = src.ReadRow(sr.x, sr.y + row, sr.width, scratch);
        uint32_t* d = dst + size_t(y + row) * width + x;
        for (int i = 0; i < sr.width; ++i) {
            const uint32_t p = s[i], q = d[i];
            uint32_t out = q & 0xFF000000u;
            for (int c = 0; c < 3; ++c) {
                const uint32_t add = white ? Chan(p, c) : Chan(p, c) * m[c] >> 8;
                out |= uint32_t(clamp[Chan(q, c) + add]) << (8 * c);
            }
            d[i] = out;
        }
    }
}

namespace {

// One source column's share of the horizontal pass: weight w1 into cell c1, w2 into cell c2.
struct ColumnShare {
    int c1 = 0, c2 = 0;
    int32_t w1 = 0, w2 = 0;
    float f1 = float(w1), f2 = float(w2); // the same weights, converted once
};

// Accumulators of one cell: red, green, blue, alpha. They hold whole numbers below 2^24 (at most
// 255 * 257 after the first pass, times at most 256 after the second), which floats represent
// exactly, so float arithmetic in any order gives the integer results while vectorising without
// 32-bit integer multiplies.
#if defined(__SSE2__)
struct Cell {
    __m128 v;
};

inline Cell ZeroCell() {
    return {_mm_setzero_ps()};
}
inline Cell Channels(uint32_t p) {
    const __m128i zero = _mm_setzero_si128();
    return {_mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p)), zero), zero))};
}
inline Cell Weighted(Cell c, float w) {
    return {_mm_mul_ps(c.v, _mm_set1_ps(w))};
}
inline Cell Sum(Cell a, Cell b) {
    return {_mm_add_ps(a.v, b.v)};
}
// The finished cell as a pixel: each accumulator divided by 2^16, negative sums (weights of an
// area narrower than a pixel) as 0, and at most 255.
inline __m128i FinishLanes(__m128 c) {
    return _mm_srli_epi32(_mm_cvttps_epi32(_mm_max_ps(c, _mm_setzero_ps())), 16);
}
inline uint32_t Finish(Cell c) {
    const __m128i v = _mm_packs_epi32(FinishLanes(c.v), FinishLanes(c.v));
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
}
// Four cells a * wa + b * wb finished at once.
inline void FinishMixed4(const Cell* a, const Cell* b, float wa, float wb, uint32_t* out) {
    const __m128 fa = _mm_set1_ps(wa), fb = _mm_set1_ps(wb);
    __m128i v[4];
    for (int i = 0; i < 4; ++i) {
        v[i] = FinishLanes(_mm_add_ps(_mm_mul_ps(a[i].v, fa), _mm_mul_ps(b[i].v, fb)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_packus_epi16(_mm_packs_epi32(v[0], v[1]), _mm_packs_epi32(v[2], v[3])));
}
#else
struct Cell {
    float c[4];
};

inline Cell ZeroCell() {
    return Cell{};
}
inline Cell Channels(uint32_t p) {
    return Cell{{float(Chan(p, 0)), float(Chan(p, 1)), float(Chan(p, 2)), float(Chan(p, 3))}};
}
inline Cell Weighted(Cell v, float w) {
    for (float& c : v.c) {
        c *= w;
    }
    return v;
}
inline Cell Sum(Cell a, Cell b) {
    for (int i = 0; i < 4; ++i) {
        a.c[i] += b.c[i];
    }
    return a;
}
inline uint32_t Finish(Cell c) {
    uint32_t p = 0;
    for (int i = 0; i < 4; ++i) {
        p |= std::min(uint32_t(std::max(c.c[i], 0.0f)) >> 16, 255u) << (8 * i);
    }
    return p;
}
#endif

// The horizontal pass for one source row of the area at a time, into W + 4 cells; destination
// column j is cell j + 1. The weights depend only on the column, so they are worked out once.
class HorizontalPass {
public:
    HorizontalPass(MemoryImage& src, const StretchArea& a, int W, const FRect& f)
        : src(src), area(a), stride(size_t(W) + 4), shrinking(W <= f.width) {
        if (shrinking) {
            const double s = W / f.width;
            shares.resize(size_t(a.cols));
            for (int i = 0; i < a.cols; ++i) {
                const double L = i * s + (a.x0 - f.x) * s + 1;
                const double R = L + s;
                const int cl = int(L), cr = int(R);
                shares[i] = cl == cr ? ColumnShare{cl, cr, int32_t(s * 257), 0}
                                     : ColumnShare{cl, cr, int32_t((cr - L) * 257), int32_t((R - cr) * 257)};
            }
            firstCol = a.x0;
            lastCol = a.x0 + a.cols - 1;
            return;
        }
        const double step = W > 1 ? (f.width - 1) / (W - 1) : 0;
        lastCol = a.x0 + a.cols - 1;
        // An area narrower than one column gives a negative step, which can reach back to the
        // column before x0; the rows are read from the leftmost column any tap uses.
        firstCol = a.x0;
        shares.resize(size_t(W) + 1);
        for (int j = 1; j <= W; ++j) {
            const double p = (j - 1) * step + f.x;
            const int xi = std::clamp(int(p), 0, lastCol);
            const int32_t w = int32_t((1 - (p - xi)) * 257);
            shares[j] = {xi, xi >= lastCol ? xi : xi + 1, w, 257 - w};
            firstCol = std::min(firstCol, xi);
        }
        for (int j = 1; j <= W; ++j) {
            shares[j].c1 -= firstCol;
            shares[j].c2 -= firstCol;
        }
#if defined(__SSE2__)
        PrepareLanes(W);
#endif
    }

    size_t Stride() const {
        return stride;
    }

#if defined(__SSE2__)
    // Whether Lanes applies: an enlarging pass whose weights all lie in [0, 257].
    bool HasLanes() const {
        return !lanes.empty();
    }

    // Row r of the enlarging pass in 16-bit lanes, red, green, blue and alpha of destination column j
    // at 4 * (j - 1), each sum minus 32768. The sums are the cells' whole numbers, at most 255 * 257.
    void Lanes(int r, int16_t* out) {
        const int count = lastCol - firstCol + 1;
        const uint32_t* line = src.ReadRow(firstCol, area.y0 + r, count, scratch);
        // Each column reads its two taps as one pair; the last column's second tap has weight 0.
        padded.assign(line, line + count);
        padded.push_back(0);
        const __m128i zero = _mm_setzero_si128(), bias = _mm_set1_epi16(short(0x8000));
        // Locals, so the stores below cannot make the compiler read the members again.
        const uint32_t* pixels = padded.data();
        const ColumnShare* share = shares.data();
        const TapWeights* weight = lanes.data();
        auto taps = [&](size_t j) {
            const __m128i pair = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels + share[j].c1));
            return _mm_mullo_epi16(_mm_unpacklo_epi8(pair, zero), weight[j].v);
        };
        const size_t W = stride - 4;
        size_t j = 1;
        for (; j + 1 <= W; j += 2) {
            const __m128i x = taps(j), y = taps(j + 1);
            const __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(x, y), _mm_unpackhi_epi64(x, y));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * (j - 1)), _mm_xor_si128(sum, bias));
        }
        if (j == W) {
            const __m128i x = taps(j);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 4 * (j - 1)),
                             _mm_xor_si128(_mm_add_epi16(x, _mm_srli_si128(x, 8)), bias));
        }
    }
#endif

    void Row(int r, Cell* cells) {
        const int count = lastCol - firstCol + 1;
        const uint32_t* line = src.ReadRow(firstCol, area.y0 + r, count, scratch);
        if (shrinking) {
            std::fill(cells, cells + stride, ZeroCell());
            for (int i = 0; i < area.cols; ++i) {
                const Cell v = Channels(line[i]);
                cells[shares[i].c1] = Sum(cells[shares[i].c1], Weighted(v, shares[i].f1));
                if (shares[i].w2 != 0) {
                    cells[shares[i].c2] = Sum(cells[shares[i].c2], Weighted(v, shares[i].f2));
                }
            }
            return;
        }
        channels.resize(size_t(count));
        for (int i = 0; i < count; ++i) {
            channels[i] = Channels(line[i]);
        }
        cells[0] = ZeroCell();
        const size_t W = stride - 4;
        for (size_t j = 1; j <= W; ++j) {
            cells[j] = Sum(Weighted(channels[shares[j].c1], shares[j].f1),
                           Weighted(channels[shares[j].c2], shares[j].f2));
        }
        std::fill(cells + W + 1, cells + stride, ZeroCell());
    }

private:
    MemoryImage& src;
    StretchArea area;
    size_t stride;
    bool shrinking;
    int firstCol = 0, lastCol = 0;
    std::vector<ColumnShare> shares;
    std::vector<uint32_t> scratch;
    std::vector<Cell> channels;
#if defined(__SSE2__)
    // Per destination column the weights of its two taps, four lanes each; empty when a weight lies
    // outside [0, 257], which 16 bits cannot take.
    struct TapWeights {
        __m128i v;
    };
    std::vector<TapWeights> lanes;
    std::vector<uint32_t> padded;

    void PrepareLanes(int W) {
        std::vector<TapWeights> weights(size_t(W) + 1);
        for (int j = 1; j <= W; ++j) {
            int32_t w1 = shares[j].w1, w2 = shares[j].w2;
            if (shares[j].c1 == shares[j].c2) {
                // Both taps on one column: the cells hold c * 257 whatever the split.
                if (w1 < -32768 || w1 > 32768) {
                    return;
                }
                w1 = 257;
                w2 = 0;
            } else if (w1 < 0 || w1 > 257 || w2 < 0 || w2 > 257) {
                return;
            }
            weights[j].v = _mm_set_epi16(short(w2), short(w2), short(w2), short(w2), short(w1), short(w1),
                                         short(w1), short(w1));
        }
        lanes = std::move(weights);
    }
#endif
};

// k = floor(a * 255 / (A + a)) for every destination alpha A and source alpha a.
const std::array<uint8_t, 65536>& StretchWeights() {
    static const std::array<uint8_t, 65536> table = [] {
        std::array<uint8_t, 65536> t{};
        for (uint32_t da = 0; da < 256; ++da) {
            for (uint32_t a = 1; a < 256; ++a) {
                t[da << 8 | a] = uint8_t(a * 255 / (da + a));
            }
        }
        return t;
    }();
    return table;
}

// Composites one row of stretched pixels (colour and alpha before compositing) onto `d`.
void CompositeRow(const uint32_t* pixels, uint32_t* d, int w) {
    const auto& weights = StretchWeights();
    for (int j = 0; j < w; ++j) {
        const uint32_t p = pixels[j];
        const uint32_t a = Alpha(p);
        if (a == 0) {
            continue;
        }
        const uint32_t q = d[j], da = Alpha(q);
        const uint32_t k = weights[da << 8 | a], inv = 256 - k;
        uint32_t out = (da + (255 - da) * a / 255) << 24;
        for (int c = 0; c < 3; ++c) {
            out |= ((Chan(q, c) * inv >> 8) + (k * Chan(p, c) >> 8)) << (8 * c);
        }
        d[j] = out;
    }
}

// The two rows of the first pass a destination row of an enlarging stretch mixes, the first with
// weight w, the second with 256 - w.
struct RowTaps {
    int first, second;
    int32_t w;
};

#if defined(__SSE2__)
// One destination row from two rows of 16-bit lanes: with both sums less 32768, one signed
// multiply-add gives A * w + B * (256 - w) - 2^23 per channel, so its top 16 bits are the result
// less 128. Weights in [0, 256] keep the result at most 255.
void MixLanes(const int16_t* a, const int16_t* b, int32_t w, int W, uint32_t* out) {
    const __m128i weights = _mm_set1_epi32(int(uint32_t(256 - w) << 16 | uint32_t(w)));
    const __m128i flip = _mm_set1_epi8(char(0x80));
    auto mixed = [&](__m128i x, __m128i y) {
        return _mm_packs_epi32(_mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(x, y), weights), 16),
                               _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(x, y), weights), 16));
    };
    int j = 0;
    for (; j + 4 <= W; j += 4) {
        const __m128i* x = reinterpret_cast<const __m128i*>(a + 4 * j);
        const __m128i* y = reinterpret_cast<const __m128i*>(b + 4 * j);
        const __m128i lo = mixed(_mm_loadu_si128(x), _mm_loadu_si128(y));
        const __m128i hi = mixed(_mm_loadu_si128(x + 1), _mm_loadu_si128(y + 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_xor_si128(_mm_packs_epi16(lo, hi), flip));
    }
    for (; j < W; ++j) {
        uint32_t p = 0;
        for (int c = 0; c < 4; ++c) {
            const int32_t v = (a[4 * j + c] + 32768) * w + (b[4 * j + c] + 32768) * (256 - w);
            p |= uint32_t(v >> 16) << (8 * c);
        }
        out[j] = p;
    }
}
#endif

} // namespace

bool FindStretchArea(const MemoryImage& src, const FRect& f, StretchArea& a) {
    a.x0 = int(std::floor(f.x));
    a.y0 = int(std::floor(f.y));
    a.cols = std::min(int(std::ceil((f.x - a.x0) + f.width)), src.GetWidth() - a.x0);
    a.rows = std::min(int(std::ceil((f.y - a.y0) + f.height)), src.GetHeight() - a.y0);
    return a.x0 >= 0 && a.y0 >= 0 && a.cols >= 1 && a.rows >= 1;
}

bool FilterStretch(MemoryImage& src, int W, int H, const FRect& f,
                   const std::function<void(int row, const uint32_t* pixels)>& emit) {
    StretchArea area;
    if (!FindStretchArea(src, f, area) || (!src.HasBits() && !src.HasPalette() && src.GetBits() == nullptr)) {
        return false;
    }
    HorizontalPass across(src, area, W, f);
    const size_t stride = across.Stride();
    std::vector<uint32_t> out(static_cast<size_t>(W));
    auto finish = [&](int i, const Cell* cells) {
        for (int j = 0; j < W; ++j) {
            out[j] = Finish(cells[j + 1]);
        }
        emit(i, out.data());
    };
    std::vector<Cell> first(stride);
    if (H <= f.height) {
        // Shrinking: every source row adds into one or two destination rows (row i is cell row i + 1).
        const double s = H / f.height;
        std::vector<Cell> rows(size_t(H + 4) * stride, ZeroCell());
        auto addRow = [&](int to, int32_t weight) {
            Cell* o = rows.data() + size_t(to) * stride;
            for (size_t k = 0; k < stride; ++k) {
                o[k] = Sum(o[k], Weighted(first[k], float(weight)));
            }
        };
        for (int r = 0; r < area.rows; ++r) {
            across.Row(r, first.data());
            const double T = r * s + (area.y0 - f.y) * s + 1;
            const double B = T + s;
            const int rt = int(std::floor(T)), rb = int(std::floor(B));
            if (rt == rb) {
                addRow(rt, int32_t(s * 256));
            } else {
                addRow(rt, int32_t((rb - T) * 256));
                addRow(rb, int32_t((B - rb) * 256));
            }
        }
        for (int i = 0; i < H; ++i) {
            finish(i, rows.data() + size_t(i + 1) * stride);
        }
        return true;
    }
    // Enlarging: each destination row mixes two rows of the first pass, kept while later rows use them.
    const double step = H > 1 ? (f.height - 1) / (H - 1) : 0;
    std::vector<RowTaps> taps(static_cast<size_t>(H));
    bool weightsFit = true;
    for (int i = 0; i < H; ++i) {
        const double p = (f.y - area.y0) + i * step;
        const int ri = std::min(int(p), area.rows - 1);
        taps[i] = {ri, ri >= area.rows - 1 ? ri : ri + 1, int32_t((1 - (p - ri)) * 256)};
        weightsFit &= taps[i].w >= 0 && taps[i].w <= 256;
    }
    // Per destination row: fill(row, buffer) for the two rows it needs (unless kept from the row
    // before), mix(a, b, w) into the output, then emit.
    auto mixRows = [&](auto& a, auto& b, auto&& fill, auto&& mix) {
        int aRow = -1, bRow = -1;
        for (int i = 0; i < H; ++i) {
            const RowTaps& t = taps[i];
            if (t.first == bRow) {
                std::swap(a, b);
                std::swap(aRow, bRow);
            }
            if (t.first != aRow) {
                fill(t.first, a.data());
                aRow = t.first;
            }
            if (t.second != bRow) {
                fill(t.second, b.data());
                bRow = t.second;
            }
            mix(a.data(), b.data(), t.w);
            emit(i, out.data());
        }
    };
#if defined(__SSE2__)
    if (weightsFit && across.HasLanes()) {
        std::vector<int16_t> a(size_t(W) * 4), b(size_t(W) * 4);
        mixRows(
            a, b, [&](int r, int16_t* lanes) { across.Lanes(r, lanes); },
            [&](const int16_t* x, const int16_t* y, int32_t w) { MixLanes(x, y, w, W, out.data()); });
        return true;
    }
#endif
    std::vector<Cell> second(stride);
    mixRows(
        first, second, [&](int r, Cell* cells) { across.Row(r, cells); },
        [&](const Cell* x, const Cell* y, int32_t w) {
            int j = 0;
#if defined(__SSE2__)
            for (; j + 4 <= W; j += 4) {
                FinishMixed4(x + j + 1, y + j + 1, float(w), float(256 - w), out.data() + j);
            }
#endif
            for (; j < W; ++j) {
                out[j] = Finish(Sum(Weighted(x[j + 1], float(w)), Weighted(y[j + 1], float(256 - w))));
            }
        });
    return true;
}

std::vector<int> NearestIndices(int size, double start, double extent, int first, int count) {
    std::vector<int> index(size_t(std::max(size, 0)));
    for (int i = 0; i < size; ++i) {
        const int at = int(std::floor(start + (i + 0.5) * extent / size));
        index[i] = std::clamp(at, first, first + count - 1);
    }
    return index;
}

void MemoryImage::StretchBlt(Image& srcImage, const Rect& dr, const FRect& f, const Color&, int, bool fast) {
    auto* src = srcImage.AsMemoryImage();
    if (src == nullptr || dr.width < 1 || dr.height < 1 || !Inside(dr, width, height)) {
        return;
    }
    uint32_t* dst = GetBits();
    if (dst == nullptr) {
        return;
    }
    auto composite = [&](int row, const uint32_t* pixels) {
        CompositeRow(pixels, dst + size_t(dr.y + row) * width + dr.x, dr.width);
    };
    bool drawn = false;
    if (!fast) {
        drawn = FilterStretch(*src, dr.width, dr.height, f, composite);
    } else {
        StretchArea area;
        if (FindStretchArea(*src, f, area) && src->HasReadablePixels()) {
            // The nearest source pixel composited as a filtered one is.
            const std::vector<int> xs = NearestIndices(dr.width, f.x, f.width, area.x0, area.cols);
            const std::vector<int> ys = NearestIndices(dr.height, f.y, f.height, area.y0, area.rows);
            std::vector<uint32_t> scratch, row(size_t(dr.width));
            for (int i = 0; i < dr.height; ++i) {
                const uint32_t* line = src->ReadRow(area.x0, ys[i], area.cols, scratch);
                for (int j = 0; j < dr.width; ++j) {
                    row[j] = line[xs[j] - area.x0];
                }
                composite(i, row.data());
            }
            drawn = true;
        }
    }
    if (drawn) {
        BitsChanged();
    }
}

} // namespace Kivo
