#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/fonts/Font.h"
#include "framework/fonts/FontData.h"
#include "framework/graphics/Rect.h"

namespace Kivo {

class Image;

// A descriptor layer that applies at the font's current size and tags, with the image and the
// per-character source rectangles it is drawn from (a private rescaled copy when the layer was made
// for another point size).
class ActiveFontLayer {
public:
    virtual ~ActiveFontLayer() = default;

    const FontLayer* baseLayer = nullptr;
    Image* image = nullptr;
    // True for a rescaled copy; copies of this layer share that image.
    bool ownsImage = false;
    std::shared_ptr<Image> scaledImage;
    std::array<Rect, 256> rects{};
};

// A bitmap font made from a font descriptor: characters cut out of images and drawn in several
// coloured, offset layers. Copies share the loaded descriptor. A descriptor that failed to load
// leaves a font that measures everything as 0 wide and draws nothing.
class ImageFont : public Font {
public:
    // Loads the descriptor; errors have been shown through the environment when this returns.
    ImageFont(const FontEnvironment& environment, const std::filesystem::path& descriptorPath);
    ImageFont(const ImageFont& other);
    ImageFont& operator=(const ImageFont&) = delete;
    ~ImageFont() override;

    int StringWidth(const std::string& text) override;
    void DrawString(Graphics& g, int x, int y, const std::string& text, const Color& color,
                    const Rect& clip) override;
    [[nodiscard]] std::unique_ptr<Font> Duplicate() const override;

    virtual void GenerateActiveFontLayers();
    // Draws and measures in one pass. `glyphRects`, when given, receives the screen rectangle of
    // every glyph drawn; `widthOut` the pen advance. At most MAX_GLYPHS glyphs per call.
    virtual void DrawStringEx(Graphics& g, int x, int y, const std::string& text, const Color& color,
                              const Rect& clip, std::vector<Rect>* glyphRects, int* widthOut);
    virtual void SetPointSize(int size);
    virtual int GetPointSize() const { return pointSize; }
    // False when the font already has the tag (tags are compared without regard to case).
    virtual bool AddTag(const std::string& tag);
    virtual bool RemoveTag(const std::string& tag);
    virtual bool HasTag(const std::string& tag) const;
    // The descriptor's define of that name as text, a list as "(a, b)"; empty when there is none.
    virtual std::string GetDefine(const std::string& name) const;
    // Regenerates the active layers if the size or the tags changed since the last time.
    virtual void Prepare();

    const FontData& GetFontData() const { return *fontData; }
    const std::vector<ActiveFontLayer>& GetActiveLayers() const { return activeLayers; }

    static constexpr int MAX_GLYPHS = 4096;

protected:
    FontData* fontData;
    int pointSize = 0;
    std::vector<std::string> tags;
    bool layersValid = false;
    std::vector<ActiveFontLayer> activeLayers;

private:
    bool Applies(const FontLayer& layer) const;
    void RescaleLayer(const FontLayer& layer, ActiveFontLayer& active) const;
};

} // namespace Kivo
