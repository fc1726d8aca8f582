#pragma once

#include "framework/graphics/Color.h"

#include <string>

namespace Kivo {
class Font;
class Graphics;
} // namespace Kivo

// Text of the screens and dialogs, each at a baseline y; all of them draw nothing without a font.
// The Graphics keeps the font and colour afterwards.
void DrawText(Kivo::Graphics& g, Kivo::Font* font, const Kivo::Color& color, const std::string& text, int x,
              int y);
void DrawTextCentred(Kivo::Graphics& g, Kivo::Font* font, const Kivo::Color& color, const std::string& text,
                     int centreX, int y);
void DrawTextRightAligned(Kivo::Graphics& g, Kivo::Font* font, const Kivo::Color& color,
                          const std::string& text, int rightX, int y);
// The width of the text in the font; 0 without a font.
[[nodiscard]] int TextWidth(Kivo::Font* font, const std::string& text);
