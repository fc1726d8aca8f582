/*
 * Runs a board widget headlessly, ticking its rules by hand, to check that a matched molecule
 * spawns a score text and that its four atoms pass from the play field to the vortex swirls and
 * then vanish. The fixture's constructor puts the board in mid-game, so the test only places atoms
 * and ticks.
 */
#include "tests/game/board/EffectsTestSupport.h"

#include "game/board/BoardWidget.h"
#include "game/board/SpriteEffects.h"

#include <gtest/gtest.h>

namespace {

using namespace EffectTesting;

// The widget's hooks turn the rules' events into effects and vortex atoms; the board's tick moves
// them on until they are gone.
class BoardWidgetEffectsTest : public EffectsTest {
protected:
    BoardWidgetEffectsTest() : widget(app) {
        Board& board = widget.Rules();
        // No start countdown, a lit grid and no atoms per turn: the later count of 0 on the field
        // relies on nothing else arriving.
        board.flow.levelStartCountdown = -1;
        board.progress.level = 2;
        field().SetAllLights(LIGHT_FULL);
        field().gridLit = true;
        field().atomsPerTurn = 0;
    }
    PlayField& field() { return widget.Rules().Field(); }
    void Real(int kind, int x, int y) {
        Atom* atom = field().CreateAtom(kind, true);
        atom->PlaceAt(x, y, true);
        atom->arriving = false;
    }
    [[nodiscard]] int CarriedAtoms() const {
        int atoms = 0;
        for (const auto& swirl : widget.vortex.swirls) {
            atoms += static_cast<int>(swirl->atoms.size());
        }
        return atoms;
    }

    BoardWidget widget;
};

TEST_F(BoardWidgetEffectsTest, AMoleculeScoresAFloatingTextAndItsAtomsRideTheVortexDown) {
    widget.Rules().Tick(); // the vortex fills
    Real(4, 2, 2);
    Real(4, 3, 2);
    Real(4, 2, 3);
    Real(4, 3, 3);
    ASSERT_TRUE(field().CheckMolecules());
    ASSERT_EQ(widget.effects.size(), 1u);
    EXPECT_NE(dynamic_cast<FloatingText*>(widget.effects[0].get()), nullptr);
    int ticks = 0;
    while (CarriedAtoms() == 0 && ticks++ < 500) {
        widget.Rules().Tick();
    }
    ASSERT_EQ(CarriedAtoms(), 4);
    EXPECT_EQ(field().atoms.Count(), 0);
    // The tick count carries on from the loop above, so a swirl that never empties fails the
    // checks below instead of hanging.
    while ((CarriedAtoms() > 0 || !widget.effects.empty()) && ticks++ < 3000) {
        widget.Rules().Tick();
    }
    EXPECT_EQ(CarriedAtoms(), 0);
    EXPECT_TRUE(widget.effects.empty());
    EXPECT_EQ(app.CountSound(Sound::LowWhoosh), 4);
}

} // namespace
