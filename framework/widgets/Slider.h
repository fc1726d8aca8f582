#pragma once

#include "framework/widgets/SliderListener.h"
#include "framework/widgets/Widget.h"

namespace Kivo {

// A horizontal track (an image of three equal cells: left end, middle, right end) with a thumb that
// is dragged to set a value from 0.0 to 1.0. Only a press on the thumb starts a drag. With the
// keyboard mark, left and right move it by a step.
class Slider : public Widget {
public:
    static constexpr int KEY_STEPS = 20; // the keys' steps from one end of the track to the other

    Slider(Image* trackImage, Image* thumbImage, int id, SliderListener* listener);

    void Draw(Graphics& g) override;
    void OnMouseDown(int mx, int my, int clickCount) override;
    void OnMouseMove(int mx, int my) override;
    void OnMouseLeave() override;
    void OnMouseDrag(int mx, int my) override;
    using Widget::OnMouseUp;
    void OnMouseUp(int mx, int my) override;
    // Left and right take the value to the next step down or up, telling the listener at once
    // as a drag does; at an end they are used and change nothing.
    bool OnMarkKey(int key) override;

    virtual void SetValue(double newValue);
    // Part of the track and thumb images is see-through.
    virtual bool HasTransparencies() { return true; }

    SliderListener* listener;
    double value = 0.0;
    int id;
    Image* trackImage;
    Image* thumbImage;
    bool dragging = false;
    int dragOffset = 0;

private:
    int ThumbX() const;
    void SetCursorMode(int mode);
};

} // namespace Kivo
