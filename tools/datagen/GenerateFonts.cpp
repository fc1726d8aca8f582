/*
 * Renders each face in FONTS with FreeType and writes it as an image font: a PNG with one row of
 * white glyphs, a second PNG for an outline or glow, and a text descriptor holding the metrics,
 * offsets and kerning. MakeFont does all of this for one table row, and GenerateFonts runs it over
 * the table, stopping at the first failure. If a review picture is wanted, WriteFontSheet then
 * loads the descriptors back through the framework's font code, so it can run only after they are
 * all written.
 */
#include "tools/datagen/Canvas.h"
#include "tools/datagen/Generators.h"

#include "framework/fonts/ImageFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFile.h"
#include "framework/graphics/MemoryImage.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace Datagen {
namespace {

// The printable ASCII range, 95 characters. Glyphs are indexed by character code but sheet cells
// by code minus FIRST, so 'A' (65) is glyph 65 and cell 33.
constexpr int FIRST = 32, LAST = 126;

// A layer drawn under the face: a drop shadow, a dark outline or a glow, each from its own sheet
// (or the face sheet itself for a shadow).
enum Under { SHADOW, OUTLINE, GLOW };

struct FontSpec {
    const char* file;  // descriptor name in data/
    const char* sheet; // prefix of its glyph sheets
    const FontFace* face;
    int pixels;
    Under under;
    int radius;       // of the outline or glow; the shadow's offset
    float underAlpha; // the under layer's colour multiplier alpha
    int lineSpacing;  // extra leading
    const char* use;  // what the game draws with it
};

// The colours in WriteFontSheet run parallel to this table, so a row added or moved here needs the
// same change there.
const FontSpec FONTS[] = {
    {"atomicfont", "atomicfont", &FONT_SANS_BOLD, 16, SHADOW, 2, 0.7f, 0,
     "the main font: menu buttons, the play link, the version and status lines"},
    {"monitorfont", "monitorfont", &FONT_CONDENSED_BOLD, 18, GLOW, 3, 0.22f, 0,
     "dialog titles and texts on the green monitors"},
    {"monitorfont(medium)", "monitorfont-medium", &FONT_CONDENSED_BOLD, 14, GLOW, 2, 0.2f, 0,
     "button labels, high-score rows and menu captions on the monitors"},
    {"monitorfont(small)", "monitorfont-small", &FONT_CONDENSED_BOLD, 11, SHADOW, 1, 0.6f, 1,
     "small monitor texts: statistics, captions, credits"},
    {"levelfont", "levelfont", &FONT_SANS_BOLD, 12, SHADOW, 1, 0.8f, 1,
     "the hint font: titles, lines and Continue of the hint panels"},
    {"stencilfont", "stencilfont", &FONT_CONDENSED_BOLD, 15, OUTLINE, 1, 0.8f, 0,
     "the element symbols written over the atoms"},
    {"commentfont", "commentfont", &FONT_SERIF_BOLD_ITALIC, 14, SHADOW, 1, 0.6f, 0,
     "the rank comment on the game-over screen"},
    {"announcefont", "announcefont", &FONT_SANS_BOLD, 34, OUTLINE, 2, 0.85f, 0,
     "large announcements: level number and name, ATOMIC BOMB, screen titles"},
    {"mouseoverfont", "mouseoverfont", &FONT_NARROW_BOLD, 13, OUTLINE, 2, 0.85f, 0,
     "the tooltips over special atoms"},
    {"floatyfont", "floatyfont", &FONT_SANS_BOLD, 18, OUTLINE, 2, 0.75f, 0,
     "the floating points of a molecule"},
    {"scorefont", "scorefont", &FONT_MONO_BOLD, 24, GLOW, 3, 0.3f, 0,
     "the score in the machine's score window"},
};

// One rendered character. The coverage is packed row by row with exactly width bytes per row, and
// stays empty for a character without ink such as the space.
struct Glyph {
    int advance = 0;
    int left = 0; // bitmap offset from the pen
    int top = 0;  // bitmap top above the baseline
    int width = 0, height = 0;
    std::vector<uint8_t> coverage;
};

// The static initialiser runs once, on the first call, and every face opened afterwards shares
// that one library handle.
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        FT_Init_FreeType(&l);
        return l;
    }();
    return lib;
}

// A character as written in a descriptor list: quoted so that no character is special.
std::string Quoted(const std::string& text) {
    // Single quotes are the default, and double quotes are used only when the text holds a single
    // one. A lone apostrophe becomes "'" and a backslash becomes '\\'. Only a text with both kinds
    // of quote needs the doubling below.
    char q = text.find('\'') == std::string::npos ? '\'' : '"';
    std::string out(1, q);
    for (char c : text) {
        if (c == '\\')
            out += '\\';
        if (c == q)
            out += q; // a doubled quote stands for one
        out += c;
    }
    out += q;
    return out;
}

// Writes a list, wrapped so no line grows long; every line starts with a blank, never a '#'.
std::string List(const std::vector<std::string>& items, size_t perLine = 16) {
    std::string out = "(";
    for (size_t i = 0; i < items.size(); ++i) {
        // Breaks before items 16, 32 and so on, never before the first. The 95 printable
        // characters at 16 per line give five full lines and one of 15. An empty list comes out as
        // "()".
        if (i && i % perLine == 0)
            out += "\n   ";
        out += (i ? " " : "") + items[i];
    }
    return out + ")";
}

// The cell layout shared by the face sheet and the outline or glow sheet. Each cellX is the sum of
// the widths before it, so the cells touch without gaps.
struct Sheet {
    int width = 0, height = 0;
    std::vector<int> cellX, cellWidth;
};

bool WriteSheet(Output& out, const std::string& name, const Canvas& c) {
    std::optional<std::vector<uint8_t>> png = Kivo::EncodePNG(c.Pixels(), c.width, c.height);
    return png && out.Data("data/" + name + ".png", *png);
}

// The FreeType face has to stay open until the kerning and the names have been read, so each early
// return before that point must release it or leak it, as the glyph loop does.
bool MakeFont(Output& out, const FontSpec& spec) {
    const std::string& file = FontFile(*spec.face);
    FT_Face face = nullptr;
    if (FT_New_Face(Library(), file.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "datagen: cannot open the font %s\n", file.c_str());
        return false;
    }
    // A width of 0 tells FreeType to use the height for both directions.
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(spec.pixels));
    // FreeType gives these metrics in 1/64 pixel, so 909 is 14.2 pixels and rounds up to 15.
    // Rounding up keeps a partly covered row inside the cell. The descender is negative below the
    // baseline, hence the sign change.
    const int ascent = int(std::ceil(double(face->size->metrics.ascender) / 64.0));
    const int descent = int(std::ceil(double(-face->size->metrics.descender) / 64.0));
    // Free pixels on each side of a glyph. An outline or glow spreads inside the cell and needs
    // its radius plus one, so radius 3 gives 4. A shadow is the face sheet drawn again at an
    // offset, so one pixel is enough.
    const int pad = spec.under == SHADOW ? 1 : spec.radius + 1;

    std::vector<Glyph> glyphs(LAST + 1);
    for (int ch = FIRST; ch <= LAST; ++ch) {
        Glyph& g = glyphs[size_t(ch)];
        if (FT_Load_Char(face, FT_ULong(ch), FT_LOAD_RENDER) != 0) {
            std::fprintf(stderr, "datagen: %s has no glyph for %d\n", file.c_str(), ch);
            FT_Done_Face(face);
            return false;
        }
        // FreeType reuses this slot for the next character, so everything needed later is copied
        // out now.
        FT_GlyphSlot slot = face->glyph;
        g.advance = int(std::lround(double(slot->advance.x) / 64.0));
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = int(slot->bitmap.width);
        g.height = int(slot->bitmap.rows);
        // Rows in the FreeType bitmap are pitch bytes apart, which can be more than the width.
        // Copying pixel by pixel drops that padding, so later code can index with y * width + x.
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                g.coverage.push_back(slot->bitmap.buffer[y * slot->bitmap.pitch + x]);
    }

    // One row of cells, the same for every sheet of the font, so one rectangle list serves all.
    Sheet sheet;
    sheet.height = ascent + descent + 2 * pad;
    for (int ch = FIRST; ch <= LAST; ++ch) {
        sheet.cellX.push_back(sheet.width);
        // A glyph 9 pixels wide with a pad of 2 gets a cell of 13. The space has no bitmap and
        // still gets a cell made of padding.
        int w = std::max(1, glyphs[size_t(ch)].width + 2 * pad);
        sheet.cellWidth.push_back(w);
        sheet.width += w;
    }
    Canvas faceSheet(sheet.width, sheet.height);
    for (int ch = FIRST; ch <= LAST; ++ch) {
        const Glyph& g = glyphs[size_t(ch)];
        // The baseline lies pad + ascent rows down in every cell, and top counts upwards from it.
        // With pad 1, ascent 15 and top 12 the glyph starts at row 4.
        int ox = sheet.cellX[size_t(ch - FIRST)] + pad, oy = pad + ascent - g.top;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                faceSheet.Set(ox + x, oy + y, Rgba{1, 1, 1, g.coverage[size_t(y * g.width + x)] / 255.0f});
    }
    if (!WriteSheet(out, std::string(spec.sheet) + "-face", faceSheet))
        return false;
    std::string underSheet = std::string(spec.sheet) + "-face";
    if (spec.under != SHADOW) {
        // The same size as the face sheet, so the one cell list in the descriptor fits both
        // images.
        Canvas u(sheet.width, sheet.height);
        if (spec.under == OUTLINE) {
            // A round dilation of every glyph, kept inside its own cell.
            for (int i = 0; i < LAST - FIRST + 1; ++i)
                for (int y = 0; y < sheet.height; ++y)
                    for (int x = sheet.cellX[size_t(i)];
                         x < sheet.cellX[size_t(i)] + sheet.cellWidth[size_t(i)]; ++x) {
                        // Each pixel takes the strongest coverage found within the radius. Taking
                        // the maximum instead of a sum keeps the soft edges of the glyph and
                        // cannot exceed 1.
                        float best = 0;
                        for (int dy = -spec.radius; dy <= spec.radius; ++dy)
                            for (int dx = -spec.radius; dx <= spec.radius; ++dx) {
                                int sx = x + dx;
                                // The extra 1 rounds the disc outwards. At radius 1 the limit is
                                // 2, so diagonal neighbours count. At radius 2 it is 5, which
                                // takes in (2, 1) but not (2, 2). The cell checks stop a
                                // neighbouring glyph from leaking into this outline.
                                if (dx * dx + dy * dy > spec.radius * spec.radius + 1 ||
                                    sx < sheet.cellX[size_t(i)] ||
                                    sx >= sheet.cellX[size_t(i)] + sheet.cellWidth[size_t(i)])
                                    continue;
                                best = std::max(best, faceSheet.Get(sx, y + dy).a);
                            }
                        if (best > 0)
                            u.Set(x, y, Rgba{1, 1, 1, best});
                    }
            underSheet = std::string(spec.sheet) + "-outline";
        } else {
            u.Draw(faceSheet, 0, 0);
            // The blur runs over the whole row at once, so only the padding separates the glyphs.
            // With radius 3 the pad is 4, which leaves 8 empty columns between neighbouring
            // bitmaps.
            u.Blur(float(spec.radius));
            underSheet = std::string(spec.sheet) + "-glow";
        }
        if (!WriteSheet(out, underSheet, u))
            return false;
    }

    // Kerning pairs the font defines among the printable characters.
    std::vector<std::string> pairs, pairValues;
    if (FT_HAS_KERNING(face))
        for (int a = FIRST; a <= LAST; ++a)
            for (int b = FIRST; b <= LAST; ++b) {
                FT_Vector k;
                FT_Get_Kerning(face, FT_Get_Char_Index(face, FT_ULong(a)),
                               FT_Get_Char_Index(face, FT_ULong(b)), FT_KERNING_DEFAULT, &k);
                // Kerning also comes in 1/64 pixel, so -64 becomes -1. Pairs that round to 0 are
                // left out, which keeps the list short.
                int px = int(std::lround(double(k.x) / 64.0));
                std::string pair = {char(a), char(b)};
                // The two pairs made of an apostrophe and a double quote are skipped, so no pair
                // written here needs a doubled quote.
                bool bothQuotes = pair.find('\'') != std::string::npos && pair.find('"') != std::string::npos;
                if (px != 0 && !bothQuotes) {
                    pairs.push_back(Quoted(pair));
                    pairValues.push_back(std::to_string(px));
                }
            }
    // Copied into strings because the names belong to the face, which is released next, while the
    // descriptor text still needs them. FreeType may leave either pointer null.
    std::string family = face->family_name ? face->family_name : "";
    std::string style = face->style_name ? face->style_name : "";
    FT_Done_Face(face);

    // These lists are matched by position: entry i of widths and cellWidths belongs to entry i of
    // chars, and offsets pairs with offsetChars in the same way.
    std::vector<std::string> chars, widths, cellWidths, offsetChars, offsets;
    for (int ch = FIRST; ch <= LAST; ++ch) {
        const Glyph& g = glyphs[size_t(ch)];
        chars.push_back(Quoted(std::string(1, char(ch))));
        widths.push_back(std::to_string(g.advance));
        cellWidths.push_back(std::to_string(sheet.cellWidth[size_t(ch - FIRST)]));
        // The ink starts pad pixels inside the cell, so the cell has to be drawn that much further
        // left. A left bearing of 1 with a pad of 3 gives -2. Only x needs this, because the
        // vertical position is already drawn into the sheet.
        int dx = g.left - pad;
        if (dx != 0) {
            offsetChars.push_back(chars.back());
            offsets.push_back("(" + std::to_string(dx) + " 0)");
        }
    }

    std::ostringstream d;
    d << "# " << spec.use << ".\n";
    d << "# " << family << " " << style << " at " << spec.pixels
      << " pixels, drawn white so that the text colour\n";
    d << "# tints it, with "
      << (spec.under == SHADOW    ? "a drop shadow"
          : spec.under == OUTLINE ? "a dark outline"
                                  : "a soft glow")
      << " under the face.\n";
    d << "SetDefaultPointSize " << spec.pixels << ";\n\n";
    d << "Define Printable " << List(chars) << ";\n";
    d << "Define FaceSheet '" << spec.sheet << "-face';\n";
    // Only widths are written, not x positions, so their order must stay that of the cells in the
    // sheet and of the characters in Printable.
    d << "CreateHorzSpanRectList Cells (0 0 0 " << sheet.height << ")\n    " << List(cellWidths, 24)
      << ";\n\n";
    d << "CreateLayer Main;\n";
    d << "LayerSetImage Main FaceSheet;\n";
    d << "LayerSetImageMap Main Printable Cells;\n";
    d << "LayerSetCharWidths Main Printable\n    " << List(widths, 24) << ";\n";
    if (!offsetChars.empty())
        d << "LayerSetCharOffsets Main " << List(offsetChars) << "\n    " << List(offsets, 12) << ";\n";
    // Counts the top padding, since the baseline in the sheet is at pad + ascent.
    d << "LayerSetAscent Main " << ascent + pad << ";\n";
    d << "LayerSetAscentPadding Main " << pad << ";\n";
    // Takes the padding above and below the glyphs back out of the line height, which would
    // otherwise spread the lines. A spec with lineSpacing 1 and pad 1 writes -1.
    d << "LayerSetLineSpacingOffset Main " << spec.lineSpacing - 2 * pad << ";\n";
    d << "LayerSetPointSize Main " << spec.pixels << ";\n";
    if (!pairs.empty())
        d << "# Kerning from the font's own pair table.\n"
          << "LayerSetKerningPairs Main " << List(pairs, 12) << "\n    " << List(pairValues, 24) << ";\n";
    d << "\n";
    const char* under = spec.under == SHADOW ? "Shadow" : spec.under == OUTLINE ? "Outline" : "Glow";
    // The under layer starts as a copy of the face (characters, metrics, kerning) and then differs.
    d << "CreateLayerFrom " << under << " Main;\n";
    // A shadow keeps the face sheet it inherited. An outline or glow swaps in its own image and
    // goes on using the inherited cells.
    if (spec.under != SHADOW)
        d << "LayerSetImage " << under << " '" << underSheet << "';\n";
    char alpha[32];
    std::snprintf(alpha, sizeof alpha, "%.2f", double(spec.underAlpha));
    // A glow multiplies by white and so keeps the text colour, whereas a shadow or outline is
    // multiplied to black. In each case underAlpha sets the strength, written with two decimals,
    // such as 0.70.
    if (spec.under == GLOW) {
        d << "LayerSetColorMult " << under << " (1.0 1.0 1.0 " << alpha << ");\n";
        d << "LayerSetDrawMode " << under << " 1;\n";
    } else {
        d << "LayerSetColorMult " << under << " (0.0 0.0 0.0 " << alpha << ");\n";
    }
    // Moves the shadow right and down by the same amount, for example (2 2) for atomicfont.
    if (spec.under == SHADOW)
        d << "LayerSetOffset " << under << " (" << spec.radius << " " << spec.radius << ");\n";
    d << "LayerSetBaseOrder " << under << " -1;\n";
    std::string text = d.str();
    return out.Data(std::string("data/") + spec.file + ".txt",
                    std::vector<uint8_t>(text.begin(), text.end()));
}

// Draws every font through the framework's own font code, as the game will, for review; a
// descriptor error fails the generation.
bool WriteFontSheet(Output& out) {
    // Each font gets one row, so the 11 rows make a picture 704 pixels high.
    const int rowHeight = 64, width = 900;
    const int rows = int(sizeof FONTS / sizeof FONTS[0]);
    Kivo::MemoryImage image(width, rows * rowHeight);
    uint32_t* bits = image.GetBits();
    // An opaque dark background. With red in the lowest byte this is red 0x20, green 0x28 and blue
    // 0x30.
    for (int i = 0; i < width * rows * rowHeight; ++i)
        bits[i] = 0xFF302820u;
    image.BitsChanged();
    bool failed = false;
    Kivo::FontEnvironment env;
    // Records the error and lets the loop go on, so one run prints the messages of all fonts. The
    // flag is tested once after the loop, before any picture is written.
    env.showFatalError = [&](const std::string& text) {
        std::fprintf(stderr, "datagen: %s\n", text.c_str());
        failed = true;
    };
    Kivo::Graphics g(&image);
    // One colour for each row of FONTS, in the same order.
    const Kivo::Color colours[] = {{255, 255, 0},   {0, 255, 0},     {175, 255, 60}, {0, 255, 0},
                                   {255, 255, 0},   {255, 255, 255}, {0, 255, 0},    {150, 191, 150},
                                   {255, 150, 255}, {255, 200, 100}, {0, 255, 0}};
    for (int i = 0; i < rows; ++i) {
        // Reads the descriptor just written below the data root. The font lives for one pass only,
        // so no text may be drawn through g after the loop.
        Kivo::ImageFont font(env, out.DataRoot() / "data" / (std::string(FONTS[i].file) + ".txt"));
        g.SetFont(&font);
        g.SetColor(colours[i]);
        int base = i * rowHeight + 40;
        g.DrawString(std::string(FONTS[i].file) + ": The quick brown fox jumps! 0123456789 +250 AVATAR To",
                     10, base);
    }
    if (failed)
        return false;
    std::vector<uint32_t> px(image.GetBits(), image.GetBits() + width * rows * rowHeight);
    std::optional<std::vector<uint8_t>> png = Kivo::EncodePNG(px, width, rows * rowHeight);
    return png && out.Review("fonts.png", *png);
}

} // namespace

bool GenerateFonts(Output& out) {
    for (const FontSpec& spec : FONTS)
        if (!MakeFont(out, spec))
            return false;
    // Without a wanted review this is true at once and no picture is made. Otherwise a failed
    // review picture fails the whole generation.
    return !out.ReviewWanted() || WriteFontSheet(out);
}

} // namespace Datagen
