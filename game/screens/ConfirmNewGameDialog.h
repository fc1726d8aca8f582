#pragma once

#include "game/screens/MonitorDialog.h"

// "CONFIRM NEW GAME" over the board, which goes on meanwhile: YES ends the running game, which then
// goes to the main menu without the game-over screen; NO returns to it.
class ConfirmNewGameDialog : public MonitorDialog {
public:
    enum class Choice { Yes = 0, No = 1 };

    explicit ConfirmNewGameDialog(MoltrixApp& app);
    ~ConfirmNewGameDialog() override;

    void Draw(Kivo::Graphics& g) override;
    void OnButtonClicked(int id) override;

private:
    [[nodiscard]] Kivo::ButtonWidget* CancelButton() const override { return no; }
    Kivo::ButtonWidget* yes;
    Kivo::ButtonWidget* no;
};
