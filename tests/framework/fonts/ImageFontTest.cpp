/*
 * Builds ImageFonts from descriptors written to a temporary folder and checks which layers apply,
 * how text is measured and which blits a drawing call causes. Make writes the text and constructs
 * the font, whose layer images come from a callback returning a generated 100x40 sheet. Drawing
 * goes through Graphics to a RecordingImage, which stores each blit, so position, source, tint and
 * order can be compared without looking at pixels. After a change of size or tags the tests call
 * Prepare before reading the active layers, because that list depends on both.
 */
#include "framework/fonts/ImageFont.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <unistd.h>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"

using namespace Kivo;

namespace {

// A destination that records the blits reaching it.
struct Blit {
    // Borrowed pointer, used only to compare identity; the font must still be alive when a test
    // looks at it.
    Image* source;
    int x;
    int y;
    Rect sourceRect;
    Color tint;
    int drawMode;
};

class RecordingImage : public Image {
public:
    // The width matters for long texts: the glyph cap test passes 10000 so that 4096 pixels of
    // text lie inside the destination.
    explicit RecordingImage(int w = 1000) : Image(w, 1000) {}
    void FillRect(const Rect&, const Color&, int) override {}
    void Blt(Image& src, int x, int y, const Rect& srcRect, const Color& tint, int drawMode) override {
        // The initializer fills Blit by position, so the order of its fields has to match this
        // list.
        blits.push_back({&src, x, y, srcRect, tint, drawMode});
    }
    std::vector<Blit> blits;
};

class ImageFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "moltrix-font-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        env.showFatalError = [this](const std::string& m) { messages.push_back(m); };
        // The requested name is ignored, so 'sheet' and any other name give the same picture.
        // Image map rectangles in these descriptors must fit into 100x40.
        env.loadImage = [](const std::filesystem::path&, const std::string&) -> std::unique_ptr<Image> {
            auto image = std::make_unique<MemoryImage>(100, 40);
            uint32_t* bits = image->GetBits();
            for (int i = 0; i < 100 * 40; ++i)
                bits[i] = 0xFF000000u | uint32_t(i % 100);
            // The pixels were written through the raw pointer, so the image has to be told that
            // they changed.
            image->BitsChanged();
            return image;
        };
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::unique_ptr<ImageFont> Make(const std::string& descriptor) {
        // The stream is a temporary that is destroyed at the end of this statement. That flushes
        // and closes the file before the constructor on the next line reads it.
        std::ofstream(folder / "font.txt") << descriptor;
        auto font = std::make_unique<ImageFont>(env, folder / "font.txt");
        // front() is evaluated only when the expectation fails, so an empty vector is never
        // touched.
        EXPECT_TRUE(messages.empty()) << messages.front();
        return font;
    }
    // The active layers by their descriptor names, in order.
    static std::string Active(ImageFont& font) {
        // Brings the list up to date with the current size and tags before it is read.
        font.Prepare();
        std::string names;
        for (const ActiveFontLayer& active : font.GetActiveLayers()) {
            // The name is found by searching the map for the same layer pointer. Map keys are
            // upper case and each name is followed by a space, hence results such as "ANY SMALL
            // PLAIN ".
            for (const auto& [name, layer] : font.GetFontData().layerByName) {
                if (layer == active.baseLayer)
                    names += name + " ";
            }
        }
        return names;
    }

    std::filesystem::path folder;
    FontEnvironment env;
    std::vector<std::string> messages;
};

// Two layers over the same image: Main with advances 10/12, and Wide with 14 for 'B'.
const char* TWO_LAYERS = R"(
    SetDefaultPointSize 10;
    Define Chars ('A' 'B' 'C');
    CreateLayer Main;
    LayerSetImage Main 'sheet';
    LayerSetImageMap Main Chars ((0 0 8 12) (10 0 9 14) (20 0 7 10));
    LayerSetCharWidths Main Chars (10 12 8);
    LayerSetAscent Main 11;
    LayerSetAscentPadding Main 3;
    LayerSetLineSpacingOffset Main 1;
    LayerSetKerningPairs Main ('AB') (-3);
    LayerSetSpacing Main 1;
    CreateLayer Wide;
    LayerSetImage Wide 'sheet';
    LayerSetImageMap Wide ('B') ((30 0 5 20));
    LayerSetCharWidths Wide ('B') (14);
    LayerSetAscent Wide 9;
    LayerSetAscentPadding Wide 1;
    LayerSetLineSpacingOffset Wide 4;
    LayerSetOffset Wide (2 3);
    SetCharMap ('a') ('A');
)";

TEST_F(ImageFontTest, MetricsAndPenAdvanceOverTwoLayers) {
    auto font = Make(TWO_LAYERS);
    // Each metric combines both layers: ascent is the larger of 11 and 9, height the tallest glyph
    // (20, from Wide), ascent padding the smaller of 3 and 1, and line spacing offset the larger
    // of 1 and 4.
    EXPECT_EQ(font->GetAscent(), 11);
    EXPECT_EQ(font->GetHeight(), 20);
    EXPECT_EQ(font->GetAscentPadding(), 1);
    EXPECT_EQ(font->GetLineSpacingOffset(), 4);
    EXPECT_EQ(font->GetPointSize(), 10);

    // A: 10 + kern(-3) + spacing 1 = 8 (Wide: 0 + 0 + 0). B: max(12, 14), no kerning after the last.
    EXPECT_EQ(font->StringWidth("AB"), 8 + 14);
    EXPECT_EQ(font->StringWidth("aB"), 8 + 14) << "the char map applies";
    EXPECT_EQ(font->StringWidth("B"), 14);
    // B is no longer last, so Main adds its spacing, 12 + 1 = 13, but Wide's 14 is still larger. A
    // is last and adds its plain 10.
    EXPECT_EQ(font->StringWidth("BA"), 14 + 10);
    EXPECT_EQ(font->StringWidth(""), 0);
    EXPECT_EQ(font->CharWidth('C'), 8);

    RecordingImage screen;
    Graphics g(&screen);
    g.Translate(100, 50);
    std::vector<Rect> glyphs;
    int width = 0;
    font->DrawStringEx(g, 5, 20, "AB", Color(10, 20, 30, 255), Rect(), &glyphs, &width);
    EXPECT_EQ(width, 22);
    // The y passed in is the baseline: Main starts at 20 - 11 = 9, Wide at 20 - 9 + 3 = 14 and 2
    // to the right. B follows at 5 + 8 = 13. Wide has no A, which leaves an empty rectangle in the
    // list. These positions do not include the translation.
    const std::vector<Rect> expected = {Rect(5, 9, 8, 12), Rect(7, 14, 0, 0), Rect(13, 9, 9, 14),
                                        Rect(15, 14, 5, 20)};
    EXPECT_EQ(glyphs, expected);
    ASSERT_EQ(screen.blits.size(), 3u) << "empty glyphs reach no image";
    // The blit does include the translation: 5 + 100 across and, below, 9 + 50 down.
    EXPECT_EQ(screen.blits[0].x, 105);
    EXPECT_EQ(screen.blits[0].y, 59);
    EXPECT_EQ(screen.blits[1].sourceRect, Rect(10, 0, 9, 14));
    EXPECT_EQ(screen.blits[1].tint, Color(10, 20, 30, 255)) << "multiplier 1.0 and adder 0 keep the colour";
    // The font colours its glyphs through the context's own state and has to put that state back
    // afterwards.
    EXPECT_FALSE(g.GetColorizeImages());
    EXPECT_EQ(g.GetColor(), Color());
}

TEST_F(ImageFontTest, LayersApplyBySizeAndTags) {
    auto font = Make(R"(
        SetDefaultPointSize 10;
        CreateLayer Any;
        CreateLayer Big; LayerPointRange Big 12 -1;
        CreateLayer Small; LayerPointRange Small 0 10;
        CreateLayer Shadow; LayerRequireTags Shadow ('shadow');
        CreateLayer Plain; LayerExcludeTags Plain ('SHADOW' 'outline');
    )");
    // Size 10 is the upper end of Small's range, so the bounds are inclusive. Shadow is absent
    // because its required tag has not been set.
    EXPECT_EQ(Active(*font), "ANY SMALL PLAIN ");
    font->SetPointSize(12);
    EXPECT_EQ(Active(*font), "ANY BIG PLAIN ");
    // An upper bound of -1 means no limit.
    font->SetPointSize(1000);
    EXPECT_EQ(Active(*font), "ANY BIG PLAIN ");
    // AddTag and RemoveTag return whether the set changed, and differing case counts as the same
    // tag.
    EXPECT_TRUE(font->AddTag("Shadow"));
    EXPECT_FALSE(font->AddTag("SHADOW"));
    EXPECT_TRUE(font->HasTag("shadow"));
    // One tag brings in Shadow and at the same time drops Plain, which excludes it.
    EXPECT_EQ(Active(*font), "ANY BIG SHADOW ");
    EXPECT_TRUE(font->RemoveTag("sHaDoW"));
    EXPECT_FALSE(font->RemoveTag("shadow"));
    EXPECT_EQ(Active(*font), "ANY BIG PLAIN ");
    // Plain lists two excluded tags; having just one of them is enough to remove it.
    font->AddTag("Outline");
    font->SetPointSize(9);
    EXPECT_EQ(Active(*font), "ANY SMALL ");
}

TEST_F(ImageFontTest, OrderBucketsAndColours) {
    // A glyph's order is its character order plus the layer's base order: 300 + 10 = 310 and -40 +
    // 10 = -30 for Top, -300 for both glyphs of Bottom. Lower orders are drawn first, whatever the
    // order of the layers.
    auto font = Make(R"(
        CreateLayer Top;
        LayerSetImage Top 'sheet';
        LayerSetImageMap Top ('A' 'B') ((0 0 4 4) (4 0 4 4));
        LayerSetCharOrders Top ('A' 'B') (300 -40);
        LayerSetBaseOrder Top 10;
        LayerSetColorAdd Top (0 0.5 1 0);
        LayerSetDrawMode Top 1;
        CreateLayer Bottom;
        LayerSetImage Bottom 'sheet';
        LayerSetImageMap Bottom ('A' 'B') ((8 0 4 4) (12 0 4 4));
        LayerSetCharOrders Bottom ('A' 'B') (-300 -300);
        LayerSetColorMult Bottom (0.5 1 1 0.5);
    )");
    RecordingImage screen;
    Graphics g(&screen);
    g.SetDrawMode(DRAWMODE_NORMAL);
    font->DrawString(g, 0, 0, "AB", Color(200, 100, 50, 255), Rect());
    ASSERT_EQ(screen.blits.size(), 4u);
    // Bucket 0 holds both Bottom glyphs in generation order, then B of Top (-30), then A of Top (310).
    const int sourceX[] = {8, 12, 4, 0};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(screen.blits[i].sourceRect.x, sourceX[i]) << i;
    // The factor 0.5 is stored as 127, so red becomes 200 * 127 / 255 = 99.6, cut to 99, and alpha
    // becomes 127.
    EXPECT_EQ(screen.blits[0].tint, Color(99, 100, 50, 127));
    EXPECT_EQ(screen.blits[0].drawMode, DRAWMODE_NORMAL);
    // Green is 100 + 127 = 227, while blue would be 50 + 255 = 305.
    EXPECT_EQ(screen.blits[3].tint, Color(200, 227, 255, 255)) << "the adder saturates at 255";
    // Top sets draw mode 1 and overrides the context; Bottom sets none and takes the context's
    // normal mode. The check below shows that the context gets its own mode back.
    EXPECT_EQ(screen.blits[3].drawMode, DRAWMODE_ADDITIVE);
    EXPECT_EQ(g.GetDrawMode(), DRAWMODE_NORMAL);
}

TEST_F(ImageFontTest, GlyphCapStopsDrawingAndMeasuring) {
    auto font = Make(R"(
        CreateLayer One; LayerSetImage One 'sheet';
        LayerSetImageMap One ('x') ((0 0 1 1)); LayerSetCharWidths One ('x') (2);
        CreateLayerFrom Two One;
    )");
    // Two layers produce two glyphs per character, so 3000 characters ask for 6000 glyphs and pass
    // the cap.
    const std::string text(3000, 'x');
    // The cap is reached after MAX_GLYPHS / 2 characters, each advancing 2 pixels; the rest of the
    // text adds nothing.
    EXPECT_EQ(font->StringWidth(text), 2 * ImageFont::MAX_GLYPHS / 2);
    RecordingImage screen(10000);
    Graphics g(&screen);
    font->DrawString(g, 0, 0, text, Color::White, Rect());
    EXPECT_EQ(screen.blits.size(), size_t(ImageFont::MAX_GLYPHS));
    // 2048 characters make 4096 glyphs and are still measured in full.
    EXPECT_EQ(font->StringWidth(std::string(2048, 'x')), 4096);
}

TEST_F(ImageFontTest, LayerOfAnotherSizeIsRenderedOnceRescaled) {
    auto font = Make(R"(
        SetDefaultPointSize 10;
        CreateLayer Big;
        LayerSetPointSize Big 20;
        LayerSetImage Big 'sheet';
        LayerSetImageMap Big ('A' 'B') ((0 0 10 20) (10 0 7 9));
        LayerSetCharWidths Big ('A' 'B') (12 9);
        LayerSetCharOffsets Big ('A') ((4 -2));
        LayerSetAscent Big 16;
        LayerSetKerningPairs Big ('AB') (-4);
    )");
    const auto& layers = font->GetActiveLayers();
    ASSERT_EQ(layers.size(), 1u);
    // Refers into the font's own list, so it is used only up to the change of size below; after
    // that the list is fetched again.
    const ActiveFontLayer& active = layers[0];
    // The rescaled picture belongs to the active layer, while an unscaled layer borrows the one
    // held by FontData.
    EXPECT_TRUE(active.ownsImage);
    ASSERT_NE(active.image, nullptr);
    EXPECT_NE(active.image, font->GetFontData().layers[0]->image);
    // Everything is scaled by 10 / 20 in whole numbers: A becomes 5x10, and B becomes 7 * 10 / 20
    // = 3 by 9 * 10 / 20 = 4. The glyphs are packed side by side, so the new image is 5 + 3 = 8
    // wide and as tall as A.
    EXPECT_EQ(active.rects['A'], Rect(0, 0, 5, 10));
    EXPECT_EQ(active.rects['B'], Rect(5, 0, 3, 4));
    EXPECT_EQ(active.image->GetWidth(), 8);
    EXPECT_EQ(active.image->GetHeight(), 10);
    EXPECT_EQ(font->GetAscent(), 16) << "metrics are the layers' own";
    // A: 12 * 10 / 20 + (-4) * 10 / 20 = 6 - 2; B: 9 * 10 / 20 = 4.
    EXPECT_EQ(font->StringWidth("AB"), 4 + 4);

    RecordingImage screen;
    Graphics g(&screen);
    std::vector<Rect> glyphs;
    font->DrawStringEx(g, 0, 30, "A", Color::White, Rect(), &glyphs, nullptr);
    // The x offset 4 shrinks to 2. Vertically, ascent and offset are combined before scaling: (16
    // + 2) * 10 / 20 = 9, so y is 21.
    EXPECT_EQ(glyphs, std::vector<Rect>{Rect(2, 30 - (16 - (-2)) * 10 / 20, 5, 10)});
    ASSERT_EQ(screen.blits.size(), 1u);
    EXPECT_EQ(screen.blits[0].source, active.image);

    font->SetPointSize(20);
    font->Prepare();
    // At 20 the font matches the layer's own size, so the original image and unscaled widths are
    // used again.
    EXPECT_FALSE(font->GetActiveLayers()[0].ownsImage);
    EXPECT_EQ(font->StringWidth("AB"), 12 - 4 + 9);

    font->SetPointSize(200000);
    font->Prepare();
    // A size that would need an enormous image leaves the layer in the list, but with a null image
    // and empty rectangles.
    EXPECT_EQ(font->GetActiveLayers()[0].image, nullptr) << "no image of 50000 x 100000 pixels";
    EXPECT_EQ(font->GetActiveLayers()[0].rects['A'], Rect());
}

TEST_F(ImageFontTest, HugeRescaledValuesSaturateRatherThanOverflow) {
    // A damaged descriptor: every rescaled term is near the int limit and the factor is 2e9.
    auto font = Make(R"(
        SetDefaultPointSize 2000000000;
        CreateLayer L;
        LayerSetPointSize L 1;
        LayerSetCharWidths L ('A') (2000000000);
        LayerSetSpacing L 2000000000;
        LayerSetAscent L 2000000000;
        LayerSetOffset L (0 -2000000000);
        LayerSetCharOffsets L ('A') ((0 -2000000000));
    )");
    // One scaled width alone is 2e9 * 2e9 = 4e18, far beyond int. The total has to stop at INT_MAX
    // and not wrap to a negative width.
    EXPECT_EQ(font->StringWidth("AAAA"), INT_MAX);
    RecordingImage screen;
    Graphics g(&screen);
    std::vector<Rect> glyphs;
    font->DrawStringEx(g, 0, 0, "A", Color::White, Rect(), &glyphs, nullptr);
    ASSERT_EQ(glyphs.size(), 1u);
    // Ascent and the two negative offsets add up to 6e9; scaled by 2e9 that is 1.2e19, past even a
    // signed 64-bit integer. The glyph is still reported, pinned to the lowest int.
    EXPECT_EQ(glyphs[0].y, INT_MIN);
}

TEST_F(ImageFontTest, GlyphsBeyondTheIntRangeAreSkippedWhenDrawn) {
    // A damaged descriptor pushes one layer to the int limit; with the context's translation its
    // glyph lies outside every image and must not reach the blitter, while the other layer draws.
    struct Case {
        // Statements appended to a descriptor in which Far begins as a copy of Near, so the two
        // layers differ only in what stands here.
        const char* far;
        int translateX;
        int translateY;
    };
    // The first case pushes x past the upper limit, 200 + 2147483600, and the second pushes y past
    // the lower one. Each translation points the same way as its overflow.
    for (const Case& c :
         {Case{"LayerSetOffset Far (2147483600 0);", 100, 50},
          Case{"LayerSetOffset Far (0 -2147483640); LayerSetAscent Far 2147483647;", -100, -50}}) {
        // Make expects no messages, so the list starts empty for each pass.
        messages.clear();
        auto font =
            Make(std::string("CreateLayer Near; LayerSetImage Near 'sheet'; LayerSetImageMap Near ('A') "
                             "((0 0 8 12)); CreateLayerFrom Far Near;") +
                 c.far);
        RecordingImage screen;
        Graphics g(&screen);
        g.Translate(c.translateX, c.translateY);
        font->DrawString(g, 200, 200, "A", Color::White, Rect());
        // The one blit left is Near's, and its x below shows that it was placed as usual.
        ASSERT_EQ(screen.blits.size(), 1u) << c.far;
        EXPECT_EQ(screen.blits[0].x, 200 + c.translateX);
    }
}

TEST_F(ImageFontTest, DuplicateSharesTheDescriptor) {
    auto font = Make(std::string(TWO_LAYERS) + "Define Name ('x' 2);");
    font->AddTag("bold");
    font->SetPointSize(14);
    auto copy = font->Duplicate();
    auto* imageCopy = dynamic_cast<ImageFont*>(copy.get());
    ASSERT_NE(imageCopy, nullptr);
    // The copy points to the same FontData, so the descriptor is not parsed again, and the
    // reference count records both owners.
    EXPECT_EQ(&imageCopy->GetFontData(), &font->GetFontData());
    EXPECT_EQ(font->GetFontData().refCount, 2);
    EXPECT_EQ(imageCopy->GetPointSize(), 14);
    EXPECT_TRUE(imageCopy->HasTag("BOLD"));
    EXPECT_EQ(imageCopy->GetDefine("name"), "(x, 2)");
    // An unknown define gives an empty string.
    EXPECT_EQ(imageCopy->GetDefine("nothing"), "");
    EXPECT_EQ(imageCopy->StringWidth("AB"), font->StringWidth("AB"));
    // Dropping the original releases one reference only; the copy must keep measuring with the
    // shared data.
    font.reset();
    EXPECT_EQ(imageCopy->GetFontData().refCount, 1);
    EXPECT_EQ(imageCopy->StringWidth("B"), 14);
}

TEST_F(ImageFontTest, ADescriptorThatFailedDrawsNothing) {
    std::ofstream(folder / "bad.txt") << "CreateLayer A; LayerSetImage A 'sheet'; LayerSetImageMap A ('A') "
                                         "((0 0 5 5)); LayerSetCharWidths A ('A') (5); Oops;";
    // Constructed directly because Make would fail on the message this descriptor is meant to
    // cause.
    ImageFont font(env, folder / "bad.txt");
    ASSERT_EQ(messages.size(), 1u);
    // The layer and its width of 5 come before the bad command, yet the font measures nothing: a
    // failed load disables the whole font, not just the statements after the error.
    EXPECT_EQ(font.StringWidth("AAA"), 0);
    RecordingImage screen;
    Graphics g(&screen);
    font.DrawString(g, 0, 0, "AAA", Color::White, Rect());
    EXPECT_TRUE(screen.blits.empty());

    ImageFont missing(env, folder / "none.txt");
    // Still the one message from the bad descriptor; a file that cannot be opened adds none.
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(missing.StringWidth("A"), 0);
}

} // namespace
