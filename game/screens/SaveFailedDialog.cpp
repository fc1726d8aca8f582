/*
 * Tells the player that a game could not be saved or continued, and why. A click on OK starts the
 * closing and sets `acknowledged`, which the destructor reads to decide whether the main menu
 * comes next.
 */
#include "game/screens/SaveFailedDialog.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/app/MoltrixApp.h"
#include "game/screens/ScreenText.h"

#include <string>
#include <utility>

namespace {

constexpr int TITLE_Y = 155;
const Kivo::Rect REASON_AREA(60, 175, 290, 110);
const Kivo::Color TITLE_COLOR(255, 255, 100, 255);
const Kivo::Color TEXT_COLOR(0, 255, 0, 175);
const Kivo::Color OK_FACE(0, 255, 0);

} // namespace

SaveFailedDialog::SaveFailedDialog(MoltrixApp& owner, std::string why, Failure what)
    : MonitorDialog(owner, false), reason(std::move(why)), failure(what) {
    ok = AddButton(OK_ID, "OK", {165, 310, 75, 27});
    app.DialogOpened();
}

SaveFailedDialog::~SaveFailedDialog() {
    app.DialogClosed();
    // Only a failed save that was confirmed with OK leads to the main menu; after a failed load,
    // or at shutdown, no screen is opened from here.
    if (acknowledged && failure == Failure::Save && !app.isShutDown) {
        app.ShowMainMenu(false);
    }
}

void SaveFailedDialog::OnButtonClicked(int id) {
    // Close is asked only for OK, and the click counts only if Close returns true.
    if (id == OK_ID && Close()) {
        acknowledged = true;
    }
}

void SaveFailedDialog::Draw(Kivo::Graphics& g) {
    MonitorDialog::Draw(g);
    const bool saving = failure == Failure::Save;
    DrawTextCentred(g, MonitorFont(), TITLE_COLOR, saving ? "GAME NOT SAVED" : "GAME NOT LOADED",
                    TextCentre(), TITLE_Y);
    // Without the small font the reason is left out, but the title and OK are still drawn.
    if (SmallFont() != nullptr) {
        g.SetFont(SmallFont());
        g.SetColor(TEXT_COLOR);
        std::string text =
            saving ? "Your game could not be saved: " : "Your saved game cannot be continued: ";
        // A caret would start a colour code.
        for (char c : reason) {
            // Doubled, so "a^b" is passed on as "a^^b".
            text += c == '^' ? std::string("^^") : std::string(1, c);
        }
        (void)DrawWordWrapped(g, REASON_AREA, text, -1, 0);
    }
    DrawButtonFace(g, *ok, OK_FACE);
}
