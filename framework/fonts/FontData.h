#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/fonts/DataElement.h"
#include "framework/graphics/Color.h"

namespace Kivo {

class DisplayDevice;
class Image;
class FontData;

// What loading a descriptor needs from the application: the fatal-error message box, and reading an
// image file (a resource name as the descriptor writes it, relative to the descriptor's folder,
// extension optional) into a drawable image, none when it cannot be read. Without a loader the
// image file is read into a display image of `displayDevice`, or a memory image when there is none.
struct FontEnvironment {
    std::function<void(const std::string& text)> showFatalError;
    std::function<std::unique_ptr<Image>(const std::filesystem::path& folder, const std::string& name)>
        loadImage;
    DisplayDevice* displayDevice = nullptr;
};

// The loader used when the environment gives none.
[[nodiscard]] std::unique_ptr<Image> LoadFontImageFile(const std::filesystem::path& folder,
                                                       const std::string& name, DisplayDevice* displayDevice);

// One character of a layer: where it lies in the layer image, how it is placed and advanced.
struct CharData {
    int imageX = 0;
    int imageY = 0;
    int imageWidth = 0;
    int imageHeight = 0;
    int offsetX = 0;
    int offsetY = 0;
    // Extra advance when the character with that code follows.
    std::array<int8_t, 256> kerning{};
    int width = 0;
    int order = 0;
};

// One drawing layer of a descriptor: an image cut into characters, with its metrics and colours.
struct FontLayer {
    FontData* fontData = nullptr;
    std::vector<std::string> requireTags;
    std::vector<std::string> excludeTags;
    std::array<CharData, 256> chars{};
    Color colorMult{255, 255, 255, 255};
    Color colorAdd{0, 0, 0, 0};
    Image* image = nullptr;
    int drawMode = -1;
    int offsetX = 0;
    int offsetY = 0;
    int spacing = 0;
    int minPointSize = -1;
    int maxPointSize = -1;
    int pointSize = 0;
    int ascent = 0;
    int ascentPadding = 0;
    int defaultHeight = 0;
    int lineSpacingOffset = 0;
    int baseOrder = 0;
};

// The most elements one list value may hold once its names are resolved (a full glyph table needs
// about 1300).
inline constexpr size_t MAX_LIST_ELEMENTS = 65536;

// The parsed contents of one font descriptor, shared by reference count between the image fonts
// made from it. Loading reports every descriptor error through the environment's fatal-error box.
class FontData {
public:
    FontData();
    ~FontData();
    FontData(const FontData&) = delete;
    FontData& operator=(const FontData&) = delete;

    void Retain() { ++refCount; }
    // Deletes this object when the last user lets go.
    void Release();

    // Reads and runs the descriptor. False when the file does not open, when a load was already
    // attempted, or when a statement failed (statements run before stay in effect).
    [[nodiscard]] bool Load(FontEnvironment environment, const std::filesystem::path& path);
    // The same for descriptor text already in memory; `path` names it in messages and images are
    // found relative to its folder.
    [[nodiscard]] bool LoadFromText(FontEnvironment environment, const std::filesystem::path& path,
                                    std::string_view text);

    // The define of that name (any letter case), or none.
    const DataElement* FindDefine(const std::string& name) const;
    // The layer registered under that name (any letter case), or none.
    FontLayer* FindLayer(const std::string& name) const;

    int refCount = 0;
    bool loaded = false;
    FontEnvironment environment;
    int defaultPointSize = 0;
    std::array<uint8_t, 256> charMap{};
    std::map<std::string, std::unique_ptr<Image>> imageCache;
    std::vector<std::unique_ptr<FontLayer>> layers;
    std::map<std::string, FontLayer*> layerByName;
    std::filesystem::path sourcePath;
    std::string errorHeader;
    std::string errorContext;
    std::map<std::string, std::unique_ptr<DataElement>> defines;

private:
    struct Command;

    // Loading happens once, whatever its outcome.
    bool statementsRun = false;
    using Params = std::vector<std::unique_ptr<DataElement>>;

    bool ExecuteStatement(const std::string& statement, int line);
    void Error(const std::string& message);
    bool InvalidParameter();

    FontLayer* LayerParam(const DataElement& element);
    std::unique_ptr<ListDataElement> ListParam(const DataElement& element);
    enum class ResolveResult { OK, LOOKUP_FAILED, TOO_LARGE };
    ResolveResult ResolveInto(const ListDataElement& written, ListDataElement& resolved, int depth,
                              size_t& budget);
    std::unique_ptr<ListDataElement> ResolveList(const ListDataElement& written, ResolveResult& result);
    bool IntegerListParam(const DataElement& element, std::vector<int>& values);
    FontLayer& AddLayer(const std::string& name, std::unique_ptr<FontLayer> layer);
    Image* LoadLayerImage(const std::string& name);

    bool Define(const Params& p);
    bool CreateHorzSpanRectList(const Params& p);
    bool SetDefaultPointSize(const Params& p);
    bool SetCharMap(const Params& p);
    bool CreateLayer(const Params& p);
    bool CreateLayerFrom(const Params& p);
    bool LayerRequireTags(const Params& p);
    bool LayerExcludeTags(const Params& p);
    bool LayerPointRange(const Params& p);
    bool LayerSetPointSize(const Params& p);
    bool LayerSetImage(const Params& p);
    bool LayerSetDrawMode(const Params& p);
    bool LayerSetColorMult(const Params& p);
    bool LayerSetColorAdd(const Params& p);
    bool LayerSetAscent(const Params& p);
    bool LayerSetAscentPadding(const Params& p);
    bool LayerSetLineSpacingOffset(const Params& p);
    bool LayerSetOffset(const Params& p);
    bool LayerSetCharWidths(const Params& p);
    bool LayerSetSpacing(const Params& p);
    bool LayerSetImageMap(const Params& p);
    bool LayerSetCharOffsets(const Params& p);
    bool LayerSetKerningPairs(const Params& p);
    bool LayerSetBaseOrder(const Params& p);
    bool LayerSetCharOrders(const Params& p);

    bool LayerInteger(const Params& p, int FontLayer::*field);
    bool LayerColor(const Params& p, Color FontLayer::*field);
    bool LayerTags(const Params& p, std::vector<std::string> FontLayer::*field);
    bool LayerCharIntegers(const Params& p, int CharData::*field);

    static const Command commands[];
};

} // namespace Kivo
