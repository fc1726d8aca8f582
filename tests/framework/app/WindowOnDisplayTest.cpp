// The presented window read back; needs a display server (the check command runs it under Xvfb).
#include "WindowTestSupport.h"

#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/DisplaySurface.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

using namespace Kivo;
using namespace Kivo::Testing;

namespace {

// Draws a known scene, presents it, reads the window's pixels back and compares one window pixel
// for each of the 640x480 frame pixels, at both colour depths.
TEST(WindowOnDisplay, PresentedPixelsMatchTheFrameBuffer) {
    if (HeadlessDriver()) {
        GTEST_SKIP() << "needs a display server (run under Xvfb)";
    }
    for (int depth : {32, 16}) {
        SCOPED_TRACE(depth);
        // The software renderer reads back exactly what was put on the window.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        WindowedApp app;
        app.colorDepth = depth;
        app.Init();
        ASSERT_EQ(app.fatalErrors, std::vector<std::string>{});
        ASSERT_TRUE(app.display->IsInitialised());
        SDL_ShowWindow(app.mainWindow);
        // The manager is given the address of this local, so the scene has to be removed again
        // before it goes out of scope at the end of the pass.
        Scene scene;
        app.widgetManager->AddWidget(&scene);
        ASSERT_TRUE(app.widgetManager->DrawScreen());
        ASSERT_TRUE(app.display->Present());

        SDL_Renderer* renderer = app.display->GetRenderer();
        int outW = 0;
        int outH = 0;
        ASSERT_EQ(SDL_GetRendererOutputSize(renderer, &outW, &outH), 0);
        // The rectangle of the output that the 640x480 picture fills; the output itself may be
        // larger.
        const DDInterface::Viewport v = app.display->ComputeViewport(outW, outH);
        std::vector<uint32_t> shown(size_t(outW) * size_t(outH));
        ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shown.data(), outW * 4),
                  0)
            << SDL_GetError();

        const DisplayFormat& f = app.display->GetDisplayFormat();
        DisplaySurface* frame = app.display->GetFrameSurface();
        int mismatches = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                const uint8_t* p = frame->Row(y) + x * f.BytesPerPixel();
                const uint32_t value = depth == 16 ? uint32_t(*reinterpret_cast<const uint16_t*>(p))
                                                   : *reinterpret_cast<const uint32_t*>(p);
                const uint32_t expected = f.ReadBack(value);
                // Picks the middle of the area a frame pixel covers, away from its edges. With a
                // width of 1280, x = 10 covers columns 20 and 21 and gives (12800 + 640) / 640 =
                // 21; with a width of 640 it gives x itself.
                const int sx = v.x + (x * v.width + v.width / 2) / 640;
                const int sy = v.y + (y * v.height + v.height / 2) / 480;
                const uint32_t got = shown[size_t(sy) * size_t(outW) + size_t(sx)];
                // Swaps red and blue to match the order ReadBack uses, with red in the low byte:
                // 0xFFC89664 becomes 0x6496C8.
                const uint32_t gotRGB = (got >> 16 & 0xFF) | (got & 0xFF00) | (got & 0xFF) << 16;
                // At 16 bits the window may widen 5 and 6 bits by replicating them; compare the top bits.
                const uint32_t mask = depth == 16 ? 0xF8FCF8u : 0xFFFFFFu;
                // Counted instead of asserted one by one, so a wrong picture gives one failure and
                // not up to 307200.
                mismatches += (gotRGB & mask) != (expected & mask) ? 1 : 0;
            }
        }
        EXPECT_EQ(mismatches, 0);
        app.widgetManager->RemoveWidget(&scene);
    }
}

TEST(WindowOnDisplay, ProgramCursorsAndIconComeFromImages) {
    if (HeadlessDriver()) {
        GTEST_SKIP() << "the dummy driver has no cursors";
    }
    WindowedApp app;
    app.Init();
    ASSERT_EQ(app.fatalErrors, std::vector<std::string>{});
    // Kept to show below that the program's image replaced the cursor Init had set.
    SDL_Cursor* systemHand = app.handCursor;
    MemoryImage hand(16, 16);
    hand.GetBits()[0] = 0xFF0000FF;
    // The pixel was written straight into the buffer, so the image is told of it before it is
    // turned into a cursor.
    hand.BitsChanged();
    // No drag image is given, yet a drag cursor must still exist afterwards.
    app.SetProgramCursors(&hand, nullptr);
    EXPECT_NE(app.handCursor, systemHand);
    EXPECT_NE(app.dragCursor, nullptr);
    app.SetWindowIcon(&hand);
    app.SetCursorMode(CURSOR_HAND);
    EXPECT_EQ(app.cursorMode, CURSOR_HAND);
}

} // namespace
