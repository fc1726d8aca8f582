#pragma once

#include <memory>
#include <string>

#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"

namespace Kivo {

class Font;

// A push button drawn from images (normal, hover, pressed, disabled) or as a plain bevelled box,
// with an optional centred label. A press counts as a click only when released over the button;
// the hover image fades out at overAlphaSpeed per tick after the mouse leaves.
class ButtonWidget : public Widget {
public:
    ButtonWidget(int id, ButtonListener* listener);
    ~ButtonWidget() override;

    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseDown(int mx, int my, int clickCount) override;
    using Widget::OnMouseUp;
    void OnMouseUp(int mx, int my) override;
    void SetDisabled(bool disabled) override;
    void Update() override;
    // Draws the keyboard mark even when it draws nothing else.
    void Draw(Graphics& g) override;
    // Enter presses the marked button.
    bool OnMarkKey(int key) override;
    // Tells the listener of a press and a click, as a click with the mouse would.
    void Press();

    // Keeps its own copy of the font.
    virtual void SetFont(Font* newFont);
    // Pressed with the mouse over it and enabled.
    virtual bool IsButtonDown();

    int id;
    std::string label;
    std::unique_ptr<Font> font;
    Image* buttonImage = nullptr;
    Image* overImage = nullptr;
    Image* downImage = nullptr;
    Image* disabledImage = nullptr;
    bool inverted = false;
    bool drawsNothing = false;
    ButtonListener* listener;
    double overAlpha = 0.0;
    double overAlphaSpeed = 1.0;

protected:
    void DrawFocusMark(Graphics& g) const;
    // The label font, made on first use as the default system font when none was given.
    Font* LabelFont();
};

// The font labels and edit fields use when given none.
std::unique_ptr<Font> CreateDefaultWidgetFont();

} // namespace Kivo
