/*
 * Paints pictures in software on a grid of float pixels. Outlines are functions giving a signed
 * distance, negative inside, which Shape and Glow sample at pixel centres and turn into coverage;
 * lines, spheres and shadows build on Shape. The pixels in px hold colour premultiplied by alpha:
 * Set, Blend, Add and the drawing calls write that form, while Get and Pixels divide alpha out
 * again. The clip rectangle limits Shape and Glow, whereas FillRect, text and Draw are bounded by
 * the canvas edges alone. Lettering comes from FreeType, through faces shared by measuring and
 * drawing.
 */
#include "tools/datagen/Canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>

namespace Datagen {

// t is not clamped, so a value outside 0..1 extrapolates past the two colours.
Rgba Mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba Scale(Rgba c, float k) {
    return {std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), c.a};
}

Sdf Circle(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

// Exact on the outline but only approximate elsewhere, as the scaled distance is multiplied by the
// smaller radius. With rx 10 and ry 5, a point 10 beyond the long end gives (2 - 1) * 5 = 5. A
// Ring around it therefore grows wider towards the long ends.
Sdf Ellipse(float cx, float cy, float rx, float ry) {
    return [=](float x, float y) {
        float dx = (x - cx) / rx, dy = (y - cy) / ry;
        float k = std::sqrt(dx * dx + dy * dy);
        return (k - 1.0f) * std::min(rx, ry);
    };
}

Sdf RoundBox(float x, float y, float w, float h, float radius) {
    // The half extents shrink by the radius here and the final subtraction grows the box back,
    // which rounds the corners. The radius must not exceed half the shorter side, or hx or hy
    // turns negative.
    float cx = x + w / 2, cy = y + h / 2, hx = w / 2 - radius, hy = h / 2 - radius;
    return [=](float px, float py) {
        float qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
        float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        // The first term measures outside the inner box, the second is the negative depth inside
        // it, and one of them is zero at every point. A 10 by 10 box at the origin with radius 2
        // has hx = hy = 3, so its corner (0, 0) gives hypot(2, 2) - 2 = 0.83 and is cut off.
        return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}

Sdf Capsule(float x0, float y0, float x1, float y1, float r) {
    return [=](float px, float py) {
        float dx = x1 - x0, dy = y1 - y0;
        float len2 = dx * dx + dy * dy;
        // t is the nearest position along the segment, held to its ends, which makes the caps
        // round. Equal end points give t = 0, hence a circle.
        float t = len2 > 0 ? std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0f, 1.0f) : 0.0f;
        return std::hypot(px - (x0 + t * dx), py - (y0 + t * dy)) - r;
    };
}

Sdf Polygon(std::vector<std::pair<float, float>> pts) {
    return [pts](float px, float py) {
        float d = 1e9f;
        bool inside = false;
        // j trails i and starts at the last point, so the outline closes by itself. With no points
        // the loop does not run and everything counts as outside.
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            auto [xi, yi] = pts[i];
            auto [xj, yj] = pts[j];
            float ex = xj - xi, ey = yj - yi;
            float len2 = ex * ex + ey * ey;
            float t = len2 > 0 ? std::clamp(((px - xi) * ex + (py - yi) * ey) / len2, 0.0f, 1.0f) : 0.0f;
            d = std::min(d, std::hypot(px - (xi + t * ex), py - (yi + t * ey)));
            // Even-odd test: each edge crossed by a ray towards larger x flips the state. The
            // first condition also guarantees yj != yi, so the division cannot be by zero.
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
                inside = !inside;
        }
        return inside ? -d : d;
    };
}

Sdf Ring(Sdf shape, float halfWidth) {
    return [=](float x, float y) { return std::fabs(shape(x, y)) - halfWidth; };
}

Sdf Union(Sdf a, Sdf b) {
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

// Negating b turns it inside out; a point must then be inside a and outside b to stay negative.
Sdf Subtract(Sdf a, Sdf b) {
    return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

Canvas::Canvas(int w, int h) : width(w), height(h), px(size_t(w) * size_t(h)) {
    NoClip();
}

// Replaces the previous rectangle rather than narrowing it, and trims the new one to the canvas.
// An area wholly outside leaves the loops in Shape and Glow nothing to visit.
void Canvas::Clip(int x, int y, int w, int h) {
    clipX0 = std::max(0, x);
    clipY0 = std::max(0, y);
    clipX1 = std::min(width, x + w);
    clipY1 = std::min(height, y + h);
}

void Canvas::NoClip() {
    clipX0 = clipY0 = 0;
    clipX1 = width;
    clipY1 = height;
}

Rgba Canvas::Get(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return {};
    Rgba p = px[size_t(y) * size_t(width) + size_t(x)];
    // Guards the division below, as a fully transparent pixel has no colour to recover.
    if (p.a <= 0)
        return {};
    return {p.r / p.a, p.g / p.a, p.b / p.a, p.a};
}

// Overwrites the pixel, alpha included, where Blend would lay the colour over it.
void Canvas::Set(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    px[size_t(y) * size_t(width) + size_t(x)] = {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
}

void Canvas::Blend(int x, int y, Rgba c, float coverage) {
    if (x < 0 || y < 0 || x >= width || y >= height || coverage <= 0)
        return;
    Rgba& d = px[size_t(y) * size_t(width) + size_t(x)];
    // c comes in with straight alpha, so it is premultiplied here. d already is, and only fades by
    // 1 - a: half-covered opaque white over opaque black gives 0.5 with alpha 1.
    float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
    d.r = c.r * a + d.r * (1 - a);
    d.g = c.g * a + d.g * (1 - a);
    d.b = c.b * a + d.b * (1 - a);
    d.a = a + d.a * (1 - a);
}

// Adds light instead of covering, so what lies beneath brightens and never fades. Alpha rises too,
// which lets a glow show on an empty canvas.
void Canvas::Add(int x, int y, Rgba c, float coverage) {
    if (x < 0 || y < 0 || x >= width || y >= height || coverage <= 0)
        return;
    Rgba& d = px[size_t(y) * size_t(width) + size_t(x)];
    float a = c.a * coverage;
    d.r = std::min(1.0f, d.r + c.r * a);
    d.g = std::min(1.0f, d.g + c.g * a);
    d.b = std::min(1.0f, d.b + c.b * a);
    d.a = std::min(1.0f, d.a + a);
    // Premultiplied colour may not exceed alpha. This has to follow the alpha update, since it
    // compares against the new value.
    d.r = std::min(d.r, d.a);
    d.g = std::min(d.g, d.a);
    d.b = std::min(d.b, d.a);
}

void Canvas::Fill(Rgba c) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            Set(x, y, c);
}

void Canvas::FillRect(int x, int y, int w, int h, Rgba c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            Blend(i, j, c);
}

void Canvas::Shape(const Sdf& sdf, const Shader& shader, float feather) {
    for (int y = clipY0; y < clipY1; ++y)
        for (int x = clipX0; x < clipX1; ++x) {
            float d = sdf(float(x) + 0.5f, float(y) + 0.5f);
            // Coverage ramps across a band feather wide, centred on the outline. With feather 1, a
            // distance of 0 gives 0.5, -0.5 gives 1 and 0.5 gives 0. Feather must be above zero.
            float cov = std::clamp(0.5f - d / feather, 0.0f, 1.0f);
            if (cov > 0)
                Blend(x, y, shader(float(x) + 0.5f, float(y) + 0.5f), cov);
        }
}

void Canvas::Shape(const Sdf& sdf, Rgba c, float feather) {
    Shape(
        sdf, [c](float, float) { return c; }, feather);
}

void Canvas::Glow(const Sdf& sdf, Rgba c, float radius) {
    for (int y = clipY0; y < clipY1; ++y)
        for (int x = clipX0; x < clipX1; ++x) {
            float d = sdf(float(x) + 0.5f, float(y) + 0.5f);
            // Full strength inside, then a Gaussian fall: about 0.37 at one radius from the edge.
            // The cut-off below ends it near 2.5 radii.
            float k = d <= 0 ? 1.0f : std::exp(-(d * d) / (radius * radius));
            if (k > 0.002f)
                Add(x, y, c, k);
        }
}

void Canvas::Shadow(const Sdf& sdf, float dx, float dy, float blur, float opacity) {
    // A separate canvas keeps the blur from smearing what is already painted. Call this before
    // painting the shape itself, or the shadow lands on top. The result goes through Draw, so the
    // clip rectangle does not hold it back.
    Canvas shade(width, height);
    shade.Shape([&](float x, float y) { return sdf(x - dx, y - dy); }, Rgba{0, 0, 0, opacity});
    shade.Blur(blur);
    Draw(shade, 0, 0);
}

void Canvas::Line(float x0, float y0, float x1, float y1, float w, Rgba c) {
    // The round caps reach w / 2 beyond both end points.
    Shape(Capsule(x0, y0, x1, y1, w / 2), c);
}

void Canvas::Sphere(float cx, float cy, float r, Rgba base, float gloss) {
    // Nearly a unit vector, pointing up and left towards the light and out at the viewer; y grows
    // downwards.
    const float lx = -0.45f, ly = -0.6f, lz = 0.66f;
    Shape(Circle(cx, cy, r), [=](float x, float y) {
        float nx = (x - cx) / r, ny = (y - cy) / r;
        // Edge pixels with partial coverage have centres just beyond r; the clamp keeps the square
        // root below from going negative.
        float n2 = std::min(1.0f, nx * nx + ny * ny);
        float nz = std::sqrt(1.0f - n2);
        float diffuse = std::max(0.0f, nx * lx + ny * ly + nz * lz);
        // Specular: reflection of the light towards the viewer.
        float rz = 2.0f * (nx * lx + ny * ly + nz * lz) * nz - lz;
        float spec = std::pow(std::max(0.0f, rz), 28.0f) * gloss;
        float rim = std::pow(1.0f - nz, 3.0f);
        // A soft bounce light from below keeps the dark side coloured rather than black.
        float bounce = std::max(0.0f, ny) * 0.25f;
        // May pass 1 where the surface faces the light; the sums at the end clamp it. At the
        // centre diffuse is 0.66, so k = 0.22 + 0.561 = 0.78.
        float k = 0.22f + 0.85f * diffuse + bounce;
        Rgba c = {base.r * k, base.g * k, base.b * k, 1.0f};
        c = Mix(c,
                Rgba{std::min(1.0f, base.r * 0.5f + 0.6f), std::min(1.0f, base.g * 0.5f + 0.6f),
                     std::min(1.0f, base.b * 0.5f + 0.6f), 1.0f},
                rim * 0.55f);
        // A wide, soft highlight centred at (-0.38, -0.45) of the radius, added to the tight
        // specular spot.
        float hx = nx + 0.38f, hy = ny + 0.45f;
        float soft = std::exp(-(hx * hx + hy * hy) * 9.0f) * 0.35f * gloss;
        c.r = std::min(1.0f, c.r + spec + soft);
        c.g = std::min(1.0f, c.g + spec + soft);
        c.b = std::min(1.0f, c.b + spec + soft);
        c.a = base.a;
        return c;
    });
}

void Canvas::MirrorSphere(float cx, float cy, float r) {
    Shape(Circle(cx, cy, r), [=](float x, float y) {
        float nx = (x - cx) / r, ny = (y - cy) / r;
        float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
        // A reflected studio: bright sky above, dark horizon band, warm floor below.
        float ry = ny * 1.6f - 0.1f;
        // Brightness is picked by height in the reflection: at ny = -0.5, ry is -0.9 and the sky
        // gives 0.975; at ny = 0, ry is -0.1 and the horizon gives 0.225.
        float v;
        if (ry < -0.15f)
            v = 0.75f + 0.25f * std::min(1.0f, -ry);
        else if (ry < 0.25f)
            v = 0.18f + 0.3f * std::fabs(ry - 0.05f);
        else
            v = 0.45f + 0.2f * std::sin(nx * 6.0f);
        float rim = std::pow(1.0f - nz, 2.5f);
        v = v * (1.0f - rim * 0.5f) + rim * 0.35f;
        float hx = nx + 0.35f, hy = ny + 0.42f;
        float spec = std::exp(-(hx * hx + hy * hy) * 30.0f);
        float c = std::min(1.0f, v + spec);
        return Rgba{c * 0.96f, c * 0.98f, std::min(1.0f, c * 1.04f), 1.0f};
    });
}

namespace {

// Lettering in a missing or unreadable face would leave the pictures without their words: throws.
FT_Face LoadFace(const FontFace& font) {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        FT_Init_FreeType(&l);
        return l;
    }();
    // Keyed by the address of the FontFace, so pass the same long-lived object each time. A file
    // that fails to open is not stored and is tried again on the next call.
    static std::map<const FontFace*, FT_Face> faces;
    auto it = faces.find(&font);
    if (it != faces.end())
        return it->second;
    const std::string& file = FontFile(font);
    FT_Face face = nullptr;
    if (FT_New_Face(lib, file.c_str(), 0, &face) != 0)
        throw std::runtime_error("cannot open the font file " + file);
    faces[&font] = face;
    return face;
}

} // namespace

float Canvas::TextWidth(const FontFace& font, float size, const std::string& text) {
    FT_Face face = LoadFace(font);
    // The face is shared and keeps the size of its last user, so it is set on each call. Sizes
    // round to whole pixels.
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::lround(size)));
    float x = 0;
    FT_UInt prev = 0;
    for (unsigned char ch : text) {
        FT_UInt glyph = FT_Get_Char_Index(face, ch);
        // Glyph 0 stands for a character the font lacks; such pairs get no kerning. Kerning and
        // advances come in 64ths of a pixel, so 640 means 10.
        if (prev && glyph) {
            FT_Vector k;
            FT_Get_Kerning(face, prev, glyph, FT_KERNING_DEFAULT, &k);
            x += float(k.x) / 64.0f;
        }
        if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) == 0)
            x += float(face->glyph->advance.x) / 64.0f;
        prev = glyph;
    }
    return x;
}

float Canvas::Text(const FontFace& font, float size, float x, float baseline, const std::string& text,
                   Rgba c) {
    FT_Face face = LoadFace(font);
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::lround(size)));
    // The pen keeps its fraction and is rounded only to place each bitmap, so rounding errors do
    // not pile up along the word.
    float pen = x;
    FT_UInt prev = 0;
    for (unsigned char ch : text) {
        FT_UInt glyph = FT_Get_Char_Index(face, ch);
        if (prev && glyph) {
            FT_Vector k;
            FT_Get_Kerning(face, prev, glyph, FT_KERNING_DEFAULT, &k);
            pen += float(k.x) / 64.0f;
        }
        if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER) != 0)
            continue;
        FT_GlyphSlot g = face->glyph;
        int ox = int(std::lround(pen)) + g->bitmap_left;
        // bitmap_top counts upwards from the baseline while canvas rows count downwards, hence the
        // subtraction.
        int oy = int(std::lround(baseline)) - g->bitmap_top;
        for (unsigned row = 0; row < g->bitmap.rows; ++row)
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                // One byte of coverage per pixel. The glyph slot is reused by the next load, so
                // the bitmap must be blended before the loop goes on.
                float cov = g->bitmap.buffer[row * unsigned(g->bitmap.pitch) + col] / 255.0f;
                Blend(ox + int(col), oy + int(row), c, cov);
            }
        pen += float(g->advance.x) / 64.0f;
        prev = glyph;
    }
    return pen - x;
}

void Canvas::TextCentred(const FontFace& font, float size, float cx, float baseline, const std::string& text,
                         Rgba c) {
    Text(font, size, cx - TextWidth(font, size, text) / 2, baseline, text, c);
}

void Canvas::Draw(const Canvas& other, int x, int y, float opacity) {
    for (int j = 0; j < other.height; ++j)
        for (int i = 0; i < other.width; ++i) {
            const Rgba& s = other.px[size_t(j) * size_t(other.width) + size_t(i)];
            int tx = x + i, ty = y + j;
            if (s.a <= 0 || tx < 0 || ty < 0 || tx >= width || ty >= height)
                continue;
            Rgba& d = px[size_t(ty) * size_t(width) + size_t(tx)];
            float a = s.a * opacity;
            // The source is already premultiplied, so it is scaled by opacity alone; multiplying
            // by its alpha again would darken soft edges.
            d.r = s.r * opacity + d.r * (1 - a);
            d.g = s.g * opacity + d.g * (1 - a);
            d.b = s.b * opacity + d.b * (1 - a);
            d.a = a + d.a * (1 - a);
        }
}

void Canvas::DrawScaled(const Canvas& other, float x, float y, float w, float h) {
    for (int ty = std::max(0, int(y)); ty < std::min(height, int(std::ceil(y + h))); ++ty)
        for (int tx = std::max(0, int(x)); tx < std::min(width, int(std::ceil(x + w))); ++tx) {
            // Maps the target pixel's centre into the source, where whole numbers are pixel
            // centres. Shrinking 100 pixels to 50 from x = 0, target pixel 0 gives u = 0.5, an
            // even mix of source pixels 0 and 1. Only four source pixels are read, so shrinking by
            // much more than half skips detail.
            float u = (float(tx) + 0.5f - x) / w * float(other.width) - 0.5f;
            float v = (float(ty) + 0.5f - y) / h * float(other.height) - 0.5f;
            int u0 = int(std::floor(u)), v0 = int(std::floor(v));
            float fu = u - float(u0), fv = v - float(v0);
            Rgba acc;
            for (int k = 0; k < 4; ++k) {
                // Bit 0 of k chooses the column and bit 1 the row. The clamp repeats border
                // pixels, and the four weights add up to 1.
                int su = std::clamp(u0 + (k & 1), 0, other.width - 1);
                int sv = std::clamp(v0 + (k >> 1), 0, other.height - 1);
                float wgt = ((k & 1) ? fu : 1 - fu) * ((k >> 1) ? fv : 1 - fv);
                const Rgba& s = other.px[size_t(sv) * size_t(other.width) + size_t(su)];
                acc.r += s.r * wgt;
                acc.g += s.g * wgt;
                acc.b += s.b * wgt;
                acc.a += s.a * wgt;
            }
            Rgba& d = px[size_t(ty) * size_t(width) + size_t(tx)];
            d.r = acc.r + d.r * (1 - acc.a);
            d.g = acc.g + d.g * (1 - acc.a);
            d.b = acc.b + d.b * (1 - acc.a);
            d.a = acc.a + d.a * (1 - acc.a);
        }
}

void Canvas::Blur(float radius) {
    // Three box passes in each direction approximate a Gaussian.
    int r = std::max(1, int(radius / 1.7f));
    // Rows are averaged from px into tmp, then columns from tmp back into px, because averaging in
    // place would read pixels already blurred. A radius of 5 gives r = 2, a box of 5 pixels; even
    // a radius of 0 blurs with r = 1.
    std::vector<Rgba> tmp(px.size());
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                Rgba acc;
                for (int k = -r; k <= r; ++k) {
                    // Clamping repeats the border pixel, so edges do not fade. Averaging
                    // premultiplied values keeps empty neighbours from tinting the result.
                    const Rgba& s = px[size_t(y) * size_t(width) + size_t(std::clamp(x + k, 0, width - 1))];
                    acc.r += s.r, acc.g += s.g, acc.b += s.b, acc.a += s.a;
                }
                float n = float(2 * r + 1);
                tmp[size_t(y) * size_t(width) + size_t(x)] = {acc.r / n, acc.g / n, acc.b / n, acc.a / n};
            }
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                Rgba acc;
                for (int k = -r; k <= r; ++k) {
                    const Rgba& s = tmp[size_t(std::clamp(y + k, 0, height - 1)) * size_t(width) + size_t(x)];
                    acc.r += s.r, acc.g += s.g, acc.b += s.b, acc.a += s.a;
                }
                float n = float(2 * r + 1);
                px[size_t(y) * size_t(width) + size_t(x)] = {acc.r / n, acc.g / n, acc.b / n, acc.a / n};
            }
    }
}

void Canvas::MaskWith(const Canvas& mask) {
    // Pixels are paired by index, not by position, so both canvases need the same width. Scaling
    // all four channels keeps the colour premultiplied.
    for (size_t i = 0; i < px.size() && i < mask.px.size(); ++i) {
        float k = mask.px[i].a;
        px[i].r *= k;
        px[i].g *= k;
        px[i].b *= k;
        px[i].a *= k;
    }
}

std::vector<uint32_t> Canvas::Pixels() const {
    std::vector<uint32_t> out(px.size());
    for (size_t i = 0; i < px.size(); ++i) {
        const Rgba& p = px[i];
        uint32_t a = uint32_t(std::lround(std::clamp(p.a, 0.0f, 1.0f) * 255.0f));
        // Alpha that rounds to zero writes an empty pixel, which also avoids dividing by zero in
        // ch.
        if (a == 0) {
            out[i] = 0;
            continue;
        }
        auto ch = [&](float v) { return uint32_t(std::lround(std::clamp(v / p.a, 0.0f, 1.0f) * 255.0f)); };
        // Packs straight, not premultiplied, colour with red in the lowest byte and alpha in the
        // highest. A stored red of 0.25 at alpha 0.5 becomes 0.5, written as 128.
        out[i] = ch(p.r) | ch(p.g) << 8 | ch(p.b) << 16 | a << 24;
    }
    return out;
}

// Value noise in 0..1: each whole-number grid point hashes to a fixed value, and points between
// blend their four corners. The same seed and position repeat the same result, which keeps
// pictures reproducible.
float Noise2(float x, float y, uint32_t seed) {
    auto hash = [seed](int ix, int iy) {
        uint32_t h = uint32_t(ix) * 374761393u + uint32_t(iy) * 668265263u + seed * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
    };
    // floor, unlike a plain cast, also rounds negative coordinates down, so fx and fy stay within
    // 0..1 there.
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    float fx = x - float(ix), fy = y - float(iy);
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float a = hash(ix, iy), b = hash(ix + 1, iy), c = hash(ix, iy + 1), d = hash(ix + 1, iy + 1);
    return a + (b - a) * sx + (c - a) * sy + (a - b - c + d) * sx * sy;
}

float Fractal(float x, float y, uint32_t seed, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * Noise2(x, y, seed + uint32_t(i) * 97u);
        norm += amp;
        x *= 2.03f;
        y *= 2.03f;
        amp *= 0.5f;
    }
    // Dividing by the summed weights brings the result back to 0..1: four octaves add up to
    // 0.9375. At least one octave is needed, or this is 0 / 0.
    return sum / norm;
}

} // namespace Datagen
