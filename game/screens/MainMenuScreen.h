#pragma once

#include "framework/graphics/Color.h"
#include "framework/widgets/ButtonFocus.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"
#include "game/screens/MenuStage.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Kivo {
class ButtonWidget;
}

class Board;
class ImageRef;
class MoltrixApp;

// What the game-over screen shows of the game just ended.
struct FinalStatistics {
    int32_t score = 0;
    int32_t levelReached = 0;
    int32_t gameTime = 0; // hundredths of a second
    int32_t atomsCollected = 0;
    int32_t moleculesMade = 0;
    int32_t biggestCombo = 0;
    int32_t bonusMolecules = 0;
    int32_t bonusUpgrades = 0;

    // The counts the rules' board kept for its game.
    [[nodiscard]] static FinalStatistics Of(const Board& board);
};

// The screen's buttons; the ids are the values.
enum class MenuButton { Strategy, StrategyExpert, Action, ActionExpert, Continue, Quit, MainMenu, PlayAgain };
inline constexpr int MENU_BUTTON_COUNT = 8;

// The score rows' colours, 256 entries cycling through yellow, green and cyan, with `alpha`.
[[nodiscard]] std::array<Kivo::Color, 256> ScoreColourCycle(int alpha);

// The full-screen widget between games. As the main menu it offers STRATEGY and ACTION (each also
// as expert), CONTINUE SAVED GAME when a saved game existed as it opened, and QUIT TO DESKTOP. As the
// game-over screen it shows the game's statistics, the rank they earn, the game type's high scores
// and today's best, offers MAIN MENU (the screen turns into the main menu) and PLAY AGAIN, and asks
// the high-score table about the score 100 ticks after it opened. Doors close over what was on screen,
// a panel drops in and its contents fade in; a chosen game makes the panel rise and the doors open
// onto the new board, which removes the screen.
class MainMenuScreen : public Kivo::Widget, public Kivo::ButtonListener {
public:
    // Plays the menu's or the game-over music and sets the application's menuDoorsOpen to false.
    // `statistics` are shown in game-over mode only. Pictures that are missing are not drawn.
    MainMenuScreen(MoltrixApp& app, bool gameOver, const FinalStatistics& statistics = {});
    // Stops the menu music.
    ~MainMenuScreen() override;

    // Takes the keyboard focus: Tab and Enter work the buttons shown (ButtonFocus) once the doors
    // have closed.
    void OnAttach(Kivo::WidgetManager* newManager) override;
    void OnDetach(Kivo::WidgetManager* oldManager) override;
    bool WantsFocus() override { return true; }
    void OnKeyDown(int key) override;
    void Update() override;
    void Draw(Kivo::Graphics& g) override;
    using ButtonListener::OnButtonPressed;
    void OnButtonPressed(int id) override;
    void OnButtonClicked(int id) override;

    // The button, or none (CONTINUE SAVED GAME without a saved game).
    [[nodiscard]] Kivo::ButtonWidget* Button(MenuButton which) const;

    MoltrixApp& app;
    bool gameOver;                  // the game-over screen rather than the main menu
    MenuStage stage;                // the doors and the panel
    bool leaving = false;           // a game was chosen: the panel rises and the doors open
    bool switchingToMenu = false;   // the game-over panel falls away to come back as the main menu
    bool saveExists;                // a saved game could be continued when the screen opened
    FinalStatistics statistics;     // game-over mode
    int rank = 0;                   // 0..RANK_COUNT - 1, earned by the final score
    float colourPhase = 0;          // 0..256, where the score rows start in the colour cycle
    int32_t highScoreCountdown = 0; // ticks to the high-score check; 0 once done or in the main menu
    int finishedGameType;           // the type of the game that ended: its table is shown and asked

private:
    // What a drawing shows; the screen repaints when it changes.
    struct Look {
        int32_t doorOffset = -1;
        int32_t panelOffset = 0;
        int32_t alpha = 0;
        bool gameOver = false;
        int colourIndex = 0;
        unsigned hovered = 0; // one bit per button under the mouse
        unsigned marked = 0;  // one bit per button with the keyboard's mark
        bool operator==(const Look&) const = default;
    };

    void CreateButtons();
    void ShowButtonsOf(bool gameOverMode);
    void HideButtons();
    void StartLeaving(bool continueSavedGame);
    void StartSwitchToMenu();
    void FinishSwitchToMenu();
    void AdvanceColourPhase();
    void CountDownToHighScoreCheck();
    void CheckHighScore();
    void React(const MenuStage::Moments& moments);
    void RepaintIfChanged();
    [[nodiscard]] Look CurrentLook() const;
    [[nodiscard]] bool Hovered(MenuButton which) const;

    void DrawDoorsAndPanel(Kivo::Graphics& g) const;
    void DrawMainMenu(Kivo::Graphics& g) const;
    void DrawGameTypeBlock(Kivo::Graphics& g, int block) const;
    void DrawContinueBlock(Kivo::Graphics& g) const;
    void DrawButtonFace(Kivo::Graphics& g, MenuButton which, const std::string& label) const;
    void DrawGameOver(Kivo::Graphics& g);
    void DrawStatistics(Kivo::Graphics& g) const;
    void DrawRank(Kivo::Graphics& g);
    void DrawHighScores(Kivo::Graphics& g) const;

    std::array<std::unique_ptr<Kivo::ButtonWidget>, MENU_BUTTON_COUNT> buttons;
    Kivo::ButtonFocus keys;
    ImageRef* doors = nullptr; // the doors' picture; the two refs below are cut from it
    ImageRef* leftDoor = nullptr;
    ImageRef* rightDoor = nullptr;
    ImageRef* panel = nullptr;
    Look shown; // what was last asked to be drawn
};
