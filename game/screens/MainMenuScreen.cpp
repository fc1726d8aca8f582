/*
 * Runs the menu of sliding doors and a panel, both as the main menu and as the game-over screen
 * with its statistics. Each tick Update moves a MenuStage one step, and React turns the moments it
 * reports into sounds and changes to the application. A button press either starts leaving, which
 * puts a game in place before the stage begins to leave, or switches from game over to the main
 * menu by letting the panel fall and changing its contents. The button widgets take the input
 * while Draw paints their faces, and a repaint is asked for when a snapshot of the look differs
 * from the last one.
 */
#include "game/screens/MainMenuScreen.h"

#include "framework/audio/MusicInterface.h"
#include "framework/fonts/ImageFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameSound.h"
#include "game/app/ImagePool.h"
#include "game/app/MoltrixApp.h"
#include "game/board/Board.h"
#include "game/screens/Ranks.h"
#include "game/screens/ScreenText.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int32_t CLOSED_DELAY = 75;           // ticks between the doors closing and the panel dropping
constexpr int32_t HIGH_SCORE_CHECK_TICK = 100; // after the game-over screen opened
// Per tick, so the colour index moves on every 25 ticks or so and a full round of 256 takes about
// 6400.
constexpr float COLOUR_PHASE_STEP = 0.04f;
constexpr float COLOUR_CYCLE_LENGTH = 256;
constexpr int LEFT_DOOR_WIDTH = 303;

struct ButtonPlace {
    Kivo::Rect bounds;
    bool gameOverMode; // shown on the game-over screen rather than the main menu
};

// Indexed by the MenuButton value, so the order must follow that enum. Entries 1 and 3 lie inside
// the wide rectangles before them (478 + 65 = 90 + 453 = 543), which makes the stacking order of
// those widgets matter.
constexpr ButtonPlace BUTTON_PLACES[MENU_BUTTON_COUNT] = {
    {.bounds = {90, 75, 453, 59}, .gameOverMode = false},
    {.bounds = {478, 75, 65, 60}, .gameOverMode = false},
    {.bounds = {90, 177, 453, 59}, .gameOverMode = false},
    {.bounds = {478, 177, 65, 60}, .gameOverMode = false},
    {.bounds = {90, 281, 453, 59}, .gameOverMode = false},
    {.bounds = {217, 376, 206, 37}, .gameOverMode = false},
    {.bounds = {104, 376, 206, 37}, .gameOverMode = true},
    {.bounds = {330, 376, 206, 37}, .gameOverMode = true},
};

// A game type's row of the main menu; the plain button covers the row, the expert one its right end.
struct GameTypeBlock {
    MenuButton plain;
    MenuButton expert;
    int y;     // top of the row's fills
    int iconY; // top of the game type's icon
    const char* name;
    const char* description;
    ImageRef* GameImages::*icon;
    ImageRef* GameImages::*expertIcon;
};

constexpr GameTypeBlock GAME_TYPE_BLOCKS[] = {
    {.plain = MenuButton::Strategy,
     .expert = MenuButton::StrategyExpert,
     .y = 75,
     .iconY = 65,
     .name = "STRATEGY",
     .description = "Classic turn-based puzzle mode",
     .icon = &GameImages::strategyIcon,
     .expertIcon = &GameImages::strategyExpertIcon},
    {.plain = MenuButton::Action,
     .expert = MenuButton::ActionExpert,
     .y = 177,
     .iconY = 165,
     .name = "ACTION",
     .description = "Fast paced real-time game",
     .icon = &GameImages::actionIcon,
     .expertIcon = &GameImages::actionExpertIcon},
};

const char* const QUIT_LABEL = "QUIT TO DESKTOP";

size_t Index(MenuButton which) {
    return size_t(which);
}

// The fill behind a face: brighter under the mouse, at half the contents' opacity.
Kivo::Color FaceFill(bool hovered, int alpha) {
    return {hovered ? 128 : 0, 128, 0, alpha / 2};
}

// The text and icons of a face.
Kivo::Color FaceInk(bool hovered, int alpha) {
    return {hovered ? 255 : 0, 255, 0, alpha};
}

void Fill(Kivo::Graphics& g, const Kivo::Color& color, const Kivo::Rect& r) {
    g.SetColor(color);
    g.FillRect(r);
}

// A picture that failed to load is not drawn.
void DrawPicture(Kivo::Graphics& g, const ImageRef* picture, int x, int y) {
    if (picture != nullptr) {
        picture->Draw(g, x, y);
    }
}

void DrawPictureCentred(Kivo::Graphics& g, const ImageRef* picture, int cx, int cy) {
    if (picture != nullptr) {
        picture->Draw(g, cx - picture->width / 2, cy - picture->height / 2);
    }
}

void Play(const std::unique_ptr<GameSound>& sound) {
    if (sound != nullptr) {
        sound->Play();
    }
}

// Moves v by its step and turns the step round where v passes a bound.
void Bounce(int& v, int& step, int low, int high) {
    // The bound itself comes out twice at a turn: with a high bound of 255 and a step of 5, v goes
    // 250, 255, then 260 is cut back to 255 and the step becomes -5, then 250.
    v += step;
    if (v < low) {
        v = low;
        step = -step;
    } else if (v > high) {
        v = high;
        step = -step;
    }
}

std::string GameTimeText(int32_t hundredths) {
    char text[32];
    // 7,550 hundredths give 7550 / 6000 = 1 minute and 75 % 60 = 15 seconds, "1:15".
    std::snprintf(text, sizeof text, "%d:%.2d", hundredths / 6000, hundredths / 100 % 60);
    return text;
}

// A combo counts its first molecule too; the screen shows the multiplier above one.
std::string BiggestComboText(int32_t combo) {
    // 3 gives "2x"; 0 and 1 give "0x", where the level-complete dialog shows a bare "0".
    return std::to_string(combo >= 2 ? combo - 1 : 0) + "x";
}

} // namespace

// Copies the figures by value, so they stay good after the board has been removed, which React
// asks for once the doors have closed.
FinalStatistics FinalStatistics::Of(const Board& board) {
    return {.score = board.score,
            .levelReached = board.progress.level,
            .gameTime = board.totals.ticks,
            .atomsCollected = board.totals.atoms,
            .moleculesMade = board.totals.molecules,
            .biggestCombo = board.totals.biggestCombo,
            .bonusMolecules = board.totals.bonusMade,
            .bonusUpgrades = board.totals.bonusUpgraded};
}

// Builds the colours the high-score rows run through. Red and blue swing between -255 and 255 in
// opposite directions, and their negative half is drawn as 0, so one fades out before the other
// comes in. Entry 0 is (255, 185, 0); at entry 11 red stands at -20, drawn as 0, blue has reached
// 20 and green 240.
std::array<Kivo::Color, 256> ScoreColourCycle(int alpha) {
    std::array<Kivo::Color, 256> cycle;
    int r = 255, g = 185, b = -255;
    int rStep = -25, gStep = 5, bStep = 25;
    for (Kivo::Color& c : cycle) {
        c = Kivo::Color(std::max(r, 0), g, std::max(b, 0), alpha);
        Bounce(r, rStep, -255, 255);
        Bounce(g, gStep, 185, 255);
        Bounce(b, bStep, -255, 255);
    }
    return cycle;
}

// For a main menu the statistics passed in are ignored and the countdown starts at 0, meaning no
// score check is due. `rank` is computed from the member `statistics`, so that member must be
// declared before it. The game type is remembered here because a later button press overwrites the
// application's, and it is clamped because it indexes the two high-score tables.
MainMenuScreen::MainMenuScreen(MoltrixApp& owner, bool gameOverMode, const FinalStatistics& finalStatistics)
    : app(owner), gameOver(gameOverMode), stage(0), saveExists(owner.HasSavedGame()),
      statistics(gameOverMode ? finalStatistics : FinalStatistics{}), rank(RankOf(statistics.score)),
      highScoreCountdown(gameOverMode ? HIGH_SCORE_CHECK_TICK : 0),
      finishedGameType(std::clamp(owner.gameType, 0, 1)) {
    doors = app.imagePool->LoadImage("images\\menudoors");
    leftDoor = app.imagePool->MakeRegion(doors, 0, 0, LEFT_DOOR_WIDTH, 480);
    rightDoor = app.imagePool->MakeRegion(doors, LEFT_DOOR_WIDTH, 0, 337, 480);
    panel = app.imagePool->LoadImage("images\\menupanel");
    // The stage needs the panel's height, known only after loading, so the one built in the
    // initialiser list is replaced here. A panel that failed to load counts as 0 high.
    stage = MenuStage(panel != nullptr ? panel->height : 0);
    app.menuDoorsOpen = false;
    app.PlayMusic(gameOver ? MusicPiece::GameOverScreen : MusicPiece::Menu);
    CreateButtons();
    // Must follow CreateButtons, since it sets the visibility of the widgets made there.
    ShowButtonsOf(gameOver);
    hasTransparency = stage.ShowsBeneath();
}

MainMenuScreen::~MainMenuScreen() {
    // The two door regions are released before the picture they were cut from.
    for (ImageRef* picture : {leftDoor, rightDoor, panel, doors}) {
        app.imagePool->Release(picture);
    }
    app.StopMusic(MusicPiece::Menu);
}

void MainMenuScreen::CreateButtons() {
    for (size_t i = 0; i < buttons.size(); ++i) {
        // Without a saved game this slot stays null. That is why the loops over the buttons test
        // each pointer.
        if (MenuButton(i) == MenuButton::Continue && !saveExists) {
            continue;
        }
        auto button = std::make_unique<Kivo::ButtonWidget>(int(i), this);
        button->drawsNothing = true; // the screen draws the faces
        button->showsHandCursor = true;
        button->SetBoundsRect(BUTTON_PLACES[i].bounds);
        buttons[i] = std::move(button);
    }
}

// May return null for Continue, as CreateButtons skips it without a saved game; the other buttons
// exist as long as the screen does.
Kivo::ButtonWidget* MainMenuScreen::Button(MenuButton which) const {
    return buttons[Index(which)].get();
}

void MainMenuScreen::ShowButtonsOf(bool gameOverMode) {
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i] != nullptr) {
            buttons[i]->SetVisible(BUTTON_PLACES[i].gameOverMode == gameOverMode);
        }
    }
}

void MainMenuScreen::HideButtons() {
    for (auto& button : buttons) {
        if (button != nullptr) {
            button->SetVisible(false);
        }
    }
}

// The manager receives plain pointers while the screen goes on owning the widgets, so OnDetach has
// to take the same ones out again. Focus goes to the screen rather than to a button, so that key
// presses arrive at OnKeyDown here.
void MainMenuScreen::OnAttach(Kivo::WidgetManager* newManager) {
    Widget::OnAttach(newManager);
    for (auto& button : buttons) {
        if (button != nullptr) {
            newManager->AddWidget(button.get());
        }
    }
    newManager->SetFocus(this);
}

void MainMenuScreen::OnKeyDown(int key) {
    // Until the doors have closed the buttons lie beneath the screen, out of reach; what the doors
    // close over (the title, an ended game's board) is still there.
    if (leaving || switchingToMenu || !stage.doorsClosedOnce) {
        return;
    }
    // Built afresh for each key. It leaves out a button that was not created, but does not test
    // visibility.
    std::vector<Kivo::Widget*> shown;
    for (auto& button : buttons) {
        if (button != nullptr) {
            shown.push_back(button.get());
        }
    }
    keys.SetButtons(std::move(shown), nullptr);
    // Without a manager, shift counts as not held.
    const bool shift = manager != nullptr && manager->IsKeyDown(Kivo::WidgetManager::VK_SHIFT);
    (void)keys.OnKeyDown(key, shift);
}

void MainMenuScreen::OnDetach(Kivo::WidgetManager* oldManager) {
    Widget::OnDetach(oldManager);
    for (auto& button : buttons) {
        if (button != nullptr) {
            // Goes through the argument, so it does not depend on what the base class has done to
            // `manager` by now.
            oldManager->RemoveWidget(button.get());
        }
    }
}

// Input.

void MainMenuScreen::OnButtonPressed(int id) {
    if (app.capClick != nullptr) {
        app.capClick->Play();
    }
    // The choices act on the press, except Quit, which waits for the completed click in
    // OnButtonClicked. The game type and expert mode must be set before StartLeaving, because that
    // starts the new game at once.
    switch (MenuButton(id)) {
    case MenuButton::Strategy:
    case MenuButton::StrategyExpert:
        app.gameType = GAMETYPE_STRATEGY;
        app.expertMode = MenuButton(id) == MenuButton::StrategyExpert ? 1 : 0;
        StartLeaving(false);
        break;
    case MenuButton::Action:
    case MenuButton::ActionExpert:
        app.gameType = GAMETYPE_ACTION;
        app.expertMode = MenuButton(id) == MenuButton::ActionExpert ? 1 : 0;
        StartLeaving(false);
        break;
    case MenuButton::Continue:
        StartLeaving(true);
        break;
    case MenuButton::MainMenu:
        StartSwitchToMenu();
        break;
    case MenuButton::PlayAgain:
        // Neither game type nor expert mode is touched, so the new game uses the settings the
        // application already holds.
        StartLeaving(false);
        break;
    case MenuButton::Quit:
        break;
    }
}

void MainMenuScreen::OnButtonClicked(int id) {
    if (MenuButton(id) == MenuButton::Quit) {
        app.Shutdown();
    }
}

// Puts the chosen game in place first and starts the departure around it. The saved game is tried
// before anything on the screen changes, so a refusal needs nothing undone. Once `leaving` is set,
// keys are ignored and Update drives the stage with Leave instead of Arrive.
void MainMenuScreen::StartLeaving(bool continueSavedGame) {
    // A saved game that is refused leaves the menu as it was, with the application's word on why.
    if (continueSavedGame && !app.ContinueSavedGame()) {
        return;
    }
    leaving = true;
    HideButtons();
    if (!continueSavedGame) {
        app.StartNewGame();
    }
    if (manager != nullptr) {
        // The game was started while this screen was already up, so the screen is put in front
        // again; otherwise the new board could cover the doors that are meant to open over it.
        manager->BringToFront(this);
    }
    Play(app.sounds.swoop);
    // The screen may be gone before the check was due; a score is never left unchecked. Asked last,
    // so that what the table opens lies above the new board.
    if (highScoreCountdown > 0) {
        // Zeroed before the check, so the countdown in Update cannot submit the same score a
        // second time.
        highScoreCountdown = 0;
        CheckHighScore();
    }
}

// Starts the fall of the panel and leaves `gameOver` set, so the statistics stay on it until it is
// out of sight. Neither button needs a null test: Continue is the one that may be missing.
void MainMenuScreen::StartSwitchToMenu() {
    switchingToMenu = true;
    Button(MenuButton::MainMenu)->SetVisible(false);
    Button(MenuButton::PlayAgain)->SetVisible(false);
    app.PlayMusic(MusicPiece::Menu);
}

// Swaps the contents while the panel is down. With `switchingToMenu` cleared, the next Update goes
// back to Arrive, which now brings the panel in with the main menu on it.
void MainMenuScreen::FinishSwitchToMenu() {
    switchingToMenu = false;
    Play(app.sounds.swoop);
    gameOver = false;
    ShowButtonsOf(false);
}

// The tick.

void MainMenuScreen::Update() {
    // One tick: the colour phase and the score countdown run in every state, then exactly one of
    // the stage's three motions advances. The transparency flag and the repaint test come last
    // because both depend on where the stage now stands.
    Widget::Update();
    AdvanceColourPhase();
    CountDownToHighScoreCheck();
    if (switchingToMenu) {
        if (stage.FallAway().panelFallen) {
            FinishSwitchToMenu();
        }
    } else if (!leaving) {
        React(stage.Arrive(CLOSED_DELAY));
    } else {
        React(stage.Leave());
    }
    hasTransparency = stage.ShowsBeneath();
    RepaintIfChanged();
}

void MainMenuScreen::AdvanceColourPhase() {
    colourPhase += COLOUR_PHASE_STEP;
    // Subtracting the length instead of setting 0 keeps the fraction, and keeps the phase below
    // 256 so that its whole part is a valid colour index.
    if (colourPhase >= COLOUR_CYCLE_LENGTH) {
        colourPhase -= COLOUR_CYCLE_LENGTH;
    }
}

// Runs whatever the screen is doing by then, even after it turned into the main menu.
void MainMenuScreen::CountDownToHighScoreCheck() {
    // The first test stops the count at 0, so the check runs once: a start of 100 fires on the
    // 100th tick, and a start of 0 not at all.
    if (highScoreCountdown > 0 && --highScoreCountdown == 0) {
        CheckHighScore();
    }
}

// The table of the game that ended, even when another type has been chosen since.
void MainMenuScreen::CheckHighScore() {
    // The table decides whether the score deserves a name; a score of 0 or less is turned down
    // there.
    app.highScores[size_t(finishedGameType)].SubmitScore(statistics.score);
}

// Each moment is tested on its own, so several reported in one tick are all handled.
void MainMenuScreen::React(const MenuStage::Moments& moments) {
    if (moments.doorsClosed) {
        // Waits for this moment because the closed doors now hide the title and the board, which
        // can go without being seen to vanish.
        app.RemoveTitleAndBoard();
        Play(app.sounds.doorSlam);
        for (auto& button : buttons) {
            if (button != nullptr && manager != nullptr) {
                // Raises the buttons above the screen so the mouse can reach them. Going in index
                // order leaves each expert button in front of the plain one it overlaps.
                manager->BringToFront(button.get());
            }
        }
    }
    if (moments.panelLanded) {
        Play(app.sounds.swoop);
    }
    if (moments.doorsOpening) {
        Play(app.sounds.doorOpen);
    }
    if (moments.doorsOpen) {
        // The constructor cleared this flag; it tells the application that the doors have finished
        // opening.
        app.menuDoorsOpen = true;
    }
}

bool MainMenuScreen::Hovered(MenuButton which) const {
    const Kivo::ButtonWidget* button = Button(which);
    // A hidden button does not count as hovered even if its isOver flag is still set, and a
    // missing one does not either.
    return button != nullptr && button->isVisible && button->isOver;
}

// Gathers what decides whether a repaint is needed, so new changing state that Draw reads belongs
// here too, or its changes will not show. The high scores themselves are not included: on the
// game-over screen the colour index changes about every 25 ticks, and the rows are redrawn with
// it.
MainMenuScreen::Look MainMenuScreen::CurrentLook() const {
    Look look;
    look.doorOffset = stage.doorOffset;
    look.panelOffset = stage.panelOffset;
    look.alpha = stage.alpha;
    look.gameOver = gameOver;
    // Only the score rows change with the colour phase.
    look.colourIndex = gameOver ? int(colourPhase) : 0;
    for (size_t i = 0; i < buttons.size(); ++i) {
        // Bit i stands for button i, so button 3 adds 8. Several bits can be set at once where
        // buttons overlap.
        look.hovered |= Hovered(MenuButton(i)) ? 1u << i : 0u;
        look.marked |= buttons[i] != nullptr && buttons[i]->focusMarked ? 1u << i : 0u;
    }
    return look;
}

// An idle menu draws nothing; open doors let the screen beneath show, which then repaints too.
void MainMenuScreen::RepaintIfChanged() {
    const Look now = CurrentLook();
    if (now == shown) {
        return;
    }
    shown = now;
    if (stage.ShowsBeneath()) {
        Invalidate();
    } else {
        MarkDirty();
    }
}

// Drawing.

void MainMenuScreen::Draw(Kivo::Graphics& g) {
    DrawDoorsAndPanel(g);
    // The contents are drawn through a copy, so the shift does not touch the caller's graphics.
    // The drawing methods use fixed positions that hold for a panel offset of 0; with an offset of
    // 100 everything lands 100 higher.
    Kivo::Graphics contents(g);
    contents.Translate(0, -stage.panelOffset);
    if (gameOver) {
        DrawGameOver(contents);
    } else {
        DrawMainMenu(contents);
    }
}

void MainMenuScreen::DrawDoorsAndPanel(Kivo::Graphics& g) const {
    // A negative offset counts as closed. At 50 the left door is drawn at -50 and the right one at
    // 353; at 0 they meet at 303.
    const int slid = std::max(stage.doorOffset, 0);
    DrawPicture(g, leftDoor, -slid, 0);
    DrawPicture(g, rightDoor, LEFT_DOOR_WIDTH + slid, 0);
    if (panel != nullptr) {
        // 320 is the middle of the 640 that the two doors cover together (303 + 337).
        DrawPicture(g, panel, 320 - panel->width / 2, stage.PanelY());
    }
}

void MainMenuScreen::DrawMainMenu(Kivo::Graphics& g) const {
    // Lets the icons take the current colour, which carries their hover tint and fade. It is
    // switched off again after the last face so that later pictures keep their own colours.
    g.SetColorizeImages(true);
    for (int block = 0; block < int(std::size(GAME_TYPE_BLOCKS)); ++block) {
        DrawGameTypeBlock(g, block);
    }
    DrawContinueBlock(g);
    DrawButtonFace(g, MenuButton::Quit, QUIT_LABEL);
    g.SetColorizeImages(false);
}

void MainMenuScreen::DrawGameTypeBlock(Kivo::Graphics& g, int block) const {
    const GameTypeBlock& b = GAME_TYPE_BLOCKS[block];
    const int a = stage.alpha;
    const bool expertHovered = Hovered(b.expert);
    // The expert end lights the whole row, so the player sees which game type it belongs to; the
    // yellow fill then sets the expert part itself apart.
    const bool hovered = Hovered(b.plain) || expertHovered;
    Fill(g, FaceFill(hovered, a), {90, b.y, 383, 60});
    Fill(g, expertHovered ? Kivo::Color(200, 200, 0, a / 2) : FaceFill(hovered, a), {478, b.y, 65, 60});
    const Kivo::Color ink = FaceInk(hovered, a);
    // Needed after the fills, which left their own half-opaque colour set; the icon would be
    // tinted with that.
    g.SetColor(ink);
    DrawPicture(g, app.images.*b.icon, 100, b.iconY);
    DrawText(g, app.mainFont.get(), ink, b.name, 190, b.y + 20);
    DrawText(g, app.monitorFontSmall.get(), ink, b.description, 190, b.y + 40);
    // Hovering turns the expert icon from green (0, 255, 0) to white (255, 255, 255).
    const int v = expertHovered ? 255 : 0;
    g.SetColor(Kivo::Color(v, 255, v, a));
    DrawPictureCentred(g, app.images.*b.expertIcon, 512, b.y + 30);
}

void MainMenuScreen::DrawContinueBlock(Kivo::Graphics& g) const {
    const int a = stage.alpha;
    const bool hovered = Hovered(MenuButton::Continue);
    // The row is drawn even without a saved game, in grey. No button exists then, so it cannot
    // light up or be pressed.
    Fill(g, saveExists ? FaceFill(hovered, a) : Kivo::Color(64, 64, 64, a / 2), {90, 281, 453, 60});
    const Kivo::Color ink = saveExists ? FaceInk(hovered, a) : Kivo::Color(128, 128, 128, a);
    g.SetColor(ink);
    DrawPicture(g, app.images.continueIcon, 100, 265);
    DrawText(g, app.mainFont.get(), ink, "CONTINUE SAVED GAME", 190, 303);
    DrawText(g, app.monitorFontSmall.get(), ink, "If you have a saved game, click here to", 190, 318);
    DrawText(g, app.monitorFontSmall.get(), ink, "resume playing where you left off.", 190, 333);
}

void MainMenuScreen::DrawButtonFace(Kivo::Graphics& g, MenuButton which, const std::string& label) const {
    const Kivo::Rect& r = BUTTON_PLACES[Index(which)].bounds;
    const bool hovered = Hovered(which);
    Fill(g, FaceFill(hovered, stage.alpha), r);
    // The label's y is 12 above the bottom edge: for Quit 376 + 37 - 12 = 401.
    DrawTextCentred(g, app.mainFont.get(), FaceInk(hovered, stage.alpha), label, r.x + r.width / 2,
                    r.y + r.height - 12);
}

void MainMenuScreen::DrawGameOver(Kivo::Graphics& g) {
    DrawButtonFace(g, MenuButton::MainMenu, "MAIN MENU");
    DrawButtonFace(g, MenuButton::PlayAgain, "PLAY AGAIN");
    DrawStatistics(g);
    DrawRank(g);
    DrawHighScores(g);
}

void MainMenuScreen::DrawStatistics(Kivo::Graphics& g) const {
    const int a = stage.alpha;
    DrawTextRightAligned(g, app.monitorFontMedium.get(), {0, 255, 100, a}, "FINAL SCORE:", 222, 85);
    DrawText(g, app.monitorFont.get(), {255, 255, 0, a}, std::to_string(statistics.score), 227, 85);
    const struct {
        const char* label;
        std::string value;
    } rows[] = {
        {"Level Reached:", std::to_string(statistics.levelReached)},
        {"Game Time:", GameTimeText(statistics.gameTime)},
        {"Atoms Collected:", std::to_string(statistics.atomsCollected)},
        {"Molecules Made:", std::to_string(statistics.moleculesMade)},
        {"Biggest Combo:", BiggestComboText(statistics.biggestCombo)},
        {"Bonus Molecules:", std::to_string(statistics.bonusMolecules)},
        {"Bonus Upgrades:", std::to_string(statistics.bonusUpgrades)},
    };
    Kivo::Font* small = app.monitorFontSmall.get();
    int y = 104;
    for (const auto& row : rows) {
        DrawTextRightAligned(g, small, {0, 255, 0, a}, row.label, 222, y);
        DrawText(g, small, {200, 255, 0, a}, row.value, 227, y);
        // Seven rows 15 apart run from 104 to 194. Labels end at 222 and values start at 227, so
        // the columns keep their gap whatever the text lengths.
        y += 15;
    }
}

void MainMenuScreen::DrawRank(Kivo::Graphics& g) {
    const int a = stage.alpha;
    DrawTextCentred(g, app.monitorFontSmall.get(), {0, 255, 0, a}, "Your Rank:", 175, 224);
    DrawTextCentred(g, app.monitorFontMedium.get(), {175, 255, 100, a}, RankTitle(rank), 175, 241);
    // The pictures fade with the rest of the panel's contents.
    g.SetColorizeImages(true);
    // White leaves the pictures' own colours unchanged, so only the alpha has an effect.
    g.SetColor(Kivo::Color(255, 255, 255, a));
    DrawPicture(g, app.images.rankCels[size_t(rank)], 120, 249);
    DrawPicture(g, app.images.greenZandor, 469, 58);
    g.SetColorizeImages(false);
    // The comment on the rank is left out when its font is not there; the rest of the screen does
    // not depend on it.
    if (app.fonts.commentFont != nullptr) {
        g.SetFont(app.fonts.commentFont.get());
        g.SetColor(Kivo::Color(0, 255, 0, a));
        DrawWordWrapped(g, Kivo::Rect(293, 60, 167, 80), std::string("\"") + RankComment(rank) + "\"", 16, 1);
    }
}

void MainMenuScreen::DrawHighScores(Kivo::Graphics& g) const {
    const int a = stage.alpha;
    Kivo::Font* monitor = app.monitorFont.get();
    DrawTextCentred(g, monitor, {200, 255, 100, a}, "HIGH SCORES", 390, 180);
    DrawTextCentred(g, monitor, {200, 255, 100, a}, "HIGH SCORE OF THE DAY", 390, 320);
    // Rebuilt at each draw because the panel's current alpha is part of every entry.
    const std::array<Kivo::Color, 256> cycle = ScoreColourCycle(a);
    const auto colourOfRow = [&cycle, this](int row) {
        // Each row is one entry ahead of the row above, so the colours travel through the list.
        // The remainder wraps the end: phase 254 and row 3 give 257 % 256 = 1.
        return cycle[size_t((int(colourPhase) + row) % 256)];
    };
    const HighScoreTable& table = app.highScores[size_t(finishedGameType)];
    Kivo::Font* medium = app.monitorFontMedium.get();
    for (int k = 0; k < HighScoreTable::PLACES; ++k) {
        const int y = 210 + 18 * k;
        DrawText(g, medium, colourOfRow(k), table.DisplayName(k), 270, y);
        DrawTextRightAligned(g, medium, colourOfRow(k), std::to_string(table.Score(k)), 510, y);
    }
    // The score of the day takes the index after the last place, 5, and so continues the same run
    // of colours.
    const Kivo::Color todays = colourOfRow(HighScoreTable::PLACES);
    if (table.HasTodaysBest()) {
        DrawText(g, medium, todays, table.TodaysBestDisplayName(), 270, 345);
        DrawTextRightAligned(g, medium, todays, std::to_string(table.TodaysBestScore()), 510, 345);
    } else {
        DrawTextCentred(g, medium, todays, "None Yet!", 390, 345);
    }
}
