/*
 * Runs the board screen: it advances the game rules once per tick and gives their requests for
 * effects, vortex, mascot and ice a visible form. Update drives the board, and the board calls
 * back into this widget through the effects interface set in the constructor, so the picture moves
 * in the order the rules choose. Mouse input goes the other way, to the play field, to a tooltip
 * or to an information panel. The play field and the three buttons are separate widgets owned
 * here, and they join and leave the widget manager together with the board.
 */
#include "game/board/BoardWidget.h"

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/MoltrixApp.h"
#include "game/board/BoardLayout.h"
#include "game/board/Hints.h"
#include "game/board/PlayFieldWidget.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint32_t FLICKER_SEED = 1;

std::unique_ptr<Kivo::ButtonWidget> MakeButton(BoardButton id, Kivo::ButtonListener* listener,
                                               const Kivo::Rect& bounds) {
    auto button = std::make_unique<Kivo::ButtonWidget>(static_cast<int>(id), listener);
    button->SetBoundsRect(bounds);
    // The button only takes input; its look is drawn by the board widget, which is why Update
    // watches its hover and pressed state.
    button->drawsNothing = true;
    return button;
}

} // namespace

BoardWidget::BoardWidget(MoltrixApp& app)
    : vortex(app), flicker(FLICKER_SEED), mascot(std::make_unique<MascotMonitor>(app, app.images)),
      fieldWidget(std::make_unique<PlayFieldWidget>(*this)),
      menuButton(MakeButton(BoardButton::Menu, this, MENU_BUTTON_BOUNDS)),
      optionsButton(MakeButton(BoardButton::Options, this, OPTIONS_BUTTON_BOUNDS)),
      bombButton(MakeButton(BoardButton::Bomb, this, BOMB_BUTTON_BOUNDS)), app(app), painter(app),
      board(app) {
    // Set in the body, when all members are built, because the board's requests are passed on to
    // the mascot, the vortex and the effect list.
    board.SetEffects(this);
    bombButton->SetDisabled(true);
}

BoardWidget::~BoardWidget() {
    // The board member outlives this body, so it must let go of the widget before the widget's
    // other members are destroyed.
    board.SetEffects(nullptr);
}

void BoardWidget::NewGame() {
    board.NewGame();
    // A game can start before the widget is attached; there is no manager to give the focus then.
    if (manager != nullptr) {
        manager->SetFocus(fieldWidget.get());
    }
}

bool BoardWidget::Paused() const {
    return board.Paused();
}

void BoardWidget::NextLevel() {
    app.RecordAction(ReplayAction::NextLevel);
    board.NextLevel();
}

std::vector<Kivo::Widget*> BoardWidget::Pieces() const {
    return {fieldWidget.get(), menuButton.get(), optionsButton.get(), bombButton.get()};
}

// Compares addresses only, so a null or foreign pointer simply gives false.
bool BoardWidget::Owns(const Kivo::Widget* widget) const {
    const std::vector<Kivo::Widget*> pieces = Pieces();
    return std::find(pieces.begin(), pieces.end(), widget) != pieces.end();
}

void BoardWidget::OnAttach(Kivo::WidgetManager* newManager) {
    Widget::OnAttach(newManager);
    for (Kivo::Widget* child : Pieces()) {
        newManager->AddWidget(child);
    }
}

void BoardWidget::OnDetach(Kivo::WidgetManager* oldManager) {
    for (Kivo::Widget* child : Pieces()) {
        oldManager->RemoveWidget(child);
    }
    Widget::OnDetach(oldManager);
}

// Update.

void BoardWidget::Update() {
    app.BoardTickBegins();
    ++ticks;
    // What drawing varies follows the tick, not how many frames were drawn: a replay draws the
    // frames the game drew.
    flicker.SeedMixed(FLICKER_SEED + ticks);
    Widget::Update();
    RemoveOpenedMenu();
    // A paused game shows the same frame: it is drawn once more when the pause begins (a real-time
    // grid hides its atoms then) and again only when a side button it draws changes its look.
    const bool paused = Paused();
    const int look = ButtonLook();
    if (!paused || !pausedFrameDrawn || look != pausedButtonLook) {
        MarkDirty();
    }
    // A running tick clears the flag, so each new pause gets one fresh frame: its first tick marks
    // dirty and the following ones do not.
    pausedFrameDrawn = paused;
    pausedButtonLook = look;
    if (paused) {
        return;
    }
    board.Tick();
    // Read after the tick, so a bomb that became ready or was used in it changes the button at
    // once. While paused the button keeps its state.
    bombButton->SetDisabled(!board.BombReady());
    // The tooltip fades in over 85 ticks (85 * 3 = 255) and vanishes at once when no atom is
    // hovered.
    atomTooltipAlpha = board.Field().hover.atom != nullptr ? std::min(255, atomTooltipAlpha + 3) : 0;
}

// Packs the buttons into base-4 digits, menu highest, with 1 for hovered and 2 for pressed.
// Options hovered and pressed alone gives 3 * 4 = 12, so different looks never share a number.
int BoardWidget::ButtonLook() const {
    int look = 0;
    for (const Kivo::ButtonWidget* button : {menuButton.get(), optionsButton.get(), bombButton.get()}) {
        look = look * 4 + (button->isOver ? 1 : 0) + (button->isDown ? 2 : 0);
    }
    return look;
}

void BoardWidget::RemoveOpenedMenu() {
    if (app.menuDoorsOpen && app.menuScreen != nullptr) {
        app.RemoveMainMenu();
    }
}

void BoardWidget::UpdateEffects() {
    for (size_t i = 0; i < effects.size(); ++i) {
        // An effect may add effects while it moves; those move from the next tick on.
        if (!effects[i]->Update()) {
            // The slot is looked up again by index because an effect added during Update can
            // reallocate the vector. An ended effect leaves a null here, so the remaining indexes
            // hold until the nulls are erased after the loop.
            effects[i].reset();
        }
    }
    std::erase(effects, nullptr);
}

void BoardWidget::UpdateMascot() {
    mascot->Update();
}

void BoardWidget::IgnoreMascotLines(bool ignore) {
    mascot->IgnoreLines(ignore);
}

// The ice colour walks outwards through the swirls of the funnel, one every ICE_CYCLE_TICKS.
void BoardWidget::UpdateIce() {
    // A missing cursor skips the wait, so the first swirl is coloured in the first tick of ice.
    if (--iceCycleTimer >= 0 && vortex.iceCursor != nullptr) {
        return;
    }
    iceCycleTimer = ICE_CYCLE_TICKS;
    const auto& swirls = vortex.swirls;
    auto at = std::find_if(swirls.begin(), swirls.end(),
                           [this](const auto& s) { return s.get() == vortex.iceCursor; });
    if (at != swirls.end()) {
        ++at;
    }
    // Past the last swirl, or when the cursor's swirl is no longer in the list, the walk starts
    // again at the front; an empty funnel leaves no cursor.
    vortex.iceCursor = at != swirls.end() ? at->get() : swirls.empty() ? nullptr : swirls.front().get();
}

void BoardWidget::EndIce() {
    vortex.iceCursor = nullptr;
    iceCycleTimer = 0;
}

// Input.

void BoardWidget::OnMouseMove(int mx, int my) {
    fieldWidget->NoteMouse({mx + x, my + y});
    if (!fieldWidget->CursorShown()) {
        const FieldPoint at = ScreenToField({mx, my});
        board.Field().OnMouseMove(at.x, at.y);
    }
    mouse = {mx, my};
    tooltipText.clear();
    MarkDirty();
    const PlayField& field = board.Field();
    // The geiger region lies across the meter region, so it is tested first: (380, 20) is in both
    // and shows the combo name.
    if (InRegion(GEIGER_REGION, mouse)) {
        tooltipText = ComboName(field.combo);
    } else if (InRegion(METER_REGION, mouse) && !board.RealTime() && !field.radiationRound) {
        char text[64];
        std::snprintf(text, sizeof text, "Molecules Created: %d out of %d",
                      static_cast<int>(board.progress.value), static_cast<int>(board.progress.capacity + 1));
        tooltipText = text;
    }
}

void BoardWidget::OnMouseDown(int mx, int my, int /*clickCount*/) {
    OpenInformationPanel({mx, my});
}

void BoardWidget::BoardPress(FieldPoint at) {
    // The geiger region reaches down to y 55 but the field starts at y 40, so some panel presses
    // land on the field first. Field (200, 10) becomes screen (365, 50), which opens the geiger
    // panel.
    OpenInformationPanel(FieldToScreen(at));
}

void BoardWidget::OpenInformationPanel(Kivo::Point at) {
    if (InRegion(MASCOT_MONITOR_REGION, at)) {
        app.ShowHint(HINT_BIOGRAPHY);
    } else if (InRegion(BOMB_BAR_LEFT_REGION, at) || InRegion(BOMB_BAR_RIGHT_REGION, at)) {
        app.ShowHint(bombButton->isDisabled ? HINT_BOMB_NOT_READY_INFO : HINT_BOMB_READY_INFO);
    } else if (InRegion(GEIGER_REGION, at)) {
        app.ShowHint(HINT_GEIGER_INFO);
    } else if (InRegion(METER_REGION, at)) {
        app.ShowHint(board.RealTime() ? HINT_METER_ACTION_INFO : HINT_METER_STRATEGY_INFO);
    }
}

void BoardWidget::OnButtonPressed(int /*id*/) {
    app.PlaySound(Sound::CapClick);
}

// Gives the same sound and action as a mouse click. The disabled bomb is refused here because the
// two handlers do not check for it.
void BoardWidget::PressButton(BoardButton id) {
    if (id == BoardButton::Bomb && bombButton->isDisabled) {
        return;
    }
    OnButtonPressed(static_cast<int>(id));
    OnButtonClicked(static_cast<int>(id));
}

void BoardWidget::OnButtonClicked(int id) {
    switch (static_cast<BoardButton>(id)) {
    case BoardButton::Menu:
        app.ShowConfirmQuit();
        break;
    case BoardButton::Options:
        app.ShowOptions();
        break;
    case BoardButton::Bomb:
        board.FireBomb();
        break;
    }
}

// What the rules ask of the mascot and the hints.

void BoardWidget::Mascot(MascotLine line) {
    mascot->Say(line);
}

void BoardWidget::MascotCombo(int combo) {
    mascot->OnCombo(combo);
}
