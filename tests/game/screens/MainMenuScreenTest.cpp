/*
 * Drives the main menu and the game-over screen inside a headless game and checks what they draw,
 * play and ask of the application. The game's fonts are swapped for ones that log their texts, and
 * the game itself logs flow calls and sounds, so most checks compare plain lists. A test opens a
 * screen, ticks until the doors have closed or the panel has arrived, clicks at real mouse
 * positions and then reads the logs or the screen's stage. The call and sound logs grow until a
 * test clears them, while each drawing starts the text log afresh.
 */
#include "tests/game/app/GameTestSupport.h"

#include "framework/audio/OpenMptMusicInterface.h"
#include "framework/fonts/ImageFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameSound.h"
#include "game/board/BoardWidget.h"
#include "game/screens/MainMenuScreen.h"
#include "game/screens/Ranks.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// One text as a font drew it, in screen pixels.
struct DrawnText {
    std::string text;
    int x = 0;
    int y = 0;
    Kivo::Color color;
    const Kivo::Font* font = nullptr;
};

// The game's font that also notes down every text it draws.
class RecordingFont : public Kivo::ImageFont {
public:
    // Copies the loaded font, so widths and glyphs stay those of the game while the drawing calls
    // pass through here.
    RecordingFont(const Kivo::ImageFont& original, std::vector<DrawnText>& texts)
        : ImageFont(original), log(texts) {}
    void DrawString(Kivo::Graphics& g, int x, int y, const std::string& text, const Kivo::Color& color,
                    const Kivo::Rect& clip) override {
        // Adding the translation turns panel-relative positions into screen pixels. The clip is
        // not looked at, so a text that is clipped away is logged too.
        log.push_back({text, x + g.GetTranslateX(), y + g.GetTranslateY(), color, this});
        ImageFont::DrawString(g, x, y, text, color, clip);
    }

private:
    // The fixture owns this list and all the replaced fonts append to it, which keeps the drawing
    // order across fonts.
    std::vector<DrawnText>& log;
};

// The game with its resources loaded, noting the screen-flow calls, the sounds and the high-score
// dialog requests.
class MenuGame : public GameTesting::HeadlessGame {
public:
    MenuGame() : HeadlessGame(true) {}

    bool HasSavedGame() const override { return savedGame; }
    void StartNewGame() override {
        calls.push_back("StartNewGame");
        HeadlessGame::StartNewGame();
    }
    // Stands in for a saved game that loads, unless the test reads the real file.
    bool ContinueSavedGame() override {
        calls.push_back("ContinueSavedGame");
        if (readSavedGame) {
            return HeadlessGame::ContinueSavedGame();
        }
        // The virtual call logs a second entry, so a continued game shows up as
        // "ContinueSavedGame" followed by "StartNewGame".
        StartNewGame();
        return true;
    }
    // Only notes the request and opens nothing, so the screen goes on ticking with no dialog above
    // it. The table number is the distance from the first element, which needs `table` to be an
    // element of highScores.
    void OpenNewHighScoreDialog(int score, HighScoreTable& table) override {
        calls.push_back("high score " + std::to_string(score) + " in table " +
                        std::to_string(&table - highScores.data()));
    }
    void PlaySound(int id) override {
        // Logged by id and then passed on; SoundNames turns the ids into names.
        soundsPlayed.push_back(id);
        HeadlessGame::PlaySound(id);
    }

    bool savedGame = false;
    bool readSavedGame = false;
    std::vector<std::string> calls;
    std::vector<int> soundsPlayed;
};

class MainMenuScreenTest : public GameTesting::GameFolders {
protected:
    void SetUp() override {
        app.Init();
        app.LoadResources();
        ASSERT_EQ(app.errors, std::vector<std::string>{});
        // Must come after LoadResources, because each replacement is copied from the loaded font.
        // The copy is finished before the assignment releases the original.
        for (auto* font : {&app.mainFont, &app.monitorFont, &app.monitorFontMedium, &app.monitorFontSmall,
                           &app.fonts.commentFont}) {
            *font = std::make_unique<RecordingFont>(**font, texts);
        }
    }

    // Shows the screen as the application does and lets it arrive until its buttons take clicks.
    MainMenuScreen& Open(bool gameOver) {
        // No tick runs here, so the doors are still open on return. A test has to tick past their
        // closing, or call Arrive, before it uses Click.
        app.ShowMainMenu(gameOver);
        auto* screen = dynamic_cast<MainMenuScreen*>(app.menuScreen.get());
        EXPECT_NE(screen, nullptr);
        return *screen;
    }
    void Tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            app.widgetManager->UpdateFrame();
            // Widgets given up during the frame are deleted here, so a test sees the effects of
            // their destruction right after a tick.
            app.DeleteDeferredWidgets();
        }
    }
    // Ticks until the panel has landed and its contents are opaque.
    void Arrive(MainMenuScreen& screen) {
        // The limit keeps a screen that never becomes opaque from hanging the test; the assertion
        // below then fails. Being fatal, it leaves only this helper, and the calling test carries
        // on.
        for (int i = 0; i < 400 && screen.stage.alpha < 255; ++i) {
            Tick();
        }
        ASSERT_EQ(screen.stage.alpha, 255);
    }
    void Click(MenuButton which) {
        // Looks the screen up anew, since the application may have replaced it since the test last
        // took a reference.
        MainMenuScreen* screen = dynamic_cast<MainMenuScreen*>(app.menuScreen.get());
        ASSERT_NE(screen, nullptr);
        const Kivo::ButtonWidget* button = screen->Button(which);
        ASSERT_NE(button, nullptr);
        const int cx = button->x + button->width / 2, cy = button->y + button->height / 2;
        // The button must be the topmost widget at its own centre. While the doors are closing the
        // screen covers it, and a click would land on the screen instead.
        ASSERT_EQ(app.widgetManager->GetWidgetAt(cx, cy), button);
        // The move comes first so that the button is under the mouse when the press arrives, as
        // with a real mouse.
        app.widgetManager->MouseMove(cx, cy);
        app.widgetManager->MouseDown(cx, cy, 1);
        app.widgetManager->MouseUp(cx, cy, 1);
    }
    // The texts one drawing of the screen shows.
    std::vector<DrawnText> Drawn(MainMenuScreen& screen) {
        // Without this the list would still hold the texts of earlier drawings, and Find and
        // TextAt could answer with an outdated one.
        texts.clear();
        Kivo::MemoryImage image(640, 480);
        Kivo::Graphics g(&image);
        screen.Draw(g);
        return texts;
    }
    // The first drawn text that equals `text`; none drawn gives an empty text.
    static DrawnText Find(const std::vector<DrawnText>& drawn, const std::string& text) {
        for (const DrawnText& t : drawn) {
            if (t.text == text) {
                return t;
            }
        }
        // Its y is 0 and its text empty, so a check for a real position fails when the text was
        // never drawn.
        return {};
    }
    // The text drawn at baseline y starting at x.
    static std::string TextAt(const std::vector<DrawnText>& drawn, int x, int y) {
        for (const DrawnText& t : drawn) {
            // Matches the exact start position, which suits left-aligned values whose text is what
            // the test wants to learn. Right-aligned texts are found by their content with Find
            // instead.
            if (t.x == x && t.y == y) {
                return t.text;
            }
        }
        return "";
    }
    std::vector<std::string> SoundNames() const {
        std::map<int, std::string> names;
        const std::pair<const GameSound*, const char*> known[] = {
            {app.capClick.get(), "capclick"},
            {app.sounds.swoop.get(), "swoop"},
            {app.sounds.doorSlam.get(), "doorslam"},
            {app.sounds.doorOpen.get(), "dooropen"},
            {app.sounds.aNewHighScore.get(), "anewhighscore"}};
        for (const auto& [sound, name] : known) {
            names[sound->Id()] = name;
        }
        std::vector<std::string> played;
        for (int id : app.soundsPlayed) {
            // An unlisted id becomes "other" rather than being dropped, so an unexpected sound
            // still breaks a comparison of the whole list.
            played.push_back(names.contains(id) ? names[id] : "other");
        }
        return played;
    }
    int MenuOrder() const {
        // The order is the position in the module's play sequence. The tests expect 31 for the
        // main menu and 41 for the game-over screen. The cast to a reference throws if the game
        // runs with another music interface.
        return dynamic_cast<Kivo::OpenMptMusicInterface&>(*app.music).GetCurrentOrder(1);
    }
    bool MenuMusicPlays() const { return app.music->IsPlaying(1); }
    std::vector<MenuButton> VisibleButtons(const MainMenuScreen& screen) const {
        std::vector<MenuButton> visible;
        for (int i = 0; i < MENU_BUTTON_COUNT; ++i) {
            const Kivo::ButtonWidget* b = screen.Button(MenuButton(i));
            // A button can be missing altogether, as Continue is when there is no saved game, so
            // null is checked before visibility. The result follows the enum's order, and the
            // expected lists must do the same.
            if (b != nullptr && b->isVisible) {
                visible.push_back(MenuButton(i));
            }
        }
        return visible;
    }

    MenuGame app;
    std::vector<DrawnText> texts;
};

// The buttons of a menu without a saved game, in enum order. With one, Continue belongs at index
// 4, before Quit.
const std::vector<MenuButton> MAIN_MENU_BUTTONS = {MenuButton::Strategy, MenuButton::StrategyExpert,
                                                   MenuButton::Action, MenuButton::ActionExpert,
                                                   MenuButton::Quit};

TEST_F(MainMenuScreenTest, TheDoorsCloseOverTheTitleThenThePanelDropsAndTheButtonsTakeClicks) {
    MainMenuScreen& screen = Open(false);
    EXPECT_EQ(MenuOrder(), 31);
    EXPECT_FALSE(app.menuDoorsOpen);
    EXPECT_EQ(VisibleButtons(screen), MAIN_MENU_BUTTONS);
    EXPECT_EQ(screen.Button(MenuButton::Continue), nullptr);
    // Until the doors have closed the screen lies above its buttons.
    EXPECT_EQ(app.widgetManager->GetWidgetAt(300, 100), &screen);
    // The doors need 47 ticks. After 46 the title still exists and the screen counts as
    // transparent; the next tick closes the doors, drops the title and plays the slam.
    Tick(46);
    EXPECT_NE(app.titleScreen, nullptr);
    EXPECT_TRUE(screen.hasTransparency);
    Tick();
    EXPECT_EQ(app.titleScreen, nullptr);
    EXPECT_FALSE(screen.hasTransparency);
    EXPECT_EQ(SoundNames(), std::vector<std::string>{"doorslam"});
    // Clicks get through as soon as the doors are closed, well before the panel has come down.
    // Other tests rely on this when they click after 50 or 60 ticks.
    EXPECT_EQ(app.widgetManager->GetWidgetAt(300, 100), screen.Button(MenuButton::Strategy));
    EXPECT_EQ(app.widgetManager->GetWidgetAt(500, 100), screen.Button(MenuButton::StrategyExpert));

    Tick(75);
    // A smaller offset means a lower panel, so this shows that the drop has begun.
    EXPECT_LT(screen.stage.panelOffset, screen.stage.RaisedOffset());
    Arrive(screen);
    EXPECT_EQ(SoundNames(), (std::vector<std::string>{"doorslam", "swoop"}));
    EXPECT_TRUE(app.errors.empty());
}

TEST_F(MainMenuScreenTest, EachGameTypeButtonStartsItsGameAndTheDoorsOpenOverIt) {
    struct Case {
        MenuButton button;
        int32_t gameType;
        int32_t expert;
    } cases[] = {
        {MenuButton::Strategy, 0, 0},
        {MenuButton::StrategyExpert, 0, 1},
        {MenuButton::Action, 1, 0},
        {MenuButton::ActionExpert, 1, 1},
    };
    for (const Case& c : cases) {
        app.calls.clear();
        // Both settings start at the opposite of what is expected, so the button has to write
        // both. For Strategy they start as 1 and 1 and must end as 0 and 0.
        app.gameType = 1 - c.gameType;
        app.expertMode = 1 - c.expert;
        MainMenuScreen& screen = Open(false);
        Arrive(screen);
        // Forgets the slam and swoop of the arrival, leaving only the sounds of the click and of
        // leaving.
        app.soundsPlayed.clear();
        Click(c.button);
        EXPECT_EQ(app.gameType, c.gameType) << int(c.button);
        EXPECT_EQ(app.expertMode, c.expert) << int(c.button);
        EXPECT_EQ(app.calls, std::vector<std::string>{"StartNewGame"}) << int(c.button);
        EXPECT_TRUE(screen.leaving);
        EXPECT_TRUE(VisibleButtons(screen).empty());
        EXPECT_EQ(app.widgetManager->widgets.back(), &screen);
        EXPECT_EQ(SoundNames(), (std::vector<std::string>{"capclick", "swoop"}));

        for (int i = 0; i < 200 && !app.menuDoorsOpen; ++i) {
            Tick();
        }
        EXPECT_TRUE(app.menuDoorsOpen);
        EXPECT_EQ(screen.stage.doorOffset, MenuStage::DOORS_OPEN);
        EXPECT_EQ(SoundNames(), (std::vector<std::string>{"capclick", "swoop", "dooropen"}));
        app.RemoveMainMenu();
        // The tick carries out pending deletions, after which the music must have stopped. It also
        // leaves a clean start for the next case.
        Tick();
        EXPECT_FALSE(MenuMusicPlays());
    }
}

TEST_F(MainMenuScreenTest, WithoutASavedGameTheContinueBlockIsGreyAndTakesNoClick) {
    MainMenuScreen& screen = Open(false);
    Arrive(screen);
    // The screen itself is hit where the Continue button would be, since no such button exists
    // without a saved game.
    EXPECT_EQ(app.widgetManager->GetWidgetAt(300, 310), &screen);
    app.widgetManager->MouseMove(300, 310);
    app.widgetManager->MouseDown(300, 310, 1);
    app.widgetManager->MouseUp(300, 310, 1);
    EXPECT_TRUE(app.calls.empty());
    EXPECT_FALSE(screen.leaving);
    const std::vector<DrawnText> drawn = Drawn(screen);
    EXPECT_EQ(Find(drawn, "CONTINUE SAVED GAME").color, Kivo::Color(128, 128, 128, 255));
    EXPECT_EQ(Find(drawn, "resume playing where you left off.").y, 333);
    EXPECT_EQ(Find(drawn, "STRATEGY").color, Kivo::Color(0, 255, 0, 255));
    EXPECT_EQ(Find(drawn, "Fast paced real-time game").y, 217);
    // The baseline is 376 + 37 - 12 = 401, the same as that of the two buttons on the game-over
    // screen.
    EXPECT_EQ(Find(drawn, "QUIT TO DESKTOP").y, 376 + 37 - 12);
}

TEST_F(MainMenuScreenTest, ASavedGameIsContinuedAndTheHoveredBlockLightsUp) {
    // Set before the screen is opened, because the Continue button exists only when the game
    // reports a saved game.
    app.savedGame = true;
    MainMenuScreen& screen = Open(false);
    Arrive(screen);
    app.widgetManager->MouseMove(300, 310);
    Tick();
    EXPECT_EQ(Find(Drawn(screen), "CONTINUE SAVED GAME").color, Kivo::Color(255, 255, 0, 255));
    Click(MenuButton::Continue);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"ContinueSavedGame", "StartNewGame"}));
    EXPECT_TRUE(screen.leaving);
}

TEST_F(MainMenuScreenTest, QuitEndsTheProgramOnlyWhenReleasedOverTheButton) {
    MainMenuScreen& screen = Open(false);
    Arrive(screen);
    const Kivo::ButtonWidget& quit = *screen.Button(MenuButton::Quit);
    app.widgetManager->MouseMove(quit.x + 5, quit.y + 5);
    app.widgetManager->MouseDown(quit.x + 5, quit.y + 5, 1);
    // Pressed on the button but released at (10, 10), far outside it, which must not count as a
    // click.
    app.widgetManager->MouseDrag(10, 10);
    app.widgetManager->MouseUp(10, 10, 1);
    EXPECT_FALSE(app.isShutDown);
    Click(MenuButton::Quit);
    EXPECT_TRUE(app.isShutDown);
    EXPECT_TRUE(std::filesystem::exists(home / "HS.CFG"));
}

class GameOverScreenTest : public MainMenuScreenTest {
protected:
    // Builds the screen from chosen statistics and then hands it to the application. The
    // application owns it from then on, so the returned reference is good only until the menu is
    // replaced or removed.
    MainMenuScreen& OpenGameOver(const FinalStatistics& statistics) {
        auto screen = std::make_unique<MainMenuScreen>(app, true, statistics);
        MainMenuScreen& s = *screen;
        app.menuScreen = std::move(screen);
        s.SetBounds(0, 0, 640, 480);
        app.widgetManager->AddWidget(&s);
        app.widgetManager->BringToFront(&s);
        return s;
    }
};

TEST_F(GameOverScreenTest, TheStatisticsRankAndCommentAreShownAsTheGameLeftThem) {
    const FinalStatistics statistics{.score = 12000,
                                     .levelReached = 7,
                                     .gameTime = 7300,
                                     .atomsCollected = 321,
                                     .moleculesMade = 64,
                                     .biggestCombo = 5,
                                     .bonusMolecules = 3,
                                     .bonusUpgrades = 2};
    MainMenuScreen& screen = OpenGameOver(statistics);
    EXPECT_EQ(MenuOrder(), 41);
    EXPECT_EQ(VisibleButtons(screen), (std::vector<MenuButton>{MenuButton::MainMenu, MenuButton::PlayAgain}));
    Arrive(screen);
    const std::vector<DrawnText> drawn = Drawn(screen);
    EXPECT_EQ(TextAt(drawn, 227, 85), "12000");
    const struct {
        // Labels end at x = 222 and values start at 227. The time counts hundredths of a second:
        // 7300 / 100 = 73 seconds, shown as 1:13. The combo is shown one lower than it is stored,
        // so 5 becomes "4x".
        const char* label;
        int y;
        const char* value;
    } rows[] = {{"Level Reached:", 104, "7"},     {"Game Time:", 119, "1:13"},
                {"Atoms Collected:", 134, "321"}, {"Molecules Made:", 149, "64"},
                {"Biggest Combo:", 164, "4x"},    {"Bonus Molecules:", 179, "3"},
                {"Bonus Upgrades:", 194, "2"}};
    for (const auto& row : rows) {
        const DrawnText label = Find(drawn, row.label);
        EXPECT_EQ(label.y, row.y) << row.label;
        EXPECT_EQ(label.x + app.monitorFontSmall->StringWidth(row.label), 222) << row.label;
        EXPECT_EQ(TextAt(drawn, 227, row.y), row.value) << row.label;
    }
    const DrawnText title = Find(drawn, "Professor");
    EXPECT_EQ(title.y, 241);
    // Centred on x = 175 by stepping back half the width of the text.
    EXPECT_EQ(title.x, 175 - app.monitorFontMedium->StringWidth("Professor") / 2);
    EXPECT_EQ(title.color, Kivo::Color(175, 255, 100, 255));
    // The comment can be drawn in several pieces, so those in the comment font are joined with
    // spaces, in drawing order, before the comparison.
    std::string comment;
    for (const DrawnText& t : drawn) {
        if (t.font == app.fonts.commentFont.get()) {
            comment += (comment.empty() ? "" : " ") + t.text;
        }
    }
    EXPECT_EQ(comment, "\"You know what you're doing.\"");
    EXPECT_EQ(Find(drawn, "MAIN MENU").y, 401);
    EXPECT_EQ(Find(drawn, "PLAY AGAIN").y, 401);
}

TEST_F(GameOverScreenTest, AnEndedGameShowsTheCountsItsBoardKeptUnlessANewGameWasAskedFor) {
    app.StartNewGame();
    Board& rules = app.board->Rules();
    rules.score = 15500;
    rules.progress.level = 6;
    rules.totals = {
        .ticks = 9000, .atoms = 80, .molecules = 20, .biggestCombo = 3, .bonusMade = 2, .bonusUpgraded = 1};
    app.OnGameEnded();
    MainMenuScreen* screen = dynamic_cast<MainMenuScreen*>(app.menuScreen.get());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->gameOver);
    EXPECT_EQ(screen->statistics.score, 15500);
    EXPECT_EQ(screen->statistics.levelReached, 6);
    EXPECT_EQ(screen->statistics.gameTime, 9000);
    EXPECT_EQ(screen->statistics.atomsCollected, 80);
    EXPECT_EQ(screen->statistics.moleculesMade, 20);
    EXPECT_EQ(screen->statistics.biggestCombo, 3);
    EXPECT_EQ(screen->statistics.bonusMolecules, 2);
    EXPECT_EQ(screen->statistics.bonusUpgrades, 1);
    EXPECT_STREQ(RankTitle(screen->rank), "Professor Emeritus");
    Tick(47);
    EXPECT_EQ(app.board, nullptr) << "the doors closed over the board";

    Click(MenuButton::PlayAgain);
    ASSERT_NE(app.board, nullptr);
    app.newGameRequested = true;
    // Goes through app.board again, because `rules` belonged to the first game's board, which went
    // away when the doors closed.
    app.board->Rules().score = 900;
    app.OnGameEnded();
    screen = dynamic_cast<MainMenuScreen*>(app.menuScreen.get());
    ASSERT_NE(screen, nullptr);
    // With a new game requested, the score of 900 is left out: the plain menu appears with empty
    // statistics and no countdown towards a high-score offer.
    EXPECT_FALSE(screen->gameOver);
    EXPECT_EQ(screen->statistics.score, 0);
    EXPECT_EQ(screen->highScoreCountdown, 0);
    // Lets the replaced menu be deleted first. Its end must not stop the music that the new menu
    // has started.
    Tick();
    EXPECT_TRUE(MenuMusicPlays()) << "the menu it replaced took its music along";
    EXPECT_EQ(MenuOrder(), 31);
}

TEST_F(GameOverScreenTest, ComboAndTimeEdgesAndTheHighScoreRows) {
    struct Case {
        int32_t combo;
        int32_t time;
        const char* comboText;
        const char* timeText;
    } cases[] = {
        {0, 0, "0x", "0:00"}, {1, 5999, "0x", "0:59"}, {2, 6000, "1x", "1:00"}, {5, 7300, "4x", "1:13"}};
    for (const Case& c : cases) {
        MainMenuScreen screen(app, true, {.score = 10, .gameTime = c.time, .biggestCombo = c.combo});
        // Puts the panel in its landed place without any ticks. The screen is never handed to the
        // widget manager; it is only drawn.
        screen.stage.panelOffset = 0;
        const std::vector<DrawnText> drawn = Drawn(screen);
        EXPECT_EQ(TextAt(drawn, 227, 164), c.comboText) << c.combo;
        EXPECT_EQ(TextAt(drawn, 227, 119), c.timeText) << c.time;
    }
    app.gameType = 1;
    app.highScores[1].InsertScore(45000, "Ada");
    MainMenuScreen screen(app, true, {});
    screen.stage.panelOffset = 0;
    const std::vector<DrawnText> drawn = Drawn(screen);
    EXPECT_EQ(TextAt(drawn, 270, 210), "Ada");
    EXPECT_EQ(TextAt(drawn, 270, 282), "Radon Ralph");
    EXPECT_EQ(TextAt(drawn, 270, 345), "Ada") << "today's best";
    const DrawnText first = Find(drawn, "45000");
    EXPECT_EQ(first.x + app.monitorFontMedium->StringWidth("45000"), 510);
    // No tick has run, so the stage's alpha is still 0 and the colours come from the cycle for
    // alpha 0. The first row takes entry 0 and the second entry 1.
    EXPECT_EQ(first.color, ScoreColourCycle(0)[0]);
    EXPECT_EQ(Find(drawn, "40000").color, ScoreColourCycle(0)[1]);

    app.gameType = 0;
    MainMenuScreen strategy(app, true, {});
    // A positive offset lifts the panel, so the text at 345 is drawn at 325.
    strategy.stage.panelOffset = 20;
    EXPECT_EQ(Find(Drawn(strategy), "None Yet!").y, 345 - 20) << "the panel's contents move with it";
}

TEST_F(GameOverScreenTest, TheScoreIsOfferedToItsTableAfter100TicksWhateverTheScreenDoes) {
    app.gameType = 1;
    MainMenuScreen& screen = OpenGameOver({.score = 30000});
    Tick(60);
    Click(MenuButton::MainMenu);
    app.gameType = 0; // the switched menu may start another type before the check is due
    // 60 + 39 = 99 ticks, one short of the check. The request that follows names table 1 although
    // gameType is 0 by now, so the table must come from the game that ended.
    Tick(39);
    EXPECT_TRUE(app.calls.empty());
    Tick();
    EXPECT_EQ(app.calls, std::vector<std::string>{"high score 30000 in table 1"});
    Tick(200);
    EXPECT_EQ(app.calls.size(), 1u);
    EXPECT_FALSE(screen.gameOver);
}

TEST_F(GameOverScreenTest, PlayAgainBeforeTheCheckWasDueStillOffersTheScore) {
    app.gameType = 1;
    app.expertMode = 1;
    MainMenuScreen& screen = OpenGameOver({.score = 30000});
    Tick(50);
    Click(MenuButton::PlayAgain);
    // The click brings the offer forward instead of dropping it, and it comes after the new game
    // has started. The 100 ticks below show that it is not made a second time.
    EXPECT_EQ(app.calls, (std::vector<std::string>{"StartNewGame", "high score 30000 in table 1"}));
    EXPECT_EQ(app.gameType, 1);
    EXPECT_EQ(app.expertMode, 1);
    EXPECT_TRUE(screen.leaving);
    Tick(100);
    EXPECT_EQ(app.calls.size(), 2u);
}

TEST_F(GameOverScreenTest, MainMenuLetsThePanelFallAndBringsBackEveryMenuButton) {
    app.savedGame = true;
    // A score of 0 leads to no high-score request, which the full list of calls at the end
    // confirms.
    MainMenuScreen& screen = OpenGameOver({.score = 0});
    Arrive(screen);
    app.soundsPlayed.clear();
    Click(MenuButton::MainMenu);
    EXPECT_TRUE(screen.switchingToMenu);
    EXPECT_TRUE(VisibleButtons(screen).empty());
    EXPECT_EQ(MenuOrder(), 31);
    int ticks = 0;
    while (screen.switchingToMenu && ticks < 200) {
        Tick();
        ++ticks;
        // Checked only while still switching, because the tick that ends the fall puts the panel
        // back above the screen, where its y is less than PANEL_TOP.
        if (screen.switchingToMenu) {
            EXPECT_GE(screen.stage.PanelY(), MenuStage::PANEL_TOP) << "the panel falls down";
        }
    }
    EXPECT_FALSE(screen.gameOver);
    EXPECT_EQ(screen.stage.panelOffset, screen.stage.RaisedOffset());
    EXPECT_EQ(screen.stage.alpha, 0);
    std::vector<MenuButton> all = MAIN_MENU_BUTTONS;
    all.insert(all.begin() + 4, MenuButton::Continue);
    EXPECT_EQ(VisibleButtons(screen), all);
    Arrive(screen);
    // The landing swoop is not repeated; the switch has its own.
    EXPECT_EQ(SoundNames(), (std::vector<std::string>{"capclick", "swoop"}));
    EXPECT_EQ(Find(Drawn(screen), "STRATEGY").y, 95);
    Click(MenuButton::Continue);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"ContinueSavedGame", "StartNewGame"}));
}

} // namespace
