#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/datagen/FontFaces.h"

// A painting surface for the generated pictures: float RGBA with premultiplied alpha, shapes drawn
// with anti-aliased edges from distance functions, and conversion to the framework's 32-bit pixels
// (red in bits 0-7, green 8-15, blue 16-23, alpha 24-31, straight alpha).
namespace Datagen {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0; // straight alpha, 0..1
};

inline Rgba Rgb(int r, int g, int b, int a = 255) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}
Rgba Mix(Rgba a, Rgba b, float t);
Rgba Scale(Rgba c, float k); // brightness, alpha kept

// Signed distance (negative inside) of a point from a shape, in pixels.
using Sdf = std::function<float(float x, float y)>;
// The colour of a shape at a point.
using Shader = std::function<Rgba(float x, float y)>;

Sdf Circle(float cx, float cy, float r);
Sdf Ellipse(float cx, float cy, float rx, float ry);
Sdf RoundBox(float x, float y, float w, float h, float radius);
Sdf Capsule(float x0, float y0, float x1, float y1, float r);
Sdf Polygon(std::vector<std::pair<float, float>> points);
Sdf Ring(Sdf shape, float halfWidth); // the outline of a shape
Sdf Union(Sdf a, Sdf b);
Sdf Subtract(Sdf a, Sdf b);

class Canvas {
public:
    Canvas(int width, int height);
    int width, height;

    Rgba Get(int x, int y) const;
    void Set(int x, int y, Rgba c);
    // Composites `c` over the pixel with the given coverage (0..1).
    void Blend(int x, int y, Rgba c, float coverage = 1.0f);
    void Add(int x, int y, Rgba c, float coverage = 1.0f); // additive light

    // Limits Shape and Glow to a rectangle (they are evaluated per pixel, so this saves time).
    void Clip(int x, int y, int w, int h);
    void NoClip();

    void Fill(Rgba c);
    void FillRect(int x, int y, int w, int h, Rgba c);
    void Shape(const Sdf& sdf, const Shader& shader, float feather = 1.0f);
    void Shape(const Sdf& sdf, Rgba c, float feather = 1.0f);
    void Glow(const Sdf& sdf, Rgba c, float radius); // additive soft light around a shape
    // A soft drop shadow of a shape, offset and blurred.
    void Shadow(const Sdf& sdf, float dx, float dy, float blur, float opacity);
    void Line(float x0, float y0, float x1, float y1, float width, Rgba c);

    // A lit sphere in `base` colour with soft highlight, specular spot and rim light.
    void Sphere(float cx, float cy, float r, Rgba base, float gloss = 1.0f);
    void MirrorSphere(float cx, float cy, float r);

    // Text drawn in the face at a pixel size; returns its advance width. Throws std::runtime_error
    // when the face is missing.
    float Text(const FontFace& font, float size, float x, float baseline, const std::string& text, Rgba c);
    static float TextWidth(const FontFace& font, float size, const std::string& text);
    // Text centred on x.
    void TextCentred(const FontFace& font, float size, float cx, float baseline, const std::string& text,
                     Rgba c);

    void Draw(const Canvas& other, int x, int y, float opacity = 1.0f);
    // Draws `other` scaled into the rectangle (bilinear).
    void DrawScaled(const Canvas& other, float x, float y, float w, float h);
    void Blur(float radius);
    // Multiplies every pixel's alpha by a mask's alpha (same size).
    void MaskWith(const Canvas& mask);

    std::vector<uint32_t> Pixels() const;

private:
    std::vector<Rgba> px; // premultiplied
    int clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;
};

// Deterministic smooth value noise in 0..1 and its fractal sum.
float Noise2(float x, float y, uint32_t seed);
float Fractal(float x, float y, uint32_t seed, int octaves);

} // namespace Datagen
