#include "BoardFixture.h"

#include "game/board/BonusMolecule.h"

namespace {

class BonusTest : public BoardTest {
protected:
    explicit BonusTest(int type = GAMETYPE_STRATEGY) : BoardTest(type) {}

    // A real bonus molecule of the power and level (0..2) at (x, y), formed by a fusion.
    BonusMolecule* Molecule(int power, int level, int x, int y) {
        BonusMolecule* molecule = field().CreateBonusMolecule(BonusKind(power, level), BonusOrigin::Formed);
        molecule->PlaceAt(x, y, true);
        molecule->arriving = false;
        return molecule;
    }
    int MascotCount(MascotLine line) const {
        return static_cast<int>(std::count(effects.mascot.begin(), effects.mascot.end(), line));
    }
};

class RealTimeBonusTest : public BonusTest {
protected:
    RealTimeBonusTest() : BonusTest(GAMETYPE_ACTION) {}
};

TEST_F(BonusTest, TheKindGivesPowerLevelAndColourAndFormingCountsIt) {
    struct Case {
        int kind;
        int power;
        int level;
        AtomColor color;
    };
    for (Case c :
         {Case{12, POWER_FIRE, 0, {255, 110, 18, 255}}, Case{17, POWER_ICE, 2, {23, 233, 252, 255}},
          Case{19, POWER_LIGHTNING, 1, {255, 172, 254, 255}}, Case{21, POWER_WIND, 0, {228, 228, 228, 255}},
          Case{26, POWER_ETHER, 2, {100, 255, 100, 255}}}) {
        BonusMolecule* molecule = field().CreateBonusMolecule(c.kind, BonusOrigin::Formed);
        EXPECT_TRUE(molecule->IsBonus());
        EXPECT_TRUE(molecule->isBonus);
        EXPECT_EQ(molecule->power, c.power) << c.kind;
        EXPECT_EQ(molecule->powerLevel, c.level) << c.kind;
        EXPECT_EQ(molecule->color, c.color) << c.kind;
        EXPECT_EQ(molecule->special, SPECIAL_PLAIN);
        for (std::size_t k = 0; k < molecule->ringPhases.size(); ++k) {
            EXPECT_LT(molecule->ringPhases[k], 3);
            EXPECT_GE(molecule->ringSpeeds[k], 0.1f);
            EXPECT_LE(molecule->ringSpeeds[k], 0.25f);
        }
    }
    EXPECT_EQ(field().levelStats.bonusMade, 2);
    EXPECT_EQ(field().levelStats.bonusUpgraded, 3);
    EXPECT_EQ(MascotCount(MASCOT_BONUS_MOLECULE), 2);
    EXPECT_EQ(MascotCount(MASCOT_BONUS_UPGRADED), 3);
    // A restored molecule is the same object without any of that.
    board.progress.value = 6;
    field().CreateBonusMolecule(13, BonusOrigin::Restored);
    EXPECT_EQ(field().levelStats.bonusUpgraded, 3);
    EXPECT_EQ(effects.mascot.size(), 5u);
    EXPECT_EQ(board.progress.value, 6);
}

TEST_F(RealTimeBonusTest, FormingHalvesTheMeter) {
    board.progress.value = 50;
    field().CreateBonusMolecule(BonusKind(POWER_WIND, 0), BonusOrigin::Formed);
    EXPECT_EQ(board.progress.value, 25);
}

TEST_F(BonusTest, AfterEightyTicksARealMoleculeAsksForItsHints) {
    BonusMolecule* molecule = Molecule(POWER_LIGHTNING, 0, 4, 3);
    for (int k = 0; k < 79; ++k) {
        molecule->Update();
    }
    EXPECT_FALSE(field().bonusHints.molecule);
    molecule->Update();
    molecule->Update();
    EXPECT_TRUE(field().bonusHints.molecule);
    EXPECT_EQ(field().bonusHints.power, POWER_LIGHTNING + 1);
    EXPECT_EQ(field().bonusHints.at, Centre(4, 3));
    for (int k = 0; k < 80; ++k) {
        molecule->Update();
    }
    EXPECT_LT(molecule->powerTimer, 1); // wrapped at 16
    for (float phase : molecule->ringPhases) {
        EXPECT_LT(phase, 32);
    }
}

} // namespace
