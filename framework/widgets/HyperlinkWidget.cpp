/*
 * Draws a button's label centred with underline rows beneath it, and repaints when the mouse
 * enters or leaves so that the colour Draw picks from isOver follows the mouse.
 */
#include "framework/widgets/HyperlinkWidget.h"

#include "framework/fonts/Font.h"
#include "framework/graphics/Graphics.h"

namespace Kivo {

HyperlinkWidget::HyperlinkWidget(int id, ButtonListener* listener) : ButtonWidget(id, listener) {
    showsHandCursor = true;
}

void HyperlinkWidget::OnMouseEnter() {
    ButtonWidget::OnMouseEnter();
    Invalidate();
}

void HyperlinkWidget::OnMouseLeave() {
    ButtonWidget::OnMouseLeave();
    Invalidate();
}

void HyperlinkWidget::Draw(Graphics& g) {
    if (!font)
        font = CreateDefaultWidgetFont();
    g.SetFont(font.get());
    g.SetColor(isOver ? linkOverColor : linkColor);
    const int labelWidth = font->StringWidth(label);
    const int labelX = (width - labelWidth) / 2;
    // The baseline: height 20 and ascent 12 give 15, and with an underlineOffset of 3 the first
    // underline row lies at 18.
    const int labelY = (font->GetAscent() + height) / 2 - 1;
    g.DrawString(label, labelX, labelY);
    for (int i = 0; i < underlineSize; ++i)
        g.FillRect(labelX, labelY + underlineOffset + i, labelWidth, 1);
}

} // namespace Kivo
