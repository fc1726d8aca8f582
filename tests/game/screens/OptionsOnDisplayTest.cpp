// The options dialog's full-screen switch on a real display server (the check command runs the
// "xvfb" label under Xvfb); skips itself on the dummy driver.
#include "GameTestSupport.h"

#include "framework/widgets/WidgetManager.h"
#include "game/screens/OptionsDialog.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The desktop's message bus library keeps a buffer until the process exits; a sanitizer build
// judges only the game's own memory.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so";
}

namespace {

// The video driver the run was started with, before any test's folders chose the dummy one; empty
// for none or the dummy.
const std::string START_DRIVER = [] {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver != nullptr && std::strcmp(driver, "dummy") != 0 ? std::string(driver) : std::string();
}();

class OptionsOnDisplay : public GameTesting::GameFolders {
protected:
    OptionsOnDisplay() {
        if (!START_DRIVER.empty()) {
            setenv("SDL_VIDEODRIVER", START_DRIVER.c_str(), 1);
        }
    }
};

// The dialog opened and closed at once after pressing the full-screen box `presses` times.
void OpenAndClose(MoltrixApp& app, int presses) {
    auto dialog = std::make_unique<OptionsDialog>(app);
    app.widgetManager->AddWidget(dialog.get());
    for (int i = 0; i < presses; ++i) {
        dialog->OnButtonPressed(int(OptionsDialog::Control::Fullscreen));
    }
    app.widgetManager->RemoveWidget(dialog.get());
    dialog.reset();
}

bool Fullscreen(SDL_Window* window) {
    return (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

TEST_F(OptionsOnDisplay, TheFullScreenSwitchChangesTheWindowWhenTheDialogClosesAndTwoPressesChangeNothing) {
    if (START_DRIVER.empty()) {
        GTEST_SKIP() << "needs a display server (run under Xvfb)";
    }
    GameTesting::HeadlessGame app;
    app.Init();
    ASSERT_EQ(app.errors, std::vector<std::string>{});
    ASSERT_NE(app.mainWindow, nullptr);
    ASSERT_TRUE(app.windowed);
    EXPECT_FALSE(Fullscreen(app.mainWindow));

    OpenAndClose(app, 1);
    EXPECT_FALSE(app.windowed);
    ASSERT_NE(app.mainWindow, nullptr);
    EXPECT_TRUE(Fullscreen(app.mainWindow));

    SDL_Window* before = app.mainWindow;
    OpenAndClose(app, 2);
    EXPECT_EQ(app.mainWindow, before) << "an unchanged mode keeps the window";
    EXPECT_FALSE(app.windowed);

    OpenAndClose(app, 1);
    EXPECT_TRUE(app.windowed);
    ASSERT_NE(app.mainWindow, nullptr);
    EXPECT_FALSE(Fullscreen(app.mainWindow));
    EXPECT_EQ(app.errors, std::vector<std::string>{});
    app.Shutdown();
}

} // namespace
