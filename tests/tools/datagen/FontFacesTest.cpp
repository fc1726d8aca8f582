/*
 * Runs one table of font faces through FindFontFile and FontFile, covering faces that resolve and
 * faces that do not. A hit must give the same path from both calls. A miss must return false with
 * an error that names the face and its Debian package, and must make FontFile throw. The hits need
 * the listed fonts to be installed on the machine that runs the test.
 */
#include "tools/datagen/FontFaces.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Datagen {
namespace {

TEST(FontFaces, TheFacesAreFoundByFamilyAndStyleAndAMissingOneNamesItsPackage) {
    const FontFace missingFamily = {"Nowhere Sans", true, false, "fonts-nowhere"};
    // The family is installed, but only in its regular style.
    const FontFace missingStyle = {"DejaVu Math TeX Gyre", true, false, "fonts-dejavu-extra"};
    struct Case {
        const char* what;
        // A reference, so each face must outlive the table; the two missing ones are locals
        // declared above it.
        const FontFace& face;
        const char* found; // the file's name, or nullptr when the face is missing
        const char* error;
    };
    const Case cases[] = {
        {"a family that is a face's second name", FONT_CONDENSED_BOLD, "DejaVuSansCondensed-Bold.ttf", ""},
        {"bold italic", FONT_SERIF_BOLD_ITALIC, "LiberationSerif-BoldItalic.ttf", ""},
        {"regular, beside condensed faces of the same first name", FONT_SANS, "DejaVuSans.ttf", ""},
        {"a family not installed", missingFamily, nullptr,
         "\"Nowhere Sans Bold\" is not installed (fontconfig offers only "},
        {"a style the family lacks", missingStyle, nullptr, "\"DejaVu Math TeX Gyre Bold\" is not installed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file, error;
        const bool found = FindFontFile(c.face, file, error);
        if (c.found != nullptr) {
            ASSERT_TRUE(found) << error;
            // The slash makes the whole file name match, so a longer name with the same ending
            // fails.
            EXPECT_TRUE(file.ends_with(std::string("/") + c.found)) << file;
            EXPECT_EQ(FontFile(c.face), file);
            continue;
        }
        EXPECT_FALSE(found) << file;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_TRUE(error.ends_with(std::string("install the Debian package ") + c.face.package +
                                    " (apt-get install " + c.face.package + ")"))
            << error;
        EXPECT_THROW((void)FontFile(c.face), std::runtime_error);
    }
}

} // namespace
} // namespace Datagen
