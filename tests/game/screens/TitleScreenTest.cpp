/*
 * Checks the title screen by stepping it by hand and comparing what it draws. The fixture starts a
 * headless game and then plays the loader itself, writing the step counts and the loaded flag that
 * the screen reads on each update. The tests follow the progress bar, the play link, the sliding
 * picture and the status line from there. For pictures, the screen is drawn into images in memory,
 * and two of them are compared pixel by pixel.
 */
#include "tests/game/app/GameTestSupport.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/HyperlinkWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/screens/TitleScreen.h"

#include <gtest/gtest.h>

namespace {

using GameTesting::HeadlessGame;

class TitleScreenTest : public GameTesting::GameFolders {
protected:
    void SetUp() override {
        app.Init();
        // A failed start ends the set-up before the title screen is touched.
        ASSERT_TRUE(app.errors.empty());
        title = app.titleScreen.get();
        // No real loader runs: with a total of 100, loadingStepsDone reads as a percentage.
        app.loadingStarted = true;
        app.loadingStepsTotal = 100;
    }
    // Updates the title screen alone, so nothing else in the game moves between checks.
    void Tick(int count) {
        for (int i = 0; i < count; ++i) {
            title->Update();
        }
    }

    // Owns the title screen; the pointer below is borrowed from it.
    HeadlessGame app;
    TitleScreen* title = nullptr;
};

TEST_F(TitleScreenTest, ThePlayLinkWaitsForTheEndOfLoadingEvenWithEveryStepDone) {
    // Half the steps must show as exactly 0.5 within eight updates.
    app.loadingStepsDone = 50;
    Tick(8);
    EXPECT_DOUBLE_EQ(title->progressShown, 0.5);
    app.loadingStepsDone = 100;
    Tick(8);
    EXPECT_DOUBLE_EQ(title->progressShown, 1.0);
    EXPECT_FALSE(title->playLink->isVisible);
    // Finished steps are not enough; this flag is what brings up the link.
    app.loaded = true;
    Tick(4);
    EXPECT_TRUE(title->playLink->isVisible);
    EXPECT_TRUE(title->playOffered);
    EXPECT_EQ(title->playLink->label, "CLICK HERE TO PLAY!");
    EXPECT_EQ(title->playLink->y, 433);
    // Centred on the 640 wide screen: a link 200 wide starts at 220.
    EXPECT_EQ(title->playLink->x, (640 - title->playLink->width) / 2);
}

TEST_F(TitleScreenTest, ClickingThePlayLinkAsksForTheMainMenu) {
    app.loaded = true;
    Tick(4);
    Kivo::HyperlinkWidget& link = *title->playLink;
    const int cx = link.x + link.width / 2, cy = link.y + link.height / 2;
    app.widgetManager->MouseMove(cx, cy);
    app.widgetManager->MouseDown(cx, cy, 1);
    app.widgetManager->MouseUp(cx, cy, 1);
    // Exactly one request, made with false.
    EXPECT_EQ(app.mainMenuRequests, std::vector<bool>{false});
}

TEST_F(TitleScreenTest, TheDeluxePictureSlidesInAndStops) {
    // The slide stands at -720 after the first tick, is still short of zero after 53 and rests at
    // exactly zero after 54.
    Tick(1);
    EXPECT_FLOAT_EQ(title->slideX, -720.0f);
    Tick(52);
    EXPECT_LT(title->slideX, 0.0f);
    Tick(1);
    EXPECT_EQ(title->slideX, 0.0f);
}

TEST_F(TitleScreenTest, TheSlideIsRepaintedEveryTickEvenWhenLoadingEndedFirst) {
    app.loadingStepsDone = 100;
    app.loaded = true;
    // The limit of 60 lies above the 54 ticks of the slide.
    for (int tick = 0; tick < 60 && title->slideX < 0; ++tick) {
        // Cleared before each tick, so a set flag must come from that tick.
        title->isDirty = false;
        Tick(1);
        EXPECT_TRUE(title->isDirty) << tick;
    }
    ASSERT_EQ(title->slideX, 0.0f);
    // Once it has arrived only the logo's colour step repaints, every twentieth tick.
    int repaints = 0;
    // Any 40 ticks in a row hold two multiples of twenty, so the starting point does not matter.
    for (int tick = 0; tick < 40; ++tick) {
        title->isDirty = false;
        Tick(1);
        repaints += title->isDirty ? 1 : 0;
    }
    EXPECT_EQ(repaints, 2);
}

// A frame of the title screen as it draws itself.
std::unique_ptr<Kivo::MemoryImage> Frame(TitleScreen& title) {
    auto image = std::make_unique<Kivo::MemoryImage>(640, 480);
    Kivo::Graphics g(image.get());
    title.Draw(g);
    return image;
}

// Whether two frames differ anywhere in rows [top, bottom).
bool RowsDiffer(Kivo::MemoryImage& a, Kivo::MemoryImage& b, int top, int bottom) {
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (a.GetPixel(x, y) != b.GetPixel(x, y)) {
                return true;
            }
        }
    }
    return false;
}

TEST_F(TitleScreenTest, TheStatusLineShowsOnlyUntilThePlayLinkIsOffered) {
    auto silent = Frame(*title);
    app.PublishStatus("Ionizing atoms...");
    auto speaking = Frame(*title);
    // The status text lies in rows 440 to 469.
    EXPECT_TRUE(RowsDiffer(*silent, *speaking, 440, 470));
    app.loaded = true;
    Tick(4);
    auto offered = Frame(*title);
    // With the link offered, a changed status must not alter a single pixel.
    app.PublishStatus("");
    EXPECT_FALSE(RowsDiffer(*offered, *Frame(*title), 0, 480));
}

// The columns of the bar's rows that differ between a frame at progress 0 and one at `progress`.
std::pair<int, int> ChangedColumns(TitleScreen& title, double progress) {
    // Sets the shown progress directly, without the updates that would lead up to it.
    auto frame = [&title](double shown) {
        title.progressShown = shown;
        return Frame(title);
    };
    auto empty = frame(0), partial = frame(progress);
    // These values remain if no pixel differs, giving {640, -1}.
    int first = 640, last = -1;
    for (int y = 383; y < 420; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (empty->GetPixel(x, y) != partial->GetPixel(x, y)) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return {first, last};
}

TEST_F(TitleScreenTest, HalfTheProgressDrawsTheLeftHalfOfTheBar) {
    // The bar starts at column 154, so a last column of 453 means a width of 300. Half of it must
    // then end between columns 297 and 303.
    const int barWidth = ChangedColumns(*title, 1.0).second - 154 + 1;
    // Also catches a full bar that changed nothing, whose width would come out negative.
    ASSERT_GT(barWidth, 100);
    const auto [first, last] = ChangedColumns(*title, 0.5);
    EXPECT_GE(first, 154);
    EXPECT_LT(last, 154 + barWidth / 2);
    EXPECT_GT(last, 154 + barWidth / 2 - 8);
}

} // namespace
