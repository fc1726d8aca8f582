/*
 * Checks the image pool and the refs it hands out against one small PNG sheet. The fixture writes
 * that sheet into a fresh temporary folder before a test and deletes the folder afterwards. Tests
 * load it through the pool, cut cels and regions from the returned ref, and compare source
 * rectangles, ownership flags and the device's record of the image. Drawing tests blit into a
 * memory image and turn its pixels into rows of letters, so a wrong crop can be read off the
 * failure text. Sheet colours, letters and sheet size depend on one another and must be changed
 * together.
 */
#include "game/app/ImagePool.h"

#include "framework/graphics/DDImage.h"
#include "framework/graphics/DisplayDevice.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFile.h"
#include "framework/graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Red is the lowest byte and alpha is forced to 255: Pixel(35, 15, 0) is 0xFF000F23.
constexpr uint32_t Pixel(uint32_t r, uint32_t g, uint32_t b) {
    return r | g << 8 | b << 16 | 0xFF000000u;
}

// Each pixel of the 4 × 2 sheet is opaque and different: column c, row r has red 10 c + 5 and green
// 10 r + 5, so that the letter of a drawn pixel survives the blitters' rounding ('a' top left, 'e'
// below it).
std::vector<uint32_t> SheetPixels() {
    std::vector<uint32_t> pixels;
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 4; ++c) {
            pixels.push_back(Pixel(10 * c + 5, 10 * r + 5, 0));
        }
    }
    return pixels;
}

char Letter(uint32_t p) {
    // Undoes SheetPixels by integer division: red 25 and green 15 give 2 + 4 * 1 = 6, the letter
    // 'g'. The 5 in each channel lies mid-way between tens, so a blitter may be off by 4 without
    // changing the letter.
    return p == 0 ? '.' : static_cast<char>('a' + (p & 0xFF) / 10 + 4 * (((p >> 8) & 0xFF) / 10));
}

// The letters of every pixel of the image, row by row; '.' is an untouched pixel.
std::vector<std::string> Letters(Kivo::MemoryImage& image) {
    std::vector<std::string> rows;
    for (int y = 0; y < image.GetHeight(); ++y) {
        std::string row;
        for (int x = 0; x < image.GetWidth(); ++x) {
            row += Letter(image.GetPixel(x, y));
        }
        rows.push_back(row);
    }
    return rows;
}

using Rows = std::vector<std::string>;

class ImagePoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "moltrix-pool-XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters, so it needs the string's own
        // buffer, and folder may be set only after it has succeeded.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        ASSERT_TRUE(Kivo::WritePNG(folder / "sheet.png", SheetPixels(), 4, 2).ok);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The name goes in without its extension, though the file on disk is sheet.png.
    ImageRef* LoadSheet() { return pool.LoadImage((folder / "sheet").string()); }

    std::filesystem::path folder;
    Kivo::DisplayDevice device;
    std::vector<std::string> errors;
    // Declared last because it holds the device's address and a callback that writes to errors: it
    // is built after both and destroyed before them.
    ImagePool pool{&device, [this](const std::string& text) { errors.push_back(text); }};
};

TEST_F(ImagePoolTest, LoadedImageIsOneOwningRefOverTheWholePicture) {
    ImageRef* sheet = LoadSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->ownsImage);
    EXPECT_EQ(sheet->width, 4);
    EXPECT_EQ(sheet->height, 2);
    EXPECT_EQ(sheet->src, Kivo::Rect(0, 0, 4, 2));
    EXPECT_EQ(sheet->image->GetPixel(3, 1), Pixel(35, 15, 0));
    EXPECT_TRUE(device.HasImage(sheet->image));
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(pool.loadFailed);
}

TEST_F(ImagePoolTest, MissingImageReportsItsNameAndGivesNoRef) {
    const std::string name = (folder / "nothere").string();
    EXPECT_EQ(pool.LoadImage(name), nullptr);
    EXPECT_TRUE(pool.loadFailed);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Could not load image: " + name);
}

TEST_F(ImagePoolTest, PalettizedImageKeepsItsPixels) {
    // The sheet has just eight different colours, so a palette can hold them exactly and the pixel
    // below must come back unrounded.
    ImageRef* sheet = pool.LoadImage((folder / "sheet").string(), true);
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->image->HasPalette());
    EXPECT_EQ(sheet->image->GetPixel(2, 0), Pixel(25, 5, 0));
}

TEST_F(ImagePoolTest, CelsAreCutRowByRowAndMayLieBelowTheSheet) {
    ImageRef* sheet = LoadSheet();
    struct Case {
        const char* what;
        int w, h, n;
        Kivo::Rect expected;
    } cases[] = {
        {"first cel", 2, 1, 0, {0, 0, 2, 1}},
        {"second column", 2, 1, 1, {2, 0, 2, 1}},
        {"second row", 2, 1, 2, {0, 1, 2, 1}},
        {"beyond the rows", 2, 1, 5, {2, 2, 2, 1}},
        {"cel wider than the sheet", 6, 1, 1, {0, 1, 6, 1}},
    };
    // Cels are numbered along the rows. With 2 wide cels the 4 wide sheet has two columns, so cel
    // 5 is column 1, row 2, at (2, 2), already below the sheet. A cel wider than the sheet still
    // counts as one column, which puts cel 1 at (0, 1).
    for (const Case& c : cases) {
        ImageRef* cel = pool.MakeCel(sheet, c.w, c.h, c.n);
        ASSERT_NE(cel, nullptr) << c.what;
        EXPECT_EQ(cel->src, c.expected) << c.what;
        EXPECT_EQ(cel->width, c.w) << c.what;
        EXPECT_EQ(cel->image, sheet->image) << c.what;
        EXPECT_FALSE(cel->ownsImage) << c.what;
    }
    EXPECT_EQ(pool.MakeCel(nullptr, 2, 1, 0), nullptr);
    EXPECT_EQ(pool.MakeCel(sheet, 0, 1, 0), nullptr);
}

TEST_F(ImagePoolTest, ACelBelowTheSheetDrawsNothing) {
    // Cel 4 of this size starts at y = 2, just past the sheet's two rows.
    ImageRef* cel = pool.MakeCel(LoadSheet(), 2, 1, 4);
    Kivo::MemoryImage dest(4, 2);
    Kivo::Graphics g(&dest);
    cel->Draw(g, 0, 0);
    EXPECT_EQ(Letters(dest), (Rows{"....", "...."}));
}

TEST_F(ImagePoolTest, RegionsOfRegionsAddUp) {
    ImageRef* sheet = LoadSheet();
    ImageRef* region = pool.MakeRegion(sheet, 1, 1, 3, 1);
    // The offset counts from the region, not from the sheet: x is 1 + 1 = 2 and y is 1 + 0 = 1,
    // which are the pixels 'g' and 'h'.
    ImageRef* inner = pool.MakeRegion(region, 1, 0, 2, 1);
    EXPECT_EQ(region->src, Kivo::Rect(1, 1, 3, 1));
    EXPECT_EQ(inner->src, Kivo::Rect(2, 1, 2, 1));
    Kivo::MemoryImage dest(2, 1);
    Kivo::Graphics g(&dest);
    inner->Draw(g, 0, 0);
    EXPECT_EQ(Letters(dest), (Rows{"gh"}));
}

TEST_F(ImagePoolTest, ReleasingACelKeepsTheSharedImageAndReleasingTheOwnerDeletesIt) {
    ImageRef* sheet = LoadSheet();
    // Kept apart from the ref, because once the owner is released neither the ref nor the image
    // may be read; the pointer then serves just to ask the device about it.
    Kivo::DDImage* image = sheet->image;
    pool.Release(pool.MakeCel(sheet, 2, 1, 0));
    EXPECT_TRUE(device.HasImage(image));
    EXPECT_EQ(sheet->image->GetPixel(0, 0), Pixel(5, 5, 0));
    pool.Release(sheet);
    EXPECT_FALSE(device.HasImage(image));
}

TEST_F(ImagePoolTest, ReleaseIgnoresRefsOfAnotherPool) {
    ImagePool other(&device, nullptr);
    ImageRef* foreign = other.CreateBlank(2, 2);
    pool.Release(foreign);
    pool.Release(nullptr);
    EXPECT_TRUE(device.HasImage(foreign->image));
}

TEST_F(ImagePoolTest, BlankAndAdoptedImagesAreOwned) {
    ImageRef* blank = pool.CreateBlank(3, 2);
    EXPECT_TRUE(blank->ownsImage);
    EXPECT_EQ(blank->src, Kivo::Rect(0, 0, 3, 2));
    EXPECT_EQ(blank->image->GetPixel(2, 1), 0u);

    auto image = std::make_unique<Kivo::DDImage>(&device);
    image->Create(5, 4);
    // Taken before the move empties the unique_ptr; comparing it afterwards shows that the pool
    // keeps this very image and no copy.
    Kivo::DDImage* raw = image.get();
    ImageRef* adopted = pool.Adopt(std::move(image));
    EXPECT_TRUE(adopted->ownsImage);
    EXPECT_EQ(adopted->image, raw);
    EXPECT_EQ(adopted->src, Kivo::Rect(0, 0, 5, 4));
    EXPECT_EQ(pool.Adopt(nullptr), nullptr);
}

// The sign of each direction picks the side that stays visible: 1 is left or top, -1 is right or
// bottom, and 0 leaves that axis whole. The revealed part keeps its place in the full picture.
Rows DrawnPartially(const ImageRef& ref, double fraction, int horizontal, int vertical) {
    Kivo::MemoryImage dest(4, 2);
    Kivo::Graphics g(&dest);
    ref.DrawPartial(g, 0, 0, fraction, horizontal, vertical);
    return Letters(dest);
}

TEST_F(ImagePoolTest, PartialRevealShowsTheRequestedSideOfEachAxis) {
    ImageRef* sheet = LoadSheet();
    struct Case {
        const char* what;
        double fraction;
        int horizontal, vertical;
        Rows expected;
    } cases[] = {
        {"whole", 0.5, 0, 0, {"abcd", "efgh"}},
        {"left half", 0.5, 1, 0, {"ab..", "ef.."}},
        {"right half moves right", 0.5, -1, 0, {"..cd", "..gh"}},
        {"top half", 0.5, 0, 1, {"abcd", "...."}},
        {"bottom half moves down", 0.5, 0, -1, {"....", "efgh"}},
        {"three quarters from the right", 0.75, -1, 0, {".bcd", ".fgh"}},
        {"both axes", 0.5, 1, -1, {"....", "ef.."}},
        {"shown size truncated", 0.7, 1, 0, {"ab..", "ef.."}},
        {"nothing", 0.0, 1, 0, {"....", "...."}},
        {"fraction above one is whole", 1.5, -1, 0, {"abcd", "efgh"}},
        {"negative fraction is nothing", -0.5, -1, 0, {"....", "...."}},
    };
    // The shown size is the fraction of the full size, cut to a whole number: 0.7 of 4 columns is
    // 2.8, so 2 are drawn. From the right, 0.75 shows 3 columns starting at x = 1. Fractions
    // outside 0 to 1 act as the nearer limit.
    for (const Case& c : cases) {
        EXPECT_EQ(DrawnPartially(*sheet, c.fraction, c.horizontal, c.vertical), c.expected) << c.what;
    }
}

TEST_F(ImagePoolTest, PartialRevealOfACelStaysInsideTheCel) {
    ImageRef* cel = pool.MakeCel(LoadSheet(), 2, 2, 1); // columns 2 and 3
    Kivo::MemoryImage dest(4, 2);
    Kivo::Graphics g(&dest);
    // Half of the cel is one column. Direction -1 keeps its right one, sheet column 3, and moves
    // it past the hidden column, to x = 1 + 1 = 2.
    cel->DrawPartial(g, 1, 0, 0.5, -1, 0);
    EXPECT_EQ(Letters(dest), (Rows{"..d.", "..h."}));
}

TEST_F(ImagePoolTest, StretchedDrawCoversTheDestination) {
    ImageRef* cel = pool.MakeCel(LoadSheet(), 2, 2, 1); // columns 2 and 3
    Kivo::MemoryImage dest(4, 2);
    Kivo::Graphics g(&dest);
    // Two columns spread over four, so each is doubled, while the rows keep their height.
    cel->DrawStretched(g, Kivo::Rect(0, 0, 4, 2));
    EXPECT_EQ(Letters(dest), (Rows{"ccdd", "gghh"}));
}

} // namespace
