#pragma once

#include "game/screens/MonitorDialog.h"

#include <string>

// "CONFIRM QUIT" over the board, which it pauses: save and quit, quit without saving, or go back to
// the game. A game is saved at once when asked; the main menu follows once the dialog has slid
// away. A save that fails leaves the old saved game as it was and shows why before the menu.
class ConfirmQuitDialog : public MonitorDialog {
public:
    enum class Choice { SaveAndQuit = 0, Quit = 1, Return = 2 };

    explicit ConfirmQuitDialog(MoltrixApp& app);
    // Unpauses; after a quit choice opens the main menu, or first the save failure.
    ~ConfirmQuitDialog() override;

    void Draw(Kivo::Graphics& g) override;
    void OnButtonClicked(int id) override;

    bool quitRequested = false; // a quit button was chosen
    std::string saveError;      // why the save failed; empty when it did not fail or was not asked

private:
    [[nodiscard]] Kivo::ButtonWidget* CancelButton() const override { return back; }
    void DrawQuestion(Kivo::Graphics& g) const;
    void DrawButtons(Kivo::Graphics& g) const;

    Kivo::ButtonWidget* saveAndQuit;
    Kivo::ButtonWidget* quit;
    Kivo::ButtonWidget* back;
};
