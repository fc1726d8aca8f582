// The game from its start to the title screen's play link and its click, run headless through the
// driver and checked on the frames it drew.
#include "AppDriver.h"
#include "GameTestSupport.h"

#include "framework/widgets/HyperlinkWidget.h"
#include "game/screens/TitleScreen.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <vector>

using namespace Kivo;
using namespace Kivo::Testing;

namespace {

// Where the title screen draws its progress bar picture (332 × 22).
constexpr Rect BAR(154, 383, 332, 22);
// The rows of the dark box behind the play link that lie above the status line.
constexpr Rect LINK_BOX_TOP(0, 428, 640, 12);

// Holds the loader at the start of each phase until the title screen has had time to show the
// progress so far, so that every phase reaches the screen however fast this machine loads.
class PacedGame : public GameTesting::HeadlessGame {
public:
    bool paced = false;
    std::atomic<int> phasesStarted = 0;
    std::atomic<int> phasesShown = 0;

protected:
    void SetLoadingStatus(const char* text) override {
        HeadlessGame::SetLoadingStatus(text);
        const int phase = ++phasesStarted;
        for (int waited = 0; paced && phasesShown < phase && waited < 5000; ++waited) {
            SDL_Delay(1);
        }
    }
};

// The title reads the progress every fourth tick; two readings and a draw show it.
constexpr int TICKS_TO_SHOW_PROGRESS = 9;

// The pixels of one rectangle of a frame, row by row.
std::vector<uint32_t> Crop(const Frame& frame, const Rect& r) {
    std::vector<uint32_t> out;
    for (int y = r.y; y < r.y + r.height; ++y) {
        for (int x = r.x; x < r.x + r.width; ++x) {
            out.push_back(frame.Pixel(x, y));
        }
    }
    return out;
}

// How many columns of the bar, from its left end, already look as in the full bar.
int RevealedColumns(const std::vector<uint32_t>& bar, const std::vector<uint32_t>& full) {
    for (int x = 0; x < BAR.width; ++x) {
        for (int y = 0; y < BAR.height; ++y) {
            if (bar[size_t(y * BAR.width + x)] != full[size_t(y * BAR.width + x)]) {
                return x;
            }
        }
    }
    return BAR.width;
}

// A user folder of its own for each test, so the atom cache starts empty.
class TitleFlowTest : public GameTesting::GameFolders {
protected:
    TitleFlowTest() { app.stopTick = std::numeric_limits<int>::max(); }

    // Runs until the title has drawn its play link.
    void RunUntilLinkShown() {
        ASSERT_TRUE(driver.RunUntilLoaded());
        ASSERT_TRUE(driver.RunUntil([this] { return app.titleScreen->playOffered; }, 10));
        driver.RunTicks(2);
    }

    PacedGame app;
    AppDriver driver{app};
};

TEST_F(TitleFlowTest, TheBarGrowsWhileLoadingAndTheLinkAppearsOnlyOnceLoaded) {
    app.paced = true;
    ASSERT_TRUE(driver.Start());
    ASSERT_NE(app.titleScreen, nullptr);
    ASSERT_TRUE(driver.RunUntil([this] { return app.drawCount > 0; }, 10));
    std::vector<std::vector<uint32_t>> bars;
    std::vector<std::vector<uint32_t>> linkBoxes;
    bool savedHalfWay = false;
    int ticksShown = 0;
    while (!app.loaded && driver.Tick() < 6000 && !app.isShutDown) {
        if (app.phasesShown < app.phasesStarted && ++ticksShown >= TICKS_TO_SHOW_PROGRESS) {
            app.phasesShown = app.phasesStarted.load();
            ticksShown = 0;
        }
        const Frame frame = driver.Capture();
        bars.push_back(Crop(frame, BAR));
        linkBoxes.push_back(Crop(frame, LINK_BOX_TOP));
        if (!savedHalfWay && app.GetLoadingProgress() >= 0.5) {
            (void)driver.Capture("title-loading.png");
            savedHalfWay = true;
        }
        driver.RunTicks(1);
    }
    ASSERT_TRUE(app.loaded);
    RunUntilLinkShown();
    const Frame ready = driver.Capture("title-ready.png");
    const std::vector<uint32_t> fullBar = Crop(ready, BAR);

    std::vector<int> revealed;
    for (const auto& bar : bars) {
        revealed.push_back(RevealedColumns(bar, fullBar));
    }
    for (size_t i = 1; i < revealed.size(); ++i) {
        EXPECT_GE(revealed[i], revealed[i - 1]) << "capture " << i;
    }
    int partial = 0;
    for (size_t i = 1; i < revealed.size(); ++i) {
        partial += revealed[i] > revealed[i - 1] && revealed[i - 1] > 0 && revealed[i] < BAR.width ? 1 : 0;
    }
    EXPECT_GT(partial, 0) << "the bar never grew between two part-way captures";

    // While loading nothing is drawn where the link's box will be; once it is offered, the box is.
    for (size_t i = 1; i < linkBoxes.size(); ++i) {
        EXPECT_EQ(linkBoxes[i], linkBoxes[0]) << "capture " << i;
    }
    EXPECT_NE(Crop(ready, LINK_BOX_TOP), linkBoxes[0]);
    EXPECT_EQ(app.errors, std::vector<std::string>{});
}

TEST_F(TitleFlowTest, OnlyTheOfferedLinkOpensTheMainMenu) {
    ASSERT_TRUE(driver.Start());
    driver.Click(320, 445);
    driver.RunTicks(5);
    EXPECT_TRUE(app.mainMenuRequests.empty());

    RunUntilLinkShown();
    const Kivo::HyperlinkWidget& link = *app.titleScreen->playLink;
    ASSERT_TRUE(link.isVisible);
    driver.Click(link.x + link.width / 2, link.y + link.height / 2);
    driver.RunTicks(5);
    EXPECT_EQ(app.mainMenuRequests, std::vector<bool>{false});
}

} // namespace
