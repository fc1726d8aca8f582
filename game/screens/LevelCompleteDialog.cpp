/*
 * Shows a finished level's figures over the board and carries the player on to the next level. The
 * figures are read from the board's rules and level statistics at each draw, while the rank is
 * fixed when the dialog is built. A click on the button starts the closing and records the choice;
 * the destructor acts on that record, so the next level begins once the dialog is gone.
 */
#include "game/screens/LevelCompleteDialog.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/app/ImagePool.h"
#include "game/app/MoltrixApp.h"
#include "game/board/BoardWidget.h"
#include "game/board/PlayField.h"
#include "game/screens/Ranks.h"
#include "game/screens/ScreenText.h"

#include <cstdio>

namespace {

constexpr int TICKS_PER_SECOND = 100;
constexpr int HEADING_Y = 155;
constexpr int BUTTON_BASELINE = 15; // below the button's top
constexpr int COUNTS_RIGHT = 187;   // the left column is right-aligned here
constexpr int LABELS_X = 214;       // the right column starts here
// The number of entries here drives the loop in DrawCounts, which indexes its four text arrays by
// row. Another row needs another entry in each of them.
constexpr int ROW_Y[] = {182, 197, 212};
constexpr int RANK_RIGHT = 320;
constexpr int RANK_PICTURE_X = 70;
constexpr int RANK_PICTURE_Y = 225;
const Kivo::Color GREEN(0, 255, 0, 255);
const Kivo::Color VALUE(158, 255, 158, 255);
const Kivo::Color RANK_TITLE(200, 255, 158, 255);
const Kivo::Color NEXT_RANK(0, 175, 0, 255);
const Kivo::Color BUTTON_INK(0, 50, 0, 255);
const Kivo::Color BUTTON_FACE(0, 255, 0, 200);
const Kivo::Color BUTTON_OVER(150, 255, 0, 255);
const Kivo::Color BUTTON_HELD(0, 255, 0, 255);

} // namespace

LevelCompleteDialog::LevelCompleteDialog(MoltrixApp& owner, BoardWidget& levelBoard)
    : MonitorDialog(owner, false), board(levelBoard), rank(RankOf(levelBoard.Rules().score)) {
    nextLevel = AddButton(NEXT_LEVEL_ID, "Click here for next level", {95, 345, 220, 20});
}

LevelCompleteDialog::~LevelCompleteDialog() {
    // The pointer is cleared only while it still names this dialog, so another dialog registered
    // there stays known to the application.
    if (app.levelComplete == this) {
        app.levelComplete = nullptr;
    }
    // Both conditions matter: the button may have been clicked while the dialog was still closing
    // when the program shut down, and then no level may start.
    if (nextLevelChosen && !app.isShutDown) {
        board.NextLevel();
    }
}

void LevelCompleteDialog::OnButtonClicked(int id) {
    // The choice is recorded only if Close accepts; a refused close leaves the flag as it was.
    if (id == NEXT_LEVEL_ID && Close()) {
        nextLevelChosen = true;
    }
}

std::string LevelCompleteDialog::LevelTimeText(int seconds) {
    char text[32];
    // 125 seconds give 125 / 60 = 2 and 125 % 60 = 5, padded to "2:05". Hours are not split off:
    // 3600 gives "60:00".
    std::snprintf(text, sizeof text, "%d:%.2d", seconds / 60, seconds % 60);
    return text;
}

std::string LevelCompleteDialog::BiggestComboText(int biggestCombo) {
    // The first molecule is not counted, so 4 gives "3x"; 0 and 1 both give a bare "0".
    return biggestCombo >= 2 ? std::to_string(biggestCombo - 1) + "x" : "0";
}

bool LevelCompleteDialog::ShowsNextRank() const {
    // Also guards DrawRank, which reads the threshold at rank + 1; for the last rank that entry
    // must not be asked for.
    return rank < RANK_COUNT - 1;
}

void LevelCompleteDialog::Draw(Kivo::Graphics& g) {
    MonitorDialog::Draw(g);
    DrawHeading(g);
    DrawButton(g);
    DrawCounts(g);
    DrawRank(g);
}

void LevelCompleteDialog::DrawHeading(Kivo::Graphics& g) const {
    const std::string heading = "LEVEL " + std::to_string(board.Rules().flow.levelShown) + " COMPLETE!";
    // Centred and then moved 5 to the left: a heading 200 wide starts 105 left of the dialog's
    // middle.
    DrawText(g, MonitorFont(), GREEN, heading, width / 2 - TextWidth(MonitorFont(), heading) / 2 - 5,
             HEADING_Y);
}

void LevelCompleteDialog::DrawButton(Kivo::Graphics& g) const {
    Kivo::Color face = BUTTON_FACE;
    // A button held down with the mouse dragged off it fails both tests and shows the plain face.
    if (nextLevel->isDown && nextLevel->isOver) {
        face = BUTTON_HELD;
    } else if (nextLevel->isOver) {
        face = BUTTON_OVER;
    }
    const Kivo::Rect r = PanelRect(*nextLevel);
    g.SetColor(face);
    g.FillRect(r);
    DrawTextCentred(g, MediumFont(), BUTTON_INK, nextLevel->label, r.x + r.width / 2, r.y + BUTTON_BASELINE);
}

void LevelCompleteDialog::DrawCounts(Kivo::Graphics& g) const {
    const GameStats& level = board.Rules().Field().levelStats;
    // Whole seconds only, the rest is dropped: 7,599 ticks are 75 seconds, shown as "1:15".
    const std::string leftValues[] = {LevelTimeText(level.ticks / TICKS_PER_SECOND),
                                      std::to_string(level.atoms), std::to_string(level.molecules)};
    const char* const leftLabels[] = {"Level Time: ", "Atoms Collected: ", "Molecules Made: "};
    const std::string rightValues[] = {BiggestComboText(level.biggestCombo), std::to_string(level.bonusMade),
                                       std::to_string(level.bonusUpgraded)};
    const char* const rightLabels[] = {"Biggest Combo: ", "Bonus Molecules: ", "Bonus Upgrades: "};
    for (size_t row = 0; row < std::size(ROW_Y); ++row) {
        // The whole line in green, then its number over it in the lighter colour.
        DrawTextRightAligned(g, SmallFont(), GREEN, leftLabels[row] + leftValues[row], COUNTS_RIGHT,
                             ROW_Y[row]);
        // Right-aligned to the same edge as the full line, so the number covers its own green
        // digits exactly.
        DrawTextRightAligned(g, SmallFont(), VALUE, leftValues[row], COUNTS_RIGHT, ROW_Y[row]);
        DrawText(g, SmallFont(), GREEN, rightLabels[row], LABELS_X, ROW_Y[row]);
        DrawText(g, SmallFont(), VALUE, rightValues[row], LABELS_X + TextWidth(SmallFont(), rightLabels[row]),
                 ROW_Y[row]);
    }
}

void LevelCompleteDialog::DrawRank(Kivo::Graphics& g) const {
    DrawTextRightAligned(g, SmallFont(), GREEN, "Your Rank:", RANK_RIGHT, 256);
    DrawTextRightAligned(g, SmallFont(), RANK_TITLE, RankTitle(rank), RANK_RIGHT + 5, 277);
    if (ShowsNextRank()) {
        DrawTextRightAligned(g, SmallFont(), NEXT_RANK, "Next rank at", RANK_RIGHT, 309);
        DrawTextRightAligned(g, SmallFont(), NEXT_RANK,
                             std::to_string(RANK_THRESHOLDS[size_t(rank) + 1]) + " pts", RANK_RIGHT, 323);
    }
    if (const ImageRef* picture = app.images.rankCels[size_t(rank)]; picture != nullptr) {
        picture->Draw(g, RANK_PICTURE_X, RANK_PICTURE_Y);
    }
}
