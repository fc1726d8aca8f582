/*
 * Gives derived fonts do-nothing defaults for measuring and drawing text.
 */
#include "framework/fonts/Font.h"

namespace Kivo {

int Font::StringWidth(const std::string&) {
    return 0;
}

void Font::DrawString(Graphics&, int, int, const std::string&, const Color&, const Rect&) {}

} // namespace Kivo
