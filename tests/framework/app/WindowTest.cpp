// The application with a real SDL window, headless under the dummy video driver.
#include "WindowTestSupport.h"

#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/DisplaySurface.h"
#include "framework/widgets/WidgetManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

using namespace Kivo;
using namespace Kivo::Testing;

namespace {

// The quit event is queued before Run starts, so the loop already has the event that ends it. An
// empty exitCodes shows that Init did not take the fatal path, because WindowedApp records exit
// codes instead of ending the process.
TEST(Window, RunsHeadlessAndClosesOnQuit) {
    WindowedApp app;
    app.Init();
    ASSERT_TRUE(app.exitCodes.empty());
    ASSERT_NE(app.mainWindow, nullptr);
    ASSERT_TRUE(app.display->IsInitialised());
    EXPECT_EQ(app.widgetManager->GetScreenImage(), app.display->GetScreenImage());
    Scene scene;
    app.widgetManager->AddWidget(&scene);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    app.Run();
    EXPECT_TRUE(app.isShutDown);
    EXPECT_FALSE(app.running);
    // The scene is a local declared after app, so it dies first. Taking it out here keeps the
    // widget manager from holding a pointer to a dead widget.
    app.widgetManager->RemoveWidget(&scene);
}

TEST(Window, SixteenBitDisplayDrawsAndPresents) {
    WindowedApp app;
    app.colorDepth = 16;
    app.Init();
    ASSERT_TRUE(app.display->IsInitialised());
    EXPECT_EQ(app.display->GetDisplayFormat().bitCount, 16);
    Scene scene;
    app.widgetManager->AddWidget(&scene);
    EXPECT_TRUE(app.widgetManager->DrawScreen());
    EXPECT_TRUE(app.display->Present());
    DisplaySurface* frame = app.display->GetFrameSurface();
    // Two bytes make one pixel at this depth, so the index into row is the x coordinate.
    const auto* row = reinterpret_cast<const uint16_t*>(frame->Row(10));
    // Opaque fills land full channels one step below the field's maximum.
    EXPECT_EQ(row[20], 0xF000);
    // At y 10, x 20 lies in the red quadrant and x 400 in the green one, and the white diagonal
    // has no pixel on this row. Red 30 of 31 shifted by 11 gives 0xF000, and green 62 of 63
    // shifted by 5 gives 0x07C0.
    EXPECT_EQ(row[400], 0x07C0);
    app.widgetManager->RemoveWidget(&scene);
}

TEST(Window, ALostDeviceIsRebuiltOnTheNextPresentWhileActive) {
    WindowedApp app;
    app.Init();
    ASSERT_TRUE(app.display->IsInitialised());
    Scene scene;
    app.widgetManager->AddWidget(&scene);
    ASSERT_TRUE(app.widgetManager->DrawScreen());

    // An inactive application leaves the lost device alone, so presenting still fails afterwards.
    app.active = false;
    app.display->OnDeviceLost();
    app.PresentScreen();
    EXPECT_FALSE(app.display->Present());

    // Once active, a single PresentScreen rebuilds the device. The widget manager must then hold
    // the new screen image, and the scene must be dirty so that it is drawn again.
    app.active = true;
    app.PresentScreen();
    EXPECT_TRUE(app.display->Present());
    EXPECT_EQ(app.widgetManager->GetScreenImage(), app.display->GetScreenImage());
    EXPECT_TRUE(scene.isDirty);
    app.widgetManager->RemoveWidget(&scene);
}

TEST(Window, ScreenInVideoMemoryHandsTheNewScreenToTheWidgets) {
    WindowedApp app;
    app.Init();
    // Kept for comparing addresses, not for use after the switch.
    Image* before = app.widgetManager->GetScreenImage();
    app.SetDrawToVideoMemory(true);
    EXPECT_NE(app.widgetManager->GetScreenImage(), before);
    EXPECT_EQ(app.widgetManager->GetScreenImage(), app.display->GetScreenImage());
    EXPECT_TRUE(app.display->GetScreenImage()->IsVideoScreen());
    EXPECT_TRUE(app.display->Present());
    app.SetDrawToVideoMemory(false);
    EXPECT_FALSE(app.display->GetScreenImage()->IsVideoScreen());
}

TEST(Window, AltEnterSwitchesModesAndImagesKeepTheirSurfaces) {
    WindowedApp app;
    app.Init();
    app.loaded = true;
    DDImage image(app.display.get());
    const uint32_t pixel = 0xFF336699;
    image.SetBits(&pixel, 1, 1);
    ASSERT_TRUE(image.GenerateSurface());
    // The event goes straight to HandleEvent, without passing through SDL's queue. A refused
    // switch sets forceWindowed, and the test is then skipped.
    SDL_Event altEnter{};
    altEnter.type = SDL_KEYDOWN;
    altEnter.key.keysym.sym = SDLK_RETURN;
    altEnter.key.keysym.mod = KMOD_LALT;
    app.HandleEvent(altEnter);
    if (app.forceWindowed) {
        GTEST_SKIP() << "the video driver refused full screen";
    }
    EXPECT_FALSE(app.windowed);
    EXPECT_NE(app.GetProductInfo().find("Fullscreen: Yes\r\n"), std::string::npos);
    EXPECT_TRUE(app.display->IsInitialised());
    EXPECT_EQ(app.widgetManager->GetScreenImage(), app.display->GetScreenImage());
    EXPECT_TRUE(image.HasSurface());
    // The same key press toggles back to a window. The image's pixel must have survived both
    // switches.
    app.HandleEvent(altEnter);
    EXPECT_TRUE(app.windowed);
    EXPECT_TRUE(app.display->Present());
    EXPECT_EQ(image.GetBits()[0], pixel);
}

TEST(Window, AColourDepthNoModeCanShowEndsWithAFatalError) {
    WindowedApp app;
    // The failure must be reported once, with one exit code of 1 and one error text.
    app.colorDepth = 24;
    app.Init();
    EXPECT_TRUE(app.forceFullscreen || app.forceWindowed);
    EXPECT_EQ(app.exitCodes, std::vector<int>{1});
    EXPECT_EQ(app.fatalErrors.size(), 1u);
}

} // namespace
