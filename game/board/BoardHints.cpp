// The tutorial hints: each opens once per game, at the moment its feature first matters.
#include "game/app/MoltrixApp.h"
#include "game/board/BoardWidget.h"

#include <algorithm>

namespace {

struct FieldCounts {
    int atoms = 0;    // in the atom list
    int real = 0;     // of them real
    int previews = 0; // of them still arriving
    bool biohazardFadedIn = false;
};

FieldCounts Count(const PlayField& field) {
    FieldCounts counts;
    for (const Atom* atom : field.atoms) {
        ++counts.atoms;
        if (atom->IsReal()) {
            ++counts.real;
            counts.biohazardFadedIn = counts.biohazardFadedIn || (atom->IsBiohazard() && atom->fadeIn == 255);
        } else {
            ++counts.previews;
        }
    }
    return counts;
}

} // namespace

void BoardWidget::FieldTicked(PlayField& field) {
    TriggerHints(field);
}

int BoardWidget::DueHint(const PlayField& field) const {
    const FieldCounts n = Count(field);
    const bool settled = field.dissolving.empty();
    const bool startedPlaying = n.atoms > 0 && n.previews == 0;
    const struct {
        int level; // 0: any level
        Hint hint;
        bool due;
    } triggers[] = {
        {1, HINT_PLAYING, startedPlaying},
        {1, HINT_MOLECULE_METER, board.progress.value == 1 && settled},
        {2, HINT_COMBOS, n.real == 13},
        {2, HINT_FIRST_COMBO, field.combo == 2 && settled},
        {2, HINT_COMBO_CHARGE, field.combo == 3 && settled},
        {3, HINT_BIOHAZARD, n.biohazardFadedIn},
        {4, HINT_CHROMIUM, n.real == 10},
        {5, HINT_RADIATION_ROUND, startedPlaying},
        {6, HINT_MOLECULAR_SOUP, n.real == 5},
        {8, HINT_MAGNET_ROUND, n.previews == 3},
        {12, HINT_CONTAMINATION, n.previews == 3},
        {14, HINT_HOTSPOT_ROUND, n.previews == 3},
        {19, HINT_CHROMELAND, n.previews == 3},
        {0, HINT_BOMB_READY, board.BombReady() && board.bomb.display >= BOMB_DISPLAY_OPEN},
        {0, HINT_BONUS_WINDOW, board.Bonus().FullyOpen()},
        {0, HINT_BONUS_MOLECULE, field.bonusHints.molecule},
        // The power's own hint, only in a tick in which the bonus-molecule hint did not open.
        {0, static_cast<Hint>(HINT_FIRE + std::max(field.bonusHints.power - 1, 0)),
         field.bonusHints.power > 0},
        {0, HINT_DANGER, !field.radiationRound && field.CountAtoms(false) >= 37},
    };
    for (const auto& t : triggers) {
        if ((t.level == 0 || t.level == board.progress.level) && t.due && field.hintShown[t.hint] == 0) {
            return t.hint;
        }
    }
    return -1;
}

// Turn-based games only; one hint at a time, since a hint pauses the game until it is closed.
void BoardWidget::TriggerHints(PlayField& field) {
    const int hint = board.RealTime() ? -1 : DueHint(field);
    // The bonus molecules ask again in every tick they want their hints.
    field.bonusHints.molecule = false;
    field.bonusHints.power = 0;
    if (hint >= 0) {
        field.hintShown[size_t(hint)] = 1;
        app.ShowHint(hint);
    }
}
