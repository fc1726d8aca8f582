/*
 * Turns each lettering face into a font file path through the system font matcher, accepting an
 * exact match only. FindFontFile does the lookup and words the error, CheckFonts reports on the
 * whole set up front, and FontFile caches successful lookups for the generators and throws on
 * failure.
 */
#include "tools/datagen/FontFaces.h"

#include <cstdio>
#include <map>
#include <stdexcept>

#include "framework/fonts/SysFont.h"

namespace Datagen {

const FontFace FONT_SANS_BOLD = {"Liberation Sans", true, false, "fonts-liberation"};
const FontFace FONT_SANS = {"DejaVu Sans", false, false, "fonts-dejavu-core"};
const FontFace FONT_CONDENSED_BOLD = {"DejaVu Sans Condensed", true, false, "fonts-dejavu-extra"};
const FontFace FONT_SERIF_BOLD_ITALIC = {"Liberation Serif", true, true, "fonts-liberation"};
const FontFace FONT_MONO_BOLD = {"DejaVu Sans Mono", true, false, "fonts-dejavu-core"};
const FontFace FONT_NARROW_BOLD = {"Liberation Sans Narrow", true, false, "fonts-liberation"};

namespace {

std::string StyleName(bool bold, bool italic) {
    if (bold)
        return italic ? "Bold Italic" : "Bold";
    return italic ? "Italic" : "Regular";
}

} // namespace

bool FindFontFile(const FontFace& face, std::string& file, std::string& error) {
    Kivo::SysFontMatch match;
    const bool found = Kivo::MatchSystemFace(face.family, face.bold, face.italic, match);
    // A match alone is not enough, because fontconfig answers with the nearest face it has. A bold
    // request answered with a regular face fails here and falls through to the error, which names
    // that substitute.
    if (found && match.namedFamily && match.bold == face.bold && match.italic == face.italic) {
        file = match.file;
        return true;
    }
    error = "the font \"" + std::string(face.family) + " " + StyleName(face.bold, face.italic) +
            "\" is not installed";
    if (found)
        error += " (fontconfig offers only " + match.family + " " + match.style + ")";
    error += "; install the Debian package " + std::string(face.package) + " (apt-get install " +
             face.package + ")";
    return false;
}

bool CheckFonts() {
    bool complete = true;
    for (const FontFace* face : {&FONT_SANS_BOLD, &FONT_SANS, &FONT_CONDENSED_BOLD, &FONT_SERIF_BOLD_ITALIC,
                                 &FONT_MONO_BOLD, &FONT_NARROW_BOLD}) {
        std::string file, error;
        // A failure does not end the loop, so one run lists every missing face.
        if (!FindFontFile(*face, file, error)) {
            std::fprintf(stderr, "datagen: %s\n", error.c_str());
            complete = false;
        }
    }
    return complete;
}

const std::string& FontFile(const FontFace& face) {
    // Keyed by the address of the face, so callers should pass the long-lived FONT_ constants. Map
    // nodes do not move, which keeps returned references valid as entries are added. A failed
    // lookup stores nothing.
    static std::map<const FontFace*, std::string> files;
    auto it = files.find(&face);
    if (it != files.end())
        return it->second;
    std::string file, error;
    if (!FindFontFile(face, file, error))
        throw std::runtime_error(error);
    return files.emplace(&face, file).first->second;
}

} // namespace Datagen
