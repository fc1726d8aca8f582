#pragma once

#include "framework/widgets/ButtonWidget.h"

namespace Kivo {

// A text button drawn as an underlined link, showing the hand cursor while the mouse is over it.
class HyperlinkWidget : public ButtonWidget {
public:
    HyperlinkWidget(int id, ButtonListener* listener);

    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void Draw(Graphics& g) override;

    Color linkColor{255, 255, 255, 255};
    Color linkOverColor{255, 255, 255, 255};
    int underlineSize = 1;
    int underlineOffset = 3;
};

} // namespace Kivo
