// The driver on a small application of its own: a loading thread that waits for the test, and a
// probe widget that logs its input with the tick it arrived at.
#include "AppDriver.h"

#include "framework/app/AppTestSupport.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFile.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Kivo;
using namespace Kivo::Testing;
using Log = std::vector<std::string>;

namespace {

// An application whose loading ends when the test says so. The flag is atomic because the test
// sets it while the loading thread polls it.
class LoadingApp : public KivoApp {
public:
    // Counts its steps until the test lets it finish.
    void LoadResources() override {
        loadingStepsTotal = 4;
        while (!finishLoading) {
            // Held at 3 of 4 steps, so the progress cannot look complete before the test allows
            // it.
            loadingStepsDone = std::min(loadingStepsDone + 1, 3);
            SDL_Delay(1);
        }
        loadingStepsDone = 4;
    }
    // Recording the code keeps an exit of the application from ending the test program.
    void ExitProcess(int code) override { exitCodes.push_back(code); }

    std::atomic<bool> finishLoading = false;
    std::vector<int> exitCodes;
};

// Paints four known colours and logs the input with the widget manager's tick.
class Probe : public InputProbe {
public:
    explicit Probe(Rect bounds) : InputProbe(bounds) {}
    void Draw(Graphics& g) override {
        g.SetColor(Color(248, 0, 0));
        g.FillRect(0, 0, width / 2, height / 2);
        g.SetColor(Color(0, 252, 0));
        g.FillRect(width / 2, 0, width - width / 2, height / 2);
        g.SetColor(Color(0, 0, 248));
        g.FillRect(0, height / 2, width, height - height / 2);
    }
};

// Within what a 16-bit display keeps of a channel.
bool Near(const Color& got, const Color& drawn) {
    // Five bits per channel move in steps of 8, so a margin of 16 absorbs the rounding, while the
    // painted colours lie more than 200 apart.
    return std::abs(got.red - drawn.red) < 16 && std::abs(got.green - drawn.green) < 16 &&
           std::abs(got.blue - drawn.blue) < 16 && got.alpha == 255;
}

class AppDriverTest : public ::testing::Test {
protected:
    // Widgets can be added only after Start, because Init creates the widget manager. Loading is
    // released last, with the probe already in place and focused.
    void StartLoaded() {
        ASSERT_TRUE(driver.Start());
        app.widgetManager->AddWidget(&probe);
        app.widgetManager->SetFocus(&probe);
        app.finishLoading = true;
        ASSERT_TRUE(driver.RunUntilLoaded());
        // One more tick lets input from the start-up arrive; throwing the log away then gives each
        // test an empty one.
        driver.RunTicks(1);
        (void)probe.Take();
    }
    void TearDown() override {
        // The probe is destroyed before the driver and the application, so the manager must let go
        // of it first.
        if (app.widgetManager != nullptr) {
            app.widgetManager->RemoveWidget(&probe);
        }
    }

    // The driver keeps a reference to the application, so app has to be declared first and is
    // destroyed last.
    LoadingApp app;
    AppDriver driver{app};
    Probe probe{Rect(100, 50, 200, 100)};
};

TEST_F(AppDriverTest, RunsUntilLoadedOnlyOnceTheApplicationHasAcknowledgedIt) {
    ASSERT_TRUE(driver.Start());
    EXPECT_TRUE(app.running);
    EXPECT_TRUE(app.loadingStarted);
    // The loader is still held, so the limit must run out.
    EXPECT_FALSE(driver.RunUntilLoaded(30));
    EXPECT_EQ(driver.Tick(), 30);
    EXPECT_FALSE(app.loaded);
    // During loading each virtual sleep also waits in real time, which gives the loader thread
    // time to count a step.
    EXPECT_GT(app.GetLoadingProgress(), 0.0);

    app.finishLoading = true;
    ASSERT_TRUE(driver.RunUntilLoaded());
    EXPECT_TRUE(app.loadingDone);
    EXPECT_EQ(app.GetLoadingProgress(), 1.0);
}

TEST_F(AppDriverTest, EveryTickIsOneUpdateOfTheApplication) {
    StartLoaded();
    const int updates = app.updateCount;
    const int tick = driver.Tick();
    const uint32_t now = driver.Now();
    driver.RunTicks(250);
    EXPECT_EQ(driver.Tick(), tick + 250);
    EXPECT_EQ(app.updateCount, updates + 250);
    // 250 ticks of 10 ms each.
    EXPECT_EQ(driver.Now(), now + 2500);
}

TEST_F(AppDriverTest, RunsUntilAWidgetOfTheKindIsShown) {
    StartLoaded();
    struct Later : Widget {};
    struct Never : Widget {};
    Later later;
    // The widget is added inside the update of a known tick. RunUntil looks again before its next
    // step, so the widget must be found on that very tick.
    const int shownAt = driver.Tick() + 7;
    probe.onUpdate = [&] {
        if (driver.Tick() == shownAt) {
            app.widgetManager->AddWidget(&later);
        }
    };
    EXPECT_EQ(driver.RunUntilWidget<Later>(20), &later);
    EXPECT_EQ(driver.Tick(), shownAt);
    const int before = driver.Tick();
    EXPECT_EQ(driver.RunUntilWidget<Never>(20), nullptr);
    EXPECT_EQ(driver.Tick(), before + 20);
    // A local widget has to leave the manager before it goes out of scope.
    app.widgetManager->RemoveWidget(&later);
}

TEST_F(AppDriverTest, ScriptedMouseInputArrivesAtItsTickThroughTheWindowPath) {
    StartLoaded();
    const int start = driver.Tick();
    std::vector<std::pair<int, std::string>> seen;
    probe.onUpdate = [&] {
        // Emptying the log on every update stamps each entry with the tick it arrived at.
        for (const std::string& entry : probe.Take()) {
            seen.emplace_back(driver.Tick() - start, entry);
        }
    };
    driver.Schedule(start + 5, Input::MouseMove(110, 60));
    driver.Schedule(start + 7, Input::MouseDown(120, 70));
    driver.Schedule(start + 8, Input::MouseMove(130, 75));
    driver.Schedule(start + 9, Input::MouseUp(130, 75));
    driver.RunTicks(12);
    // Positions are relative to the probe at (100, 50), so (110, 60) reads as (10, 10). A press at
    // a new place is preceded by a move, and a move with the button held is logged as a drag.
    const std::vector<std::pair<int, std::string>> expected = {{5, "Enter"},       {5, "Move(10,10)"},
                                                               {7, "Move(20,20)"}, {7, "Down(20,20,1)"},
                                                               {8, "Drag(30,25)"}, {9, "Up(30,25,1)"}};
    EXPECT_EQ(seen, expected);
}

TEST_F(AppDriverTest, ClicksDoubleClicksAndTheRightButtonCarryTheirCounts) {
    StartLoaded();
    driver.Click(150, 100);
    driver.RunTicks(5);
    EXPECT_EQ(probe.Take(), (Log{"Enter", "Move(50,50)", "Down(50,50,1)", "Up(50,50,1)"}));
    driver.DoubleClick(150, 100);
    driver.RunTicks(5);
    // The pointer is already there, so no new Enter or Move is logged; the second press alone
    // carries the count 2.
    EXPECT_EQ(probe.Take(), (Log{"Down(50,50,1)", "Up(50,50,1)", "Down(50,50,2)", "Up(50,50,1)"}));
    driver.Click(160, 110, MouseButton::Right);
    driver.RunTicks(5);
    // The right button is logged as -1.
    EXPECT_EQ(probe.Take(), (Log{"Move(60,60)", "Down(60,60,-1)", "Up(60,60,-1)"}));
}

TEST_F(AppDriverTest, TheHoverLastsUntilThePointerLeavesTheWindow) {
    StartLoaded();
    driver.MoveMouse(150, 100);
    driver.RunTicks(100);
    EXPECT_EQ(probe.Take(), (Log{"Enter", "Move(50,50)"}));
    driver.LeaveWindow();
    // The application notices the missing pointer at a timer message, so it gets two ticks.
    driver.RunTicks(2);
    EXPECT_EQ(probe.Take(), (Log{"Leave"}));
}

TEST_F(AppDriverTest, KeysAndTypedTextReachTheFocusedWidget) {
    StartLoaded();
    // All three calls start on the same tick. The releases of Escape and Return are due one tick
    // later and therefore come after the whole typed text.
    driver.PressKey(SDLK_ESCAPE);
    driver.TypeText("aZ");
    driver.PressKey(SDLK_RETURN);
    driver.RunTicks(3);
    // Key entries hold virtual key codes, the same for both cases of a letter: 'a' is key 65 with
    // character 97, 'Z' is key 90 with character 90. Return yields character 13 although no text
    // was scripted for it.
    EXPECT_EQ(probe.Take(),
              (Log{"KeyDown(27)", "KeyDown(65)", "Char(97)", "KeyUp(65)", "KeyDown(90)", "Char(90)",
                   "KeyUp(90)", "KeyDown(13)", "Char(13)", "KeyUp(27)", "KeyUp(13)"}));
}

TEST(AppDriverCapture, ShowsTheDrawnFrameAndWritesItAsPNG) {
    for (int depth : {32, 16}) {
        SCOPED_TRACE(depth);
        LoadingApp app;
        app.colorDepth = depth;
        // Set before Start, so the loader finishes without waiting.
        app.finishLoading = true;
        AppDriver driver(app);
        ASSERT_TRUE(driver.Start());
        Probe painter(Rect(100, 50, 200, 100));
        app.widgetManager->AddWidget(&painter);
        ASSERT_TRUE(driver.RunUntilLoaded());
        driver.RunTicks(2);

        const std::string name = "driver-" + std::to_string(depth) + ".png";
        const Frame frame = driver.Capture(name);
        ASSERT_EQ(frame.width, 640);
        ASSERT_EQ(frame.height, 480);
        EXPECT_PRED2(Near, frame.ColorAt(100, 50), Color(248, 0, 0));
        // The probe covers x 100 to 299 and y 50 to 149, so these samples sit on its outermost
        // pixels and the black ones just outside; a shift by one pixel would fail.
        EXPECT_PRED2(Near, frame.ColorAt(299, 50), Color(0, 252, 0));
        EXPECT_PRED2(Near, frame.ColorAt(200, 149), Color(0, 0, 248));
        EXPECT_EQ(frame.ColorAt(99, 50), Color(0, 0, 0));
        EXPECT_EQ(frame.ColorAt(300, 150), Color(0, 0, 0));

        ASSERT_EQ(frame.file, driver.CaptureFolder() / name);
        const auto read = ReadPNG(frame.file);
        ASSERT_NE(read, nullptr);
        // PNG is lossless, so the file must match the frame exactly, without the tolerance used
        // above.
        EXPECT_EQ(read->bits, frame.pixels);
        app.widgetManager->RemoveWidget(&painter);
    }
}

TEST_F(AppDriverTest, FullScreenClicksLandOnTheFramePixelsDespiteTheBars) {
    // Must be chosen before Start, as Init opens the window.
    app.windowed = false;
    StartLoaded();
    if (app.windowed) {
        GTEST_SKIP() << "the video driver refused full screen";
    }
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(app.mainWindow, &windowWidth, &windowHeight);
    // With a window of 640 by 480 the mapping would change nothing and the test would prove
    // nothing.
    ASSERT_NE(std::make_pair(windowWidth, windowHeight), std::make_pair(640, 480));
    driver.Click(100, 50);
    driver.RunTicks(3);
    EXPECT_EQ(probe.Take(), (Log{"Enter", "Move(0,0)", "Down(0,0,1)", "Up(0,0,1)"}));
    // The last pixel of the probe, 299 - 100 = 199 and 149 - 50 = 99; together with the first one
    // above, it catches a mapping that is off by one at either end.
    driver.Click(299, 149);
    driver.RunTicks(3);
    EXPECT_EQ(probe.Take(), (Log{"Move(199,99)", "Down(199,99,1)", "Up(199,99,1)"}));
}

} // namespace
