/*
 * Turns mouse and key input into listener calls and paints the button to match. The event handlers
 * let Widget act first, then notify the listener and ask for a repaint. Draw picks the look from
 * the down, over and disabled flags, and Update both repeats the held call and runs down
 * overAlpha, which Draw uses to fade the hover image.
 */
#include "framework/widgets/ButtonWidget.h"

#include <algorithm>

#include "framework/fonts/SysFont.h"
#include "framework/graphics/Graphics.h"

namespace Kivo {

namespace {

const Color BEVEL_FACE(212, 212, 212);
const Color BEVEL_SHADOW(132, 132, 132);

// Fades run in steps such as 0.1 whose sum is not exact; a remainder this small is no longer seen.
constexpr double FADE_EPSILON = 1e-9;
constexpr int KEY_RETURN = 13;

} // namespace

std::unique_ptr<Font> CreateDefaultWidgetFont() {
    return std::make_unique<SysFont>("SansSerif", 10);
}

ButtonWidget::ButtonWidget(int id, ButtonListener* listener) : id(id), listener(listener) {
    colors = {Color(0, 0, 0), Color(0, 0, 0)};
}

ButtonWidget::~ButtonWidget() = default;

void ButtonWidget::SetFont(Font* newFont) {
    // Null drops the current font, and LabelFont then makes the default one when there is a label
    // to draw.
    font = newFont != nullptr ? newFont->Duplicate() : nullptr;
}

bool ButtonWidget::IsButtonDown() {
    return isDown && isOver && !isDisabled;
}

Font* ButtonWidget::LabelFont() {
    if (!font && !label.empty())
        font = CreateDefaultWidgetFont();
    return font.get();
}

void ButtonWidget::OnMouseEnter() {
    Widget::OnMouseEnter();
    // A full value here has no effect while the mouse is over; the fade starts from the 1.0 set
    // again on leaving.
    overAlpha = 1.0;
    if (isDown || overImage != nullptr || GetColor(0) != GetColor(1))
        Invalidate();
}

void ButtonWidget::OnMouseLeave() {
    Widget::OnMouseLeave();
    overAlpha = 1.0;
    if (isDown || overImage != nullptr)
        Invalidate();
}

void ButtonWidget::OnMouseDown(int mx, int my, int clickCount) {
    Widget::OnMouseDown(mx, my, clickCount);
    // The button is used again after this call, so the listener must not destroy it from inside
    // the callback.
    if (!isDisabled && listener != nullptr)
        listener->OnButtonPressed(id, clickCount);
    Invalidate();
}

void ButtonWidget::OnMouseUp(int mx, int my) {
    Widget::OnMouseUp(mx, my);
    if (isOver && !isDisabled && listener != nullptr)
        listener->OnButtonClicked(id);
    Invalidate();
}

bool ButtonWidget::OnMarkKey(int key) {
    if (key != KEY_RETURN)
        return false;
    Press();
    return true;
}

// Does not look at isDisabled; ButtonFocus checks that the button is visible and enabled before
// its keys lead here.
void ButtonWidget::Press() {
    if (listener != nullptr) {
        listener->OnButtonPressed(id, 1);
        listener->OnButtonClicked(id);
    }
}

void ButtonWidget::SetDisabled(bool disabled) {
    Widget::SetDisabled(disabled);
    if (disabledImage != nullptr)
        MarkDirty();
}

void ButtonWidget::Update() {
    Widget::Update();
    if (isDown && isOver && !isDisabled && listener != nullptr)
        listener->OnButtonHeld(id);
    // A button still held after the mouse has left does not fade until it is released. At speed
    // 0.1 the tenth tick leaves about 1e-16, which is set to 0 so that the repaints end; at the
    // default 1.0 the first tick reaches 0.
    if (!isDown && !isOver && overAlpha > 0) {
        overAlpha -= overAlphaSpeed;
        if (overAlpha < FADE_EPSILON)
            overAlpha = 0;
        MarkDirty();
    }
}

// A two-pixel frame just inside the button, light on a dark outline so it shows on any face.
void ButtonWidget::DrawFocusMark(Graphics& g) const {
    // Each ring further in starts one pixel later and is two smaller: a width of 100 gives 99, 97,
    // 95 and 93, with the outer and inner rings dark.
    g.SetColor(Color(0, 0, 0, 160));
    g.DrawRect(0, 0, width - 1, height - 1);
    g.DrawRect(3, 3, width - 7, height - 7);
    g.SetColor(Color(255, 255, 200, 230));
    g.DrawRect(1, 1, width - 3, height - 3);
    g.DrawRect(2, 2, width - 5, height - 5);
}

void ButtonWidget::Draw(Graphics& g) {
    if (focusMarked) {
        DrawFocusMark(g);
    }
    if (drawsNothing)
        return;
    bool pressed = isDown && isOver && !isDisabled;
    // Swaps only the look, so an inverted button at rest is drawn pressed while its listener calls
    // stay the same.
    if (inverted)
        pressed = !pressed;

    Font* labelFont = LabelFont();
    int labelX = 0;
    int labelY = 0;
    if (labelFont != nullptr) {
        labelX = (width - labelFont->StringWidth(label)) / 2;
        const int ascent = labelFont->GetAscent();
        // With height 30 and ascent 12 this is (30 - 2 + 12 - 1) / 2 = 19.
        labelY = (height - ascent / 6 + ascent - 1) / 2;
        g.SetFont(labelFont);
    }

    Color labelColor = GetColor(0);
    // A hover or disabled image alone does not count, and such a button gets the bevelled box.
    if (buttonImage != nullptr || downImage != nullptr) {
        if (pressed) {
            if (downImage != nullptr)
                g.DrawImage(downImage, 0, 0);
            else
                g.DrawImage(overImage != nullptr ? overImage : buttonImage, 1, 1);
            labelColor = GetColor(1);
            ++labelX;
            ++labelY;
        } else {
            // The order matters: the disabled image wins over hover, and hover over a running
            // fade. A held button keeps the hover image even when the mouse has been dragged off.
            if (isDisabled && disabledImage != nullptr) {
                g.DrawImage(disabledImage, 0, 0);
            } else if ((isOver || isDown) && overImage != nullptr) {
                g.DrawImage(overImage, 0, 0);
            } else if (overAlpha > 0 && overImage != nullptr) {
                if (buttonImage != nullptr)
                    g.DrawImage(buttonImage, 0, 0);
                // The hover image goes over the normal one with falling alpha, so an overAlpha of
                // 0.5 gives 127.
                Graphics tinted(g);
                tinted.SetColorizeImages(true);
                tinted.SetColor(Color(255, 255, 255, static_cast<int>(overAlpha * 255)));
                tinted.DrawImage(overImage, 0, 0);
            } else if (buttonImage != nullptr) {
                g.DrawImage(buttonImage, 0, 0);
            }
            labelColor = isOver ? GetColor(1) : GetColor(0);
        }
    } else {
        g.SetColor(BEVEL_FACE);
        g.FillRect(0, 0, width, height);
        if (!pressed) {
            g.SetColor(Color::White);
            // One pixel short, leaving the far corners to the black edges.
            g.FillRect(0, 0, width - 1, 1);
            g.FillRect(0, 0, 1, height - 1);
            g.SetColor(Color::Black);
            g.FillRect(0, height - 1, width, 1);
            g.FillRect(width - 1, 0, 1, height);
            g.SetColor(BEVEL_SHADOW);
            g.FillRect(1, height - 2, width - 2, 1);
            g.FillRect(width - 2, 1, 1, height - 2);
        } else {
            g.SetColor(Color::Black);
            g.FillRect(0, 0, width, 1);
            g.FillRect(0, 0, 1, height);
            g.SetColor(Color::White);
            // Drawn after the black lines, so white takes the two corners they share.
            g.FillRect(0, height - 1, width, 1);
            g.FillRect(width - 1, 0, 1, height);
            g.SetColor(BEVEL_SHADOW);
            g.FillRect(1, 1, width - 3, 1);
            g.FillRect(1, 1, 1, height - 3);
            ++labelX;
            ++labelY;
        }
        // The box ignores the label colours set on the button.
        labelColor = Color::Black;
    }

    if (labelFont != nullptr) {
        g.SetColor(labelColor);
        g.DrawString(label, labelX, labelY);
    }
}

} // namespace Kivo
