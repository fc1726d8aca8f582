#pragma once

#include "game/screens/MonitorDialog.h"

#include <string>

// "GAME NOT SAVED": tells the player why the game could not be saved (the older saved game, if any,
// is still there), pausing the board; OK goes on to the main menu, as quitting would have.
class SaveFailedDialog : public MonitorDialog {
public:
    static constexpr int OK_ID = 0;

    SaveFailedDialog(MoltrixApp& app, std::string reason);
    // Unpauses; after OK opens the main menu.
    ~SaveFailedDialog() override;

    void Draw(Kivo::Graphics& g) override;
    void OnButtonClicked(int id) override;

    std::string reason; // what went wrong, in words fit for the player

private:
    Kivo::ButtonWidget* ok;
    bool acknowledged = false; // OK was chosen
};
