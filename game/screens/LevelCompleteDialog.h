#pragma once

#include "game/screens/MonitorDialog.h"

#include <string>

class BoardWidget;

// "LEVEL n COMPLETE!" over the board once a level is done: the level's time, atoms, molecules,
// biggest combo and bonus molecules, the rank the game's score has reached and the points the next
// rank needs. It does not pause the board. Its one button slides it away and then starts the next
// level; a dialog that goes any other way (the program ending) starts nothing.
class LevelCompleteDialog : public MonitorDialog {
public:
    static constexpr int NEXT_LEVEL_ID = 0;

    // `board` must outlive the dialog.
    LevelCompleteDialog(MoltrixApp& app, BoardWidget& board);
    ~LevelCompleteDialog() override;

    void Draw(Kivo::Graphics& g) override;
    void OnButtonClicked(int id) override;

    // "m:ss" of whole seconds.
    [[nodiscard]] static std::string LevelTimeText(int seconds);
    // The biggest combo as the player counts it: "1x" for two molecules at once, "0" without a combo.
    [[nodiscard]] static std::string BiggestComboText(int biggestCombo);
    // Whether a next rank exists, shown with the points it needs.
    [[nodiscard]] bool ShowsNextRank() const;

    BoardWidget& board;
    int rank;                     // of the game's score when the dialog opened
    bool nextLevelChosen = false; // closed with its button

private:
    void DrawHeading(Kivo::Graphics& g) const;
    void DrawButton(Kivo::Graphics& g) const;
    void DrawCounts(Kivo::Graphics& g) const;
    void DrawRank(Kivo::Graphics& g) const;

    Kivo::ButtonWidget* nextLevel;
};
