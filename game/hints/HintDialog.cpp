/*
 * Carries one tip from its making to its removal. The constructor picks the table row and the
 * panel's place and joins the widget manager; OnAttach then takes the modal role and the keyboard,
 * remembering whom it displaced. Keys and buttons merely set closeRequested, so the widget is not
 * removed in the middle of its own input event; the next Update acts on it through CloseNow. Each
 * Update also advances fade, from which the drawing methods take the alpha of all they paint,
 * layer over layer: panel, buttons, text, pointers.
 */
#include "game/hints/HintDialog.h"

#include "framework/fonts/ImageFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameSound.h"
#include "game/app/ImagePool.h"
#include "game/app/MoltrixApp.h"
#include "game/board/BoardLayout.h"
#include "game/board/BoardWidget.h"
#include "game/board/PlayField.h"
#include "game/board/PlayFieldWidget.h"
#include "game/hints/HintTable.h"
#include "game/screens/ScreenText.h"

#include <algorithm>
#include <string>

namespace {

// At 8 a tick the fade stands at 248 after 31 ticks and is capped at 255 on the 32nd.
constexpr int FADE_STEP = 8;
constexpr int KEY_ENTER = 13;
constexpr int KEY_ESCAPE = 27;
constexpr double BACKDROP_SHARE = 0.75;
constexpr double FRAME_SHARE = 0.78;
constexpr int TEXT_LEFT = 14;      // of the title and the lines, from the panel's left
constexpr int TITLE_BASELINE = 23; // from the panel's top

// The loader keeps the pointer strip's cels in the order 0, 2, 4, 3, 1; this finds a strip cel.
constexpr int POINTER_SLOT_OF_CEL[] = {0, 4, 1, 3, 2};

// Serves both as the button's hit area and as the strip painted for it, so the two cannot drift
// apart. For the panel {30, 60, 320, 155} it gives {265, 185, 70, 15}.
Kivo::Rect ContinueRect(const Kivo::Rect& p) {
    return {p.x + p.width - 85, p.y + p.height - 30, 70, 15};
}

Kivo::Rect CheckBoxRect(const Kivo::Rect& p) {
    return {p.x + 12, p.y + p.height - 31, 19, 19};
}

std::unique_ptr<Kivo::ButtonWidget> MakeButton(HintDialog::HintButton id, Kivo::ButtonListener* listener,
                                               const Kivo::Rect& bounds) {
    auto button = std::make_unique<Kivo::ButtonWidget>(int(id), listener);
    // DrawButtons paints the buttons so that they fade with the panel; the widget supplies the hit
    // area and the over and down states.
    button->drawsNothing = true;
    button->showsHandCursor = true;
    button->SetBounds(bounds.x, bounds.y, bounds.width, bounds.height);
    return button;
}

} // namespace

HintDialog* HintDialog::Open(MoltrixApp& app, PlayField& field, int hintId) {
    // The widget manager and then the deferred deletion own it.
    return std::make_unique<HintDialog>(app, field, hintId).release();
}

HintDialog::HintDialog(MoltrixApp& owner, PlayField& playField, int id)
    : app(owner), field(playField), hintId(std::clamp(id, 0, HINT_COUNT - 1)), entry(HintFor(hintId)),
      hasCheckBox(entry.hasCheckBox) {
    // Paired with DialogClosed in the destructor, so the pair spans the object's life and not just
    // its time in the manager.
    app.DialogOpened();
    hasTransparency = true;
    // Everything it draws is translucent: each repaint goes over the board again.
    hasAlpha = true;
    Widget::SetBounds(0, 0, 640, 480);
    // Marked as soon as the tip is made, even if OnAttach then decides to close it. The lasting
    // record, gameHints, is separate and written in the destructor.
    field.hintShown[size_t(hintId)] = 1;
    if (entry.nearMolecule) {
        const Kivo::Point at = FieldToScreen(field.bonusHints.at);
        panel = MoleculeHintPanel(at.x, at.y);
    } else {
        panel = entry.panel;
    }
    continueButton = MakeButton(HintButton::Continue, this, ContinueRect(panel));
    checkButton = MakeButton(HintButton::CheckBox, this, CheckBoxRect(panel));
    checkButton->SetVisible(hasCheckBox);
    // Comes last because OnAttach hands both buttons to the manager, so they must exist by then
    // with their bounds set.
    app.widgetManager->AddWidget(this);
}

HintDialog::~HintDialog() {
    app.DialogClosed();
    // A dialog the tip opened over keeps the keyboard.
    if (app.board != nullptr && app.widgetManager != nullptr && app.widgetManager->modalWidget == nullptr) {
        app.widgetManager->SetFocus(&app.board->FieldWidget());
    }
    if (dontShowAgain) {
        app.gameHints[size_t(hintId)] = 1;
    }
}

void HintDialog::OnAttach(Kivo::WidgetManager* newManager) {
    // Just flags the close and lets the attaching finish, so that CloseNow and OnDetach find the
    // buttons and the modal state they undo.
    if (app.Playback() == nullptr && (app.gameHints[size_t(hintId)] == 1 || app.disableHints)) {
        closeRequested = true;
    }
    Widget::OnAttach(newManager);
    newManager->AddWidget(continueButton.get());
    newManager->AddWidget(checkButton.get());
    // The dialog covers the whole screen, so it is raised first and the buttons after it; the
    // other way round it would lie over them.
    newManager->BringToFront(this);
    newManager->BringToFront(continueButton.get());
    newManager->BringToFront(checkButton.get());
    // Must be read before SetModalWidget replaces it, since CloseNow gives the modal role back to
    // this widget.
    modalBelow = newManager->modalWidget;
    newManager->SetModalWidget(this);
    newManager->SetFocus(this);
}

void HintDialog::OnDetach(Kivo::WidgetManager* oldManager) {
    Widget::OnDetach(oldManager);
    oldManager->RemoveWidget(continueButton.get());
    oldManager->RemoveWidget(checkButton.get());
    // Deletion has to wait: CloseNow is still running when RemoveWidget brings control here, and
    // it reads modalBelow afterwards.
    app.DeleteWidgetLater(this);
}

void HintDialog::Update() {
    fade = std::min(fade + FADE_STEP, 255);
    // Look starts with a fade of -1, so the first tick always repaints. Once fade rests at 255,
    // just a change of hover, press or tick does.
    const Look now{fade, continueButton->isOver, continueButton->isDown, checkButton->isOver, dontShowAgain};
    if (!(now == shown)) {
        shown = now;
        MarkDirty();
    }
    // Leaving the game for a menu takes the tip with it.
    if (closeRequested || app.menuScreen != nullptr) {
        CloseNow();
    }
}

void HintDialog::CloseNow() {
    closeRequested = false;
    if (manager != nullptr) {
        // A dialog that does not pause the game (the level-complete screen) may lie beneath: it
        // holds the input again.
        Kivo::WidgetManager* owner = manager;
        // modalBelow is a plain pointer and its widget may have left the manager meanwhile, so it
        // gets the input back only if the manager still holds it.
        const bool below = modalBelow != nullptr && owner->HasWidget(modalBelow);
        owner->SetModalWidget(below ? modalBelow : nullptr);
        owner->RemoveWidget(this);
        if (below) {
            owner->SetFocus(modalBelow);
        }
    }
}

void HintDialog::OnKeyDown(int key) {
    if (key == KEY_ENTER || key == KEY_ESCAPE) {
        closeRequested = true;
    }
}

void HintDialog::OnButtonPressed(int id) {
    if (app.capClick != nullptr) {
        app.capClick->Play();
    }
    if (HintButton(id) == HintButton::CheckBox) {
        dontShowAgain = !dontShowAgain;
    }
}

void HintDialog::OnButtonClicked(int id) {
    if (HintButton(id) == HintButton::Continue) {
        closeRequested = true;
    }
}

Kivo::Color HintDialog::Faded(int r, int gr, int b, double share) const {
    // The product is cut to a whole number: at full fade a share of 0.78 gives 198.
    return Kivo::Color(r, gr, b, int(fade * share));
}

void HintDialog::Draw(Kivo::Graphics& g) {
    DrawPanel(g);
    DrawButtons(g);
    DrawText(g);
    DrawPointers(g);
}

void HintDialog::DrawPanel(Kivo::Graphics& g) const {
    const int x0 = panel.x;
    const int y0 = panel.y;
    const int w = panel.width;
    const int h = panel.height;
    g.SetColor(Faded(0, 0, 0, BACKDROP_SHARE));
    g.FillRect(panel);
    g.SetColor(Faded(0, 255, 0, FRAME_SHARE));
    g.FillRect(x0 + 2, y0 + 2, w - 4, 8);
    g.FillRect(x0 + 2, y0 + h - 10, w - 4, 8);
    // The side bars start below the top bar and end above the bottom one. The colour is
    // translucent, so overlapping corners would be blended twice and stand out.
    g.FillRect(x0 + 2, y0 + 10, 8, h - 20);
    g.FillRect(x0 + w - 10, y0 + 10, 8, h - 20);
    g.SetColor(Faded(0, 150, 0, FRAME_SHARE));
    g.FillRect(x0 + 12, y0 + 12, w - 24, 17);
}

void HintDialog::DrawButtons(Kivo::Graphics& g) const {
    const bool continueLit = continueButton->isOver && !continueButton->isDown;
    g.SetColor(continueLit ? Faded(150, 150, 0, FRAME_SHARE) : Faded(0, 150, 0, FRAME_SHARE));
    g.FillRect(ContinueRect(panel));
    if (hasCheckBox) {
        g.SetColor(checkButton->isOver ? Faded(200, 200, 0, FRAME_SHARE) : Faded(0, 200, 0, FRAME_SHARE));
        g.FillRect(CheckBoxRect(panel));
        if (dontShowAgain) {
            g.SetColor(Faded(255, 255, 100, 1.0));
            // The tick is the box inset by 4 pixels on each side: 19 - 8 = 11.
            g.FillRect(panel.x + 16, panel.y + panel.height - 27, 11, 11);
        }
    }
    Kivo::Font* font = app.fonts.levelFont.get();
    ::DrawText(g, font, Faded(255, 255, 255, 1.0), "Continue", panel.x + panel.width - 82,
               panel.y + panel.height - 20);
    if (hasCheckBox && app.images.cancelTip != nullptr) {
        g.SetColorizeImages(true);
        g.SetColor(Faded(0, 255, 0, 1.0));
        app.images.cancelTip->Draw(g, panel.x + 34, panel.y + panel.height - 29);
        g.SetColorizeImages(false);
    }
}

void HintDialog::DrawText(Kivo::Graphics& g) const {
    Kivo::Font* font = app.fonts.levelFont.get();
    const int left = panel.x + TEXT_LEFT;
    ::DrawText(g, font, Faded(255, 255, 255, 1.0), entry.title, left, panel.y + TITLE_BASELINE);
    for (const HintLine& line : entry.lines) {
        const int baseline = panel.y + line.offset;
        ::DrawText(g, font, Faded(255, 255, 0, 1.0), line.text, left, baseline);
        if (line.highlight == nullptr) {
            continue;
        }
        const std::string text = line.text;
        // The highlight is painted in white over the yellow line, at the width of the text before
        // its first occurrence. For "red button" in "Click on the big red button to" that is the
        // width of the first 17 characters.
        const size_t at = text.find(line.highlight);
        if (at != std::string::npos) {
            ::DrawText(g, font, Faded(255, 255, 255, 1.0), line.highlight,
                       left + TextWidth(font, text.substr(0, at)), baseline);
        }
    }
}

void HintDialog::DrawPointers(Kivo::Graphics& g) const {
    if (entry.nearMolecule) {
        // Worked out anew at each drawing, whereas the panel was placed once in the constructor;
        // they match as long as the molecule's position stays the same.
        const Kivo::Point at = FieldToScreen(field.bonusHints.at);
        DrawPointer(g, MoleculeHintPointer(at.x, at.y));
        return;
    }
    for (const HintPointer& pointer : entry.pointers) {
        DrawPointer(g, pointer);
    }
}

void HintDialog::DrawPointer(Kivo::Graphics& g, const HintPointer& pointer) const {
    // The table names pointers by strip cel, the loader's array by slot: cel 1, the cross, is
    // found in slot 4.
    ImageRef* cel = app.images.tipGraphicsCels[size_t(POINTER_SLOT_OF_CEL[pointer.cel])];
    if (cel == nullptr) {
        return;
    }
    g.SetColorizeImages(true);
    g.SetColor(Faded(0, 0, 0, 1.0));
    cel->Draw(g, pointer.shadow.x, pointer.shadow.y);
    g.SetColor(Kivo::Color(pointer.color.red, pointer.color.green, pointer.color.blue, fade));
    cel->Draw(g, pointer.at.x, pointer.at.y);
    g.SetColorizeImages(false);
}
