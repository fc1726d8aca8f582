#include "framework/widgets/CursorWidget.h"

#include "framework/graphics/Graphics.h"

namespace Kivo {

CursorWidget::CursorWidget() {
    acceptsMouse = false;
    SetOverlay(true);
}

void CursorWidget::SetImage(Image* newImage) {
    const bool changed = newImage != image;
    image = newImage;
    if (image != nullptr) {
        SetBounds(x, y, image->GetWidth(), image->GetHeight());
    }
    // Cursor images of one size change no bounds, so the new look must be asked for.
    if (changed) {
        MarkDirty();
    }
}

Point CursorWidget::GetHotSpot() const {
    if (image == nullptr) {
        return Point(0, 0);
    }
    return Point(image->GetWidth() / 2, image->GetHeight() / 2);
}

void CursorWidget::Draw(Graphics& g) {
    if (image != nullptr) {
        g.DrawImage(image, 0, 0);
    }
}

} // namespace Kivo
