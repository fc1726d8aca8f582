#pragma once

#include <array>
#include <memory>
#include <string>

#include "framework/fonts/Font.h"

namespace Kivo {

class MemoryImage;

// The face file fontconfig chose for a face name and style ("SansSerif" asks for the system's
// sans-serif face; other names may be answered by a metric-compatible substitute).
struct SysFontMatch {
    std::string file;
    int index = 0;
    std::string family;
    std::string style;
    // Whether the face itself is bold or slanted; otherwise those styles are made synthetically.
    bool bold = false;
    bool italic = false;
    // Whether the face answers to the asked family name itself; false when fontconfig offered
    // a substitute, and always for the generic names.
    bool namedFamily = false;
};
[[nodiscard]] bool MatchSystemFace(const std::string& faceName, bool bold, bool italic, SysFontMatch& match);

// A system font drawn with FreeType, found by name through fontconfig. The pixel height is the
// point size at 96 dots per inch. It measures anywhere but draws only onto display images. A face
// that cannot be found or opened leaves a font with zero metrics that measures 0 and draws nothing.
class SysFont : public Font {
public:
    SysFont(const std::string& faceName, int pointSize, int charSet = 0, bool bold = false,
            bool italic = false, bool underline = false);
    SysFont(const SysFont& other);
    SysFont& operator=(const SysFont&) = delete;
    ~SysFont() override;

    int StringWidth(const std::string& text) override;
    // Draws with the text's top-left at (x, y - ascent + 1) in the colour without its alpha, clipped to
    // `clip` (destination coordinates); only when the destination is a display image.
    void DrawString(Graphics& g, int x, int y, const std::string& text, const Color& color,
                    const Rect& clip) override;
    [[nodiscard]] std::unique_ptr<Font> Duplicate() const override;

    bool IsValid() const { return face != nullptr; }
    const SysFontMatch& GetMatch() const { return match; }
    int GetPixelHeight() const { return pixelHeight; }

private:
    struct Glyph {
        bool loaded = false;
        int advance = 0;
        int left = 0;
        int top = 0;
        std::unique_ptr<MemoryImage> image;
    };

    void Open();
    Glyph& GetGlyph(unsigned char c);

    std::string faceName;
    int pointSize;
    int charSet;
    bool bold;
    bool italic;
    bool underline;
    int pixelHeight = 0;
    SysFontMatch match;
    // The platform font handle (an FT_Face), owned.
    void* face = nullptr;
    int underlinePosition = 0;
    int underlineThickness = 1;
    std::array<Glyph, 256> glyphs;
};

} // namespace Kivo
