// Turns a descriptor that loads into an image font and measures and draws with it at several point
// sizes, with and without the descriptor's tags, and through a duplicate: layer generation,
// rescaling, kerning, offsets, order buckets and colours all run on fuzzed values. Every image name is
// answered by a small image; a name starting with "rgb" gets one with too many colours to be indexed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/fonts/ImageFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"

namespace {

constexpr int SHEET_WIDTH = 64;
constexpr int SHEET_HEIGHT = 16;

// Transparent, translucent and opaque pixels; a few colours, or one per pixel.
std::unique_ptr<Kivo::Image> MakeSheet(bool manyColours) {
    auto image = std::make_unique<Kivo::MemoryImage>(SHEET_WIDTH, SHEET_HEIGHT);
    uint32_t* bits = image->GetBits();
    for (int i = 0; i < SHEET_WIDTH * SHEET_HEIGHT; ++i) {
        const uint32_t alpha = (i % 3 == 0) ? 0x00u : (i % 3 == 1) ? 0x80u : 0xFFu;
        const uint32_t rgb = manyColours ? uint32_t(i) * 0x010305u : uint32_t(i % 7) * 0x202020u;
        bits[i] = (alpha << 24) | (rgb & 0xFFFFFFu);
    }
    image->BitsChanged();
    return image;
}

// An image font loaded from descriptor text in memory instead of a file.
class TextImageFont : public Kivo::ImageFont {
public:
    TextImageFont(const Kivo::FontEnvironment& env, std::string_view text)
        : ImageFont(env, "/nonexistent/moltrix-fuzz/font.txt") {
        fontData->Release();
        fontData = new Kivo::FontData();
        fontData->Retain();
        (void)fontData->LoadFromText(env, "fuzz/font.txt", text);
        pointSize = fontData->defaultPointSize;
        GenerateActiveFontLayers();
        layersValid = true;
    }
};

// The tags any layer asks for or excludes, a few at most.
std::vector<std::string> DescriptorTags(const Kivo::FontData& data) {
    std::vector<std::string> tags;
    for (const auto& layer : data.layers) {
        for (const auto* list : {&layer->requireTags, &layer->excludeTags}) {
            for (const std::string& tag : *list) {
                if (tags.size() < 4 && std::find(tags.begin(), tags.end(), tag) == tags.end())
                    tags.push_back(tag);
            }
        }
    }
    return tags;
}

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

// Measures and draws `text`; a duplicate must measure the same.
void Exercise(Kivo::ImageFont& font, const std::string& text) {
    const int width = font.StringWidth(text);
    (void)font.CharWidth(text.empty() ? 'A' : text[0]);
    (void)font.GetLineSpacing();
    (void)font.GetDescent();

    Kivo::MemoryImage canvas(48, 24);
    Kivo::Graphics g(&canvas);
    std::vector<Kivo::Rect> glyphs;
    int drawnWidth = 0;
    font.DrawStringEx(g, 0, font.GetAscent(), text, Kivo::Color(200, 100, 50, 255), Kivo::Rect(), &glyphs,
                      &drawnWidth);
    Check(drawnWidth == width);
    font.DrawString(g, -7, 30, text, Kivo::Color(255, 255, 255, 128), Kivo::Rect());

    std::unique_ptr<Kivo::Font> copy = font.Duplicate();
    Check(copy->StringWidth(text) == width);
    copy->DrawString(g, 3, 12, text, Kivo::Color(0, 0, 0, 255), Kivo::Rect());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Kivo::FontEnvironment env;
    env.showFatalError = [](const std::string&) {};
    env.loadImage = [](const std::filesystem::path&,
                       const std::string& name) -> std::unique_ptr<Kivo::Image> {
        if (name.empty())
            return nullptr;
        return MakeSheet(name.rfind("rgb", 0) == 0);
    };
    const std::string_view descriptor(reinterpret_cast<const char*>(data), size);
    TextImageFont font(env, descriptor);
    if (!font.GetFontData().loaded)
        return 0;

    // A fixed sample with the usual kerning pairs, and the descriptor's first bytes as arbitrary text.
    const std::string texts[] = {"AB BC Ca.b,9 '", std::string(descriptor.substr(0, 16))};
    const std::vector<std::string> tags = DescriptorTags(font.GetFontData());
    const int sizes[] = {font.GetPointSize(), 1, 9, 24, 0, -5};
    for (int pointSize : sizes) {
        font.SetPointSize(pointSize);
        for (const std::string& tag : tags)
            (void)font.RemoveTag(tag);
        for (const std::string& text : texts)
            Exercise(font, text);
        for (const std::string& tag : tags)
            (void)font.AddTag(tag);
        for (const std::string& text : texts)
            Exercise(font, text);
    }
    return 0;
}
