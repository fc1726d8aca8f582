#include "tests/game/app/GameTestSupport.h"

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/board/BoardLayout.h"
#include "game/board/BoardWidget.h"
#include "game/board/Hints.h"
#include "game/board/PlayFieldWidget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The loaded game, shared by the suite: loading the images once keeps the tests quick.
class BoardGame : public GameTesting::HeadlessGame {
public:
    void ShowHint(int hintId) override { hints.push_back(hintId); }
    std::vector<int> hints;
};

class BoardWidgetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folders = std::make_unique<Folders>();
        game = std::make_unique<BoardGame>();
        game->Init();
        game->LoadResources();
        game->loaded = true;
    }
    static void TearDownTestSuite() {
        game.reset();
        folders.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(game->errors.empty());
        game->gameType = GAMETYPE_STRATEGY;
        game->StartNewGame();
        widget = game->board.get();
        ASSERT_NE(widget, nullptr);
        manager = game->widgetManager.get();
    }
    void TearDown() override {
        manager->RemoveWidget(widget);
        game->board.reset();
        game->hints.clear();
        game->pausingDialogCount = 0;
    }
    void Tick(int count) {
        for (int i = 0; i < count; ++i) {
            manager->UpdateFrame();
        }
    }
    void Press(int x, int y) {
        manager->MouseMove(x, y);
        manager->MouseDown(x, y, 1);
        manager->MouseUp(x, y, 1);
    }

    // GameFolders as a suite-wide object.
    struct Folders : GameTesting::GameFolders {
        void TestBody() override {}
    };
    static inline std::unique_ptr<Folders> folders;
    static inline std::unique_ptr<BoardGame> game;
    BoardWidget* widget = nullptr;
    Kivo::WidgetManager* manager = nullptr;
};

TEST_F(BoardWidgetTest, ANewGameFillsTheScreenWithTheFieldFocusedAndTheButtonsInPlace) {
    EXPECT_EQ(widget->GetRect(), Kivo::Rect(0, 0, 640, 480));
    EXPECT_TRUE(manager->HasWidget(widget));
    EXPECT_EQ(manager->focusWidget, &widget->FieldWidget());
    EXPECT_EQ(widget->FieldWidget().GetRect(), FIELD_BOUNDS);
    struct Case {
        Kivo::ButtonWidget* button;
        BoardButton id;
        Kivo::Rect bounds;
    } cases[] = {{widget->menuButton.get(), BoardButton::Menu, {22, 448, 100, 32}},
                 {widget->optionsButton.get(), BoardButton::Options, {22, 254, 100, 32}},
                 {widget->bombButton.get(), BoardButton::Bomb, {356, 427, 68, 46}}};
    for (const Case& c : cases) {
        EXPECT_TRUE(manager->HasWidget(c.button)) << c.button->id;
        EXPECT_EQ(c.button->id, static_cast<int>(c.id));
        EXPECT_EQ(c.button->GetRect(), c.bounds) << c.button->id;
    }
    EXPECT_TRUE(widget->bombButton->isDisabled);
}

TEST_F(BoardWidgetTest, TheSpaceBarPausesAndResumesAndAnotherPausingDialogKeepsThePause) {
    Tick(1);
    const float countdown = widget->Rules().flow.levelStartCountdown;
    manager->KeyDown(32);
    EXPECT_EQ(game->pausingDialogCount, 1);
    EXPECT_TRUE(widget->FieldWidget().Paused());
    Tick(10);
    EXPECT_EQ(widget->Rules().flow.levelStartCountdown, countdown);

    game->DialogOpened();
    manager->KeyDown(32);
    EXPECT_FALSE(widget->FieldWidget().Paused());
    Tick(10);
    EXPECT_EQ(widget->Rules().flow.levelStartCountdown, countdown);

    game->DialogClosed();
    Tick(10);
    EXPECT_EQ(widget->Rules().flow.levelStartCountdown, countdown - 5);
}

TEST_F(BoardWidgetTest, PressesOnTheDisplayPartsOpenTheirInformationPanels) {
    struct Case {
        const char* what;
        int gameType;
        int x, y;
        std::vector<int> hints;
    } cases[] = {
        {"monitor, top-left corner", GAMETYPE_STRATEGY, 26, 305, {HINT_BIOGRAPHY}},
        {"monitor, bottom-right corner", GAMETYPE_STRATEGY, 133, 436, {HINT_BIOGRAPHY}},
        {"left of the monitor", GAMETYPE_STRATEGY, 25, 305, {}},
        {"left bomb bar", GAMETYPE_STRATEGY, 212, 459, {HINT_BOMB_NOT_READY_INFO}},
        {"right bomb bar", GAMETYPE_STRATEGY, 568, 440, {HINT_BOMB_NOT_READY_INFO}},
        {"between the bars", GAMETYPE_STRATEGY, 390, 450, {}},
        {"geiger counter", GAMETYPE_STRATEGY, 418, 55, {HINT_GEIGER_INFO}},
        {"below the geiger counter", GAMETYPE_STRATEGY, 418, 56, {}},
        {"meter, turn-based", GAMETYPE_STRATEGY, 216, 16, {HINT_METER_STRATEGY_INFO}},
        {"meter, real-time", GAMETYPE_ACTION, 571, 34, {HINT_METER_ACTION_INFO}},
        {"an empty cell of the grid", GAMETYPE_STRATEGY, 190, 65, {}},
    };
    for (const Case& c : cases) {
        game->gameType = c.gameType;
        game->hints.clear();
        Press(c.x, c.y);
        EXPECT_EQ(game->hints, c.hints) << c.what;
    }
}

TEST_F(BoardWidgetTest, TheTooltipNamesTheComboOverTheGeigerAndCountsMoleculesOverTheMeter) {
    manager->MouseMove(390, 30);
    EXPECT_EQ(widget->tooltipText, "No Combo!");
    widget->Rules().progress.value = 3;
    widget->Rules().progress.capacity = 8;
    manager->MouseMove(300, 20);
    EXPECT_EQ(widget->tooltipText, "Molecules Created: 3 out of 9");
    manager->MouseMove(100, 200);
    EXPECT_EQ(widget->tooltipText, "");

    game->gameType = GAMETYPE_ACTION;
    manager->MouseMove(300, 21);
    EXPECT_EQ(widget->tooltipText, "");
    game->gameType = GAMETYPE_STRATEGY;
    widget->Rules().Field().radiationRound = true;
    manager->MouseMove(300, 22);
    EXPECT_EQ(widget->tooltipText, "");
}

} // namespace
