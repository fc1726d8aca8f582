/*
 * Pins down the exact pixels, transparency flags and cached tables MemoryImage gives for small
 * hand-made images. Sources are mostly filled with one colour, so a single expected value stands
 * for a whole area, and the expected numbers keep the truncation of the fixed-point blending
 * instead of allowing a tolerance. Data goes in through SetBits or Create, passes through a fill,
 * blit, stretch or palette conversion, and is read back with GetBits. Drawing starts either on the
 * image itself or through a Graphics bound to the destination. The flags are derived from the
 * pixels, so after drawing they are read behind a CommitBits.
 */
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <vector>

namespace Kivo {
namespace {

// Packs through Color, so the expected values follow the same channel order as the code under
// test.
constexpr uint32_t Px(int r, int g, int b, int a) {
    return Color(r, g, b, a).ToPixel();
}

// A w x h image filled with one pixel value.
void Fill(MemoryImage& image, int w, int h, uint32_t p) {
    // Widened to size_t before the multiplication, so the product is not computed in int. The
    // vector dies when Fill returns, so callers depend on the image keeping pixels of its own.
    std::vector<uint32_t> pixels(size_t(w) * h, p);
    image.SetBits(pixels.data(), w, h);
}

TEST(MemoryImageTest, CreateGivesZerosWithGuardAndTransparentFlags) {
    MemoryImage image;
    image.Create(10, 10);
    const uint32_t* bits = image.GetBits();
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(bits[i], 0u);
    }
    // 10 x 10 pixels fill indices 0 to 99, so index 100 is the guard word just behind them. The
    // buffer must therefore be one element longer than the image.
    EXPECT_EQ(bits[100], PIXEL_GUARD);
    image.CommitBits();
    EXPECT_TRUE(image.HasTransparency());
    EXPECT_FALSE(image.HasAlpha());
}

// Alpha 0 anywhere sets the transparency flag, and a value from 1 to 254 sets the alpha flag. The
// two are independent: the last case has alpha 1 but no fully transparent pixel, so only the
// second flag is set.
TEST(MemoryImageTest, FlagsFollowThePixelsUnlessForced) {
    struct Case {
        std::vector<uint32_t> pixels;
        bool transparency, alpha;
    } cases[] = {
        {{Px(1, 2, 3, 255), Px(1, 2, 3, 255)}, false, false},
        {{Px(1, 2, 3, 0), Px(1, 2, 3, 255)}, true, false},
        {{Px(1, 2, 3, 0), Px(1, 2, 3, 128)}, true, true},
        {{Px(1, 2, 3, 255), Px(1, 2, 3, 1)}, false, true},
    };
    for (const Case& c : cases) {
        MemoryImage image;
        image.SetBits(c.pixels.data(), 2, 1);
        EXPECT_EQ(image.HasTransparency(), c.transparency);
        EXPECT_EQ(image.HasAlpha(), c.alpha);
    }
    MemoryImage forced;
    Fill(forced, 2, 2, Px(5, 5, 5, 255));
    // The mode has to be forced before the clear and the commit, since CommitBits would otherwise
    // derive the flags from the cleared pixel.
    forced.SetImageMode(false, false);
    forced.ClearRect(Rect(0, 0, 1, 1));
    forced.CommitBits();
    EXPECT_FALSE(forced.HasTransparency());
    EXPECT_FALSE(forced.HasAlpha());
}

TEST(MemoryImageTest, RunLengthAlphaTableCountsToTheRunEnd) {
    MemoryImage image;
    const uint32_t row[] = {Px(0, 0, 0, 0),   Px(0, 0, 0, 0),   Px(9, 9, 9, 255),
                            Px(9, 9, 9, 255), Px(9, 9, 9, 255), Px(9, 9, 9, 128)};
    image.SetBits(row, 6, 1);
    const uint8_t* rl = image.GetRLAlphaData();
    // Each entry counts the pixels from its own position to the end of its run, and alpha 0, 255
    // and anything between are three separate classes. Two clear, three opaque and one
    // half-transparent pixel give 2 1, 3 2 1 and 1.
    EXPECT_EQ(std::vector<uint8_t>(rl, rl + 6), (std::vector<uint8_t>{2, 1, 3, 2, 1, 1}));

    MemoryImage column;
    // Three equal pixels below one another still count 1 each, because a run stops at the end of
    // its row.
    Fill(column, 1, 3, Px(1, 1, 1, 255));
    const uint8_t* one = column.GetRLAlphaData();
    EXPECT_EQ(std::vector<uint8_t>(one, one + 3), (std::vector<uint8_t>{1, 1, 1}));

    MemoryImage wide;
    // Entries are bytes, so a long run is capped at 255. Index 45 has exactly 300 - 45 = 255
    // pixels left, and from index 46 on the true count fits again.
    Fill(wide, 300, 1, Px(1, 1, 1, 255));
    const uint8_t* w = wide.GetRLAlphaData();
    EXPECT_EQ(w[0], 255);
    EXPECT_EQ(w[45], 255);
    EXPECT_EQ(w[46], 254);
    EXPECT_EQ(w[299], 1);

    // The additive table has two classes: display colour bits zero or not.
    MemoryImage glow;
    // Red 3 is too small to survive the cut to five bits, and the last pixel is grey but has alpha
    // 0, so both end up with zero colour bits. They form one run of two, which gives the 2 1 at
    // the end of the table.
    const uint32_t g[] = {Px(0, 0, 0, 255), Px(200, 0, 0, 255), Px(3, 0, 0, 255), Px(50, 50, 50, 0)};
    glow.SetBits(g, 4, 1);
    const uint8_t* add = glow.GetRLAdditiveData(16, 0xF800, 0x07E0, 0x001F);
    EXPECT_EQ(std::vector<uint8_t>(add, add + 4), (std::vector<uint8_t>{1, 1, 2, 1}));
}

TEST(MemoryImageTest, DisplayFormatCopyIsPremultipliedAndCachedUntilPurged) {
    MemoryImage image;
    const uint32_t p[] = {Px(255, 255, 255, 255), Px(255, 0, 0, 128)};
    image.SetBits(p, 2, 1);
    const uint32_t* n = image.GetNativeAlphaData(16, 0xF800, 0x07E0, 0x001F);
    // The numbers fit two truncating steps: alpha first, 255 * 255 / 256 = 254, then the channel,
    // 254 * 31 / 256 = 30 and 254 * 63 / 256 = 62. With 8-bit channels the second step is 254 *
    // 255 / 256 = 253, the 0xFD expected after the purge.
    EXPECT_EQ(n[0], 0xFF000000u | (30u << 11 | 62u << 5 | 30u)); // 255 * 255 / 256 lands a step down
    EXPECT_EQ(n[1], 0x80000000u | (15u << 11));
    // Not tied to the masks until purged; the alpha run table survives the purge.
    const uint8_t* runs = image.GetRLAlphaData();
    EXPECT_EQ(image.GetNativeAlphaData(32, 0xFF0000, 0xFF00, 0xFF)[0], n[0]);
    // Callers that change the masks must purge first, or they keep getting pixels in the old
    // format. Pointers taken from the earlier copy, such as n, are not read again after this.
    image.PurgeNativeData();
    EXPECT_EQ(image.GetNativeAlphaData(32, 0xFF0000, 0xFF00, 0xFF)[0], 0xFFFDFDFDu);
    EXPECT_EQ(image.GetRLAlphaData(), runs);
}

TEST(MemoryImageTest, FillsBlendWithTheColoursOwnAlpha) {
    struct Case {
        uint32_t dest;
        Color color;
        uint32_t expected;
    } cases[] = {
        {Px(1, 2, 3, 4), Color(10, 20, 30), Px(10, 20, 30, 255)},
        // 50 % over opaque: alpha 255, weight 128.
        {Px(255, 255, 255, 255), Color(0, 0, 0, 128), Px(127, 127, 127, 255)},
        // over transparent: the new alpha is the colour's, the weight almost all colour.
        {Px(255, 255, 255, 0), Color(200, 100, 50, 128), Px(199, 100, 50, 128)},
        // red truncates its two terms separately.
        {Px(1, 1, 1, 255), Color(1, 1, 1, 128), Px(0, 1, 1, 255)},
    };
    // In the third case the weight is 255 of 256. Green adds its terms before the cut, (100 * 255
    // + 255 * 1) / 256 = 100, while red cuts each one: 200 * 255 / 256 = 199 and 255 * 1 / 256 =
    // 0. The same split explains red 0 beside green 1 in the last case.
    for (const Case& c : cases) {
        MemoryImage image;
        Fill(image, 3, 3, c.dest);
        // Two of the three rows are filled, which covers indices 0 to 5. Index 6 starts the third
        // row and must keep the old value.
        image.FillRect(Rect(0, 0, 3, 2), c.color, DRAWMODE_NORMAL);
        const uint32_t* bits = image.GetBits();
        for (int i = 0; i < 6; ++i) {
            ASSERT_EQ(bits[i], c.expected) << i;
        }
        EXPECT_EQ(bits[6], c.dest);
    }
}

// The run path copies an opaque source unchanged, while the per-pixel path loses a step: 200 * 255
// / 256 = 199. A red tint costs two steps, 255 to 254 to 253. With tint alpha 128 the channel
// falls to 127 and is then weighted by about a half, which leaves 63.
TEST(MemoryImageTest, NormalBlitTakesTheRunPathOnlyOntoOpaqueUntintedDestinations) {
    struct Case {
        uint32_t dest, src;
        Color tint;
        uint32_t expected;
    } cases[] = {
        {Px(0, 0, 0, 255), Px(200, 100, 50, 255), Color::White, Px(200, 100, 50, 255)}, // run copy
        {Px(0, 0, 0, 0), Px(200, 100, 50, 255), Color::White, Px(199, 99, 49, 255)},    // per pixel
        {Px(0, 0, 0, 255), Px(200, 100, 50, 128), Color::White, Px(100, 50, 25, 255)},
        {Px(9, 9, 9, 255), Px(200, 100, 50, 0), Color::White, Px(9, 9, 9, 255)},
        {Px(1, 1, 1, 255), Px(1, 1, 1, 128), Color::White, Px(0, 1, 1, 255)},
        {Px(0, 0, 0, 255), Px(255, 255, 255, 255), Color(255, 0, 0), Px(253, 0, 0, 255)},
        // The tint alpha enters twice: in the weight and in the channel factor.
        {Px(0, 0, 0, 255), Px(255, 255, 255, 255), Color(255, 255, 255, 128), Px(63, 63, 63, 255)},
        {Px(7, 7, 7, 255), Px(255, 255, 255, 255), Color(255, 255, 255, 0), Px(7, 7, 7, 255)},
    };
    for (const Case& c : cases) {
        MemoryImage dest, src;
        Fill(dest, 4, 4, c.dest);
        Fill(src, 2, 2, c.src);
        Graphics g(&dest);
        g.SetColor(c.tint);
        g.SetColorizeImages(true);
        // Drawn at (1, 1) in a 4 x 4 image, the source begins at index 1 * 4 + 1 = 5. Index 0 lies
        // outside it and shows that nothing else was touched.
        g.DrawImage(&src, 1, 1);
        EXPECT_EQ(dest.GetBits()[5], c.expected) << std::hex << c.src << " on " << c.dest;
        EXPECT_EQ(dest.GetBits()[0], c.dest);
    }
}

// A white tint adds the source unscaled, 10 + 5 = 15. Any other tint scales and truncates first:
// 200 * 128 / 256 = 100 makes 110, 200 * 255 / 256 = 199 makes 209, and a zero channel adds
// nothing. Sums stop at 255 instead of wrapping into the next channel.
TEST(MemoryImageTest, AdditiveBlitSaturatesAndKeepsTheDestinationAlpha) {
    struct Case {
        uint32_t dest, src;
        Color tint;
        uint32_t expected;
    } cases[] = {
        {Px(255, 255, 255, 77), Px(255, 255, 255, 255), Color::White, Px(255, 255, 255, 77)},
        {Px(10, 20, 30, 255), Px(5, 6, 7, 0), Color::White, Px(15, 26, 37, 255)}, // source alpha unused
        {Px(10, 10, 10, 255), Px(200, 200, 200, 255), Color(128, 255, 0), Px(110, 209, 10, 255)},
    };
    for (const Case& c : cases) {
        MemoryImage dest, src;
        Fill(dest, 2, 2, c.dest);
        Fill(src, 2, 2, c.src);
        dest.Blt(src, 0, 0, Rect(0, 0, 2, 2), c.tint, DRAWMODE_ADDITIVE);
        EXPECT_EQ(dest.GetBits()[3], c.expected);
    }
}

// The source is flat, so interpolation cannot change its colour and the results show the blend
// weight alone. Weight 255 turns 200 into 199. The opaque case fits weight 127: 200 * 127 / 256 =
// 99, 100 * 127 / 256 = 49 and 50 * 127 / 256 = 24.
TEST(MemoryImageTest, FilteredStretchWeightsAndComposite) {
    struct Case {
        int srcSize, destSize;
        uint32_t dest;
        uint32_t expected;
    } cases[] = {
        {2, 4, Px(0, 0, 0, 0), Px(199, 99, 49, 255)},  // enlarging onto transparent: k = 255
        {4, 2, Px(0, 0, 0, 0), Px(199, 99, 49, 255)},  // shrinking
        {2, 2, Px(0, 0, 0, 0), Px(199, 99, 49, 255)},  // equal size takes the shrinking path
        {2, 4, Px(0, 0, 0, 255), Px(99, 49, 24, 255)}, // onto opaque: about half weight
    };
    for (const Case& c : cases) {
        MemoryImage src, dest;
        Fill(src, c.srcSize, c.srcSize, Px(200, 100, 50, 255));
        Fill(dest, c.destSize, c.destSize, c.dest);
        Graphics g(&dest);
        g.DrawImage(&src, Rect(0, 0, c.destSize, c.destSize), Rect(0, 0, c.srcSize, c.srcSize));
        for (int i = 0; i < c.destSize * c.destSize; ++i) {
            ASSERT_EQ(dest.GetBits()[i], c.expected) << c.srcSize << "->" << c.destSize << " at " << i;
        }
    }
}

TEST(MemoryImageTest, StretchInterpolatesBetweenSourceColumns) {
    MemoryImage src, dest;
    const uint32_t p[] = {Px(0, 0, 0, 255), Px(255, 255, 255, 255)};
    src.SetBits(p, 2, 1);
    dest.Create(3, 1);
    // The returned pointer is dropped; the call is made for its effect on the fresh image, which
    // holds zeroed pixels once GetBits has run. Keep it ahead of the stretch.
    dest.GetBits();
    dest.StretchBlt(src, Rect(0, 0, 3, 1), FRect(0, 0, 2, 1), Color::White, DRAWMODE_NORMAL, false);
    // Columns at 0, 0.5 and 1 of the source: f = 257, 128, 257 (the last column repeats itself).
    const uint32_t* d = dest.GetBits();
    EXPECT_EQ(d[0] & 0xFF, 0u);
    // Works out to 127: the interpolation gives 255 * 129 * 256 >> 16 = 128, and the weight 255
    // for a transparent destination takes it to 128 * 255 >> 8 = 127. The same weight turns the
    // full 255 of the last column into 254.
    EXPECT_EQ(d[1] & 0xFF, (((255u * 129 * 256) >> 16) * 255) >> 8);
    EXPECT_EQ(d[2] & 0xFF, 254u);
    // A source area outside the source draws nothing.
    MemoryImage untouched;
    untouched.Create(3, 1);
    untouched.GetBits();
    untouched.StretchBlt(src, Rect(0, 0, 3, 1), FRect(-1, 0, 2, 1), Color::White, DRAWMODE_NORMAL, false);
    EXPECT_EQ(untouched.GetBits()[0], 0u);
}

// A clipped enlarge of a one-column area has a negative step that reaches back to the column before
// the area; an indexed source must read that column like the full pixels do.
TEST(MemoryImageTest, ClippedEnlargeOfAnIndexedSourceMatchesItsPixels) {
    // Each column owns one channel, so a result pixel tells which source columns went into it. The
    // drawn area is the green middle column, whose low byte is 0, so a non-zero low byte can only
    // come from column 0.
    const uint32_t p[] = {Px(250, 0, 0, 255), Px(0, 250, 0, 255), Px(0, 0, 250, 255)};
    MemoryImage full, indexed;
    full.SetBits(p, 3, 1);
    indexed.SetBits(p, 3, 1);
    ASSERT_TRUE(indexed.ConvertToPalette());
    MemoryImage fromFull, fromIndexed;
    // Both destinations get the same clip and rectangles, and only the form of the source differs.
    // Any difference in the pixels therefore comes from reading the palette.
    for (MemoryImage* dest : {&fromFull, &fromIndexed}) {
        dest->Create(100, 1);
        dest->GetBits();
        Graphics g(dest);
        g.ClipRect(50, 0, 10, 1);
        g.DrawImage(dest == &fromFull ? &full : &indexed, Rect(0, 0, 100, 1), Rect(1, 0, 1, 1));
    }
    for (int x = 50; x < 60; ++x) {
        ASSERT_EQ(fromIndexed.GetBits()[x], fromFull.GetBits()[x]) << x;
    }
    EXPECT_NE(fromFull.GetBits()[59] & 0xFF, 0u); // the column before the area took part
}

TEST(MemoryImageTest, PaletteFormHoldsUpTo256ValuesAndReadsLikeThePixels) {
    std::vector<uint32_t> pixels(20 * 20);
    // Seven reds times two alphas give at most 14 distinct values, well inside a palette. With
    // alpha only 0 or 255, the flags must come out as transparent but without partial alpha.
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = Px(int(i % 7) * 30, 0, 0, i % 3 == 0 ? 0 : 255);
    }
    MemoryImage image, reference;
    image.SetBits(pixels.data(), 20, 20);
    reference.SetBits(pixels.data(), 20, 20);
    ASSERT_TRUE(image.ConvertToPalette());
    EXPECT_TRUE(image.HasPalette());
    EXPECT_FALSE(image.HasBits());
    // Pixel (3, 2) is index 2 * 20 + 3 = 43. The full pixels are gone by now, so the value has to
    // come through the palette.
    EXPECT_EQ(image.GetPixel(3, 2), pixels[43]);
    // Marks the pixels as changed so that CommitBits works the flags out again, this time from the
    // indexed form.
    image.BitsChanged();
    image.CommitBits();
    EXPECT_TRUE(image.HasTransparency());
    EXPECT_FALSE(image.HasAlpha());

    MemoryImage a, b;
    Fill(a, 20, 20, Px(1, 2, 3, 255));
    Fill(b, 20, 20, Px(1, 2, 3, 255));
    a.Blt(image, 0, 0, Rect(2, 3, 15, 10), Color::White, DRAWMODE_NORMAL);
    b.Blt(reference, 0, 0, Rect(2, 3, 15, 10), Color::White, DRAWMODE_NORMAL);
    EXPECT_EQ(std::vector<uint32_t>(a.GetBits(), a.GetBits() + 400),
              std::vector<uint32_t>(b.GetBits(), b.GetBits() + 400));

    // One value more than a palette can hold. Index 256 has red 0 like index 0 but green 1, so no
    // two entries are equal. The refused conversion must leave the full pixels in place.
    std::vector<uint32_t> many(257);
    for (size_t i = 0; i < many.size(); ++i) {
        many[i] = Px(int(i & 0xFF), int(i >> 8), 0, 255);
    }
    MemoryImage tooMany;
    tooMany.SetBits(many.data(), 257, 1);
    EXPECT_FALSE(tooMany.ConvertToPalette());
    EXPECT_TRUE(tooMany.HasBits());
    EXPECT_EQ(tooMany.GetBits()[256], many[256]);
}

TEST(MemoryImageTest, LiveImagesAreRegisteredWhileTheyExist) {
    auto contains = [](MemoryImage* target) {
        bool found = false;
        // Compares addresses only, so the helper can also be asked about an image that has already
        // been destroyed, as happens after the reset below.
        MemoryImage::ForEachLiveImage([&](MemoryImage& image) { found |= &image == target; });
        return found;
    };
    auto image = std::make_unique<MemoryImage>(4, 4);
    MemoryImage* raw = image.get();
    EXPECT_TRUE(contains(raw));
    image.reset();
    EXPECT_FALSE(contains(raw));
}

} // namespace
} // namespace Kivo
