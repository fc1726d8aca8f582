// The board's drawing shortcuts (the vortex only within the rim's opening, each glow filtered once
// per size) against the plain drawing of every layer: through a busy real-time game at both display
// depths every frame is drawn both ways from the same state and must match to the pixel.
#include "AppDriver.h"
#include "tests/game/app/GameTestSupport.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/HyperlinkWidget.h"
#include "game/board/BoardLayout.h"
#include "game/board/BoardWidget.h"
#include "game/screens/MainMenuScreen.h"
#include "game/screens/OptionsDialog.h"
#include "game/screens/TitleScreen.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace Kivo;
using namespace Kivo::Testing;

namespace {

class BoardDrawShortcutsTest : public GameTesting::GameFolders, public ::testing::WithParamInterface<int> {
protected:
    BoardDrawShortcutsTest() {
        app.stopTick = std::numeric_limits<int>::max();
        app.colorDepth = GetParam();
    }

    MainMenuScreen* Menu() const { return dynamic_cast<MainMenuScreen*>(app.menuScreen.get()); }
    void StartActionGame() {
        ASSERT_TRUE(GameTesting::StartUntilPlayOffered(driver, app));
        GameTesting::ClickPlayLink(driver, app);
        ASSERT_TRUE(driver.RunUntil([this] { return Menu() != nullptr && Menu()->stage.alpha == 255; }, 600));
        driver.RunTicks(2);
        const ButtonWidget* action = Menu()->Button(MenuButton::Action);
        driver.Click(action->x + action->width / 2, action->y + action->height / 2);
        ASSERT_TRUE(
            driver.RunUntil([this] { return app.board != nullptr && app.menuScreen == nullptr; }, 600));
        ASSERT_TRUE(driver.RunUntil([this] { return app.board->Rules().Field().gridLit; }, 2000));
        app.board->Rules().Field().hintShown.fill(1);
    }

    // The whole screen and the cache under a dialog in a colour the board never draws, so that a
    // pixel one way leaves undrawn cannot pass as the other way's.
    void Smear() const {
        for (Image* image : {app.widgetManager->GetScreenImage(), app.widgetManager->overlayCache.get()}) {
            if (image != nullptr) {
                Graphics g(image);
                g.SetColor({255, 0, 255});
                g.FillRect(0, 0, image->GetWidth(), image->GetHeight());
            }
        }
    }
    Frame DrawFrame(bool shortcuts) {
        app.board->UseDrawShortcuts(shortcuts);
        Smear();
        app.board->MarkDirty();
        (void)app.widgetManager->DrawScreen();
        return driver.Capture();
    }
    // Runs the ticks, drawing each frame the plain way and with the shortcuts from the same state
    // (the per-frame random source put back in between); the first frame that differs fails.
    void RunComparing(int ticks, const std::string& moment) {
        BoardWidget& board = *app.board;
        for (int k = 0; k < ticks; ++k) {
            driver.RunTicks(1);
            const RandomSource flicker = board.flicker;
            const Frame plain = DrawFrame(false);
            board.flicker = flicker;
            const Frame fast = DrawFrame(true);
            ASSERT_FALSE(plain.Empty());
            const int differences = plain.CountDifferences(fast, {0, 0, plain.width, plain.height});
            if (differences != 0) {
                (void)driver.Capture("shortcuts-" + std::to_string(GetParam()) + "-" + moment + ".png");
                FAIL() << differences << " pixels differ, " << moment << ", frame " << k;
            }
        }
    }

    GameTesting::HeadlessGame app;
    AppDriver driver{app};
};

TEST_P(BoardDrawShortcutsTest, EveryFrameOfABusyGameIsThePlainFrame) {
    StartActionGame();
    BoardWidget& board = *app.board;
    Board& rules = board.Rules();
    PlayField& field = rules.Field();
    RunComparing(10, "arriving");

    // A full grid with three squares fusing, a dozen atoms going down the vortex and sparks.
    while (!field.atoms.Empty()) {
        field.SendToVortex(field.atoms.Get(0));
    }
    for (int x = 0; x < GRID_COLUMNS; ++x) {
        for (int y = 0; y < GRID_ROWS; ++y) {
            const bool square = (x <= 1 && y <= 1) || (x >= 4 && x <= 5 && y >= 3 && y <= 4);
            Atom* atom = field.CreateAtom(square ? 4 + x / 4 : (x + 2 * y) % 4, true);
            atom->PlaceAt(x, y, false);
            atom->arriving = false;
            atom->fadeIn = 255;
        }
    }
    ASSERT_TRUE(field.CheckMolecules());
    for (int k = 0; k < 12; ++k) {
        field.SendToVortex(field.CreateAtom(k % 6, true));
    }
    for (int k = 0; k < 30; ++k) {
        field.LaunchSparks(k % GRID_COLUMNS, k % GRID_ROWS, 1, 255, 1, false);
    }
    driver.MoveMouse(GEIGER_REGION.x + 20, GEIGER_REGION.y + 20);
    RunComparing(20, "fusing");

    // The selected atom's glow swells through every size, and shrinks back once let go.
    const Point atom = FieldToScreen(CellToPixel(7, 7));
    driver.Click(atom.x, atom.y);
    driver.RunTicks(2);
    ASSERT_NE(field.selection.atom, nullptr);
    RunComparing(40, "selected");
    driver.Click(atom.x, atom.y, MouseButton::Right);
    RunComparing(20, "let-go");

    // The bomb: its bars fill, then the red tint, the shaking grid and the flash.
    rules.AddBombCharge(BOMB_CHARGE_MAX);
    RunComparing(5, "charged");
    rules.FireBomb();
    ASSERT_TRUE(rules.bomb.firing);
    bool tinted = false;
    for (int k = 0; k < 60 && (rules.bomb.firing || rules.bomb.flash > 0); ++k) {
        driver.RunTicks(8);
        tinted = tinted || rules.tint.on;
        RunComparing(1, "bomb");
    }
    EXPECT_TRUE(tinted);
    ASSERT_FALSE(rules.bomb.firing);

    // Ice over the grid with its colour walking the vortex, and the next level's dials and banner.
    rules.StartFreeze(3);
    RunComparing(15, "ice");
    const int level = rules.flow.levelShown;
    rules.RealTimeLevelUp();
    driver.RunTicks(5);
    EXPECT_NE(rules.flow.levelShown, level);
    RunComparing(10, "level");

    // A dialog over the paused game, which hides its grid.
    app.ShowOptions();
    ASSERT_NE(driver.RunUntilWidget<OptionsDialog>(30), nullptr);
    RunComparing(10, "dialog");
    EXPECT_EQ(app.errors, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(BothDepths, BoardDrawShortcutsTest, ::testing::Values(32, 16),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Bit";
                         });

} // namespace
