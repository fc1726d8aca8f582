#pragma once

#include "framework/widgets/Widget.h"

namespace Kivo {

// The software mouse cursor: an overlay widget that never takes the mouse and draws one image whose
// centre is the hot spot.
class CursorWidget : public Widget {
public:
    CursorWidget();

    // Stores the image (not owned), marks the widget for repaint when it changed and, when there is
    // one, resizes the widget to it.
    virtual void SetImage(Image* newImage);
    Image* GetImage() const { return image; }
    Point GetHotSpot() const;
    void Draw(Graphics& g) override;

    Image* image = nullptr;
};

} // namespace Kivo
