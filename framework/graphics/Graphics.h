#pragma once

#include "framework/graphics/Color.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/Rect.h"

#include <memory>
#include <string>

namespace Kivo {

class Font;

// The drawing state (destination, translation, clip, colour, font, draw mode, colorize flag) that
// turns each drawing request into one clipped call on the destination image. Never touches pixels.
// A copy carries the whole state, so nested drawing can translate or clip without disturbing the
// context it was given.
class Graphics {
public:
    // Draws into `destination`, or into a shared empty image (drawing nothing) when given none.
    explicit Graphics(Image* destination = nullptr);
    Graphics(const Graphics&) = default;
    Graphics& operator=(const Graphics&) = default;
    virtual ~Graphics() = default;

    // A copy on the heap; the caller owns it.
    [[nodiscard]] std::unique_ptr<Graphics> Create() const;

    Image* GetImage() const { return destination; }
    void SetColor(const Color& c) { color = c; }
    const Color& GetColor() const { return color; }
    void SetFont(Font* f) { font = f; }
    Font* GetFont() const { return font; }
    void SetDrawMode(int mode) { drawMode = mode; }
    int GetDrawMode() const { return drawMode; }
    void SetColorizeImages(bool on) { colorizeImages = on; }
    bool GetColorizeImages() const { return colorizeImages; }

    void Translate(int dx, int dy);
    int GetTranslateX() const { return transX; }
    int GetTranslateY() const { return transY; }
    // Shrinks the clip to its intersection with the given rectangle (caller coordinates).
    void ClipRect(int x, int y, int w, int h);
    // The clip in destination coordinates.
    const Rect& GetClipRect() const { return clipRect; }

    void FillRect(int x, int y, int w, int h);
    void FillRect(const Rect& r) { FillRect(r.x, r.y, r.width, r.height); }
    // Outline of w + 1 by h + 1 pixels.
    void DrawRect(int x, int y, int w, int h);
    void DrawRect(const Rect& r) { DrawRect(r.x, r.y, r.width, r.height); }
    void DrawLine(int x1, int y1, int x2, int y2);
    // Scanline fill of a possibly concave polygon; at most MAX_POLY_SPANS spans per call.
    void PolyFill(const Point* vertices, int count);

    // Text through the current font, baseline at y; nothing without a font.
    void DrawString(const std::string& text, int x, int y);
    // Width of the text in the current font, which must be set (0 without one).
    int StringWidth(const std::string& text) const;

    void DrawImage(Image* image, int x, int y);
    // Draws the part `src` of the image; nothing when `src` does not lie inside the image.
    void DrawImage(Image* image, int x, int y, const Rect& src);
    // Stretches the part `src` of the image onto `dest`.
    void DrawImage(Image* image, const Rect& dest, const Rect& src);
    // Rotates the image by `angle` radians about its centre, its unrotated top-left at (x, y).
    void DrawImageRotated(Image* image, int x, int y, double angle);

    static constexpr int MAX_POLY_SPANS = 8192;

private:
    // The colour image draws are tinted with: white (no tint) unless colorize is on.
    Color Tint() const { return colorizeImages ? color : Color::White; }

    Image* destination;
    int transX = 0;
    int transY = 0;
    Rect clipRect;
    Color color;
    Font* font = nullptr;
    int drawMode = DRAWMODE_NORMAL;
    bool colorizeImages = false;
};

} // namespace Kivo
