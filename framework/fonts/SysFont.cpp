/*
 * Finds a font file by name through fontconfig, opens it with FreeType and draws 8-bit text from
 * glyph images that are rasterised on first use. The constructors run Open, which matches the
 * face, sizes it and derives the metrics; a failure there leaves the face handle null, and
 * measuring and drawing test that before touching a glyph. StringWidth and DrawString both take
 * their advances from GetGlyph, which fills a 256-entry cache belonging to the one font object.
 * The FreeType library is shared by the whole process, so opening, closing and rasterising take
 * one common mutex.
 */
#include "framework/fonts/SysFont.h"

#include <cmath>
#include <cstdlib>
#include <mutex>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
// Needs the two above first.
#include <fontconfig/fcfreetype.h>

#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"

namespace Kivo {

namespace {

constexpr int DOTS_PER_INCH = 96;

// FreeType objects are not safe to use from two threads at once; fonts may be made on the loading
// thread while the main thread draws.
std::mutex& FreeTypeMutex() {
    static std::mutex mutex;
    return mutex;
}

FT_Library FreeTypeLibrary() {
    // Initialised once, on the first call. A failed initialisation is remembered as null, so later
    // fonts fail to open too instead of trying again.
    static FT_Library library = [] {
        FT_Library made = nullptr;
        return FT_Init_FreeType(&made) == 0 ? made : nullptr;
    }();
    return library;
}

FT_Face AsFace(void* face) {
    return static_cast<FT_Face>(face);
}

bool EqualsIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    // Both strings must end together, so a mere prefix such as "Sans" does not equal "SansSerif".
    return i == a.size() && b[i] == '\0';
}

// The generic names the program uses become fontconfig's generic families; every other name is
// left to fontconfig's own aliases (which map well-known faces to metric-compatible ones).
std::string FontconfigFamily(const std::string& faceName) {
    if (EqualsIgnoringCase(faceName, "SansSerif"))
        return "sans-serif";
    if (EqualsIgnoringCase(faceName, "Serif"))
        return "serif";
    if (EqualsIgnoringCase(faceName, "Monospaced"))
        return "monospace";
    return faceName;
}

std::string PatternString(FcPattern* pattern, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || value == nullptr)
        return {};
    // The text belongs to the pattern; returning a std::string copies it, so it outlives
    // FcPatternDestroy.
    return reinterpret_cast<const char*>(value);
}

// A face may answer to several family names ("DejaVu Sans" and "DejaVu Sans Condensed").
bool HasFamily(FcPattern* pattern, const std::string& family) {
    FcChar8* value = nullptr;
    for (int n = 0; FcPatternGetString(pattern, FC_FAMILY, n, &value) == FcResultMatch; ++n) {
        if (value != nullptr && EqualsIgnoringCase(family, reinterpret_cast<const char*>(value)))
            return true;
    }
    return false;
}

// The configuration reports a face without the asked style as bold or oblique when it wants them
// made synthetically, so the style is read from the face file itself.
void ReadOwnStyle(SysFontMatch& match) {
    int count = 0;
    FcPattern* own = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(match.file.c_str()),
                                     static_cast<unsigned>(match.index), nullptr, &count);
    // These defaults stand when the file cannot be queried: the face then counts as regular and
    // upright, and a requested bold or italic is synthesised.
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    if (own != nullptr) {
        FcPatternGetInteger(own, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(own, FC_SLANT, 0, &slant);
        FcPatternDestroy(own);
    }
    match.bold = weight >= FC_WEIGHT_DEMIBOLD;
    match.italic = slant != FC_SLANT_ROMAN;
}

// Points to pixels the way the platform's MulDiv does: rounded to the nearest integer.
int PixelHeight(int pointSize) {
    // 12 points give 12 * 96 / 72 = 16 pixels; 10 points give 13.33, rounded to 13.
    return static_cast<int>(std::lround(pointSize * double(DOTS_PER_INCH) / 72.0));
}

int CeilPixels(FT_Pos value) {
    // FreeType sizes here are in 1/64 pixel, and adding 63 before the shift rounds up: 64 gives 1,
    // 65 gives 2.
    return static_cast<int>((value + 63) >> 6);
}

} // namespace

bool MatchSystemFace(const std::string& faceName, bool bold, bool italic, SysFontMatch& match) {
    static std::once_flag initialised;
    std::call_once(initialised, [] {
        FcInit();
        // Gives fontconfig's caches back at exit, so leak checkers see only real leaks.
        std::atexit(FcFini);
    });
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return false;
    const std::string family = FontconfigFamily(faceName);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Open asks for an arbitrary pixel height, which fixed-size bitmap faces may be unable to
    // supply.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before FcFontMatch: the first applies the configured aliases,
    // the second fills in properties the pattern leaves unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (found == nullptr)
        return false;
    match.file = PatternString(found, FC_FILE);
    match.family = PatternString(found, FC_FAMILY);
    match.style = PatternString(found, FC_STYLE);
    int index = 0;
    FcPatternGetInteger(found, FC_INDEX, 0, &index);
    match.index = index;
    // Compares against the name the caller gave, not the generic family it may have been mapped
    // to.
    match.namedFamily = HasFamily(found, faceName);
    FcPatternDestroy(found);
    // A false return from here leaves `match` partly overwritten, so callers should use it only
    // after true.
    if (match.file.empty())
        return false;
    ReadOwnStyle(match);
    return true;
}

SysFont::SysFont(const std::string& faceName, int pointSize, int charSet, bool bold, bool italic,
                 bool underline)
    : faceName(faceName), pointSize(pointSize), charSet(charSet), bold(bold), italic(italic),
      underline(underline) {
    Open();
}

// A copy opens a face of its own and starts with an empty glyph cache, so each object can close
// its handle independently. The base is default-constructed because Open works out the metrics
// again.
SysFont::SysFont(const SysFont& other)
    : Font(), faceName(other.faceName), pointSize(other.pointSize), charSet(other.charSet), bold(other.bold),
      italic(other.italic), underline(other.underline) {
    Open();
}

SysFont::~SysFont() {
    if (face != nullptr) {
        std::lock_guard lock(FreeTypeMutex());
        FT_Done_Face(AsFace(face));
    }
}

std::unique_ptr<Font> SysFont::Duplicate() const {
    return std::make_unique<SysFont>(*this);
}

void SysFont::Open() {
    pixelHeight = PixelHeight(pointSize);
    if (pixelHeight < 1 || !MatchSystemFace(faceName, bold, italic, match))
        return;
    std::lock_guard lock(FreeTypeMutex());
    FT_Library library = FreeTypeLibrary();
    FT_Face opened = nullptr;
    if (library == nullptr || FT_New_Face(library, match.file.c_str(), match.index, &opened) != 0)
        return;
    // Width 0 means the same as the height. On failure the face is closed here, since the
    // destructor only knows the handle stored in `face`.
    if (FT_Set_Pixel_Sizes(opened, 0, static_cast<FT_UInt>(pixelHeight)) != 0) {
        FT_Done_Face(opened);
        return;
    }
    // Stored only after sizing succeeded, so a non-null `face` is always ready for loading glyphs.
    face = opened;
    const FT_Size_Metrics& metrics = opened->size->metrics;
    ascent = CeilPixels(metrics.ascender);
    // The descender is negative below the baseline, hence the sign change. With ascender 950 and
    // descender -200 (in 1/64 pixel), ascent is 15, descent 4 and height 19.
    height = ascent + CeilPixels(-metrics.descender);
    // Scales font units to 1/64 pixel, then to whole pixels rounding down, so a position 1.5
    // pixels below the baseline becomes -2.
    underlinePosition = static_cast<int>(FT_MulFix(opened->underline_position, metrics.y_scale) >> 6);
    underlineThickness =
        std::max(1, static_cast<int>(FT_MulFix(opened->underline_thickness, metrics.y_scale) >> 6));
}

// Returns the cached glyph, rasterising it on the first request. The caller must have checked that
// `face` is not null.
SysFont::Glyph& SysFont::GetGlyph(unsigned char c) {
    Glyph& glyph = glyphs[c];
    if (glyph.loaded)
        return glyph;
    // Set before anything can fail, so a character that cannot be loaded is not retried; it stays
    // without an image and with advance 0.
    glyph.loaded = true;
    std::lock_guard lock(FreeTypeMutex());
    FT_Face f = AsFace(face);
    // 8-bit text is taken as Latin-1, whose codes are the first 256 Unicode characters.
    if (FT_Load_Char(f, c, FT_LOAD_DEFAULT) != 0)
        return glyph;
    FT_GlyphSlot slot = f->glyph;
    // Synthetic styles apply only when asked for and absent from the face itself. They must
    // precede rendering because they reshape the outline, and emboldening also widens the advance
    // read below.
    if (bold && !match.bold)
        FT_GlyphSlot_Embolden(slot);
    if (italic && !match.italic)
        FT_GlyphSlot_Oblique(slot);
    // Rounds to the nearest pixel: 400/64 (6.25) gives 6, 420/64 (6.56) gives 7.
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // A blank such as the space ends here, keeping its advance but no image.
    if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return glyph;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    const int width = static_cast<int>(bitmap.width);
    const int rows = static_cast<int>(bitmap.rows);
    glyph.image = std::make_unique<MemoryImage>(width, rows);
    uint32_t* bits = glyph.image->GetBits();
    for (int row = 0; row < rows; ++row) {
        // Rows are stepped by pitch, which may exceed the width when rows are padded.
        const unsigned char* coverage = bitmap.buffer + row * bitmap.pitch;
        // White pixels with the coverage as alpha, so coverage 0x80 becomes 0x80FFFFFF and one
        // cached image can be tinted with whatever colour is drawn.
        for (int column = 0; column < width; ++column)
            bits[row * width + column] = 0x00FFFFFFu | uint32_t(coverage[column]) << 24;
    }
    glyph.image->BitsChanged();
    return glyph;
}

// Sums the same rounded advances that move the pen in DrawString, without kerning, so the two
// agree.
int SysFont::StringWidth(const std::string& text) {
    if (face == nullptr)
        return 0;
    int width = 0;
    for (char c : text)
        width += GetGlyph(static_cast<unsigned char>(c)).advance;
    return width;
}

void SysFont::DrawString(Graphics& g, int x, int y, const std::string& text, const Color& color,
                         const Rect& clip) {
    if (face == nullptr || dynamic_cast<DDImage*>(g.GetImage()) == nullptr)
        return;
    // Clip, colour and mode are set on a copy rather than on the caller's object.
    Graphics gc(g);
    // `clip` is in destination coordinates, so the translation is taken off first: a clip at 100
    // under a translation of 30 is passed as 70.
    gc.ClipRect(clip.x - gc.GetTranslateX(), clip.y - gc.GetTranslateY(), clip.width, clip.height);
    gc.SetColor(Color(color.red, color.green, color.blue, 255));
    gc.SetColorizeImages(true);
    gc.SetDrawMode(DRAWMODE_NORMAL);
    // The text cell's top-left is at (x, y - ascent + 1), so its baseline lies one pixel below y.
    const int baseline = y - ascent + 1 + ascent;
    int penX = x;
    for (char c : text) {
        Glyph& glyph = GetGlyph(static_cast<unsigned char>(c));
        // `top` counts upwards from the baseline, so with baseline 21 a glyph of top 12 starts at
        // row 9. Glyphs without an image still advance the pen.
        if (glyph.image)
            gc.DrawImage(glyph.image.get(), penX + glyph.left, baseline - glyph.top);
        penX += glyph.advance;
    }
    // A negative position puts the line below the baseline: -2 with baseline 21 gives row 23. Text
    // with no advance gets no underline.
    if (underline && penX > x)
        gc.FillRect(x, baseline - underlinePosition, penX - x, underlineThickness);
}

} // namespace Kivo
