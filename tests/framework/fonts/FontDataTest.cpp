/*
 * Feeds font descriptor text to FontData and checks the layers, defines, character map and error
 * messages that come out. Loader supplies the environment: it answers image requests with blank
 * 64x64 images, notes which paths were asked for and collects the messages, so these tests need no
 * image files. FontData accepts a single load, successful or not, so a test needs a fresh Loader
 * for each text it tries. The last test leaves the image callback unset and writes real PNG files,
 * which exercises FontData's own image reading with and without a display device.
 */
#include "framework/fonts/FontData.h"

#include "framework/fonts/DescriptorReader.h"

#include <gtest/gtest.h>

#include "framework/graphics/DDImage.h"
#include "framework/graphics/DisplayDevice.h"
#include "framework/graphics/ImageFile.h"
#include "framework/graphics/MemoryImage.h"

#include <unistd.h>

using namespace Kivo;

namespace {

// Loads descriptor text with images made to order and every message collected.
struct Loader {
    std::vector<std::string> messages;
    // Holds folder and name as requested, in request order. An image served from the cache adds no
    // entry, so the length also counts real reads.
    std::vector<std::string> imagesRead;
    FontData data;

    // The path is never opened here; it supplies the name in the message header and the folder
    // "fonts" handed to loadImage. The environment is local to the call while its callbacks write
    // into this Loader.
    bool Load(std::string_view text) {
        FontEnvironment env;
        env.showFatalError = [this](const std::string& m) { messages.push_back(m); };
        env.loadImage = [this](const std::filesystem::path& folder,
                               const std::string& name) -> std::unique_ptr<Image> {
            imagesRead.push_back(folder.generic_string() + "/" + name);
            // The one name that simulates a failed read. Any other name yields an image, so tests
            // are free to invent names.
            if (name == "missing")
                return nullptr;
            // The 64x64 size is what the out-of-bounds cases further down are measured against.
            return std::make_unique<MemoryImage>(64, 64);
        };
        return data.LoadFromText(env, "fonts/test.txt", text);
    }
    // The messages without the header and the statement context.
    std::vector<std::string> Short() const {
        std::vector<std::string> result;
        for (const std::string& m : messages) {
            std::string rest = m.substr(m.find("\r\n") + 2);
            result.push_back(rest.substr(0, rest.find(" on Line")));
        }
        return result;
    }
    std::string Define(const std::string& name) const {
        const DataElement* element = data.FindDefine(name);
        // The placeholder lets a test tell a name that was never defined from one whose text is
        // empty.
        return element ? DataElementToString(*element) : "<none>";
    }
};

TEST(FontData, CommandsSetTheirFields) {
    Loader l;
    // The layer is created as Main but also addressed as main and MAIN, and tags are given in
    // mixed case, so the text checks case handling along with each command. Shadow is copied last,
    // after Main has all its values.
    ASSERT_TRUE(l.Load(R"(
        SetDefaultPointSize 0x10;
        CreateLayer Main;
        LayerSetImage Main 'glyphs.png';
        LayerRequireTags Main ('bold' 'Wide');
        LayerExcludeTags main ("thin");
        LayerPointRange MAIN 8 -1;
        LayerSetPointSize Main 12;
        LayerSetDrawMode Main 1;
        LayerSetColorMult Main (1 0.5 0.2 1.0);
        LayerSetColorAdd Main (0 0.1 0 0);
        LayerSetAscent Main 11;
        LayerSetAscentPadding Main 2;
        LayerSetLineSpacingOffset Main -1;
        LayerSetOffset Main (3 -4);
        LayerSetSpacing Main 1;
        LayerSetBaseOrder Main 5;
        LayerSetCharWidths Main ('A' 'B') (7 8);
        LayerSetCharOrders Main ('A') (-3);
        LayerSetCharOffsets Main ('A' 'B') ((1 2) (-1 0));
        LayerSetImageMap Main ('A' 'B') ((0 0 7 10) (7 0 8 12));
        LayerSetKerningPairs Main ('AB' "BA") (-2 200);
        SetCharMap ('a' 'b') ('A' 'B');
        CreateLayerFrom Shadow Main;
        LayerSetOffset Shadow (1 1);
    )")) << (l.messages.empty() ? "" : l.messages[0]);
    EXPECT_TRUE(l.data.loaded);
    EXPECT_EQ(l.data.defaultPointSize, 16);
    ASSERT_EQ(l.data.layers.size(), 2u);
    const FontLayer& m = *l.data.layers[0];
    // Comparing addresses shows that the lookup returns the layer in the list itself and not a
    // second object.
    EXPECT_EQ(l.data.FindLayer("main"), &m);
    EXPECT_EQ(m.fontData, &l.data);
    // Tags are stored in upper case whatever the descriptor wrote, which lets later comparisons
    // ignore case.
    EXPECT_EQ(m.requireTags, (std::vector<std::string>{"BOLD", "WIDE"}));
    EXPECT_EQ(m.excludeTags, (std::vector<std::string>{"THIN"}));
    EXPECT_EQ(m.minPointSize, 8);
    EXPECT_EQ(m.maxPointSize, -1);
    EXPECT_EQ(m.pointSize, 12);
    EXPECT_EQ(m.drawMode, 1);
    // Fractions are scaled by 255 and cut, not rounded: 0.5 gives 127.5 and so 127, 0.2 gives 51.
    // The adder below follows the same rule, 0.1 giving 25.5 and so 25.
    EXPECT_EQ(m.colorMult, Color(255, 127, 51, 255));
    EXPECT_EQ(m.colorAdd, Color(0, 25, 0, 0));
    EXPECT_EQ(m.ascent, 11);
    EXPECT_EQ(m.ascentPadding, 2);
    EXPECT_EQ(m.lineSpacingOffset, -1);
    EXPECT_EQ(m.offsetX, 3);
    EXPECT_EQ(m.offsetY, -4);
    EXPECT_EQ(m.spacing, 1);
    EXPECT_EQ(m.baseOrder, 5);
    // No command sets this directly; it is the tallest rectangle of the image map, here the larger
    // of 10 and 12.
    EXPECT_EQ(m.defaultHeight, 12);
    const CharData& a = m.chars['A'];
    EXPECT_EQ(a.width, 7);
    EXPECT_EQ(a.order, -3);
    EXPECT_EQ(a.offsetX, 1);
    EXPECT_EQ(a.offsetY, 2);
    EXPECT_EQ(a.imageWidth, 7);
    EXPECT_EQ(a.imageHeight, 10);
    // A pair is filed under its first character and indexed by its second, so 'AB' lands in the
    // kerning table of A at B.
    EXPECT_EQ(a.kerning['B'], -2);
    EXPECT_EQ(m.chars['B'].kerning['A'], -56) << "200 is stored as a signed byte";
    EXPECT_EQ(m.chars['B'].imageX, 7);
    EXPECT_EQ(l.data.charMap['a'], 'A');
    // A character with no entry in the map stands for itself.
    EXPECT_EQ(l.data.charMap['c'], 'c');
    const FontLayer& s = *l.data.layers[1];
    EXPECT_EQ(l.data.FindLayer("SHADOW"), &s);
    // Shadow's offset was changed after the copy while Main still has 3, so the two layers hold
    // separate values.
    EXPECT_EQ(s.offsetX, 1);
    EXPECT_EQ(s.chars['B'].kerning['A'], -56);
    EXPECT_EQ(s.requireTags, m.requireTags);
    // The copy points to the same image, and the single read checked below shows that copying a
    // layer loads nothing.
    EXPECT_EQ(s.image, m.image);
    EXPECT_EQ(l.imagesRead, (std::vector<std::string>{"fonts/glyphs.png"}));
}

TEST(FontData, DefinesResolveNamesAndKeepText) {
    Loader l;
    ASSERT_TRUE(l.Load(R"(
        Define Img 'glyphs';
        Define Copy Img;
        Define Plain undefinedName;
        Define Chars ('A' "B" 5 ('(' ')'));
        Define X 1;
        Define x 2;
        Define Nested (Chars Img x);
        CreateHorzSpanRectList R (10 20 0 16) (4 5 6);
        CreateLayer L;
        LayerSetImage L Copy;
        LayerSetImage L 'GLYPHS';
        LayerSetImageMap L ('a' 'b' 'c') R;
    )")) << (l.messages.empty() ? "" : l.messages[0]);
    // A string that is the whole value prints with its quotes, while strings inside a list print
    // bare, as in the value of Chars below.
    EXPECT_EQ(l.Define("img"), "'glyphs'");
    EXPECT_EQ(l.Define("COPY"), "'glyphs'");
    // An unknown name standing alone is kept as plain text. Inside a list the same thing is an
    // error, as the case "Define X (1 Y)" in a later test shows.
    EXPECT_EQ(l.Define("plain"), "undefinedName");
    EXPECT_EQ(l.Define("chars"), "(A, B, 5, ((, )))");
    // The final 2 comes from x: define names ignore case, so the second definition replaced the
    // value 1 of X. The names inside the list are replaced by their values, nested lists included.
    EXPECT_EQ(l.Define("nested"), "((A, B, 5, ((, ))), glyphs, 2)");
    // The widths 4, 5 and 6 are laid side by side from x = 10: the next rectangles start at 10 + 4
    // = 14 and 14 + 5 = 19. The y of 20 and height of 16 repeat, and the widths come from the
    // second list, not from the 0 in the first.
    EXPECT_EQ(l.Define("r"), "((10, 20, 4, 16), (14, 20, 5, 16), (19, 20, 6, 16))");
    EXPECT_EQ(l.data.layers[0]->chars['c'].imageX, 19);
    EXPECT_EQ(l.data.layers[0]->defaultHeight, 16);
    // Image names, unlike layer and define names, keep their case, so the two spellings are two
    // separate reads.
    EXPECT_EQ(l.imagesRead, (std::vector<std::string>{"fonts/glyphs", "fonts/GLYPHS"}));
}

TEST(FontData, LayersNamingOneImageShareIt) {
    Loader l;
    ASSERT_TRUE(l.Load("CreateLayer A; CreateLayer B; LayerSetImage A 'sub\\\\pic'; LayerSetImage B "
                       "\"sub\\\\pic\";"))
        << (l.messages.empty() ? "" : l.messages[0]);
    // One name is in single quotes and the other in double quotes, yet both lead to the same cache
    // entry.
    EXPECT_EQ(l.imagesRead.size(), 1u);
    EXPECT_EQ(l.data.imageCache.size(), 1u);
    EXPECT_NE(l.data.layers[0]->image, nullptr);
    EXPECT_EQ(l.data.layers[0]->image, l.data.layers[1]->image);
}

TEST(FontData, ErrorMessageCarriesHeaderLineAndStatement) {
    Loader l;
    EXPECT_FALSE(l.Load("CreateLayer A;\n# note\nLayerSetAscent\n  B 3;\nCreateLayer C;"));
    // One bad layer name yields two messages: first the specific cause, then the general complaint
    // about the parameter.
    ASSERT_EQ(l.messages.size(), 2u);
    EXPECT_EQ(
        l.messages[0],
        "Font Descriptor Error in fonts/test.txt\r\nUndefined Layer on Line 4:\r\n\r\n\nLayerSetAscent\nB 3");
    EXPECT_EQ(l.messages[1], "Font Descriptor Error in fonts/test.txt\r\nInvalid Paramater Type on Line "
                             "4:\r\n\r\n\nLayerSetAscent\nB 3");
    EXPECT_EQ(l.data.layers.size(), 1u) << "loading stops at the failed statement";
    EXPECT_FALSE(l.data.loaded);
    // The statement text kept for messages is cleared again even when loading fails.
    EXPECT_TRUE(l.data.errorContext.empty());
}

TEST(FontData, ErrorsAndWhetherLoadingGoesOn) {
    struct Case {
        const char* text;
        // Compared in full and in order, so an additional message fails the case as surely as a
        // lost one.
        std::vector<std::string> messages;
        bool loaded;
    };
    const std::string image = "CreateLayer L; LayerSetImage L 'pic'; ";
    // Apart from the two duplicate-layer cases, each error ends the load. Some entries pin down
    // finer rules: "define X" complains about the parameter count, so command names ignore case; a
    // numeric parameter does not accept a define, so LayerSetSpacing L X fails even when X is 4;
    // and CreateLayer l clashes with L.
    const Case cases[] = {
        {"Define X (a", {"Unterminated List"}, false},
        {"Define X \"a", {"Unterminated Double Quotes"}, false},
        {"Define X 'a", {"Unterminated Single Quotes"}, false},
        {"Define X a(b)", {"Unexpected List Start"}, false},
        {"Define X a)", {"Unexpected List End"}, false},
        {"(Define) X", {"Missing Command"}, false},
        {"Definex X 1", {"Unknown Command"}, false},
        {"define X", {"Invalid Number of Parameters"}, false},
        {"Define 9x 1", {"Invalid Paramater Type"}, false},
        {"Define 'x' 1", {"Invalid Paramater Type"}, false},
        {"Define X (1 Y)", {"Unable to Dereference \"Y\""}, false},
        {"CreateLayer L; LayerSetCharWidths L Y (1)",
         {"Unable to Dereference \"Y\"", "Invalid Paramater Type"},
         false},
        {"Define Y 'A'; CreateLayer L; LayerSetCharWidths L Y (1)", {"Invalid Paramater Type"}, false},
        {"LayerSetSpacing Nope 1", {"Undefined Layer", "Invalid Paramater Type"}, false},
        {"CreateLayer L; LayerSetSpacing L X", {"Invalid Paramater Type"}, false},
        {"Define X 4; CreateLayer L; LayerSetSpacing L X", {"Invalid Paramater Type"}, false},
        {"CreateLayer L; LayerSetOffset L (1 2 3)", {"Invalid Paramater Type"}, false},
        {"CreateLayer L; LayerSetColorMult L (1 1 1)", {"Invalid Paramater Type"}, false},
        {"CreateLayer L; LayerSetColorAdd L (1 1 1 x)",
         {"Unable to Dereference \"x\"", "Invalid Paramater Type"},
         false},
        {"CreateLayer L; LayerSetCharWidths L ('A' 'B') (1)", {"List Size Mismatch"}, false},
        {"SetCharMap ('a') ('b' 'c')", {"List Size Mismatch"}, false},
        {"CreateLayer L; LayerSetImageMap L ('A') ((0 0 1 1))", {"Layer image not set"}, false},
        {"CreateLayer L; LayerSetImage L 'missing'", {"Unable to Load Image \"missing\""}, false},
        {"CreateLayer L; LayerSetImage L 5", {"Invalid Paramater Type"}, false},
        {"CreateLayer L; LayerSetImage L Nope",
         {"Unable to Dereference \"Nope\"", "Invalid Paramater Type"},
         false},
        {"CreateLayer L; CreateLayer l; SetDefaultPointSize 9", {"Layer Already Exists"}, true},
        {"CreateLayer L; CreateLayerFrom L L; SetDefaultPointSize 9", {"Layer Already Exists"}, true},
        {"CreateLayerFrom A Nope", {"Undefined Layer", "Invalid Paramater Type"}, false},
        {"CreateLayer L; LayerSetCharOffsets L ('A') ((0 'a'))", {"Invalid Paramater Type"}, false},
    };
    for (const Case& c : cases) {
        Loader l;
        EXPECT_EQ(l.Load(c.text), c.loaded) << c.text;
        EXPECT_EQ(l.Short(), c.messages) << c.text;
    }
    // Rectangles are x, y, width, height against a 64x64 image: 60 + 5 = 65 is one pixel too many.
    // A width of -1 is refused although 1 - 1 = 0 would still lie inside. In the last case the
    // quoted 'X' stays a string and is not replaced by the define's 5.
    const std::pair<std::string, const char*> imageCases[] = {
        {image + "LayerSetImageMap L ('A') ((60 0 5 1))", "Image rectangle out of bounds"},
        {image + "LayerSetImageMap L ('A') ((0 60 1 5))", "Image rectangle out of bounds"},
        {image + "LayerSetImageMap L ('A') ((-1 0 1 1))", "Image rectangle out of bounds"},
        {image + "LayerSetImageMap L ('A') ((1 0 -1 1))", "Image rectangle out of bounds"},
        {image + "LayerSetImageMap L ('A') ((0 0 1))", "Invalid Paramater Type"},
        {"Define X 5; " + image + "LayerSetImageMap L ('A') ((0 0 1 'X'))", "Invalid Paramater Type"},
    };
    for (const auto& [text, message] : imageCases) {
        Loader l;
        EXPECT_FALSE(l.Load(text)) << text;
        EXPECT_EQ(l.Short(), std::vector<std::string>{message}) << text;
    }
}

TEST(FontData, DefinesCannotGrowWithoutBound) {
    // Each define doubles the one before: 2^20 elements.
    std::string doubling = "Define D0 (1 2);";
    // D0 holds two numbers and each step doubles that, so D14 holds 2^15 = 32768. Resolving a name
    // copies its whole value into the new list, which is how a short text can ask for huge memory.
    for (int i = 1; i <= 20; ++i)
        doubling += "Define D" + std::to_string(i) + " (D" + std::to_string(i - 1) + " D" +
                    std::to_string(i - 1) + ");";
    Loader l;
    EXPECT_FALSE(l.Load(doubling));
    // A single message means that loading stopped at the first define over the limit and did not
    // go on to complain about the later ones.
    EXPECT_EQ(l.Short(), std::vector<std::string>{"Invalid Paramater Type"});
    // D14 must still be accepted and D20 must not exist; the limit is left free to lie anywhere
    // between them.
    EXPECT_NE(l.Define("D14"), "<none>");
    EXPECT_EQ(l.Define("D20"), "<none>");

    // Each define wraps the one before in another list.
    std::string nesting = "Define N0 (1);";
    // N0 is one list deep and each step adds a level, so the last define would be MAX_LIST_DEPTH +
    // 1 levels deep. The define checked below is MAX_LIST_DEPTH - 1 deep and must pass.
    for (int i = 1; i <= MAX_LIST_DEPTH; ++i)
        nesting += "Define N" + std::to_string(i) + " (N" + std::to_string(i - 1) + ");";
    Loader m;
    EXPECT_FALSE(m.Load(nesting));
    EXPECT_EQ(m.Short(), std::vector<std::string>{"Invalid Paramater Type"});
    EXPECT_NE(m.Define("N" + std::to_string(MAX_LIST_DEPTH - 2)), "<none>");

    Loader n;
    // (B) is a list with one element, the list B itself, and so matches the length of (1). The
    // size check passes and the failure comes from the element's type.
    EXPECT_FALSE(n.Load("Define A (1); Define B (A A A); CreateLayer L; LayerSetCharWidths L (B) (1)"));
    EXPECT_EQ(n.Short(), std::vector<std::string>{"Invalid Paramater Type"}) << "a list is no character";
}

TEST(FontData, ABadCharacterEntryFailsAfterTheOthersAreApplied) {
    Loader l;
    // 'BC' is two characters and so no valid entry. The D after it still gets its width, so the
    // loop runs to the end before the command reports failure.
    EXPECT_FALSE(l.Load("CreateLayer L; LayerSetCharWidths L ('A' 'BC' 'D') (1 2 3)"));
    EXPECT_EQ(l.Short(), std::vector<std::string>{"Invalid Paramater Type"});
    EXPECT_EQ(l.data.layers[0]->chars['A'].width, 1);
    EXPECT_EQ(l.data.layers[0]->chars['D'].width, 3);

    Loader m;
    EXPECT_FALSE(m.Load("CreateLayer L; LayerSetImage L 'p'; LayerSetImageMap L ('A' 'xy' 'B') ((0 0 1 "
                        "5) (0 0 1 9) (0 0 1 7))"));
    // The entry with height 9 belongs to the invalid 'xy' and must not count, leaving the larger
    // of 5 and 7.
    EXPECT_EQ(m.data.layers[0]->defaultHeight, 7);
}

TEST(FontData, LoadsOnceAndOnlyAnOpenableFile) {
    Loader l;
    EXPECT_TRUE(l.Load("SetDefaultPointSize 3"));
    // The refusal comes before any statement runs, so the first value of 3 stays.
    EXPECT_FALSE(l.Load("SetDefaultPointSize 4"));
    EXPECT_EQ(l.data.defaultPointSize, 3);

    FontData missing;
    int messages = 0;
    FontEnvironment env;
    env.showFatalError = [&](const std::string&) { ++messages; };
    // A file that cannot be opened is reported by the return value alone, without a message.
    EXPECT_FALSE(missing.Load(env, "/nonexistent/font.txt"));
    EXPECT_EQ(messages, 0);
    EXPECT_TRUE(missing.layers.empty());

    Loader failed;
    EXPECT_FALSE(failed.Load("Oops"));
    EXPECT_FALSE(failed.Load("SetDefaultPointSize 4")) << "a second load is refused whatever the first did";
    EXPECT_EQ(failed.data.defaultPointSize, 0);
}

TEST(FontData, ReadsLayerImagesBesideTheDescriptorInIndexedForm) {
    // mkdtemp overwrites the X characters in place, so the template must be a writable string, and
    // afterwards it holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "moltrix-fontdata-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    // The descriptor below asks for this folder as sub and the file as FEW without an extension,
    // so the reader has to cope with differing case, a backslash separator and a missing ending.
    std::filesystem::create_directories(folder / "Sub");
    // Two colours in all, which fit a palette. Index 5 is pixel (5, 0), and its alpha of 0x80
    // shows that partial transparency survives the conversion.
    std::vector<uint32_t> few(8 * 4, 0xFF0000FFu);
    few[5] = 0x80FFFFFFu;
    // Each of the 400 pixels gets its own colour, more than a 256-entry palette can hold.
    std::vector<uint32_t> many(20 * 20);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = 0xFF000000u | uint32_t(i);
    ASSERT_TRUE(WritePNG(folder / "Sub" / "few.png", few, 8, 4));
    ASSERT_TRUE(WritePNG(folder / "many.png", many, 20, 20));

    DisplayDevice device(DisplayFormat::XRGB8888());
    // The cast gives both list entries the type DisplayDevice*; a plain nullptr beside &device
    // would leave the loop's list type undeducible. The device is declared outside the loop, so it
    // outlives each FontData that uses it.
    for (DisplayDevice* displayDevice : {static_cast<DisplayDevice*>(nullptr), &device}) {
        FontData data;
        // loadImage stays empty here, so FontData reads the files itself, relative to the
        // descriptor's folder.
        FontEnvironment env;
        std::vector<std::string> messages;
        env.showFatalError = [&](const std::string& m) { messages.push_back(m); };
        env.displayDevice = displayDevice;
        EXPECT_TRUE(data.LoadFromText(env, folder / "font.txt",
                                      "CreateLayer A; LayerSetImage A 'sub\\\\FEW'; CreateLayer B; "
                                      "LayerSetImage B 'many';"))
            << (messages.empty() ? "" : messages[0]);
        auto* few = dynamic_cast<MemoryImage*>(data.layers[0]->image);
        auto* many = dynamic_cast<MemoryImage*>(data.layers[1]->image);
        ASSERT_NE(few, nullptr);
        ASSERT_NE(many, nullptr);
        // With a device the layer image is a DDImage, without one a plain MemoryImage; the pixel
        // checks below hold for both.
        EXPECT_EQ(dynamic_cast<DDImage*>(few) != nullptr, displayDevice != nullptr);
        EXPECT_EQ(few->GetWidth(), 8);
        EXPECT_TRUE(few->HasPalette());
        EXPECT_EQ(few->GetPixel(5, 0), 0x80FFFFFFu) << "the indexed form is exact";
        EXPECT_EQ(few->GetPixel(0, 0), 0xFF0000FFu);
        EXPECT_FALSE(many->HasPalette()) << "400 colours stay as they are";
        EXPECT_EQ(many->GetPixel(19, 19), 0xFF000000u | 399u);
    }
    std::filesystem::remove_all(folder);
}

} // namespace
