#pragma once

#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"
#include "game/screens/MenuStage.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace Kivo {
class ButtonWidget;
class Font;
} // namespace Kivo

class HighScoreTable;
class ImageRef;
class MoltrixApp;

// "ATOMIC HIGH SCORES" above everything: the doors close, the panel drops in with both game types'
// five best and today's best, and RETURN TO GAME takes it away again, the doors opening onto what
// was below; then the screen removes itself and is deleted after the frame. Names show with every
// byte the fonts cannot draw as '?'. It takes the keyboard while shown, so that the keys never
// reach the dialog hidden beneath, and gives it back to where it was when it goes. Beside RETURN
// TO GAME it offers the kept replays (the last game, the best of each type) that exist; one that
// cannot be played is refused with the reason on the panel.
class HighScoreScreen : public Kivo::Widget, public Kivo::ButtonListener {
public:
    static constexpr int RETURN_ID = 0;
    // The replays offered: the last game, the best strategy game, the best action game.
    static constexpr int WATCH_LAST_ID = 1;
    static constexpr int WATCH_BEST_STRATEGY_ID = 2;
    static constexpr int WATCH_BEST_ACTION_ID = 3;
    static constexpr int WATCH_COUNT = 3;
    static constexpr int32_t CLOSED_DELAY = 15; // ticks between the doors closing and the panel dropping

    explicit HighScoreScreen(MoltrixApp& app);
    ~HighScoreScreen() override;

    void OnAttach(Kivo::WidgetManager* newManager) override;
    void OnDetach(Kivo::WidgetManager* oldManager) override;
    bool WantsFocus() override { return true; }
    // Enter or Escape (a controller's A or B) chooses RETURN TO GAME once it is shown.
    void OnKeyDown(int key) override;
    void Update() override;
    void Draw(Kivo::Graphics& g) override;
    using ButtonListener::OnButtonPressed;
    void OnButtonPressed(int id) override;
    void OnButtonClicked(int id) override;

    MoltrixApp& app;
    MenuStage stage;       // the doors and the panel
    bool leaving = false;  // RETURN TO GAME was chosen
    float colourPhase = 0; // 0..256, where the score rows start in the colour cycle
    std::unique_ptr<Kivo::ButtonWidget> returnButton; // shown once the panel has landed
    // With it, each for a replay file that exists (by WATCH_LAST_ID - 1, ...).
    std::array<std::unique_ptr<Kivo::ButtonWidget>, WATCH_COUNT> watchButtons;
    std::array<std::filesystem::path, WATCH_COUNT> watchFiles;
    std::array<bool, WATCH_COUNT> watchOffered{};
    std::string refusal;                   // why the replay chosen last could not be played; empty for none
    Kivo::Widget* previousFocus = nullptr; // had the keyboard before; may be gone since

private:
    // What a drawing shows; the screen repaints when it changes.
    struct Look {
        int32_t doorOffset = -1;
        int32_t panelOffset = 0;
        int32_t alpha = 0;
        int colourIndex = 0;
        bool returnHovered = false;
        int watchHovered = 0; // one bit per watch button
        bool refused = false;
        bool operator==(const Look&) const = default;
    };

    void React(const MenuStage::Moments& moments);
    void DrawDoorsAndPanel(Kivo::Graphics& g) const;
    void DrawReturnFace(Kivo::Graphics& g, int dy) const;
    // A button's face in the style of RETURN TO GAME, its label in `font`.
    void DrawButtonFace(Kivo::Graphics& g, const Kivo::ButtonWidget& button, Kivo::Font* font,
                        const char* label, int dy) const;
    void DrawWatchFaces(Kivo::Graphics& g, int dy) const;
    // Shows or hides every button the landed panel offers.
    void ShowButtons(bool shown);
    void DrawHeadings(Kivo::Graphics& g, int dy) const;
    // One game type's table: names from nameX, scores right-aligned at scoreRight, today's best
    // below, or "None Yet!" centred on centreX.
    void DrawTable(Kivo::Graphics& g, const HighScoreTable& table, int nameX, int scoreRight, int centreX,
                   int dy) const;

    ImageRef* doors = nullptr; // the doors' picture; the two refs below are cut from it
    ImageRef* leftDoor = nullptr;
    ImageRef* rightDoor = nullptr;
    ImageRef* panel = nullptr;
    Look shown; // what was last asked to be drawn
};
