// Takes the screenshots that the software catalogue shows, headless through the driver: the title
// screen once loaded, and a strategy game once its first atoms have arrived.
#include "AppDriver.h"

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/HyperlinkWidget.h"
#include "game/app/MoltrixApp.h"
#include "game/screens/MainMenuScreen.h"
#include "game/screens/TitleScreen.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using Kivo::Testing::AppDriver;

bool Fail(const char* what) {
    std::fprintf(stderr, "moltrix_screenshots: %s\n", what);
    return false;
}

bool Saved(const Kivo::Testing::Frame& frame) {
    return !frame.file.empty() || Fail("a frame was not written");
}

bool TakeScreenshots(const fs::path& folder) {
    MoltrixApp app;
    AppDriver driver(app);
    driver.SetCaptureFolder(folder);
    if (!driver.Start() || !driver.RunUntilLoaded())
        return Fail("the game did not load");
    if (!driver.RunUntil([&] { return app.titleScreen->playOffered; }, 100))
        return Fail("the title screen offered no play link");
    driver.RunTicks(2);
    if (!Saved(driver.Capture("title.png")))
        return false;
    const Kivo::HyperlinkWidget& link = *app.titleScreen->playLink;
    driver.Click(link.x + link.width / 2, link.y + link.height / 2);
    auto menu = [&] { return dynamic_cast<MainMenuScreen*>(app.menuScreen.get()); };
    if (!driver.RunUntil([&] { return menu() != nullptr && menu()->stage.alpha == 255; }, 600))
        return Fail("the main menu did not arrive");
    driver.RunTicks(2);
    // The board itself, not the first hint over it.
    app.disableHints = true;
    const Kivo::ButtonWidget* strategy = menu()->Button(MenuButton::Strategy);
    driver.Click(strategy->x + strategy->width / 2, strategy->y + strategy->height / 2);
    if (!driver.RunUntil([&] { return app.menuDoorsOpen && app.menuScreen == nullptr; }, 600))
        return Fail("no game started");
    // Until the level's atoms have arrived and settled.
    driver.RunTicks(400);
    return Saved(driver.Capture("board.png"));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: moltrix_screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    const fs::path folder = fs::absolute(argv[1]);
    // The run's settings and scores stay with the screenshots' own scratch folder.
    const fs::path home = folder / "home";
    fs::remove_all(home);
    fs::create_directories(home);
    setenv("MOLTRIX_HOME", home.c_str(), 1);
    const bool taken = TakeScreenshots(folder);
    fs::remove_all(home);
    return taken ? 0 : 1;
}
