#pragma once

#include "framework/graphics/Rect.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"
#include "game/board/AtomPainter.h"
#include "game/board/Board.h"
#include "game/board/BoardEffect.h"
#include "game/board/BoardHooks.h"
#include "game/board/MascotMonitor.h"
#include "game/board/RandomSource.h"
#include "game/board/VortexSwirl.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MoltrixApp;
class PlayFieldWidget;

namespace Kivo {
class ButtonWidget;
class Graphics;
} // namespace Kivo

// Ticks the ice colour stays on one swirl of the vortex.
constexpr int ICE_CYCLE_TICKS = 10;

// The ids of the board's three buttons.
enum class BoardButton { Menu = 0, Bomb = 1, Options = 2 };

// The game screen: the rules' Board on a full-screen widget. Ticks the rules in Update and draws
// them in Draw, around the grid the machine with its dials, meter, bomb panel and the mascot's
// monitor; turns the mouse into tooltips and information panels and keeps the effects, the vortex
// and the mascot that only the screen needs. The play field's input widget and the three buttons
// are added and removed with it.
class BoardWidget : public Kivo::Widget, public Kivo::ButtonListener, private BoardEffects {
public:
    explicit BoardWidget(MoltrixApp& app);
    ~BoardWidget() override;

    // A new game (or one about to be loaded); the play field takes the keyboard focus.
    void NewGame();
    // The level-complete screen closed with its continue choice.
    void NextLevel();
    // Whether the widget is one of the board's pieces (the play field's input and the buttons).
    [[nodiscard]] bool Owns(const Kivo::Widget* widget) const;
    // The pieces, in the order they lie above the board.
    [[nodiscard]] std::vector<Kivo::Widget*> Pieces() const;

    [[nodiscard]] Board& Rules() { return board; }
    [[nodiscard]] const Board& Rules() const { return board; }
    [[nodiscard]] PlayFieldWidget& FieldWidget() const { return *fieldWidget; }
    [[nodiscard]] MoltrixApp& App() const { return app; }
    [[nodiscard]] bool Paused() const;

    // One tick: the opened menu goes, then, unless the game is paused or the window inactive, the
    // board's steps in their order (the screen's own steps come back through the BoardEffects
    // hooks) and the play field's tick.
    void Update() override;
    // The layers from the back to the front.
    void Draw(Kivo::Graphics& g) override;
    void OnAttach(Kivo::WidgetManager* newManager) override;
    void OnDetach(Kivo::WidgetManager* oldManager) override;
    void OnMouseMove(int mx, int my) override;
    void OnMouseDown(int mx, int my, int clickCount) override;
    using Kivo::ButtonListener::OnButtonPressed;
    void OnButtonPressed(int id) override;
    void OnButtonClicked(int id) override;
    // A button pressed from the keyboard or a gamepad, as a click would; a disabled bomb does nothing.
    void PressButton(BoardButton id);
    // Off, every layer is drawn whole and every glow stretched anew: the reference frames that the
    // shortcuts' frames must equal pixel for pixel. On by default.
    void UseDrawShortcuts(bool on) {
        clipVortex = on;
        painter.keepGlows = on;
    }

    // Screen-only state.
    EffectList effects;   // in screen pixels, drawn over the machine frame
    Vortex vortex;        // drawn behind everything
    RandomSource flicker; // what drawing varies per frame, apart from the game's source; new each tick
    std::unique_ptr<MascotMonitor> mascot; // drawn into the monitor at the lower left
    std::string tooltipText;               // the mouse tooltip; empty for none
    Kivo::Point mouse;                     // the last mouse position over the board
    int atomTooltipAlpha = 0;              // the hovered atom's tooltip, rising by 3 to 255
    int etherTicks = 0;                    // ticks of ether; every third one lets particles drift in
    int iceCycleTimer = 0;                 // ticks until the ice colour moves to the next swirl
    uint32_t ticks = 0;                    // calls of Update, paused or not: the ticks a replay counts

    // The board's screen pieces: the buttons and the play field's input.
    std::unique_ptr<PlayFieldWidget> fieldWidget;
    std::unique_ptr<Kivo::ButtonWidget> menuButton;    // draws nothing: the board draws it
    std::unique_ptr<Kivo::ButtonWidget> optionsButton; // draws nothing: the board draws it
    std::unique_ptr<Kivo::ButtonWidget> bombButton;    // draws nothing: the bomb panel shows it

private:
    // The side and bomb buttons' hover and press states in one number, to see them change.
    [[nodiscard]] int ButtonLook() const;
    // The screen's steps of the board's tick, in its order.
    void RemoveOpenedMenu();
    void UpdateEffects() override;
    void UpdateVortex(bool iceActive) override;
    void UpdateMascot() override;
    void UpdateIce() override;
    void EndIce() override;
    void UpdateEther() override;
    void IgnoreMascotLines(bool ignore) override;
    [[nodiscard]] int IceCycleTimer() const override { return iceCycleTimer; }
    void RestoreIceCycleTimer(int ticks) override { iceCycleTimer = ticks; }

    // The layers of Draw, back to front. The vortex is drawn only within the opening of the rim.
    void DrawVortex(Kivo::Graphics& g);
    // The smallest rectangle of the board holding every pixel that the machine's rim, drawn over
    // everything before it, does not cover with an opaque one; the whole board without the rim.
    [[nodiscard]] Kivo::Rect RimOpening() const;
    void DrawField(Kivo::Graphics& g);
    void DrawMachine(Kivo::Graphics& g);
    void DrawBombPanel(Kivo::Graphics& g);
    void DrawMascotMonitor(Kivo::Graphics& g);
    void DrawMagnetArrows(Kivo::Graphics& g);
    void DrawGeigerNeedle(Kivo::Graphics& g);
    void DrawIceAndBonusWindow(Kivo::Graphics& g);
    void DrawBonusWindow(Kivo::Graphics& g);
    // Fusions and the timed powers, on the screen.
    void DrawBonusRuns(Kivo::Graphics& g);
    void DrawTornado(Kivo::Graphics& g, const Tornado& tornado);
    void DrawLevelBanner(Kivo::Graphics& g);
    void DrawLevelEnd(Kivo::Graphics& g);
    void DrawBombFlash(Kivo::Graphics& g);
    void DrawTooltipsAndPause(Kivo::Graphics& g);

    // The pieces of the field's layer, in play-field pixels.
    void DrawFloors(Kivo::Graphics& g);
    // The grid sparks, in play-field pixels.
    void DrawFieldParticles(Kivo::Graphics& g);
    void DrawSelectionMarker(Kivo::Graphics& g);
    // The keyboard's grid cursor, while it is in use.
    void DrawCursor(Kivo::Graphics& g);
    void DrawAtoms(Kivo::Graphics& g);
    void DrawRoute(Kivo::Graphics& g);
    void DrawDissolving(Kivo::Graphics& g);
    // The strands between the atoms of dissolving molecules, over the atoms.
    void DrawDissolvingLinks(Kivo::Graphics& g);
    void DrawUnsolvable(Kivo::Graphics& g);
    // Pixels every atom trembles by at the end of a game or of an unsolvable round; 0 otherwise.
    [[nodiscard]] int TrembleReach() const;
    // The pieces of the other layers, on the screen.
    void DrawEffects(Kivo::Graphics& g);
    void DrawMeter(Kivo::Graphics& g);
    void DrawScoreAndLevel(Kivo::Graphics& g);
    void DrawSideButtons(Kivo::Graphics& g);
    void DrawAtomTooltip(Kivo::Graphics& g);
    void DrawMouseTooltip(Kivo::Graphics& g);
    void DrawPause(Kivo::Graphics& g);
    // The screen tint as an image colour (white while it is off), and a colour under the tint.
    [[nodiscard]] Kivo::Color MachineTint() const;
    [[nodiscard]] Kivo::Color Tinted(Kivo::Color color) const;
    // Text centred on x at baseline y, first as a black shadow `shadow` pixels lower and right.
    void DrawShadowedText(Kivo::Graphics& g, const std::string& text, Kivo::Point at,
                          const Kivo::Color& color, int shadow);

    // The first tutorial hint due on the field that has not been opened in this game; -1 for none.
    [[nodiscard]] int DueHint(const PlayField& field) const;
    void TriggerHints(PlayField& field);
    // Opens the hint of the display part under a press at screen point `at`, if any.
    void OpenInformationPanel(Kivo::Point at);

    // What the rules ask of the visible side.
    void Trail(const Atom& atom) override;
    void Starburst(FieldPoint centre) override;
    void Spore(const Atom& atom) override;
    void MagnetTrail(const Atom& atom, int dx, int dy) override;
    void BiohazardBurst(const Atom& atom) override;
    void BombBlast(const Atom& atom) override;
    void FloatingScore(FieldPoint at, int points, AtomColor color) override;
    void Spreading(const Atom& from, const Atom& to) override;
    void SparkleLinks(const PlayField& field) override;
    void Mascot(MascotLine line) override;
    void MascotCombo(int combo) override;
    void TakeIntoVortex(Atom* atom) override;
    void FusionSpark(FieldPoint at, AtomColor color) override;
    void FusionBurst(FieldPoint centre) override;
    void FireBurn(const Atom& atom) override;
    void PowerFlash(const Atom& molecule) override;
    void LightningJump(FieldPoint from, FieldPoint to) override;
    void LightningSpark(FieldPoint at) override;
    void BoardPress(FieldPoint at) override;
    void FieldTicked(PlayField& field) override;

    bool clipVortex = true;               // the vortex only within the rim's opening
    std::optional<Kivo::Rect> rimOpening; // found at the first frame: the rim never changes
    bool pausedFrameDrawn = false;        // the paused game's frame has been asked for
    int pausedButtonLook = 0;             // ButtonLook when it was

    MoltrixApp& app;
    AtomPainter painter;
    Board board; // the rules; reaches the application as its GameHost
};
