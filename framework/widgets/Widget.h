#pragma once

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kivo {

class Graphics;
class Image;
class WidgetManager;

// Margins that shrink a widget's bounds to the area where it is hit by the mouse.
struct Insets {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// A rectangle of the screen that draws itself, receives update ticks and input, and knows its
// manager. Mouse coordinates given to the On... handlers are relative to the widget's top-left.
// A class that overrides only one OnMouseUp adds `using Widget::OnMouseUp;`.
class Widget {
public:
    Widget() = default;
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;
    virtual ~Widget() = default;

    virtual void OnAttach(WidgetManager* newManager);
    virtual void OnDetach(WidgetManager* oldManager);
    // Called after BringToFront or SendToBack moved the widget.
    virtual void OnOrderChanged() {}
    virtual void SetVisible(bool visible);
    // Replaces the colour table by `count` rows of red, green, blue, alpha.
    virtual void SetColors(const int (*rows)[4], int count);
    // Replaces the colour table by `count` rows of red, green, blue (alpha 255).
    virtual void SetColorsRGB(const int (*rows)[3], int count);
    // Sets entry `index`, growing the table with opaque black entries as needed.
    virtual void SetColor(int index, const Color& color);
    virtual Color& GetColor(int index);
    virtual void SetOverlay(bool overlay);
    virtual void SetDisabled(bool disabled);
    // Switches the application's cursor to the hand (true) or the pointer (false).
    virtual void ShowHandCursor(bool show);
    virtual void SetBoundsRect(const Rect& rect) { SetBounds(rect.x, rect.y, rect.width, rect.height); }
    virtual void SetBounds(int newX, int newY, int newWidth, int newHeight);
    virtual void Move(int newX, int newY) { SetBounds(newX, newY, width, height); }
    virtual bool WantsFocus() { return false; }
    virtual void Draw(Graphics& g) { (void)g; }
    virtual void Update() { ++updateCount; }
    virtual void OnFocusGained() { hasFocus = true; }
    virtual void OnFocusLost() { hasFocus = false; }
    virtual void OnChar(char c) { (void)c; }
    // Tab moves the focus to tabNext, or to tabPrev while Shift is held.
    virtual void OnKeyDown(int key);
    virtual void OnKeyUp(int key) { (void)key; }
    // A key for the widget while it has the keyboard mark (ButtonFocus), before the mark moves on:
    // true when the widget used it.
    virtual bool OnMarkKey(int key) {
        (void)key;
        return false;
    }
    virtual void OnMouseEnter();
    virtual void OnMouseLeave();
    virtual void OnMouseMove(int mx, int my) { (void)mx, (void)my; }
    virtual void OnMouseDown(int mx, int my, int clickCount);
    virtual void OnMouseUp(int mx, int my, int clickCount);
    virtual void OnMouseUp(int mx, int my);
    virtual void OnMouseDrag(int mx, int my) { (void)mx, (void)my; }

    // The text centred in the widget at baseline y, first in shadowColor moved by offset, then in
    // color; the Graphics keeps color.
    virtual void DrawCenteredLineShadowed(Graphics& g, int baseY, const std::string& text, const Color& color,
                                          const Color& shadowColor, const Point& offset);
    // The text centred in the widget at baseline y, in the current colour.
    virtual void DrawCenteredLine(Graphics& g, int baseY, const std::string& text);
    // Draws (or only measures, when draw is false) text whose colour switches at each code "^RRGGBB^";
    // "^^" stands for one caret. Justification 0 centres in `areaWidth`, 1 right-aligns, other values
    // start at x. Returns the width; the colour of the last code stays in the Graphics.
    virtual int DrawColoredString(Graphics& g, const std::string& text, int textX, int baseY, int areaWidth,
                                  int justification, bool draw);
    // Draws the text wrapped at spaces to the rectangle's width ("\n" breaks a line; a word too wide
    // for an empty line is cut). lineSpacing -1 takes the font's. Returns the height of the text.
    virtual int DrawWordWrapped(Graphics& g, const Rect& rect, const std::string& text, int lineSpacing,
                                int justification);
    // The height DrawWordWrapped would return for that width, drawing nothing.
    virtual int GetWordWrappedHeight(Graphics& g, int areaWidth, const std::string& text, int lineSpacing);
    virtual int CountDigits(int n);
    // Draws n >= 0 with digit cells cut from a strip holding 0-9 side by side.
    virtual void DrawNumberFromStrip(Graphics& g, int n, int numX, int numY, Image* strip, int spacing);
    // Whether the screen point lies inside the bounds.
    virtual bool Contains(int px, int py);
    virtual Rect GetInsetRect();
    virtual Rect GetRect() { return Rect(x, y, width, height); }
    // Whether the bounds overlap; touching edges do not.
    virtual bool Intersects(Widget* other);
    // For changes of the covered area: what lies beneath is repainted too.
    virtual void Invalidate();
    // For changes of content: the widget and what overlaps it from above are repainted.
    virtual void MarkDirty();

    int32_t updateStamp = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool isDirty = true;
    bool isVisible = true;
    bool acceptsMouse = true;
    bool isOverlay = false;
    bool isDisabled = false;
    bool hasFocus = false;
    bool focusMarked = false; // the keyboard's mark (ButtonFocus); the widget or its dialog shows it
    bool isDown = false;
    bool isOver = false;
    bool hasTransparency = false;
    bool hasAlpha = false;
    WidgetManager* manager = nullptr;
    std::vector<Color> colors;
    Insets insets;
    bool showsHandCursor = false;
    int32_t updateCount = 0;
    Widget* tabPrev = nullptr;
    Widget* tabNext = nullptr;
};

} // namespace Kivo
