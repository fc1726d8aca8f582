/*
 * Pins the pixel arithmetic of the atom images to exact results: where shrink frames lie, the
 * angles of spin frames, alpha copying, pattern subtraction and the crossfade of two images. The
 * pixel tests build small images from packed values, call the function under test and compare
 * whole images, so a stray change outside the intended pixels fails too. Expected values are
 * literals, kept apart from the formulas they check.
 */
#include "game/app/AtomPixels.h"

#include "framework/app/KivoApp.h"
#include "framework/graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Red sits in the lowest byte and alpha in the highest, so Pixel(10, 20, 30) is 0xFF1E140A.
// Nothing is masked: a channel above 255 would spill into the next one.
constexpr uint32_t Pixel(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
    return r | g << 8 | b << 16 | a << 24;
}

// The pixels run row by row and must number at least width times height, as SetBits is given no
// length.
std::unique_ptr<Kivo::MemoryImage> ImageOf(int width, int height, const std::vector<uint32_t>& pixels) {
    auto image = std::make_unique<Kivo::MemoryImage>();
    image->SetBits(pixels.data(), width, height);
    return image;
}

std::vector<uint32_t> PixelsOf(Kivo::MemoryImage& image) {
    const uint32_t* bits = image.GetBits();
    return {bits, bits + image.GetWidth() * image.GetHeight()};
}

} // namespace

// Rectangles are x, y, width, height. At frame 10 a centred 30 pixel square would start at 10 in a
// canvas of 50, but 9 is expected, leaving 9 pixels before it and 11 after.
TEST(AtomPixels, ShrinkFramesKeepTheirSinglePrecisionPositions) {
    struct Case {
        const char* what;
        int sourceSize, canvasSize, frame;
        Kivo::Rect expected;
    } cases[] = {
        {"first frame of an atom", 50, 50, 1, {1, 1, 48, 48}},
        {"frame 10 lies a pixel left of centre", 50, 50, 10, {9, 9, 30, 30}},
        {"frame 11 lies a pixel right of centre", 50, 50, 11, {11, 11, 28, 28}},
        {"frame 14 is a pixel wider than in double precision", 50, 50, 14, {14, 14, 22, 22}},
        {"last frame is 4 % of the source", 50, 50, 24, {24, 24, 2, 2}},
        {"chromium canvas 9 larger", 50, 59, 10, {13, 13, 30, 30}},
        {"odd source halves by integer division", 55, 55, 1, {1, 1, 51, 51}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShrinkFrameRect(c.sourceSize, c.sourceSize, c.canvasSize, c.canvasSize, c.frame),
                  c.expected)
            << c.what;
    }
    // The table has square images only. Here 96 % of 50 is 48, while 96 % of 20 is 19.2 and gives
    // 19.
    EXPECT_EQ(ShrinkFrameRect(50, 20, 50, 20, 1), Kivo::Rect(1, 0, 48, 19)) << "each axis on its own";
}

TEST(AtomPixels, SpinAnglesUseTheSinglePrecisionConstants) {
    EXPECT_EQ(SpinFrameAngle(0), 0.0);
    // Compared exactly, without tolerance: the value is one float step below the float nearest to
    // pi / 2. Frame 5 being a quarter turn, a full turn takes 20 frames.
    EXPECT_EQ(SpinFrameAngle(5), double(0x1.921fb4p+0f)) << "a quarter turn a little short of pi / 2";
    EXPECT_EQ(SpinFrameAngle(10), double(0x1.921fb4p+1f));
    EXPECT_EQ(SpinFrameAngle(19), double(0x1.7e0486p+2f));
}

TEST(AtomPixels, CopyAlphaTakesOnlyTheMasksAlpha) {
    auto frame = ImageOf(2, 1, {Pixel(10, 20, 30), Pixel(40, 50, 60, 0)});
    auto mask = ImageOf(2, 1, {Pixel(1, 2, 3, 0), Pixel(4, 5, 6, 128)});
    CopyAlpha(*frame, *mask);
    EXPECT_EQ(PixelsOf(*frame), (std::vector{Pixel(10, 20, 30, 0), Pixel(40, 50, 60, 128)}));

    // Its alpha is zero throughout, so even a partial copy would show in the frame.
    auto wider = ImageOf(3, 1, {0, 0, 0});
    CopyAlpha(*frame, *wider);
    EXPECT_EQ(PixelsOf(*frame), (std::vector{Pixel(10, 20, 30, 0), Pixel(40, 50, 60, 128)}))
        << "a mask of another size changes nothing";
}

TEST(AtomPixels, PatternsAreSubtractedInStorageOrderAndStopAtZero) {
    const uint32_t o = Pixel(100, 100, 100, 200); // every pixel before the subtraction
    const std::vector<uint32_t> image4x3(12, o);
    struct Case {
        const char* what;
        int patternWidth, patternHeight;
        std::vector<uint32_t> pattern;
        std::vector<uint32_t> expected;
    } cases[] = {
        // The expected images as rows of four.
        // clang-format off
        {"pattern as wide as the rectangle lines up with it", 2, 2,
         {Pixel(1, 2, 3), Pixel(4, 5, 6), Pixel(7, 8, 9), Pixel(150, 0, 255, 0)},
         {o, o,                      o,                      o,
          o, Pixel(99, 98, 97, 200), Pixel(96, 95, 94, 200), o,
          o, Pixel(93, 92, 91, 200), Pixel(0, 100, 0, 200),  o}},
        {"a wider pattern is read in storage order, not by its own rows", 4, 1,
         {Pixel(1, 0, 0), Pixel(2, 0, 0), Pixel(3, 0, 0), Pixel(4, 0, 0)},
         {o, o,                        o,                        o,
          o, Pixel(99, 100, 100, 200), Pixel(98, 100, 100, 200), o,
          o, Pixel(97, 100, 100, 200), Pixel(96, 100, 100, 200), o}},
        {"a short pattern darkens only as far as its pixels reach", 3, 1,
         {Pixel(0, 0, 10), Pixel(0, 0, 20), Pixel(0, 0, 30)},
         {o, o,                        o,                        o,
          o, Pixel(100, 100, 90, 200), Pixel(100, 100, 80, 200), o,
          o, Pixel(100, 100, 70, 200), o,                        o}},
        // clang-format on
    };
    for (const Case& c : cases) {
        // A fresh image for each case, because the subtraction changes it in place.
        auto image = ImageOf(4, 3, image4x3);
        auto pattern = ImageOf(c.patternWidth, c.patternHeight, c.pattern);
        // The rectangle covers the four inner pixels, columns 1 and 2 of rows 1 and 2. Alpha stays
        // 200 even where the pattern's alpha is 0.
        SubtractPattern(*image, Kivo::Rect(1, 1, 2, 2), *pattern);
        EXPECT_EQ(PixelsOf(*image), c.expected) << c.what;
    }

    auto image = ImageOf(4, 3, image4x3);
    auto pattern = ImageOf(1, 1, {Pixel(50, 50, 50)});
    // Columns 3 and 4 are asked for, but the image ends at column 3. Column 3 must stay unchanged
    // too: the call is refused, not clipped.
    SubtractPattern(*image, Kivo::Rect(3, 2, 2, 1), *pattern);
    EXPECT_EQ(PixelsOf(*image), image4x3) << "a rectangle reaching outside the image changes nothing";
}

TEST(AtomPixels, SpinBlendWeightsAre181And75SummedBeforeDividing) {
    // 0.295 of the spin frame: trunc(0.295 * 256) = 75, and 181 of the plain atom.
    auto plain = ImageOf(2, 1, {Pixel(1, 200, 255, 255), Pixel(0, 0, 0, 0)});
    auto spin = ImageOf(2, 1, {Pixel(3, 100, 0, 0), Pixel(255, 4, 255, 255)});
    auto mixed = Kivo::KivoApp::CreateCrossfadeImage(plain.get(), Kivo::Rect(0, 0, 2, 1), spin.get(),
                                                     Kivo::Rect(0, 0, 2, 1), 0.295);
    ASSERT_NE(mixed, nullptr);
    // The first red is (1 * 181 + 3 * 75) / 256 = 406 / 256, cut to 1; dividing each product first
    // would give 0 + 0.
    EXPECT_EQ(PixelsOf(*mixed), (std::vector{Pixel(1, 170, 180, 180), Pixel(74, 1, 74, 74)}));
}
