/*
 * Turns a font descriptor into layered, coloured text cut from images. Point size and tags select
 * the active descriptor layers; changing either marks them stale, and Prepare rebuilds them at the
 * next draw or measurement. DrawStringEx works in two phases: it lays the string out into a
 * per-thread glyph buffer, chained by drawing order, then walks the chains to draw. StringWidth
 * runs the same layout against an empty context, so measured and drawn widths agree. Copies hold
 * references to one FontData, which the active layers point into.
 */
#include "framework/fonts/ImageFont.h"

#include <algorithm>
#include <climits>

#include "framework/fonts/DescriptorReader.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFile.h"
#include "framework/graphics/MemoryImage.h"

namespace Kivo {

namespace {

bool Contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

int ClampToInt(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

// mult * color / 255 + add, within 0-255.
int GlyphChannel(int mult, int color, int add) {
    // The product is formed in 64 bits because Color does not clamp its channels. With mult 128,
    // color 200 and add 10, 25600 / 255 truncates to 100 and the result is 110.
    return ClampToInt(std::clamp<int64_t>(int64_t(mult) * color / 255 + add, 0, 255));
}

struct Glyph {
    Image* image;
    Rect source;
    int x;
    int y;
    Color color;
    int drawMode;
    int next;
};

// Shared by every image font for the length of one call; kept per thread so that a font measured
// on the loading thread cannot disturb one drawn on the main thread.
struct GlyphBuffer {
    // Chains are made of indices into glyphs: first gives a bucket's head, or -1 when it is empty,
    // and last its tail. An entry of last has meaning once the same entry of first is set, so
    // resetting first is enough for a new call.
    std::array<Glyph, ImageFont::MAX_GLYPHS> glyphs;
    std::array<int, 256> first;
    std::array<int, 256> last;
};

GlyphBuffer& SharedGlyphBuffer() {
    // Allocated when a thread first lays out text; the next call on the same thread overwrites the
    // contents.
    thread_local auto buffer = std::make_unique<GlyphBuffer>();
    return *buffer;
}

// A glyph whose rectangle, once translated, leaves the int range lies outside every image; it is
// skipped, as the drawing code could not even compute its edges.
bool WithinIntRange(const Graphics& g, const Glyph& glyph) {
    const int64_t left = int64_t(glyph.x) + g.GetTranslateX();
    const int64_t top = int64_t(glyph.y) + g.GetTranslateY();
    return left >= INT_MIN && top >= INT_MIN && left + glyph.source.width <= INT_MAX &&
           top + glyph.source.height <= INT_MAX;
}

} // namespace

ImageFont::ImageFont(const FontEnvironment& environment, const std::filesystem::path& descriptorPath)
    : fontData(new FontData()) {
    fontData->Retain();
    (void)fontData->Load(environment, descriptorPath);
    pointSize = fontData->defaultPointSize;
    GenerateActiveFontLayers();
    layersValid = true;
}

ImageFont::ImageFont(const ImageFont& other)
    : Font(other), fontData(other.fontData), pointSize(other.pointSize), tags(other.tags),
      layersValid(other.layersValid) {
    // Active layers hold raw pointers into the shared FontData, so the copy needs a reference of
    // its own. Stale layers are not copied; Prepare builds the copy's own when needed.
    fontData->Retain();
    if (layersValid)
        activeLayers = other.activeLayers;
}

ImageFont::~ImageFont() {
    fontData->Release();
}

std::unique_ptr<Font> ImageFont::Duplicate() const {
    return std::make_unique<ImageFont>(*this);
}

// Both size limits are inclusive and a maximum of -1 means no upper limit: limits 10 and 12 admit
// 10, 11 and 12. The font must have all the required tags and none of the excluded ones, compared
// exactly with the upper-case form AddTag stores.
bool ImageFont::Applies(const FontLayer& layer) const {
    if (pointSize < layer.minPointSize)
        return false;
    if (layer.maxPointSize != -1 && layer.maxPointSize < pointSize)
        return false;
    for (const std::string& tag : layer.requireTags) {
        if (!Contains(tags, tag))
            return false;
    }
    for (const std::string& tag : tags) {
        if (Contains(layer.excludeTags, tag))
            return false;
    }
    return true;
}

// Renders every character stretched once into a private image, laid left to right in code order.
void ImageFont::RescaleLayer(const FontLayer& layer, ActiveFontLayer& active) const {
    // The layer's pointSize must not be 0, since it is the divisor. Division truncates: from size
    // 12 to 18, a width of 10 becomes 15 and a width of 7 becomes 10. Negative results become 0.
    const int64_t p = pointSize;
    const int64_t l = layer.pointSize;
    int64_t totalWidth = 0;
    int64_t maxHeight = 0;
    for (int c = 0; c < 256; ++c) {
        const CharData& data = layer.chars[c];
        int width = ClampToInt(std::max<int64_t>(0, p * data.imageWidth / l));
        int height = ClampToInt(std::max<int64_t>(0, data.imageHeight * p / l));
        active.rects[c] = Rect(ClampToInt(totalWidth), 0, width, height);
        totalWidth += width;
        maxHeight = std::max<int64_t>(maxHeight, height);
    }
    // A descriptor asking for an absurd scale gets an empty layer rather than gigabytes of image.
    if (totalWidth > 0 && maxHeight > 0 && !IsImageSizeAllowed(totalWidth, maxHeight)) {
        // Empty rectangles make DrawStringEx skip the glyphs, while the pen still advances because
        // advances come from the layer's character data.
        active.rects.fill(Rect());
        return;
    }
    auto image = std::make_shared<MemoryImage>(ClampToInt(totalWidth), ClampToInt(maxHeight));
    if (layer.image != nullptr) {
        Graphics g(image.get());
        for (int c = 0; c < 256; ++c) {
            const CharData& data = layer.chars[c];
            if (active.rects[c].width > 0 && active.rects[c].height > 0)
                g.DrawImage(layer.image, active.rects[c],
                            Rect(data.imageX, data.imageY, data.imageWidth, data.imageHeight));
        }
    }
    // The shared pointer owns the image and the raw pointer is used for drawing. Copying an
    // ActiveFontLayer copies both, so the raw one stays valid in the copy.
    active.scaledImage = image;
    active.image = image.get();
    active.ownsImage = true;
}

// Metrics restart from 0 and stay there when the descriptor failed to load. The method does not
// set layersValid; its callers do so afterwards.
void ImageFont::GenerateActiveFontLayers() {
    activeLayers.clear();
    ascent = 0;
    ascentPadding = 0;
    height = 0;
    lineSpacingOffset = 0;
    if (!fontData->loaded)
        return;
    for (const auto& layer : fontData->layers) {
        if (!Applies(*layer))
            continue;
        ActiveFontLayer& active = activeLayers.emplace_back();
        active.baseLayer = layer.get();
        if (layer->pointSize != 0 && layer->pointSize != pointSize) {
            RescaleLayer(*layer, active);
        } else {
            active.image = layer->image;
            for (int c = 0; c < 256; ++c) {
                const CharData& data = layer->chars[c];
                active.rects[c] = Rect(data.imageX, data.imageY, data.imageWidth, data.imageHeight);
            }
        }
        // The first layer seeds the padding and the spacing offset in place of the 0 set above: a
        // minimum started at 0 could not rise to paddings of 2 and 3, and a maximum started at 0
        // would hide offsets of -2 and -1.
        bool first = activeLayers.size() == 1;
        ascent = std::max(ascent, layer->ascent);
        height = std::max(height, layer->defaultHeight);
        ascentPadding = first ? layer->ascentPadding : std::min(ascentPadding, layer->ascentPadding);
        lineSpacingOffset =
            first ? layer->lineSpacingOffset : std::max(lineSpacingOffset, layer->lineSpacingOffset);
    }
}

void ImageFont::Prepare() {
    if (layersValid)
        return;
    GenerateActiveFontLayers();
    layersValid = true;
}

void ImageFont::SetPointSize(int size) {
    pointSize = size;
    layersValid = false;
}

bool ImageFont::AddTag(const std::string& tag) {
    std::string upper = UpperCase(tag);
    if (Contains(tags, upper))
        return false;
    tags.push_back(upper);
    layersValid = false;
    return true;
}

bool ImageFont::RemoveTag(const std::string& tag) {
    // Erasing one entry is enough because AddTag refuses duplicates.
    auto it = std::find(tags.begin(), tags.end(), UpperCase(tag));
    layersValid = false;
    if (it == tags.end())
        return false;
    tags.erase(it);
    return true;
}

bool ImageFont::HasTag(const std::string& tag) const {
    return Contains(tags, UpperCase(tag));
}

std::string ImageFont::GetDefine(const std::string& name) const {
    const DataElement* element = fontData->FindDefine(name);
    return element != nullptr ? DataElementToString(*element) : std::string();
}

void ImageFont::DrawStringEx(Graphics& g, int x, int y, const std::string& text, const Color& color,
                             const Rect& clip, std::vector<Rect>* glyphRects, int* widthOut) {
    (void)clip;
    if (glyphRects != nullptr)
        glyphRects->clear();
    if (!fontData->loaded) {
        if (widthOut != nullptr)
            *widthOut = 0;
        return;
    }
    Prepare();
    // Tinting must be on for the glyph colours to take effect; the caller's setting is saved here
    // and put back at the end.
    const bool colorize = g.GetColorizeImages();
    g.SetColorizeImages(true);

    GlyphBuffer& buffer = SharedGlyphBuffer();
    buffer.first.fill(-1);
    int count = 0;
    const int layerCount = static_cast<int>(activeLayers.size());
    int64_t penX = x;
    // A character is admitted only if its glyphs for every active layer still fit, so none is
    // drawn with layers missing. With 3 layers, 1365 characters use 4095 slots and the next one
    // ends the loop; the reported width then covers the characters laid out.
    for (size_t i = 0; i < text.size() && count + layerCount <= MAX_GLYPHS; ++i) {
        const uint8_t c = fontData->charMap[static_cast<uint8_t>(text[i])];
        const bool hasNext = i + 1 < text.size();
        const uint8_t n = hasNext ? fontData->charMap[static_cast<uint8_t>(text[i + 1])] : 0;
        int64_t nextPen = penX;
        for (int layerIndex = 0; layerIndex < layerCount; ++layerIndex) {
            const ActiveFontLayer& active = activeLayers[size_t(layerIndex)];
            const FontLayer& d = *active.baseLayer;
            const CharData& r = d.chars[c];
            int64_t advance;
            int64_t glyphX;
            int64_t glyphY;
            // Kerning and spacing go between characters, so the last one gets neither.
            int64_t kern = 0;
            if (d.pointSize == 0) {
                advance = r.width;
                glyphX = penX + r.offsetX + d.offsetX;
                glyphY = int64_t(y) - d.ascent + d.offsetY + r.offsetY;
                if (hasNext)
                    kern = int64_t(r.kerning[n]) + d.spacing;
            } else {
                // Each term is kept within an int, so no product or sum of them can overflow.
                const int64_t p = pointSize;
                const int64_t l = d.pointSize;
                advance = ClampToInt(r.width * p / l);
                glyphX = penX + p * ClampToInt(int64_t(r.offsetX) + d.offsetX) / l;
                glyphY = y - ClampToInt(int64_t(d.ascent) - d.offsetY - r.offsetY) * p / l;
                if (hasNext)
                    kern = ClampToInt((int64_t(r.kerning[n]) + d.spacing) * p / l);
            }
            Glyph& glyph = buffer.glyphs[size_t(count)];
            glyph.image = active.image;
            glyph.source = active.rects[c];
            glyph.x = ClampToInt(glyphX);
            glyph.y = ClampToInt(glyphY);
            glyph.color = Color(GlyphChannel(d.colorMult.red, color.red, d.colorAdd.red),
                                GlyphChannel(d.colorMult.green, color.green, d.colorAdd.green),
                                GlyphChannel(d.colorMult.blue, color.blue, d.colorAdd.blue),
                                GlyphChannel(d.colorMult.alpha, color.alpha, d.colorAdd.alpha));
            glyph.drawMode = d.drawMode;
            glyph.next = -1;
            // A sum of 0 lands in bucket 128 and negative orders draw earlier: order -3 with
            // baseOrder 0 goes to 125. Sums outside -128 to 127 share the end buckets. Within a
            // bucket, glyphs keep the order of the text and then of the layers.
            const int bucket = std::clamp<int64_t>(int64_t(r.order) + d.baseOrder + 128, 0, 255);
            if (buffer.first[size_t(bucket)] < 0)
                buffer.first[size_t(bucket)] = count;
            else
                buffer.glyphs[size_t(buffer.last[size_t(bucket)])].next = count;
            buffer.last[size_t(bucket)] = count;
            ++count;
            if (glyphRects != nullptr)
                glyphRects->emplace_back(glyph.x, glyph.y, glyph.source.width, glyph.source.height);
            const int64_t candidate = penX + advance + kern;
            // The layer reaching furthest decides the pen position. The first layer's candidate is
            // taken as it stands, because comparing it with the starting penX would undo kerning
            // that moves the pen left.
            nextPen = layerIndex == 0 ? candidate : std::max(nextPen, candidate);
        }
        penX = ClampToInt(nextPen);
    }
    if (widthOut != nullptr)
        *widthOut = ClampToInt(penX - x);

    // A measuring context has an empty clip; drawing into it would change nothing.
    const Rect& clipRect = g.GetClipRect();
    if (clipRect.width > 0 && clipRect.height > 0) {
        const Color oldColor = g.GetColor();
        for (int bucket = 0; bucket < 256; ++bucket) {
            for (int i = buffer.first[size_t(bucket)]; i >= 0; i = buffer.glyphs[size_t(i)].next) {
                const Glyph& glyph = buffer.glyphs[size_t(i)];
                if (glyph.image == nullptr || glyph.source.width <= 0 || glyph.source.height <= 0 ||
                    !WithinIntRange(g, glyph))
                    continue;
                // A glyph drawMode of -1 uses the context's mode, so the mode is put back after
                // each glyph; otherwise one glyph's mode would carry over to the next.
                const int oldMode = g.GetDrawMode();
                if (glyph.drawMode != -1)
                    g.SetDrawMode(glyph.drawMode);
                g.SetColor(glyph.color);
                g.DrawImage(glyph.image, glyph.x, glyph.y, glyph.source);
                g.SetDrawMode(oldMode);
            }
        }
        g.SetColor(oldColor);
    }
    g.SetColorizeImages(colorize);
}

void ImageFont::DrawString(Graphics& g, int x, int y, const std::string& text, const Color& color,
                           const Rect& clip) {
    DrawStringEx(g, x, y, text, color, clip, nullptr, nullptr);
}

int ImageFont::StringWidth(const std::string& text) {
    Graphics measuring;
    int width = 0;
    DrawStringEx(measuring, 0, 0, text, Color::White, Rect(), nullptr, &width);
    return width;
}

} // namespace Kivo
