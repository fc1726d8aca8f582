#pragma once

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"

#include <memory>

namespace Kivo {

class Graphics;
class MemoryImage;

// Draw modes handed unchanged from Graphics to the image operations.
inline constexpr int DRAWMODE_NORMAL = 0;   // colours replace or blend by alpha
inline constexpr int DRAWMODE_ADDITIVE = 1; // colours are added and saturate

// Abstract base of every drawable picture. Graphics clips every rectangle it passes to lie inside
// the destination (and, for blits, inside the source), so the operations do not clip again; one
// that reaches outside draws nothing.
class Image {
public:
    Image() = default;
    Image(int w, int h) : width(w), height(h) {}
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    virtual ~Image() = default;

    virtual void FillRect(const Rect& rect, const Color& color, int drawMode) = 0;
    // Outline covering width + 1 by height + 1 pixels, drawn as four FillRects.
    virtual void DrawRect(const Rect& rect, const Color& color, int drawMode);
    virtual void ClearRect(const Rect& rect);
    virtual void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode);
    // One FillRect per span, in array order.
    virtual void FillScanLines(const Span* spans, int count, const Color& color, int drawMode);
    // Draws srcRect of src with its top-left at (x, y), tinted unless the tint is white.
    virtual void Blt(Image& src, int x, int y, const Rect& srcRect, const Color& tint, int drawMode);
    // Draws the part `visible` (relative to the unrotated source's top-left) of src rotated by
    // `angle` radians about (centerX, centerY) of the source, its first pixel landing at (x, y).
    virtual void BltRotated(Image& src, int x, int y, const Rect& visible, const Color& tint, int drawMode,
                            double angle, int centerX, int centerY);
    // Draws the source area srcRect of src scaled into destRect.
    virtual void StretchBlt(Image& src, const Rect& destRect, const FRect& srcRect, const Color& tint,
                            int drawMode, bool fast);

    // This image as a memory image, or nothing: blits need a memory image as their source.
    virtual MemoryImage* AsMemoryImage() { return nullptr; }

    // A new drawing context for this image; the caller owns it.
    [[nodiscard]] std::unique_ptr<Graphics> GetGraphics();

    int GetWidth() const { return width; }
    int GetHeight() const { return height; }

protected:
    int width = 0;
    int height = 0;
};

} // namespace Kivo
