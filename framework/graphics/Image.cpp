/*
 * Gives image classes their default behaviour: outlines and spans are built from FillRect, the one
 * operation a subclass must supply, while the other drawing operations do nothing until
 * overridden.
 */
#include "framework/graphics/Image.h"

#include "framework/graphics/Graphics.h"

namespace Kivo {

void Image::DrawRect(const Rect& r, const Color& color, int drawMode) {
    // A 4 by 3 rectangle gives two rows of 5 pixels and two columns of 2 between them, so corners
    // are filled once.
    FillRect(Rect(r.x, r.y, r.width + 1, 1), color, drawMode);
    FillRect(Rect(r.x, r.y + r.height, r.width + 1, 1), color, drawMode);
    FillRect(Rect(r.x, r.y + 1, 1, r.height - 1), color, drawMode);
    FillRect(Rect(r.x + r.width, r.y + 1, 1, r.height - 1), color, drawMode);
}

void Image::ClearRect(const Rect&) {}

void Image::DrawLine(double, double, double, double, const Color&, int) {}

void Image::FillScanLines(const Span* spans, int count, const Color& color, int drawMode) {
    for (int i = 0; i < count; ++i) {
        FillRect(Rect(spans[i].x, spans[i].y, spans[i].width, 1), color, drawMode);
    }
}

void Image::Blt(Image&, int, int, const Rect&, const Color&, int) {}

void Image::BltRotated(Image&, int, int, const Rect&, const Color&, int, double, int, int) {}

void Image::StretchBlt(Image&, const Rect&, const FRect&, const Color&, int, bool) {}

std::unique_ptr<Graphics> Image::GetGraphics() {
    // The context keeps a plain pointer, so this image must outlive it.
    return std::make_unique<Graphics>(this);
}

} // namespace Kivo
