/*
 * Takes a display through its life without a window: initialising, presenting, losing and
 * releasing the device, and switching colour depth or screen memory. InitDevice may be called
 * again at any of the points tested here, and images attached to the display must come through
 * with their surface and content. Passing a null window gives an off-screen device, so presenting
 * can be tested too. The viewport and the mapping of window points are plain arithmetic and are
 * tested on a display that was not initialised.
 */
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DisplaySurface.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Kivo;

namespace {

// An opaque image with a pixel per position, so that every pixel's content is distinct.
void FillOpaque(DDImage& image, int w, int h) {
    std::vector<uint32_t> pixels(size_t(w * h));
    for (int i = 0; i < w * h; ++i) {
        // The factor steps the three colour bytes by 5, 3 and 1. For the 8 x 4 image used below
        // the largest step is 31 * 5 = 155, so no byte carries into the next.
        pixels[size_t(i)] = 0xFF000000u | uint32_t(i * 0x010305);
    }
    image.SetBits(pixels.data(), w, h);
}

TEST(DDInterface, OffScreenDeviceHasAScreenImageAndPresents) {
    DDInterface display(640, 480);
    // Without a device there is nothing to present, and the call reports that by returning false.
    EXPECT_FALSE(display.Present());
    ASSERT_EQ(display.InitDevice(nullptr, true), DDInterface::RESULT_OK);
    ASSERT_NE(display.GetScreenImage(), nullptr);
    EXPECT_EQ(display.GetScreenImage()->GetWidth(), 640);
    EXPECT_EQ(display.GetScreenImage()->GetHeight(), 480);
    EXPECT_EQ(display.GetDisplayFormat().bitCount, 32);
    EXPECT_TRUE(display.Present());
    display.OnDeviceLost();
    // A lost device refuses to present until InitDevice has run again.
    EXPECT_FALSE(display.Present());
    ASSERT_EQ(display.InitDevice(nullptr, true), DDInterface::RESULT_OK);
    EXPECT_TRUE(display.Present());
    display.ReleaseDevice();
    EXPECT_FALSE(display.IsInitialised());
    EXPECT_FALSE(display.Present());
}

TEST(DDInterface, ASecondInitDeviceKeepsSurfacesAndTheirContent) {
    DDInterface display(64, 48);
    ASSERT_EQ(display.InitDevice(nullptr, true), DDInterface::RESULT_OK);
    DDImage image(&display);
    FillOpaque(image, 8, 4);
    // A copy of all 8 * 4 pixels is taken, as the pointer from GetBits need not stay valid through
    // the second InitDevice.
    const std::vector<uint32_t> before(image.GetBits(), image.GetBits() + 32);
    ASSERT_TRUE(image.GenerateSurface());
    ASSERT_EQ(display.InitDevice(nullptr, false), DDInterface::RESULT_OK);
    EXPECT_TRUE(image.HasSurface());
    const uint32_t* after = image.GetBits();
    ASSERT_NE(after, nullptr);
    // The default depth of 32 bits keeps all eight bits of each channel, so the content must match
    // exactly even if it has been through the surface.
    EXPECT_EQ(std::vector<uint32_t>(after, after + 32), before);
}

TEST(DDInterface, SixteenBitDeviceReadsBackWithoutLowBits) {
    DDInterface display(64, 48);
    // The depth is set before InitDevice, which picks the display format from it.
    display.SetColorDepth(16);
    ASSERT_EQ(display.InitDevice(nullptr, true), DDInterface::RESULT_OK);
    EXPECT_EQ(display.GetDisplayFormat().bitCount, 16);
    EXPECT_EQ(display.GetScreenImage()->GetSurface()->GetBitCount(), 16);
    // An image whose pixels exist only in its surface, which holds 5-6-5 white.
    DDImage image(&display);
    auto surface = display.CreateSurface(1, 1, false);
    *reinterpret_cast<uint16_t*>(surface->GetPixels()) = 0xFFFF;
    // The image was given no pixels of its own, so its content would be gone if the device were
    // recreated without reading this surface first.
    image.SetSurface(surface);
    // Device re-creation reads the 5-6-5 pixel 0xFFFF back.
    ASSERT_EQ(display.InitDevice(nullptr, true), DDInterface::RESULT_OK);
    EXPECT_TRUE(image.HasSurface());
    // Red and blue 31 come back as 0xF8 and green 63 as 0xFC, with alpha filled in as opaque.
    EXPECT_EQ(image.GetBits()[0], 0xFFF8FCF8u);
}

TEST(DDInterface, ColourDepthsOtherThanSixteenOrThirtyTwoAreRefused) {
    DDInterface display(64, 48);
    display.SetColorDepth(24);
    // The setter accepts 24 without complaint, and the refusal comes only here, leaving the
    // display uninitialised.
    EXPECT_EQ(display.InitDevice(nullptr, true), DDInterface::RESULT_INVALID_COLORDEPTH);
    EXPECT_FALSE(display.IsInitialised());
    // Both ends are covered: 7 is one past the last code and -1 one below the first, so a table
    // lookup without a range check would fail.
    const std::pair<int, const char*> names[] = {{0, "RESULT_OK"},
                                                 {1, "RESULT_FAIL"},
                                                 {2, "RESULT_DD_CREATE_FAIL"},
                                                 {3, "RESULT_SURFACE_FAIL"},
                                                 {4, "RESULT_EXCLUSIVE_FAIL"},
                                                 {5, "RESULT_DISPCHANGE_FAIL"},
                                                 {6, "RESULT_INVALID_COLORDEPTH"},
                                                 {7, "RESULT_UNKNOWN"},
                                                 {-1, "RESULT_UNKNOWN"}};
    for (const auto& [code, name] : names) {
        EXPECT_STREQ(DDInterface::ResultName(code), name);
    }
}

TEST(DDInterface, ScreenInVideoMemoryMovesTheScreenToTheBackBuffer) {
    DDInterface display(64, 48);
    ASSERT_EQ(display.InitDevice(nullptr, true), DDInterface::RESULT_OK);
    // Kept only to compare addresses. Getting the same pointer back at the end shows that the
    // system memory surface was set aside and not recreated.
    DisplaySurface* system = display.GetFrameSurface();
    display.SetScreenInVideoMemory(true);
    EXPECT_TRUE(display.GetScreenImage()->IsVideoScreen());
    EXPECT_NE(display.GetFrameSurface(), system);
    EXPECT_TRUE(display.GetFrameSurface()->IsVideoMemory());
    EXPECT_TRUE(display.Present());
    display.SetScreenInVideoMemory(false);
    EXPECT_FALSE(display.GetScreenImage()->IsVideoScreen());
    EXPECT_EQ(display.GetFrameSurface(), system);
}

TEST(DDInterface, FrameIsLetterboxedAndWindowPointsMapBack) {
    struct Case {
        bool smooth;
        int windowWidth, windowHeight;
        DDInterface::Viewport expected;
    };
    // Without smoothing the scale is a whole number where the window allows it: 1920 x 1080 fits
    // 640 x 480 three times across but only twice down, giving 1280 x 960 with borders of 320 and
    // 60. Smooth scaling uses 1080 / 480 = 2.25 and gives 1440 x 1080. A window smaller than the
    // frame needs a fraction even without smoothing, so 320 x 480 is drawn at half size.
    const Case cases[] = {
        {false, 640, 480, {0, 0, 640, 480}},       {false, 1280, 960, {0, 0, 1280, 960}},
        {false, 1920, 1080, {320, 60, 1280, 960}}, {true, 1920, 1080, {240, 0, 1440, 1080}},
        {false, 320, 480, {0, 120, 320, 240}},
    };
    DDInterface display(640, 480);
    for (const Case& c : cases) {
        display.SetSmoothScaling(c.smooth);
        const auto v = display.ComputeViewport(c.windowWidth, c.windowHeight);
        EXPECT_EQ(v.x, c.expected.x) << c.windowWidth;
        EXPECT_EQ(v.y, c.expected.y) << c.windowWidth;
        EXPECT_EQ(v.width, c.expected.width) << c.windowWidth;
        EXPECT_EQ(v.height, c.expected.height) << c.windowWidth;
    }
    display.SetSmoothScaling(false);
    struct Point2 {
        int wx, wy, fx, fy;
    };
    // With the viewport at 320, 60 and a scale of 2, each frame pixel takes two window pixels, so
    // 320 and 321 both map to 0. Division rounds down and not towards zero: 319 gives -1, which
    // keeps the border apart from column 0. Points beyond the frame are not clamped, so 1600 gives
    // 640.
    for (const Point2 p :
         {Point2{320, 60, 0, 0}, Point2{321, 61, 0, 0}, Point2{322, 62, 1, 1}, Point2{319, 59, -1, -1},
          Point2{1599, 1019, 639, 479}, Point2{1600, 1020, 640, 480}}) {
        int fx = 0;
        int fy = 0;
        display.WindowToFrame(1920, 1080, p.wx, p.wy, fx, fy);
        EXPECT_EQ(fx, p.fx) << p.wx;
        EXPECT_EQ(fy, p.fy) << p.wy;
    }
}

} // namespace
