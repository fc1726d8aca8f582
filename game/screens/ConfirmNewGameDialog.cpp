/*
 * Asks over the board whether the running game should end. The button ids are the `Choice` values,
 * so a click casts straight back to the answer: YES asks the app to end the game, and both answers
 * close the dialog. The app's pointer to the dialog is cleared when it is destroyed.
 */
#include "game/screens/ConfirmNewGameDialog.h"

#include "framework/fonts/Font.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/app/MoltrixApp.h"
#include "game/screens/ScreenText.h"

namespace {

constexpr int TITLE_Y = 205;
constexpr int QUESTION_Y = 240;
constexpr int SECOND_LINE_Y = 237; // plus the font's height
const Kivo::Color TITLE_COLOR(0, 255, 0, 255);
const Kivo::Color QUESTION_COLOR(0, 255, 0, 175);
const Kivo::Color FACE(0, 255, 0);

} // namespace

ConfirmNewGameDialog::ConfirmNewGameDialog(MoltrixApp& owner) : MonitorDialog(owner, false) {
    yes = AddButton(int(Choice::Yes), "YES", {115, 310, 75, 27});
    no = AddButton(int(Choice::No), "NO", {212, 310, 75, 27});
}

ConfirmNewGameDialog::~ConfirmNewGameDialog() {
    // Another dialog may hold the slot by now, and its pointer must stay.
    if (app.confirmNewGame == this) {
        app.confirmNewGame = nullptr;
    }
}

void ConfirmNewGameDialog::OnButtonClicked(int id) {
    // A click while the dialog is closing could otherwise ask for the end of the game twice.
    if (Closing()) {
        return;
    }
    if (Choice(id) == Choice::Yes) {
        app.RequestEndGame();
    }
    Close();
}

void ConfirmNewGameDialog::Draw(Kivo::Graphics& g) {
    MonitorDialog::Draw(g);
    const int lineHeight = MonitorFont() != nullptr ? MonitorFont()->GetHeight() : 0;
    DrawTextCentred(g, MonitorFont(), TITLE_COLOR, "CONFIRM NEW GAME", TextCentre(), TITLE_Y);
    DrawTextCentred(g, MonitorFont(), QUESTION_COLOR, "Are you sure you want", TextCentre(), QUESTION_Y);
    DrawTextCentred(g, MonitorFont(), QUESTION_COLOR, "to end the current game?", TextCentre(),
                    SECOND_LINE_Y + lineHeight);
    DrawButtonFace(g, *yes, FACE);
    DrawButtonFace(g, *no, FACE);
}
