#pragma once

#include "AppDriver.h"

#include "framework/graphics/ImageFile.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace GameTesting {

// Whether the frame shows the menu doors' picture at (x, y), each door drawn `doorOffset` pixels
// open, as near as the display's conversion of the photograph allows.
inline bool ShowsDoors(const Kivo::Testing::Frame& frame, int x, int y, int doorOffset = 0) {
    static const std::unique_ptr<Kivo::DecodedImage> doors = Kivo::ReadImageFile("images\\menudoors");
    const int doorX = x < 303 - doorOffset ? x + doorOffset : x - doorOffset;
    const Kivo::Color want = Kivo::Color::FromPixel(doors->bits[size_t(y * doors->width + doorX)]);
    const Kivo::Color got = frame.ColorAt(x, y);
    return std::abs(got.red - want.red) <= 4 && std::abs(got.green - want.green) <= 4 &&
           std::abs(got.blue - want.blue) <= 4;
}

// The button `id` of a dialog that listens to its own buttons; throws when it has none.
inline const Kivo::ButtonWidget& DialogButton(const Kivo::Widget& dialog, int id) {
    for (Kivo::Widget* w : dialog.manager->widgets) {
        if (auto* b = dynamic_cast<Kivo::ButtonWidget*>(w);
            b != nullptr && b->listener == dynamic_cast<const Kivo::ButtonListener*>(&dialog) &&
            b->id == id) {
            return *b;
        }
    }
    throw std::runtime_error("no button " + std::to_string(id));
}

} // namespace GameTesting
