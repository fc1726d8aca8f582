/*
 * Draws one line of text left-aligned, centred or right-aligned: the last two measure the string
 * with TextWidth, turn it into a left x and hand it to DrawText.
 */
#include "game/screens/ScreenText.h"

#include "framework/fonts/Font.h"
#include "framework/graphics/Graphics.h"

void DrawText(Kivo::Graphics& g, Kivo::Font* font, const Kivo::Color& color, const std::string& text, int x,
              int y) {
    if (font == nullptr) {
        return;
    }
    g.SetFont(font);
    g.SetColor(color);
    g.DrawString(text, x, y);
}

void DrawTextCentred(Kivo::Graphics& g, Kivo::Font* font, const Kivo::Color& color, const std::string& text,
                     int centreX, int y) {
    // The halving drops the remainder: a text 101 wide centred on 320 starts at 270.
    DrawText(g, font, color, text, centreX - TextWidth(font, text) / 2, y);
}

void DrawTextRightAligned(Kivo::Graphics& g, Kivo::Font* font, const Kivo::Color& color,
                          const std::string& text, int rightX, int y) {
    DrawText(g, font, color, text, rightX - TextWidth(font, text), y);
}

int TextWidth(Kivo::Font* font, const std::string& text) {
    return font != nullptr ? font->StringWidth(text) : 0;
}
