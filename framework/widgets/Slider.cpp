/*
 * Maps a value from 0.0 to 1.0 to the position of a thumb image on a tiled track, and back again
 * while the mouse drags it. A press on the thumb starts the drag and stores the grip point, drag
 * events turn the mouse position into a value, and the release ends it. Drags and arrow keys
 * report changes to the listener, while SetValue only stores and repaints.
 */
#include "framework/widgets/Slider.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"

namespace Kivo {

namespace {
constexpr int KEY_LEFT = 37;
constexpr int KEY_RIGHT = 39;
// A dragged value this close to a step counts as on it, so that a key moves a whole step.
constexpr double ON_STEP = 1e-6;
} // namespace

Slider::Slider(Image* trackImage, Image* thumbImage, int id, SliderListener* listener)
    : listener(listener), id(id), trackImage(trackImage), thumbImage(thumbImage) {}

// The thumb travels the width less its own: width 200, thumb 20 and value 0.5 give 90.
int Slider::ThumbX() const {
    const int thumbWidth = thumbImage != nullptr ? thumbImage->GetWidth() : 0;
    return static_cast<int>((width - thumbWidth) * value);
}

void Slider::SetCursorMode(int mode) {
    if (manager != nullptr && manager->host != nullptr)
        manager->host->SetCursorMode(mode);
}

// The value is not clamped, so callers must pass 0.0 to 1.0.
void Slider::SetValue(double newValue) {
    value = newValue;
    Invalidate();
}

void Slider::Draw(Graphics& g) {
    if (trackImage != nullptr) {
        const int cell = trackImage->GetWidth() / 3;
        const int trackHeight = trackImage->GetHeight();
        const int trackY = (height - trackHeight) / 2;
        if (cell > 0) {
            g.DrawImage(trackImage, 0, trackY, Rect(0, 0, cell, trackHeight));
            Graphics middle(g);
            middle.ClipRect(cell, trackY, width - 2 * cell, trackHeight);
            // Rounds up so that the middle is fully covered: width 100 with cells of 30 leaves 40
            // pixels and gives 2 tiles, the second cut by the clip.
            const int repeats = (width - cell - 1) / cell;
            for (int i = 0; i < repeats; ++i)
                middle.DrawImage(trackImage, cell + i * cell, trackY, Rect(cell, 0, cell, trackHeight));
            g.DrawImage(trackImage, width - cell, trackY, Rect(2 * cell, 0, cell, trackHeight));
        }
    }
    if (thumbImage != nullptr)
        g.DrawImage(thumbImage, ThumbX(), (height - thumbImage->GetHeight()) / 2);
}

void Slider::OnMouseDown(int mx, int my, int clickCount) {
    Widget::OnMouseDown(mx, my, clickCount);
    if (thumbImage == nullptr)
        return;
    const int thumbX = ThumbX();
    if (mx >= thumbX && mx < thumbX + thumbImage->GetWidth()) {
        SetCursorMode(CURSOR_DRAGGING);
        dragging = true;
        // Remembering where the thumb was gripped keeps it from jumping to the mouse on the first
        // drag event.
        dragOffset = mx - thumbX;
    }
}

void Slider::OnMouseMove(int mx, int my) {
    Widget::OnMouseMove(mx, my);
    const int thumbX = ThumbX();
    const bool overThumb = thumbImage != nullptr && mx >= thumbX && mx < thumbX + thumbImage->GetWidth();
    SetCursorMode(overThumb ? CURSOR_DRAGGING : CURSOR_POINTER);
}

void Slider::OnMouseLeave() {
    Widget::OnMouseLeave();
    // A drag may leave the widget and go on, so its cursor stays until the release.
    if (!dragging)
        SetCursorMode(CURSOR_POINTER);
}

void Slider::OnMouseDrag(int mx, int my) {
    Widget::OnMouseDrag(mx, my);
    if (!dragging)
        return;
    const int range = width - (thumbImage != nullptr ? thumbImage->GetWidth() : 0);
    // A track no wider than the thumb has nowhere to move it.
    const double newValue = range > 0 ? std::clamp(double(mx - dragOffset) / range, 0.0, 1.0) : 0.0;
    if (newValue != value) {
        value = newValue;
        if (listener != nullptr)
            listener->OnSliderChanged(id, value);
        Invalidate();
    }
}

void Slider::OnMouseUp(int mx, int my) {
    Widget::OnMouseUp(mx, my);
    dragging = false;
    SetCursorMode(CURSOR_POINTER);
    // Sent on every release, even when the value did not change.
    if (listener != nullptr)
        listener->OnSliderChanged(id, value);
}

bool Slider::OnMarkKey(int key) {
    if (key != KEY_LEFT && key != KEY_RIGHT)
        return false;
    const double at = value * KEY_STEPS;
    // From 0.52, which is 10.4 steps, right goes to 11 (0.55) and left to 10 (0.5); from exactly
    // 0.5 they go to 11 and 9.
    const double step = key == KEY_RIGHT ? std::floor(at + ON_STEP) + 1 : std::ceil(at - ON_STEP) - 1;
    const double newValue = std::clamp(step, 0.0, double(KEY_STEPS)) / KEY_STEPS;
    if (newValue != value) {
        value = newValue;
        if (listener != nullptr)
            listener->OnSliderChanged(id, value);
        Invalidate();
    }
    return true;
}

} // namespace Kivo
