/*
 * Asks whether to quit the game and carries the answer out in two stages. A click records the
 * choice, saving at once if asked, and closes the dialog; the destructor then opens the next
 * screen according to `quitRequested` and `saveError`. The constructor's `DialogOpened` is paired
 * with the destructor's `DialogClosed`, so the two calls must stay balanced.
 */
#include "game/screens/ConfirmQuitDialog.h"

#include "framework/fonts/Font.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/app/MoltrixApp.h"
#include "game/board/BoardWidget.h"
#include "game/screens/SaveFailedDialog.h"
#include "game/screens/ScreenText.h"

namespace {

constexpr int TITLE_Y = 155;
constexpr int QUESTION_Y = 180;
const Kivo::Color TITLE_COLOR(0, 255, 0, 255);
const Kivo::Color QUESTION_COLOR(0, 255, 0, 175);
const Kivo::Color GREEN_FACE(0, 255, 0);
const Kivo::Color RETURN_FACE(255, 255, 100);

const char* const SAVE_NOTE[] = {"(Your game in progress", "can be saved so that you",
                                 "can continue next time)"};

} // namespace

ConfirmQuitDialog::ConfirmQuitDialog(MoltrixApp& owner) : MonitorDialog(owner, false) {
    saveAndQuit = AddButton(int(Choice::SaveAndQuit), "YES, SAVE AND QUIT", {90, 270, 232, 27});
    quit = AddButton(int(Choice::Quit), "QUIT, BUT DON'T SAVE", {90, 300, 232, 27});
    back = AddButton(int(Choice::Return), "NO! RETURN TO GAME!", {96, 340, 220, 27});
    app.DialogOpened();
}

ConfirmQuitDialog::~ConfirmQuitDialog() {
    app.DialogClosed();
    if (app.confirmQuit == this) {
        app.confirmQuit = nullptr;
    }
    // RETURN leaves `quitRequested` false, so the game simply goes on; once the app is shut down,
    // no further screen is opened on it.
    if (!quitRequested || app.isShutDown) {
        return;
    }
    if (saveError.empty()) {
        app.ShowMainMenu(false);
    } else {
        app.ShowSaveFailed(saveError);
    }
}

void ConfirmQuitDialog::OnButtonClicked(int id) {
    // A second click while the dialog slides away must not save again or change the choice.
    if (Closing()) {
        return;
    }
    switch (Choice(id)) {
    case Choice::SaveAndQuit: {
        Close();
        quitRequested = true;
        const Kivo::FileResult saved = app.SaveGame();
        if (!saved) {
            // Kept for the destructor, which shows it instead of opening the menu directly.
            saveError = saved.error;
        }
        break;
    }
    case Choice::Quit:
        Close();
        quitRequested = true;
        break;
    case Choice::Return:
        Close();
        break;
    }
}

void ConfirmQuitDialog::Draw(Kivo::Graphics& g) {
    MonitorDialog::Draw(g);
    DrawQuestion(g);
    DrawButtons(g);
}

void ConfirmQuitDialog::DrawQuestion(Kivo::Graphics& g) const {
    DrawTextCentred(g, MonitorFont(), TITLE_COLOR, "CONFIRM QUIT", TextCentre(), TITLE_Y);
    const int lineHeight = MonitorFont() != nullptr ? MonitorFont()->GetHeight() : 0;
    DrawTextCentred(g, MonitorFont(), QUESTION_COLOR, "Are you sure you want", TextCentre(), QUESTION_Y);
    DrawTextCentred(g, MonitorFont(), QUESTION_COLOR, "to quit this game?", TextCentre(),
                    QUESTION_Y + lineHeight);
    // A finished game, or none, has nothing to continue, so the note about saving is left out.
    const bool inProgress = app.board != nullptr && !app.board->Rules().Field().gameOver;
    if (!inProgress) {
        return;
    }
    const int smallHeight = SmallFont() != nullptr ? SmallFont()->GetHeight() : 0;
    // The note starts below the two question lines: with a font 15 high, at 180 + 30 = 210.
    int lineY = QUESTION_Y + 2 * lineHeight;
    for (const char* line : SAVE_NOTE) {
        DrawTextCentred(g, SmallFont(), QUESTION_COLOR, line, TextCentre(), lineY);
        lineY += smallHeight;
    }
}

void ConfirmQuitDialog::DrawButtons(Kivo::Graphics& g) const {
    DrawButtonFace(g, *saveAndQuit, GREEN_FACE);
    DrawButtonFace(g, *quit, GREEN_FACE);
    DrawButtonFace(g, *back, RETURN_FACE);
}
