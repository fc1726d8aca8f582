#pragma once

#include <memory>
#include <string>

namespace Kivo {

class Graphics;
struct Color;
struct Rect;

// Abstract text face: metrics, measuring and drawing of 8-bit text. The base measures every text as
// 0 wide and draws nothing; image fonts and system fonts derive from it.
class Font {
public:
    Font() = default;
    Font(const Font&) = default;
    Font& operator=(const Font&) = default;
    virtual ~Font() = default;

    virtual int GetAscent() const { return ascent; }
    virtual int GetAscentPadding() const { return ascentPadding; }
    virtual int GetDescent() const { return height - ascent; }
    virtual int GetHeight() const { return height; }
    virtual int GetLineSpacingOffset() const { return lineSpacingOffset; }
    virtual int GetLineSpacing() const { return height + lineSpacingOffset; }
    // Width in pixels of the text as DrawString would lay it out.
    virtual int StringWidth(const std::string& text);
    virtual int CharWidth(char c) { return StringWidth(std::string(1, c)); }
    // Draws the text with its baseline at y. Drawing that cannot happen draws nothing.
    virtual void DrawString(Graphics& g, int x, int y, const std::string& text, const Color& color,
                            const Rect& clip);
    // A new font of the same kind and settings; the caller owns it.
    [[nodiscard]] virtual std::unique_ptr<Font> Duplicate() const = 0;

protected:
    int ascent = 0;
    int ascentPadding = 0;
    int height = 0;
    int lineSpacingOffset = 0;
};

} // namespace Kivo
