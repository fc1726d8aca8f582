#pragma once

#include "game/screens/MonitorDialog.h"

#include <string>

// "GAME NOT SAVED": tells the player why the game could not be saved (the older saved game, if any,
// is still there), pausing the board; OK goes on to the main menu, as quitting would have. Over the
// main menu, "GAME NOT LOADED" tells why the saved game cannot be continued; OK leaves the menu as
// it is.
class SaveFailedDialog : public MonitorDialog {
public:
    static constexpr int OK_ID = 0;
    enum class Failure { Save, Load };

    SaveFailedDialog(MoltrixApp& app, std::string reason, Failure failure = Failure::Save);
    // Unpauses; after OK on a failed save opens the main menu.
    ~SaveFailedDialog() override;

    void Draw(Kivo::Graphics& g) override;
    void OnButtonClicked(int id) override;

    std::string reason; // what went wrong, in words fit for the player
    Failure failure;

private:
    [[nodiscard]] Kivo::ButtonWidget* CancelButton() const override { return ok; }
    Kivo::ButtonWidget* ok;
    bool acknowledged = false; // OK was chosen
};
