/*
 * Turns font descriptor text into defines, a character map and drawing layers. Load reads the file
 * and passes its text to LoadFromText, which has each statement tokenized, matched against the
 * command table and run by a member function that changes this object. Handlers first turn their
 * written parameters into values through shared helpers, which look names up in the defines made
 * so far, so a define or layer must come before the statements that use it. The first handler that
 * returns false ends the load, and what earlier statements stored remains. Layers hold plain
 * pointers to images that the image cache owns.
 */
#include "framework/fonts/FontData.h"

#include <algorithm>
#include <cmath>

#include "framework/core/FileSystem.h"
#include "framework/fonts/DescriptorReader.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/ImageFile.h"
#include "framework/graphics/MemoryImage.h"

namespace Kivo {

namespace {

// The sizes are compared first, so names of different length are rejected without building two
// upper-case copies.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && UpperCase(std::string(a)) == UpperCase(std::string(b));
}

// Gives the text of a single element, or null for a list. The result points into the element, so
// it is valid only while that element exists. Callers that dereference it directly have already
// ruled out a list.
const std::string* TextOf(const DataElement& element) {
    if (element.isList)
        return nullptr;
    return &static_cast<const SingleDataElement&>(element).value;
}

// Reads a number written in place. Names are not looked up here, so a define's name fails as a
// direct parameter, and so does a quoted number, since its quotes are still there. Entries of a
// resolved list have already had both handled.
bool IntegerParam(const DataElement& element, int& value) {
    const std::string* text = TextOf(element);
    return text != nullptr && ParseInteger(*text, value);
}

// The integers of a list whose names were already resolved: a quoted entry is text, never a name.
bool ResolvedIntegers(const DataElement& element, std::vector<int>& values) {
    if (!element.isList)
        return false;
    // Values left by an earlier call must go, because callers check the size of the result. After
    // a failure the vector may hold the entries read before the bad one.
    values.clear();
    for (const auto& entry : static_cast<const ListDataElement&>(element).elements) {
        int value = 0;
        if (!IntegerParam(*entry, value))
            return false;
        values.push_back(value);
    }
    return true;
}

// A resolved list entry that must be exactly one character.
bool CharEntry(const DataElement& element, uint8_t& code) {
    const std::string* text = TextOf(element);
    if (text == nullptr || text->size() != 1)
        return false;
    // The cast keeps codes above 127 in the range 128 to 255 where char is signed, so the result
    // can index the 256-entry tables directly.
    code = static_cast<uint8_t>((*text)[0]);
    return true;
}

// Colour factors are kept in a range where later products cannot overflow an int.
int ColorFactor(double factor) {
    // The limit is 1048576. A factor of 1.0 gives 255 and 0.5 gives 127, as the fraction is cut
    // off. Clamping comes before the cast because converting an out-of-range double to int is
    // undefined.
    constexpr double limit = 1 << 20;
    return static_cast<int>(std::clamp(factor * 255.0, -limit, limit));
}

// Counts the element itself and everything nested in it, lists included. For ((1 2) 3) the inner
// list counts 3, the last number 1 and the outer list 1, which makes 5.
size_t ElementCount(const DataElement& element) {
    if (!element.isList)
        return 1;
    size_t count = 1;
    for (const auto& child : static_cast<const ListDataElement&>(element).elements)
        count += ElementCount(*child);
    return count;
}

// Levels of list nesting: 0 for a single element, 1 for a flat or empty list, 2 for ((1 2) 3).
int ListDepth(const DataElement& element) {
    if (!element.isList)
        return 0;
    int depth = 0;
    for (const auto& child : static_cast<const ListDataElement&>(element).elements)
        depth = std::max(depth, ListDepth(*child));
    return depth + 1;
}

} // namespace

// With a display device the pixels go into an image bound to that device, otherwise into a plain
// memory image. Null means that the file could not be read or decoded.
std::unique_ptr<Image> LoadFontImageFile(const std::filesystem::path& folder, const std::string& name,
                                         DisplayDevice* displayDevice) {
    std::unique_ptr<DecodedImage> decoded = ReadImageFile(folder, name);
    if (!decoded)
        return nullptr;
    std::unique_ptr<MemoryImage> image;
    if (displayDevice != nullptr)
        image = std::make_unique<DDImage>(displayDevice);
    else
        image = std::make_unique<MemoryImage>();
    image->SetBits(decoded->bits.data(), decoded->width, decoded->height);
    return image;
}

// One row of the command table. The parameter count leaves out the command name, and
// ExecuteStatement checks it before the call, which is why handlers index their parameters without
// testing the size.
struct FontData::Command {
    const char* name;
    size_t parameters;
    bool (FontData::*run)(const Params&);
};

// Adding a command takes a row here and a member function. The count in the row must cover the
// highest parameter index the handler uses. Names are matched in any letter case.
const FontData::Command FontData::commands[] = {
    {"Define", 2, &FontData::Define},
    {"CreateHorzSpanRectList", 3, &FontData::CreateHorzSpanRectList},
    {"SetDefaultPointSize", 1, &FontData::SetDefaultPointSize},
    {"SetCharMap", 2, &FontData::SetCharMap},
    {"CreateLayer", 1, &FontData::CreateLayer},
    {"CreateLayerFrom", 2, &FontData::CreateLayerFrom},
    {"LayerRequireTags", 2, &FontData::LayerRequireTags},
    {"LayerExcludeTags", 2, &FontData::LayerExcludeTags},
    {"LayerPointRange", 3, &FontData::LayerPointRange},
    {"LayerSetPointSize", 2, &FontData::LayerSetPointSize},
    {"LayerSetImage", 2, &FontData::LayerSetImage},
    {"LayerSetDrawMode", 2, &FontData::LayerSetDrawMode},
    {"LayerSetColorMult", 2, &FontData::LayerSetColorMult},
    {"LayerSetColorAdd", 2, &FontData::LayerSetColorAdd},
    {"LayerSetAscent", 2, &FontData::LayerSetAscent},
    {"LayerSetAscentPadding", 2, &FontData::LayerSetAscentPadding},
    {"LayerSetLineSpacingOffset", 2, &FontData::LayerSetLineSpacingOffset},
    {"LayerSetOffset", 2, &FontData::LayerSetOffset},
    {"LayerSetCharWidths", 3, &FontData::LayerSetCharWidths},
    {"LayerSetSpacing", 2, &FontData::LayerSetSpacing},
    {"LayerSetImageMap", 3, &FontData::LayerSetImageMap},
    {"LayerSetCharOffsets", 3, &FontData::LayerSetCharOffsets},
    {"LayerSetKerningPairs", 3, &FontData::LayerSetKerningPairs},
    {"LayerSetBaseOrder", 2, &FontData::LayerSetBaseOrder},
    {"LayerSetCharOrders", 3, &FontData::LayerSetCharOrders},
};

// Each character starts out mapped to itself, so SetCharMap needs to list just the ones that
// differ.
FontData::FontData() {
    for (int i = 0; i < 256; ++i)
        charMap[i] = static_cast<uint8_t>(i);
}

// Defined here rather than in the header because destroying the image cache needs the full Image
// type, which the header only declares.
FontData::~FontData() = default;

// The count starts at zero, so a user has to call Retain before its matching Release. The object
// must come from new, and nobody may touch it after the call that deletes it.
void FontData::Release() {
    if (--refCount <= 0)
        delete this;
}

bool FontData::Load(FontEnvironment env, const std::filesystem::path& path) {
    // The path doubles as the mark of an earlier attempt. It is set before the file is read, so a
    // file that fails to open also uses up the one load.
    if (!sourcePath.empty())
        return false;
    sourcePath = path;
    std::optional<std::vector<uint8_t>> bytes = ReadFileBytes(path);
    if (!bytes)
        return false;
    // The view points into the byte buffer, which lives until LoadFromText has returned.
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return LoadFromText(std::move(env), path, text);
}

bool FontData::LoadFromText(FontEnvironment env, const std::filesystem::path& path, std::string_view text) {
    // This has its own flag because Load has already set the source path by the time it calls
    // here.
    if (statementsRun)
        return false;
    statementsRun = true;
    environment = std::move(env);
    sourcePath = path;
    errorHeader = "Font Descriptor Error in " + path.string() + "\r\n";
    bool ok = ReadDescriptorStatements(
        text, [this](const std::string& statement, int line) { return ExecuteStatement(statement, line); });
    // The context belongs to the last statement run. Clearing it keeps that statement out of later
    // messages.
    errorContext.clear();
    loaded = ok;
    return ok;
}

const DataElement* FontData::FindDefine(const std::string& name) const {
    auto it = defines.find(UpperCase(name));
    return it == defines.end() ? nullptr : it->second.get();
}

FontLayer* FontData::FindLayer(const std::string& name) const {
    auto it = layerByName.find(UpperCase(name));
    return it == layerByName.end() ? nullptr : it->second;
}

// Runs one statement from text to effect. The context is set before tokenizing so that syntax
// errors also name the line and quote the statement.
bool FontData::ExecuteStatement(const std::string& statement, int line) {
    errorContext = "Line " + std::to_string(line) + ":\r\n\r\n" + statement;
    ListDataElement top;
    TokenizeResult result = TokenizeStatement(statement, top);
    if (result != TokenizeResult::OK) {
        Error(std::string(TokenizeResultMessage(result)));
        return false;
    }
    if (top.elements.empty() || top.elements[0]->isList) {
        Error("Missing Command");
        return false;
    }
    // The check above has ruled out a list, so the text pointer is not null. The reference points
    // into the first element and ends with the erase below, after its last use.
    const std::string& name = *TextOf(*top.elements[0]);
    for (const Command& command : commands) {
        if (!EqualsIgnoringCase(name, command.name))
            continue;
        if (top.elements.size() - 1 != command.parameters) {
            Error("Invalid Number of Parameters");
            return false;
        }
        // Dropping the command name makes index 0 the first real parameter for the handler.
        top.elements.erase(top.elements.begin());
        return (this->*command.run)(top.elements);
    }
    Error("Unknown Command");
    return false;
}

void FontData::Error(const std::string& message) {
    std::string text = errorHeader + message;
    if (!errorContext.empty())
        text += " on " + errorContext;
    if (environment.showFatalError)
        environment.showFatalError(text);
}

// Returns false in every case, so handlers can report and fail in one return statement.
bool FontData::InvalidParameter() {
    Error("Invalid Paramater Type");
    return false;
}

// Null has two causes: a list in place of a name, which is not reported here, and an unknown
// layer, which is. Callers answer both with InvalidParameter, so an unknown layer produces two
// messages.
FontLayer* FontData::LayerParam(const DataElement& element) {
    const std::string* name = TextOf(element);
    if (name == nullptr)
        return nullptr;
    FontLayer* layer = FindLayer(*name);
    if (layer == nullptr)
        Error("Undefined Layer");
    return layer;
}

// Copies a written list with every name replaced by its define and every quoted string unquoted.
// `depth` is the nesting of `resolved`; `budget` the elements still allowed, so that defines built
// from defines cannot grow without bound.
FontData::ResolveResult FontData::ResolveInto(const ListDataElement& written, ListDataElement& resolved,
                                              int depth, size_t& budget) {
    for (const auto& element : written.elements) {
        if (budget == 0)
            return ResolveResult::TOO_LARGE;
        // Every written element costs one, whether it is text, a list or a name. The test before
        // it keeps the unsigned budget from wrapping below zero.
        --budget;
        if (element->isList) {
            // The outermost list has depth 1, so a list at depth 64 is still accepted and one at
            // 65 is refused.
            if (depth + 1 > MAX_LIST_DEPTH)
                return ResolveResult::TOO_LARGE;
            auto inner = std::make_unique<ListDataElement>();
            ResolveResult result =
                ResolveInto(static_cast<const ListDataElement&>(*element), *inner, depth + 1, budget);
            if (result != ResolveResult::OK)
                return result;
            resolved.elements.push_back(std::move(inner));
            continue;
        }
        const std::string& text = *TextOf(*element);
        if (IsLiteral(text)) {
            // Quotes mark text as not being a name. Once resolved that question is settled, so
            // they can go, and '5' becomes 5.
            resolved.elements.push_back(std::make_unique<SingleDataElement>(Unquote(text)));
            continue;
        }
        const DataElement* value = FindDefine(text);
        if (value == nullptr) {
            Error("Unable to Dereference \"" + text + "\"");
            return ResolveResult::LOOKUP_FAILED;
        }
        if (value->isList) {
            // The name itself has already been charged one, which pays for the list element. A
            // define holding (1 2 3) counts 4, so 3 more are charged.
            const size_t cost = ElementCount(*value) - 1;
            // The copied list starts one level below the current one, so its own depth is added: a
            // flat list used inside the outermost list gives 1 + 1 = 2. Both limits are checked
            // before copying.
            if (cost > budget || depth + ListDepth(*value) > MAX_LIST_DEPTH)
                return ResolveResult::TOO_LARGE;
            budget -= cost;
            resolved.elements.push_back(value->Duplicate());
        } else {
            // Single defines are stored with their quotes, unlike list entries, so they are
            // stripped at this point of use.
            resolved.elements.push_back(std::make_unique<SingleDataElement>(Unquote(*TextOf(*value))));
        }
    }
    return ResolveResult::OK;
}

// Starts a resolution with a full budget at depth 1. On failure the partly filled list is dropped,
// and the result tells a lookup failure, already reported, from a size or depth failure, which is
// not.
std::unique_ptr<ListDataElement> FontData::ResolveList(const ListDataElement& written,
                                                       ResolveResult& result) {
    auto resolved = std::make_unique<ListDataElement>();
    size_t budget = MAX_LIST_ELEMENTS;
    result = ResolveInto(written, *resolved, 1, budget);
    if (result != ResolveResult::OK)
        return nullptr;
    return resolved;
}

// A written list, or the name of a define holding a list; none when neither (a failed lookup has
// been reported).
std::unique_ptr<ListDataElement> FontData::ListParam(const DataElement& element) {
    if (element.isList) {
        ResolveResult result = ResolveResult::OK;
        return ResolveList(static_cast<const ListDataElement&>(element), result);
    }
    const std::string& text = *TextOf(element);
    if (IsLiteral(text))
        return nullptr;
    const DataElement* value = FindDefine(text);
    if (value == nullptr) {
        Error("Unable to Dereference \"" + text + "\"");
        return nullptr;
    }
    if (!value->isList)
        return nullptr;
    // The list check above makes the downcast valid, and ownership passes straight from one
    // pointer to the other. Callers get a copy, so the stored define stays as it was.
    return std::unique_ptr<ListDataElement>(static_cast<ListDataElement*>(value->Duplicate().release()));
}

bool FontData::IntegerListParam(const DataElement& element, std::vector<int>& values) {
    std::unique_ptr<ListDataElement> list = ListParam(element);
    return list && ResolvedIntegers(*list, values);
}

// Takes ownership and links the layer back to this object, which also replaces the link a copied
// layer brought along. Layers are held by pointer, so growing the vector does not move them and
// the addresses in the name map stay valid.
FontLayer& FontData::AddLayer(const std::string& name, std::unique_ptr<FontLayer> layer) {
    layer->fontData = this;
    FontLayer& added = *layer;
    layers.push_back(std::move(layer));
    std::string key = UpperCase(name);
    // A repeated name is reported but does not fail the statement. The new layer stays in the
    // drawing list, while the name goes on finding the first one.
    if (layerByName.count(key) != 0)
        Error("Layer Already Exists");
    else
        layerByName[key] = &added;
    return added;
}

// Stores a value under an upper-case name, replacing an earlier one. Lists are resolved now, so
// redefining a name later does not change lists already built from it.
bool FontData::Define(const Params& p) {
    const std::string* name = TextOf(*p[0]);
    if (name == nullptr || IsLiteral(*name))
        return InvalidParameter();
    std::unique_ptr<DataElement> value;
    if (p[1]->isList) {
        ResolveResult result = ResolveResult::OK;
        value = ResolveList(static_cast<const ListDataElement&>(*p[1]), result);
        // A failed lookup has been reported and is all that is said.
        if (result == ResolveResult::LOOKUP_FAILED)
            return false;
        if (result != ResolveResult::OK)
            return InvalidParameter();
    } else {
        const std::string& text = *TextOf(*p[1]);
        // A name that is already defined passes on a copy of its value. An unknown one is no error
        // here: the word itself becomes the value.
        const DataElement* existing = IsLiteral(text) ? nullptr : FindDefine(text);
        value = existing != nullptr ? existing->Duplicate() : p[1]->Duplicate();
    }
    defines[UpperCase(*name)] = std::move(value);
    return true;
}

// Cuts a strip into side-by-side rectangles, one per width, and stores them as a define. Start (0
// 5 100 20) with widths (6 8) gives (0 5 6 20) and (6 5 8 20). The third number of the start must
// be present but is not read.
bool FontData::CreateHorzSpanRectList(const Params& p) {
    const std::string* name = TextOf(*p[0]);
    if (name == nullptr || IsLiteral(*name))
        return InvalidParameter();
    std::vector<int> rect;
    std::vector<int> widths;
    if (!IntegerListParam(*p[1], rect) || rect.size() != 4 || !IntegerListParam(*p[2], widths))
        return InvalidParameter();
    auto list = std::make_unique<ListDataElement>();
    // The running position is 64-bit because the sum of many int widths can pass the int range.
    int64_t x = rect[0];
    for (int width : widths) {
        auto entry = std::make_unique<ListDataElement>();
        for (int64_t value : {x, int64_t(rect[1]), int64_t(width), int64_t(rect[3])})
            entry->elements.push_back(std::make_unique<SingleDataElement>(std::to_string(value)));
        list->elements.push_back(std::move(entry));
        x += width;
    }
    defines[UpperCase(*name)] = std::move(list);
    return true;
}

bool FontData::SetDefaultPointSize(const Params& p) {
    if (!IntegerParam(*p[0], defaultPointSize))
        return InvalidParameter();
    return true;
}

// Maps characters pairwise: ('a' 'b') with ('A' 'B') sends code 97 to 65 and 98 to 66. If a source
// character occurs twice, the later entry wins.
bool FontData::SetCharMap(const Params& p) {
    std::unique_ptr<ListDataElement> from = ListParam(*p[0]);
    // The second list is resolved only if the first succeeded, so one statement reports at most
    // one failed lookup.
    std::unique_ptr<ListDataElement> to = from ? ListParam(*p[1]) : nullptr;
    if (!from || !to)
        return InvalidParameter();
    if (from->elements.size() != to->elements.size()) {
        Error("List Size Mismatch");
        return false;
    }
    bool ok = true;
    for (size_t i = 0; i < from->elements.size(); ++i) {
        uint8_t a = 0;
        uint8_t b = 0;
        // A bad pair is skipped and remembered while the rest are still applied. The statement
        // then fails once at the end.
        if (CharEntry(*from->elements[i], a) && CharEntry(*to->elements[i], b))
            charMap[a] = b;
        else
            ok = false;
    }
    return ok || InvalidParameter();
}

bool FontData::CreateLayer(const Params& p) {
    const std::string* name = TextOf(*p[0]);
    if (name == nullptr)
        return InvalidParameter();
    AddLayer(*name, std::make_unique<FontLayer>());
    return true;
}

bool FontData::CreateLayerFrom(const Params& p) {
    const std::string* name = TextOf(*p[0]);
    if (name == nullptr)
        return InvalidParameter();
    FontLayer* source = LayerParam(*p[1]);
    if (source == nullptr)
        return InvalidParameter();
    // Copies all settings and characters of the source as they are now. Later changes to either
    // layer leave the other alone, but both point to the same cached image.
    AddLayer(*name, std::make_unique<FontLayer>(*source));
    return true;
}

// Shared by both tag commands, with the member pointer choosing the list. Tags are appended, so
// repeated statements add up, and a nested list in the middle leaves the tags before it in place.
bool FontData::LayerTags(const Params& p, std::vector<std::string> FontLayer::*field) {
    FontLayer* layer = LayerParam(*p[0]);
    std::unique_ptr<ListDataElement> tags = layer ? ListParam(*p[1]) : nullptr;
    if (!tags)
        return InvalidParameter();
    for (const auto& tag : tags->elements) {
        const std::string* text = TextOf(*tag);
        if (text == nullptr)
            return InvalidParameter();
        (layer->*field).push_back(UpperCase(*text));
    }
    return true;
}

bool FontData::LayerRequireTags(const Params& p) {
    return LayerTags(p, &FontLayer::requireTags);
}

bool FontData::LayerExcludeTags(const Params& p) {
    return LayerTags(p, &FontLayer::excludeTags);
}

bool FontData::LayerPointRange(const Params& p) {
    FontLayer* layer = LayerParam(*p[0]);
    int min = 0;
    int max = 0;
    // Both limits are parsed before either is stored, so a bad second number leaves the old range
    // whole.
    if (layer == nullptr || !IntegerParam(*p[1], min) || !IntegerParam(*p[2], max))
        return InvalidParameter();
    layer->minPointSize = min;
    layer->maxPointSize = max;
    return true;
}

// Common body of the commands that set one integer of a layer. The field is written only after the
// layer and the number have both been accepted.
bool FontData::LayerInteger(const Params& p, int FontLayer::*field) {
    FontLayer* layer = LayerParam(*p[0]);
    int value = 0;
    if (layer == nullptr || !IntegerParam(*p[1], value))
        return InvalidParameter();
    layer->*field = value;
    return true;
}

bool FontData::LayerSetPointSize(const Params& p) {
    return LayerInteger(p, &FontLayer::pointSize);
}

bool FontData::LayerSetDrawMode(const Params& p) {
    return LayerInteger(p, &FontLayer::drawMode);
}

bool FontData::LayerSetAscent(const Params& p) {
    return LayerInteger(p, &FontLayer::ascent);
}

bool FontData::LayerSetAscentPadding(const Params& p) {
    return LayerInteger(p, &FontLayer::ascentPadding);
}

bool FontData::LayerSetLineSpacingOffset(const Params& p) {
    return LayerInteger(p, &FontLayer::lineSpacingOffset);
}

bool FontData::LayerSetSpacing(const Params& p) {
    return LayerInteger(p, &FontLayer::spacing);
}

bool FontData::LayerSetBaseOrder(const Params& p) {
    return LayerInteger(p, &FontLayer::baseOrder);
}

Image* FontData::LoadLayerImage(const std::string& name) {
    const std::filesystem::path folder = sourcePath.parent_path();
    // The key is the normalized path, so spellings such as "a/../b" and "b" share one image. It is
    // worked out from the text alone, without asking the disk.
    const std::string key = (folder / ResourceNameToPath(name)).lexically_normal().generic_string();
    auto cached = imageCache.find(key);
    if (cached != imageCache.end())
        return cached->second.get();
    std::unique_ptr<Image> image = environment.loadImage
                                       ? environment.loadImage(folder, name)
                                       : LoadFontImageFile(folder, name, environment.displayDevice);
    // Failures are not cached, so the cache holds no null images.
    if (!image)
        return nullptr;
    // Glyph sheets rarely use more than 256 colours; the indexed form draws the same at a quarter
    // of the memory.
    if (auto* memoryImage = dynamic_cast<MemoryImage*>(image.get()))
        (void)memoryImage->ConvertToPalette();
    Image* result = image.get();
    // Moving the owner into the map does not move the image, so the pointer taken just before
    // stays valid for as long as the cache keeps the entry.
    imageCache[key] = std::move(image);
    return result;
}

bool FontData::LayerSetImage(const Params& p) {
    FontLayer* layer = LayerParam(*p[0]);
    if (layer == nullptr || p[1]->isList)
        return InvalidParameter();
    std::string name = *TextOf(*p[1]);
    // An image name may be quoted text or the name of a define with a single value. A bare number
    // starts like a literal but has no quote, so it is refused further down.
    if (!IsLiteral(name)) {
        const DataElement* value = FindDefine(name);
        if (value == nullptr) {
            Error("Unable to Dereference \"" + name + "\"");
            return InvalidParameter();
        }
        if (value->isList)
            return InvalidParameter();
        name = *TextOf(*value);
    } else if (name[0] != '\'' && name[0] != '"') {
        return InvalidParameter();
    }
    // Both ways of naming the image can still carry quotes here, as single defines keep theirs.
    name = Unquote(name);
    Image* image = LoadLayerImage(name);
    if (image == nullptr) {
        Error("Unable to Load Image \"" + name + "\"");
        return false;
    }
    layer->image = image;
    return true;
}

// Takes four factors, where 1.0 stands for 255. All are parsed into a local array first, so a bad
// entry leaves the layer's colour unchanged.
bool FontData::LayerColor(const Params& p, Color FontLayer::*field) {
    FontLayer* layer = LayerParam(*p[0]);
    std::unique_ptr<ListDataElement> list = layer ? ListParam(*p[1]) : nullptr;
    if (!list || list->elements.size() != 4)
        return InvalidParameter();
    int channels[4];
    for (size_t i = 0; i < 4; ++i) {
        const std::string* text = TextOf(*list->elements[i]);
        double factor = 0;
        if (text == nullptr || !ParseReal(*text, factor))
            return InvalidParameter();
        channels[i] = ColorFactor(factor);
    }
    layer->*field = Color(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

bool FontData::LayerSetColorMult(const Params& p) {
    return LayerColor(p, &FontLayer::colorMult);
}

bool FontData::LayerSetColorAdd(const Params& p) {
    return LayerColor(p, &FontLayer::colorAdd);
}

bool FontData::LayerSetOffset(const Params& p) {
    FontLayer* layer = LayerParam(*p[0]);
    std::vector<int> offset;
    if (layer == nullptr || !IntegerListParam(*p[1], offset) || offset.size() != 2)
        return InvalidParameter();
    layer->offsetX = offset[0];
    layer->offsetY = offset[1];
    return true;
}

// Sets one integer field for many characters, pairing the two lists by position. A null list of
// values also covers an unknown layer or a bad character list, because each step runs only if the
// one before it worked.
bool FontData::LayerCharIntegers(const Params& p, int CharData::*field) {
    FontLayer* layer = LayerParam(*p[0]);
    std::unique_ptr<ListDataElement> chars = layer ? ListParam(*p[1]) : nullptr;
    std::unique_ptr<ListDataElement> values = chars ? ListParam(*p[2]) : nullptr;
    if (!values)
        return InvalidParameter();
    if (chars->elements.size() != values->elements.size()) {
        Error("List Size Mismatch");
        return false;
    }
    bool ok = true;
    for (size_t i = 0; i < chars->elements.size(); ++i) {
        uint8_t code = 0;
        int value = 0;
        // Valid pairs are stored even when others are bad, and the failure is reported after the
        // loop.
        if (CharEntry(*chars->elements[i], code) && IntegerParam(*values->elements[i], value))
            layer->chars[code].*field = value;
        else
            ok = false;
    }
    return ok || InvalidParameter();
}

bool FontData::LayerSetCharWidths(const Params& p) {
    return LayerCharIntegers(p, &CharData::width);
}

bool FontData::LayerSetCharOrders(const Params& p) {
    return LayerCharIntegers(p, &CharData::order);
}

bool FontData::LayerSetImageMap(const Params& p) {
    FontLayer* layer = LayerParam(*p[0]);
    if (layer == nullptr)
        return InvalidParameter();
    // The image has to be set before the map, since the rectangles are checked against its size.
    if (layer->image == nullptr) {
        Error("Layer image not set");
        return false;
    }
    std::unique_ptr<ListDataElement> chars = ListParam(*p[1]);
    std::unique_ptr<ListDataElement> rects = chars ? ListParam(*p[2]) : nullptr;
    if (!rects)
        return InvalidParameter();
    if (chars->elements.size() != rects->elements.size()) {
        Error("List Size Mismatch");
        return false;
    }
    const int64_t imageWidth = layer->image->GetWidth();
    const int64_t imageHeight = layer->image->GetHeight();
    bool ok = true;
    bool inBounds = true;
    // A malformed entry is skipped and the loop goes on, but a rectangle outside the image ends
    // it. Entries stored before that remain.
    for (size_t i = 0; i < chars->elements.size() && inBounds; ++i) {
        uint8_t code = 0;
        std::vector<int> r;
        if (!CharEntry(*chars->elements[i], code) || !ResolvedIntegers(*rects->elements[i], r) ||
            r.size() != 4) {
            ok = false;
            continue;
        }
        // A negative size would later make an image of negative size, so it counts as outside.
        if (r[0] < 0 || r[1] < 0 || r[2] < 0 || r[3] < 0 || r[0] + int64_t(r[2]) > imageWidth ||
            r[1] + int64_t(r[3]) > imageHeight) {
            inBounds = false;
            continue;
        }
        CharData& data = layer->chars[code];
        data.imageX = r[0];
        data.imageY = r[1];
        data.imageWidth = r[2];
        data.imageHeight = r[3];
    }
    // The height is recomputed over all 256 characters, not just those listed, because earlier
    // maps or a copied layer may have set others. It runs before the error exits so that it
    // matches what was stored.
    layer->defaultHeight = 0;
    for (const CharData& data : layer->chars)
        layer->defaultHeight = std::max(layer->defaultHeight, data.imageHeight);
    if (!inBounds) {
        Error("Image rectangle out of bounds");
        return false;
    }
    return ok || InvalidParameter();
}

bool FontData::LayerSetCharOffsets(const Params& p) {
    FontLayer* layer = LayerParam(*p[0]);
    std::unique_ptr<ListDataElement> chars = layer ? ListParam(*p[1]) : nullptr;
    std::unique_ptr<ListDataElement> offsets = chars ? ListParam(*p[2]) : nullptr;
    if (!offsets)
        return InvalidParameter();
    if (chars->elements.size() != offsets->elements.size()) {
        Error("List Size Mismatch");
        return false;
    }
    bool ok = true;
    for (size_t i = 0; i < chars->elements.size(); ++i) {
        uint8_t code = 0;
        std::vector<int> offset;
        // An entry needs one character and exactly two integers, x then y. Both are checked before
        // either is written.
        if (CharEntry(*chars->elements[i], code) && ResolvedIntegers(*offsets->elements[i], offset) &&
            offset.size() == 2) {
            layer->chars[code].offsetX = offset[0];
            layer->chars[code].offsetY = offset[1];
        } else {
            ok = false;
        }
    }
    return ok || InvalidParameter();
}

// Each pair is a two-character string such as 'AV', and its value is stored with the first
// character, indexed by the second.
bool FontData::LayerSetKerningPairs(const Params& p) {
    FontLayer* layer = LayerParam(*p[0]);
    std::unique_ptr<ListDataElement> pairs = layer ? ListParam(*p[1]) : nullptr;
    std::unique_ptr<ListDataElement> values = pairs ? ListParam(*p[2]) : nullptr;
    if (!values)
        return InvalidParameter();
    if (pairs->elements.size() != values->elements.size()) {
        Error("List Size Mismatch");
        return false;
    }
    bool ok = true;
    for (size_t i = 0; i < pairs->elements.size(); ++i) {
        const std::string* pair = TextOf(*pairs->elements[i]);
        int value = 0;
        if (pair != nullptr && pair->size() == 2 && IntegerParam(*values->elements[i], value)) {
            auto first = static_cast<uint8_t>((*pair)[0]);
            auto second = static_cast<uint8_t>((*pair)[1]);
            // Only the low 8 bits are kept and read as signed: -3 becomes 253 and then -3 again,
            // while 200 ends up as -56. Values from -128 to 127 are kept unchanged.
            layer->chars[first].kerning[second] = static_cast<int8_t>(static_cast<uint8_t>(value & 0xFF));
        } else {
            ok = false;
        }
    }
    return ok || InvalidParameter();
}

} // namespace Kivo
