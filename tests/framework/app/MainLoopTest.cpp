/*
 * Tests the application's frame loop: how it orders ticks, draws, presents and sleeps, and how
 * messages, shutdown and the loading thread fit in. TestApp's clock moves only when the loop
 * sleeps, a tick has a cost or a test changes it, so counts and times can be checked closely.
 * Tests set the loop's fields directly, chiefly loaded and updateTime, then call ProcessFrame,
 * RunFor or Run and read the trace, the presents and the counters. BusyScreen supplies a repaint
 * for each tick where one is wanted.
 */
#include "AppTestSupport.h"

#include "framework/graphics/DDImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

using namespace Kivo;
using Kivo::Testing::InputProbe;
using Kivo::Testing::TestApp;

namespace {

// A screen to draw into and a full-screen widget that changes every tick.
struct BusyScreen {
    explicit BusyScreen(TestApp& app) : screen(nullptr), widget(Rect(0, 0, 640, 480)) {
        screen.Create(640, 480);
        app.widgetManager->SetScreenImage(&screen);
        app.widgetManager->AddWidget(&widget);
        // The callback and the widget manager hold pointers into this object, so a BusyScreen must
        // stay where it was built.
        widget.onUpdate = [this] { widget.MarkDirty(); };
    }
    // The widget is a plain member, so it has to leave the manager before it dies. Declare a
    // BusyScreen after its TestApp, so that it is destroyed first.
    ~BusyScreen() { widget.manager->RemoveWidget(&widget); }
    DDImage screen;
    InputProbe widget;
};

void RunFor(TestApp& app, uint32_t ms) {
    const uint32_t end = app.now + ms;
    // The signed difference stays right even if the 32-bit clock wraps: 10 ms before the end it is
    // -10, and the loop goes on.
    while (int32_t(app.now - end) < 0) {
        app.ProcessFrame();
    }
}

TEST(MainLoop, FallingBehindForcesADrawAfterNineTicksOnceLoaded) {
    TestApp app;
    app.loaded = true;
    // At 10 ms a tick, 500 ms is a backlog of 50 ticks, more than 20 frame steps can work off.
    // Each step adds one letter: nine ticks and a forced draw, twice over.
    app.updateTime = app.now - 500;
    for (int i = 0; i < 20; ++i) {
        app.ProcessFrame();
    }
    EXPECT_EQ(app.trace, "UUUUUUUUUDUUUUUUUUUD");
}

TEST(MainLoop, ALongStallReplaysOnlyTheLastSecond) {
    TestApp app;
    app.loaded = true;
    // The whole backlog would be 500 ticks. Only 1000 ms of it is kept, which is 100 ticks, and
    // one more runs before the loop first sleeps.
    app.updateTime = app.now - 5000;
    // Time stands still while catching up (no sleep happens while behind).
    while (app.sleepCount == 0) {
        app.ProcessFrame();
    }
    EXPECT_EQ(std::count(app.trace.begin(), app.trace.end(), 'U'), 101);
}

TEST(MainLoop, NoDrawIsForcedBeforeLoadingCompletes) {
    TestApp app;
    // The 30 ticks of backlog outlast the 25 steps, so the loop is behind throughout and would
    // have forced a draw had loaded been set.
    app.updateTime = app.now - 300;
    for (int i = 0; i < 25; ++i) {
        app.ProcessFrame();
    }
    EXPECT_EQ(app.trace, std::string(25, 'U'));
}

TEST(MainLoop, WhileLoadingPresentsAreAtLeastFiftyMillisecondsApart) {
    TestApp app;
    BusyScreen busy(app);
    // Puts the loop into its loading state without starting a thread; loaded stays false, so the
    // pacing lasts for the whole run.
    app.loadingStarted = true;
    app.updateCost = 1;
    RunFor(app, 3000);
    // Makes sure the loop below has gaps to compare. Presents 50 ms apart would number about 60 in
    // 3000 ms.
    ASSERT_GE(app.presents.size(), 20u);
    for (size_t i = 1; i < app.presents.size(); ++i) {
        EXPECT_GE(app.presents[i] - app.presents[i - 1], 50u) << i;
    }
}

// The window must show the frame in the screen image (a screenshot copies that image): a repaint
// that the pacing held back would leave the window one frame behind, at the end of loading for as
// long as nothing else changes. The pacing ends with the loading: the link is offered at once.
TEST(MainLoop, EveryRepaintIsPresentedWhileLoadingAndAsLoadingEnds) {
    TestApp app;
    BusyScreen busy(app);
    int repaints = 0;
    int shown = 0;
    busy.widget.onDraw = [&] { ++repaints; };
    // Copies the repaint count at each present, so shown equals repaints only when the latest
    // repaint has reached the window.
    app.onPresent = [&] { shown = repaints; };
    app.loadingStarted = true;
    app.updateCost = 1;
    const uint32_t loadingEnds = app.now + 1000;
    const uint32_t end = app.now + 2000;
    uint32_t loadedAt = 0;
    while (int32_t(app.now - end) < 0) {
        // Taken before the step, so that the code below can tell whether this step presented.
        const size_t presents = app.presents.size();
        app.ProcessFrame();
        // Loading ends just after a paced present, when the next one is furthest away.
        app.loadingDone =
            app.loadingDone || (int32_t(app.now - loadingEnds) >= 0 && app.presents.size() > presents);
        // Zero can mean "not yet seen" because the fake clock starts at 100000.
        if (app.loaded && loadedAt == 0) {
            loadedAt = app.now;
        }
        ASSERT_EQ(shown, repaints) << "at " << int32_t(app.now - loadingEnds)
                                   << " ms from the end of loading";
    }
    ASSERT_TRUE(app.loaded);
    // The second after loading brings about 100 repaints by itself, and the paced second before it
    // adds some more.
    EXPECT_GT(repaints, 100);
    // The loading's pacing does not hold back the first loaded frame.
    const auto firstLoaded = std::find_if(app.presents.begin(), app.presents.end(),
                                          [&](uint32_t t) { return int32_t(t - loadedAt) >= 0; });
    ASSERT_NE(firstLoaded, app.presents.end());
    // One tick's length; a frame still paced as in loading could come up to 50 ms later.
    EXPECT_LE(*firstLoaded - loadedAt, 10u);
}

TEST(MainLoop, AnUnchangedScreenIsPresentedOnceASecond) {
    TestApp app;
    app.loaded = true;
    // Starts the one-second interval now, so presents fall near 1000, 2000 and 3000 ms. Stopping
    // at 3500 keeps clear of both the third and a fourth.
    app.lastDrawTime = app.now;
    RunFor(app, 3500);
    ASSERT_EQ(app.presents.size(), 3u);
    EXPECT_GE(app.presents[1] - app.presents[0], 1000u);
}

TEST(MainLoop, OnceLoadedEveryRepaintIsPresentedAndTicksKeepTheirRate) {
    TestApp app;
    BusyScreen busy(app);
    app.loaded = true;
    RunFor(app, 1000);
    // 1000 ms at 10 ms a tick, give or take the tick at either end.
    EXPECT_NEAR(app.updateCount, 100, 1);
    EXPECT_EQ(app.presents.size(), size_t(app.drawCount));
    EXPECT_GE(app.drawCount, 99);
}

TEST(MainLoop, AnInactiveFullScreenApplicationStopsItsWidgets) {
    struct Case {
        bool windowed;
        bool active;
        int updates;
    };
    // Widgets stop only when the application is both full screen and inactive; either condition
    // alone leaves them updating.
    for (const Case c : {Case{true, false, 1}, Case{false, true, 1}, Case{false, false, 0}}) {
        TestApp app;
        InputProbe probe(Rect(0, 0, 10, 10));
        app.widgetManager->AddWidget(&probe);
        app.windowed = c.windowed;
        app.active = c.active;
        app.UpdateApp();
        EXPECT_EQ(probe.updateCount, c.updates) << c.windowed << c.active;
    }
}

TEST(MainLoop, ShutdownRunsOnceAndCloseMessagesShutDownOnce) {
    TestApp app;
    app.messageQueue.push_back(AppMessage{MessageType::Close});
    app.messageQueue.push_back(AppMessage{MessageType::Close});
    app.ProcessMessages();
    // The third request to shut down, after two close messages; the settings must still have been
    // written only once.
    app.Shutdown();
    EXPECT_TRUE(app.isShutDown);
    EXPECT_EQ(app.settingsWrites, 1);
}

TEST(MainLoop, ShutdownRequestedFromAnotherThreadEndsTheNextFrameStep) {
    TestApp app;
    // The thread is joined first, so the flag is certain to be set, and the shutdown itself then
    // happens on this thread inside ProcessFrame.
    std::thread([&] { app.shutdownRequested = true; }).join();
    app.ProcessFrame();
    EXPECT_TRUE(app.isShutDown);
}

TEST(MainLoop, RunWritesItsStatisticsOnlyWhenDebugging) {
    for (bool debugging : {false, true}) {
        TestApp app;
        app.loaded = true;
        BusyScreen busy(app);
        // Replaces the callback BusyScreen installed, so it has to mark the widget dirty itself.
        // The request made in tick 30 must let no further tick run.
        busy.widget.onUpdate = [&] {
            busy.widget.MarkDirty();
            if (app.updateCount == 30)
                app.shutdownRequested = true;
        };
        debugging ? ::setenv("MOLTRIX_DEBUG", "1", 1) : ::unsetenv("MOLTRIX_DEBUG");
        ::testing::internal::CaptureStderr();
        app.Run();
        std::string output = ::testing::internal::GetCapturedStderr();
        ::unsetenv("MOLTRIX_DEBUG");
        if (!debugging) {
            EXPECT_EQ(output, "");
            continue;
        }
        // The loading time comes first; the seconds depend on how long the loading thread ran. The
        // fake clock makes drawing and presenting free, so there is no frame rate line.
        size_t stats = output.find("Seconds       = ");
        ASSERT_NE(stats, std::string::npos) << output;
        // Skips the rest of the "Seconds" line and its two-character line end. All that follows is
        // compared as one string, so an extra or missing line fails.
        std::string counts = output.substr(output.find("\r\n", stats) + 2);
        EXPECT_EQ(counts, "Count         = " + std::to_string(app.sleepCount + app.updateCount) + "\r\n" +
                              "Sleep Count   = " + std::to_string(app.sleepCount) + "\r\n" +
                              "Update Count  = 30\r\n" + "Draw Count    = " + std::to_string(app.drawCount) +
                              "\r\n" + "Draw Time     = 0\r\nScreen Blt    = 0\r\n");
        EXPECT_EQ(app.updateCount, 30);
    }
}

TEST(MainLoop, AWidgetDeletedLaterLivesUntilTheEndOfTheFrameStep) {
    struct Doomed : InputProbe {
        // Keeps a reference to the test's own flag, which can still be read once the widget is
        // gone.
        Doomed(bool& gone) : InputProbe(Rect(0, 0, 5, 5)), deleted(gone) {}
        ~Doomed() override { deleted = true; }
        bool& deleted;
    };
    TestApp app;
    bool deleted = false;
    // Starts true, so the test also fails if the tick never runs the callback.
    bool deletedDuringTick = true;
    auto* doomed = new Doomed(deleted);
    app.widgetManager->AddWidget(doomed);
    // This runs inside the widget's own Update, so deleting it here would destroy the object and
    // the callback while they are in use. It leaves the manager first, and is only then handed
    // over for deletion.
    doomed->onUpdate = [&] {
        app.widgetManager->RemoveWidget(doomed);
        app.DeleteWidgetLater(doomed);
        deletedDuringTick = deleted;
    };
    app.loaded = true;
    // Being 10 ms behind makes a tick due in the next frame step.
    app.updateTime = app.now - 10;
    app.ProcessFrame();
    EXPECT_FALSE(deletedDuringTick);
    EXPECT_TRUE(deleted);
}

TEST(MainLoop, LoadingThreadReportsProgressAndCompletesOnTheNextTick) {
    struct Loader : TestApp {
        void LoadResources() override {
            loadingStepsTotal = 4;
            loadingStepsDone = 1;
            // Holds the loading thread here so that the test can read the progress halfway.
            while (!release) {
                std::this_thread::yield();
            }
        }
        void OnLoadingCompleted() override { ++completions; }
        std::atomic<bool> release = false;
        int completions = 0;
    };
    Loader app;
    EXPECT_EQ(app.GetLoadingProgress(), 0.0);
    app.StartLoadingThread();
    // The step count is stored after the total, so once it reads 1 the total is already 4 and the
    // progress is 1/4 = 0.25.
    while (app.loadingStepsDone != 1) {
        std::this_thread::yield();
    }
    EXPECT_EQ(app.GetLoadingProgress(), 0.25);
    // More steps done than the total, 9 of 4, must still read as 1.0.
    app.loadingStepsDone = 9;
    EXPECT_EQ(app.GetLoadingProgress(), 1.0);
    app.release = true;
    app.WaitForLoadingThread();
    // The end of the thread does not set loaded by itself; the next UpdateApp does. The second
    // call shows that OnLoadingCompleted is not repeated.
    EXPECT_FALSE(app.loaded);
    app.UpdateApp();
    app.UpdateApp();
    EXPECT_TRUE(app.loaded);
    EXPECT_EQ(app.completions, 1);
    EXPECT_EQ(app.GetLoadingProgress(), 1.0);
}

TEST(MainLoop, MinimisingMutesAndRestoringKeepsAUserMute) {
    for (int userMute : {0, 1}) {
        TestApp app;
        // Stands for a mute the user made before minimising. Restoring takes back only the
        // minimising's own mute, so the stored 0.5 and 0.75 apply again only if the user had none.
        app.muteCount = userMute;
        app.SetSfxVolume(0.5);
        app.SetMusicVolume(0.75);
        app.messageQueue.push_back(AppMessage{MessageType::Size, SIZE_MINIMIZED});
        app.ProcessMessages();
        EXPECT_EQ(app.GetAppliedSfxVolume(), 0.0);
        EXPECT_EQ(app.GetAppliedMusicVolume(), 0.0);
        EXPECT_FALSE(app.hasFocus);
        app.messageQueue.push_back(AppMessage{MessageType::Size, SIZE_RESTORED});
        app.ProcessMessages();
        EXPECT_EQ(app.IsMuted(), userMute == 1);
        EXPECT_EQ(app.GetAppliedSfxVolume(), userMute ? 0.0 : 0.5);
        EXPECT_EQ(app.GetAppliedMusicVolume(), userMute ? 0.0 : 0.75);
        EXPECT_TRUE(app.hasFocus);
    }
}

TEST(MainLoop, ProductInfoAndCrossfade) {
    TestApp app;
    app.productName = "Moltrix";
    app.productVersion = "1.2";
    app.primaryThreadId = 0xAB;
    // 3725 seconds after the start, which prints as 01:02:05.
    app.now += (3600 + 2 * 60 + 5) * 1000;
    EXPECT_EQ(app.GetProductInfo(), "Product: Moltrix\r\nVersion: 1.2\r\nTime Loaded: 01:02:05\r\n"
                                    "Fullscreen: No\r\nPrimary ThreadId: AB\r\n");

    MemoryImage a(2, 1);
    MemoryImage b(3, 1);
    a.GetBits()[0] = 0xFF000000;
    a.GetBits()[1] = 0xFF0000FF;
    b.GetBits()[1] = 0x00FFFFFF;
    b.GetBits()[2] = 0x80808080;
    // The second rectangle starts at x = 1, so b's first pixel is never used.
    auto mixed = app.CreateCrossfadeImage(&a, Rect(0, 0, 2, 1), &b, Rect(1, 0, 2, 1), 0.25);
    ASSERT_NE(mixed, nullptr);
    // m = 64: a * 192 / 256 + b * 64 / 256, per channel.
    EXPECT_EQ(mixed->GetPixel(0, 0), 0xBF3F3F3Fu);
    // Alpha is 255 * 192 / 256 + 128 * 64 / 256 = 191 + 32 = 223, or DF, and so is blue; red and
    // green get only b's 32, or 20 in hex.
    EXPECT_EQ(mixed->GetPixel(1, 0), 0xDF2020DFu);
    // Columns 2 and 3 are asked of an image 3 wide, and the next call starts at -1: a rectangle
    // outside its image gives null, not a partial blend.
    EXPECT_EQ(app.CreateCrossfadeImage(&a, Rect(0, 0, 2, 1), &b, Rect(2, 0, 2, 1), 0.5), nullptr);
    EXPECT_EQ(app.CreateCrossfadeImage(&a, Rect(-1, 0, 1, 1), &b, Rect(0, 0, 1, 1), 0.5), nullptr);
}

} // namespace
