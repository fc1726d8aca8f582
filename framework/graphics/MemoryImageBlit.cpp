// The drawing operations whose destination is a memory image: normal and additive blit and the
// filtered stretch.
#include "framework/graphics/MemoryImage.h"

#include <algorithm>
#include <array>
#include <cmath>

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
    int c1, c2;
    int32_t w1, w2;
};

// Accumulators of one cell: red, green, blue, alpha. They hold whole numbers below 2^24 (at most
// 255 * 257 after the first pass, times at most 256 after the second), which floats represent
// exactly, so float arithmetic gives the integer results while vectorising without 32-bit integer
// multiplies.
using Cell = std::array<float, 4>;

void AddWeighted(Cell& cell, uint32_t p, int32_t w) {
    for (int c = 0; c < 4; ++c) {
        cell[c] += float(Chan(p, c)) * float(w);
    }
}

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

// Composites one finished row of cells (destination column j in cell j + 1) onto `d`.
void CompositeRow(const Cell* cells, uint32_t* d, int w) {
    const auto& weights = StretchWeights();
    for (int j = 0; j < w; ++j) {
        const Cell& cell = cells[j + 1];
        const uint32_t a = uint32_t(cell[3]) >> 16;
        if (a == 0) {
            continue;
        }
        const uint32_t q = d[j], da = Alpha(q);
        const uint32_t k = weights[da << 8 | a], inv = 256 - k;
        uint32_t out = (da + (255 - da) * a / 255) << 24;
        for (int c = 0; c < 3; ++c) {
            out |= ((Chan(q, c) * inv >> 8) + (k * (uint32_t(cell[c]) >> 16) >> 8)) << (8 * c);
        }
        d[j] = out;
    }
}

} // namespace

void MemoryImage::StretchBlt(Image& srcImage, const Rect& dr, const FRect& f, const Color&, int, bool) {
    auto* src = srcImage.AsMemoryImage();
    if (src == nullptr || dr.width < 1 || dr.height < 1 || !Inside(dr, width, height)) {
        return;
    }
    const int W = dr.width, H = dr.height;
    const int x0 = int(std::floor(f.x)), y0 = int(std::floor(f.y));
    // The area touched, kept inside the source so rounding in the caller's arithmetic cannot make
    // it read past the last column or row.
    const int cols = std::min(int(std::ceil((f.x - x0) + f.width)), src->width - x0);
    const int rows = std::min(int(std::ceil((f.y - y0) + f.height)), src->height - y0);
    uint32_t* dst = GetBits();
    if (x0 < 0 || y0 < 0 || cols < 1 || rows < 1 || dst == nullptr || !src->HasReadablePixels()) {
        return;
    }
    const size_t stride = size_t(W) + 4;
    std::vector<uint32_t> scratch;

    // Horizontal pass into rows x (W + 4) cells; destination column j is cell j + 1. The weights
    // depend only on the column, so they are worked out once.
    std::vector<Cell> h1(size_t(rows) * stride, Cell{});
    if (W <= f.width) {
        const double s = W / f.width;
        std::vector<ColumnShare> shares(cols);
        for (int i = 0; i < cols; ++i) {
            const double L = i * s + (x0 - f.x) * s + 1;
            const double R = L + s;
            const int cl = int(L), cr = int(R);
            shares[i] = cl == cr ? ColumnShare{cl, cr, int32_t(s * 257), 0}
                                 : ColumnShare{cl, cr, int32_t((cr - L) * 257), int32_t((R - cr) * 257)};
        }
        for (int r = 0; r < rows; ++r) {
            const uint32_t* line = src->ReadRow(x0, y0 + r, cols, scratch);
            Cell* cells = h1.data() + size_t(r) * stride;
            for (int i = 0; i < cols; ++i) {
                AddWeighted(cells[shares[i].c1], line[i], shares[i].w1);
                if (shares[i].w2 != 0) {
                    AddWeighted(cells[shares[i].c2], line[i], shares[i].w2);
                }
            }
        }
    } else {
        const double step = W > 1 ? (f.width - 1) / (W - 1) : 0;
        const int lastCol = x0 + cols - 1;
        // An area narrower than one column gives a negative step, which can reach back to the
        // column before x0; the rows are read from the leftmost column any tap uses.
        int firstCol = x0;
        std::vector<ColumnShare> taps(W + 1);
        for (int j = 1; j <= W; ++j) {
            const double p = (j - 1) * step + f.x;
            const int xi = std::clamp(int(p), 0, lastCol);
            const int32_t w = int32_t((1 - (p - xi)) * 257);
            taps[j] = {xi, xi >= lastCol ? xi : xi + 1, w, 257 - w};
            firstCol = std::min(firstCol, xi);
        }
        for (int j = 1; j <= W; ++j) {
            taps[j].c1 -= firstCol;
            taps[j].c2 -= firstCol;
        }
        for (int r = 0; r < rows; ++r) {
            const uint32_t* line = src->ReadRow(firstCol, y0 + r, lastCol - firstCol + 1, scratch);
            Cell* cells = h1.data() + size_t(r) * stride;
            for (int j = 1; j <= W; ++j) {
                AddWeighted(cells[j], line[taps[j].c1], taps[j].w1);
                AddWeighted(cells[j], line[taps[j].c2], taps[j].w2);
            }
        }
    }

    // Vertical pass; destination row i is cell row i + 1.
    auto addRow = [&](Cell* out, int from, int32_t weight) {
        const Cell* in = h1.data() + size_t(from) * stride;
        const float w = float(weight);
        for (size_t k = 0; k < stride; ++k) {
            for (int c = 0; c < 4; ++c) {
                out[k][c] += in[k][c] * w;
            }
        }
    };
    if (H <= f.height) {
        const double s = H / f.height;
        std::vector<Cell> h2(size_t(H + 4) * stride, Cell{});
        for (int r = 0; r < rows; ++r) {
            const double T = r * s + (y0 - f.y) * s + 1;
            const double B = T + s;
            const int rt = int(std::floor(T)), rb = int(std::floor(B));
            if (rt == rb) {
                addRow(h2.data() + size_t(rt) * stride, r, int32_t(s * 256));
            } else {
                addRow(h2.data() + size_t(rt) * stride, r, int32_t((rb - T) * 256));
                addRow(h2.data() + size_t(rb) * stride, r, int32_t((B - rb) * 256));
            }
        }
        for (int i = 0; i < H; ++i) {
            CompositeRow(h2.data() + size_t(i + 1) * stride, dst + size_t(dr.y + i) * width + dr.x, W);
        }
    } else {
        // Enlarging: each destination row mixes two rows of the first pass, so it is made and
        // composited one row at a time.
        const double step = H > 1 ? (f.height - 1) / (H - 1) : 0;
        std::vector<Cell> row(stride);
        for (int i = 1; i <= H; ++i) {
            const double p = (f.y - y0) + (i - 1) * step;
            const int ri = std::min(int(p), rows - 1);
            const int32_t w = int32_t((1 - (p - ri)) * 256);
            std::fill(row.begin(), row.end(), Cell{});
            addRow(row.data(), ri, w);
            addRow(row.data(), ri >= rows - 1 ? ri : ri + 1, 256 - w);
            CompositeRow(row.data(), dst + size_t(dr.y + i - 1) * width + dr.x, W);
        }
    }
    BitsChanged();
}

} // namespace Kivo
