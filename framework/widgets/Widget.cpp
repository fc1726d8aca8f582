/*
 * Gives widgets their shared behaviour: bounds, visibility, colours, mouse and focus state, and
 * helpers for drawing text and numbers. Changes to the look or place end in MarkDirty or
 * Invalidate, which hand the widget to its manager or, while it is detached, only set isDirty.
 * Coloured text is laid out by DrawColoredString, which DrawWordWrapped calls both to measure and
 * to draw its lines.
 */
#include "framework/widgets/Widget.h"

#include "framework/core/HexDigits.h"
#include "framework/fonts/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"

#include <algorithm>
#include <string>

namespace Kivo {

namespace {

// Zero without a font, so the centring helpers can be called before one is set.
int TextWidth(Graphics& g, const std::string& text) {
    return g.GetFont() != nullptr && !text.empty() ? g.StringWidth(text) : 0;
}

// The caller must make sure that enough characters follow start. A character with a negative digit
// value counts as 0; "1F" gives 1 * 16 + 15 = 31.
int ParseHex(const std::string& text, size_t start, int digits) {
    int value = 0;
    for (int i = 0; i < digits; ++i) {
        value = value * 16 + std::max(0, HexDigitValue(text[start + size_t(i)]));
    }
    return value;
}

} // namespace

void Widget::OnAttach(WidgetManager* newManager) {
    manager = newManager;
}

void Widget::OnDetach(WidgetManager*) {
    manager = nullptr;
}

void Widget::SetVisible(bool visible) {
    if (visible == isVisible) {
        return;
    }
    isVisible = visible;
    if (visible) {
        // A hidden widget may still carry the mark of its hiding; clear it so that what overlaps it
        // from above is marked as well.
        isDirty = false;
        MarkDirty();
    } else {
        Invalidate();
    }
    // Showing or hiding can change which widget lies under a mouse that has not moved.
    if (manager != nullptr) {
        manager->RefreshMouseOver();
    }
}

void Widget::SetColors(const int (*rows)[4], int count) {
    colors.clear();
    for (int i = 0; i < count; ++i) {
        colors.emplace_back(rows[i][0], rows[i][1], rows[i][2], rows[i][3]);
    }
    MarkDirty();
}

void Widget::SetColorsRGB(const int (*rows)[3], int count) {
    colors.clear();
    for (int i = 0; i < count; ++i) {
        colors.emplace_back(rows[i][0], rows[i][1], rows[i][2], 255);
    }
    MarkDirty();
}

// Goes through GetColor, so setting an index past the end lengthens the list.
void Widget::SetColor(int index, const Color& color) {
    GetColor(index) = color;
    MarkDirty();
}

// Missing entries are filled with opaque black. The index must not be negative, and the reference
// holds only until the list grows again.
Color& Widget::GetColor(int index) {
    if (size_t(index) >= colors.size()) {
        colors.resize(size_t(index) + 1, Color(0, 0, 0, 255));
    }
    return colors[size_t(index)];
}

void Widget::SetOverlay(bool overlay) {
    if (overlay == isOverlay) {
        return;
    }
    if (overlay) {
        // Both branches mark the widget while isOverlay is false, so the order of the two lines
        // differs between them.
        Invalidate();
        isOverlay = true;
    } else {
        isOverlay = false;
        MarkDirty();
    }
}

void Widget::SetDisabled(bool disabled) {
    // The manager lets go of the widget before the flag changes.
    if (disabled && manager != nullptr) {
        manager->ReleaseWidget(this);
    }
    isDisabled = disabled;
    MarkDirty();
    // Replays the last mouse position, so a widget enabled under a resting mouse reacts without
    // waiting for a move.
    if (!disabled && manager != nullptr && Contains(manager->lastMouseX, manager->lastMouseY)) {
        manager->MouseMove(manager->lastMouseX, manager->lastMouseY);
    }
}

void Widget::ShowHandCursor(bool show) {
    if (manager != nullptr && manager->host != nullptr) {
        manager->host->SetCursorMode(show ? CURSOR_HAND : CURSOR_POINTER);
    }
}

void Widget::SetBounds(int newX, int newY, int newWidth, int newHeight) {
    if (newX == x && newY == y && newWidth == width && newHeight == height) {
        return;
    }
    // Must come before the new values are stored, so that the area being left is the one marked.
    Invalidate();
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
    // Invalidate left the widget dirty; clear that so the upward marking covers the new area.
    isDirty = false;
    MarkDirty();
    // A widget that never takes the mouse cannot change what lies under it; refreshing for it (the
    // software cursor follows every drag) would enter widgets beneath a drag.
    if (manager != nullptr && acceptsMouse) {
        manager->RefreshMouseOver();
    }
}

void Widget::OnKeyDown(int key) {
    if (key != WidgetManager::VK_TAB || manager == nullptr) {
        return;
    }
    // A missing neighbour leaves the focus where it is.
    Widget* target = manager->IsKeyDown(WidgetManager::VK_SHIFT) ? tabPrev : tabNext;
    if (target != nullptr) {
        manager->SetFocus(target);
    }
}

void Widget::OnMouseEnter() {
    isOver = true;
    if (showsHandCursor) {
        ShowHandCursor(true);
    }
}

void Widget::OnMouseLeave() {
    isOver = false;
    if (showsHandCursor) {
        ShowHandCursor(false);
    }
}

void Widget::OnMouseDown(int, int, int) {
    isDown = true;
}

// Forwards to the two-argument form, so a subclass that overrides only that one still gets the
// release.
void Widget::OnMouseUp(int mx, int my, int) {
    OnMouseUp(mx, my);
}

void Widget::OnMouseUp(int, int) {
    isDown = false;
}

void Widget::DrawCenteredLineShadowed(Graphics& g, int baseY, const std::string& text, const Color& color,
                                      const Color& shadowColor, const Point& offset) {
    const int centreX = (width - TextWidth(g, text)) / 2;
    // The shadow goes first so that the text lies over it; g is left with the text colour.
    g.SetColor(shadowColor);
    g.DrawString(text, centreX + offset.x, baseY + offset.y);
    g.SetColor(color);
    g.DrawString(text, centreX, baseY);
}

void Widget::DrawCenteredLine(Graphics& g, int baseY, const std::string& text) {
    g.DrawString(text, (width - TextWidth(g, text)) / 2, baseY);
}

// Draws or measures text with colour codes of the form ^RRGGBB^ and returns its width without
// them. Justification 0 centres, 1 aligns right and other values keep textX. Even when only
// measuring, the codes set the colour of g, so callers pass a copy.
int Widget::DrawColoredString(Graphics& g, const std::string& text, int textX, int baseY, int areaWidth,
                              int justification, bool draw) {
    if (draw) {
        // Measured on a copy: the measuring pass must not leave the last code's colour behind for
        // the text before the first code.
        Graphics scratch(g);
        const int measured = DrawColoredString(scratch, text, textX, baseY, areaWidth, -1, false);
        if (justification == 0) {
            textX += (areaWidth - measured) / 2;
        } else if (justification == 1) {
            textX += areaWidth - measured;
        }
    }
    int advance = 0;
    std::string gathered;
    // Text is gathered up to the next code and drawn as one run in the colour set so far; advance
    // then moves past it.
    auto flush = [&] {
        if (draw && !gathered.empty()) {
            g.DrawString(gathered, textX + advance, baseY);
        }
        advance += TextWidth(g, gathered);
        gathered.clear();
    };
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = text[i];
        // A caret counts as special only with at least 8 characters after it; otherwise it is
        // plain text. In "^FF0000^Hi" 9 follow, so the code is read.
        if (c == '^' && n - i - 1 >= 8) {
            if (text[i + 1] == '^') {
                gathered += '^';
                i += 1;
                continue;
            }
            flush();
            const int rgb = ParseHex(text, i + 1, 6);
            g.SetColor(Color(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF, 255));
            // Skips the six digits and the closing caret; the loop's own step then passes the
            // opening one.
            i += 7;
            continue;
        }
        gathered += c;
    }
    flush();
    return advance;
}

int Widget::DrawWordWrapped(Graphics& g, const Rect& rect, const std::string& text, int lineSpacing,
                            int justification) {
    Font* font = g.GetFont();
    if (font == nullptr) {
        return 0;
    }
    if (lineSpacing == -1) {
        lineSpacing = font->GetLineSpacing();
    }
    // Colour codes carry over from one drawn line to the next, so the colour on entry is restored
    // only at the end.
    const Color entryColor = g.GetColor();
    // The first baseline, relative to the top of rect.
    int cursor = font->GetAscent() - font->GetAscentPadding();
    std::string line;
    // A copy takes the colour changes, so trial measurements do not affect the drawing.
    auto measure = [&](const std::string& s) {
        Graphics scratch(g);
        return DrawColoredString(scratch, s, 0, 0, 0, -1, false);
    };
    auto drawLine = [&](const std::string& s) {
        DrawColoredString(g, s, rect.x, rect.y + cursor, rect.width, justification, true);
        cursor += lineSpacing;
    };
    const size_t n = text.size();
    size_t pos = 0;
    while (pos < n) {
        const size_t spacesStart = pos;
        while (pos < n && text[pos] == ' ') {
            ++pos;
        }
        if (pos >= n) {
            break;
        }
        // Spaces before a line break are dropped, and an empty line still moves down by one line.
        if (text[pos] == '\n') {
            drawLine(line);
            line.clear();
            ++pos;
            continue;
        }
        size_t wordEnd = pos;
        while (wordEnd < n && text[wordEnd] != ' ' && text[wordEnd] != '\n') {
            ++wordEnd;
        }
        // The spaces are kept apart from the word, so they vanish when the word moves to a new
        // line.
        const std::string spaces = text.substr(spacesStart, pos - spacesStart);
        const std::string word = text.substr(pos, wordEnd - pos);
        pos = wordEnd;
        if (measure(line + spaces + word) <= rect.width) {
            line += spaces + word;
        } else if (line.empty()) {
            // A word too wide for an empty line is cut after the last character that fits, and the
            // rest begins the next line.
            size_t fits = 0;
            while (fits < word.size() && measure(spaces + word.substr(0, fits + 1)) <= rect.width) {
                ++fits;
            }
            drawLine(spaces + word.substr(0, fits));
            line = word.substr(fits);
        } else {
            drawLine(line);
            line = word;
        }
    }
    if (!line.empty()) {
        drawLine(line);
    }
    g.SetColor(entryColor);
    // The cursor is one line too far after the last line. With first baseline 10, spacing 15 and
    // descent 4, two lines leave it at 40 and give 4 + 40 - 15 = 29.
    return font->GetDescent() + cursor - lineSpacing;
}

int Widget::GetWordWrappedHeight(Graphics& g, int areaWidth, const std::string& text, int lineSpacing) {
    // An empty clip makes the scratch pass measure without touching the destination.
    Graphics scratch(g);
    scratch.ClipRect(0, 0, 0, 0);
    return DrawWordWrapped(scratch, Rect(0, 0, areaWidth, 0), text, lineSpacing, -1);
}

int Widget::CountDigits(int n) {
    int digits = 1;
    // The power is 64 bits wide because it must pass the largest int: for 2147483647 it reaches
    // 10000000000. Zero and negative numbers give 1.
    for (int64_t power = 10; power <= n; power *= 10) {
        ++digits;
    }
    return digits;
}

void Widget::DrawNumberFromStrip(Graphics& g, int n, int numX, int numY, Image* strip, int spacing) {
    if (strip == nullptr || n < 0) {
        return;
    }
    // The strip holds the digits 0 to 9 in ten equal cells.
    const int cellWidth = strip->GetWidth() / 10;
    int offset = 0;
    for (char digit : std::to_string(n)) {
        Graphics cell(g);
        cell.ClipRect(numX + offset, numY, cellWidth, strip->GetHeight());
        // The whole strip is shifted left until the digit's cell lies under the clip: with cells 8
        // wide, a 3 shifts it by 24.
        cell.DrawImage(strip, numX + offset - cellWidth * (digit - '0'), numY);
        offset += cellWidth + spacing;
    }
}

// The right and bottom edges are outside: x 10 and width 5 cover 10 to 14. The point is in the
// same coordinates as x and y.
bool Widget::Contains(int px, int py) {
    return px >= x && px < x + width && py >= y && py < y + height;
}

Rect Widget::GetInsetRect() {
    return Rect(x + insets.left, y + insets.top, width - insets.left - insets.right,
                height - insets.top - insets.bottom);
}

// Rectangles that only touch at an edge do not intersect.
bool Widget::Intersects(Widget* other) {
    const Rect a = GetRect();
    const Rect b = other->GetRect();
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Asks the manager for the full marking, where MarkDirty asks for the upward one; EditWidget picks
// this when its background is translucent.
void Widget::Invalidate() {
    if (manager != nullptr) {
        manager->MarkFull(this);
    } else {
        isDirty = true;
    }
}

void Widget::MarkDirty() {
    if (manager != nullptr) {
        manager->MarkUpward(this);
    } else {
        isDirty = true;
    }
}

} // namespace Kivo
