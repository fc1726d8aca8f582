#pragma once

#include <string>

namespace Datagen {

// A face the data is lettered in, found through fontconfig by family and style, with the Debian
// package that installs it.
struct FontFace {
    const char* family;
    bool bold;
    bool italic;
    const char* package;
};

extern const FontFace FONT_SANS_BOLD;
extern const FontFace FONT_SANS;
extern const FontFace FONT_CONDENSED_BOLD;
extern const FontFace FONT_SERIF_BOLD_ITALIC;
extern const FontFace FONT_MONO_BOLD;
extern const FontFace FONT_NARROW_BOLD;

// The face's file, or false with `error` naming the face and the package to install when
// fontconfig has only a substitute (which would letter the data in another face).
[[nodiscard]] bool FindFontFile(const FontFace& face, std::string& file, std::string& error);
// Looks up every face above, printing each missing one with its package; false when any is missing.
[[nodiscard]] bool CheckFonts();
// The file of a face; throws std::runtime_error with FindFontFile's message when it is missing.
const std::string& FontFile(const FontFace& face);

} // namespace Datagen
