/*
 * Drives a mascot one Update() per tick and checks what it says, when it says it and how its head
 * and mouth move. Lines go into a queue with a delay each, and the recording host shows which
 * voice started on which tick. Speech is the state the rest depends on: while it lasts, due lines
 * wait and no head turn begins. Nods and turns also need the entrance to be over, so the tests
 * about them settle the mascot first.
 */
#include "game/board/MascotMonitor.h"
#include "game/app/GameResources.h"
#include "tests/game/board/BoardFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A mascot whose voices are recorded with the tick they started on.
class MascotTest : public ::testing::Test {
protected:
    // Plays on until `sound` is heard; its tick, or -1 within `limit` ticks.
    int TicksUntil(Sound sound, int limit = 2000) {
        for (int tick = 1; tick <= limit; ++tick) {
            // Only sounds added by this tick are searched, so an earlier playing of the same voice
            // is not taken for a new one. The result counts from the call, not from the start of
            // the test.
            size_t before = host.sounds.size();
            Tick();
            for (size_t i = before; i < host.sounds.size(); ++i) {
                if (host.sounds[i] == sound) {
                    return tick;
                }
            }
        }
        return -1;
    }
    // Keeps `ticks` in step with the fixture's mascot; monitors that a test creates itself are
    // updated directly and leave the count alone.
    void Tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            mascot.Update();
            ++ticks;
        }
    }
    // Past the entrance, quiet, head at rest.
    void SettleIn() {
        Tick(MascotMonitor::ENTRANCE_TICKS);
        ASSERT_FALSE(mascot.Turning());
    }

    // The mascot is built from the host and the images, so both must be declared before it.
    RecordingHost host;
    GameImages images;
    MascotMonitor mascot{host, images};
    int ticks = 0;
};

TEST_F(MascotTest, EveryLineWaitsItsDelayAndSaysItsVoice) {
    struct Case {
        std::string name;
        int line; // a MascotLine, or 100 + combo
        int delay;
        Sound sound;
    };
    const Case cases[] = {
        {"bomb ready", MASCOT_BOMB_READY, 50, Sound::VoiceAtomicBombReady},
        {"biohazard", MASCOT_BIOHAZARD, 10, Sound::VoiceBiohazard},
        {"bonus molecule", MASCOT_BONUS_MOLECULE, 5, Sound::VoiceBonusMolecule},
        {"bonus ready", MASCOT_BONUS_READY, 50, Sound::VoiceBonusMoleculeReady},
        {"bonus upgraded", MASCOT_BONUS_UPGRADED, 5, Sound::VoiceBonusMoleculeUpgraded},
        {"get ready", MASCOT_GET_READY, 50, Sound::VoiceGetReady},
        {"go", MASCOT_GO, 1, Sound::VoiceGo},
        {"atomic bomb", MASCOT_ATOMIC_BOMB, 1, Sound::VoiceAtomicBomb},
        {"fire", MASCOT_FIRE, 25, Sound::VoiceFire},
        {"ice", MASCOT_ICE, 25, Sound::VoiceIce},
        {"lightning", MASCOT_LIGHTNING, 25, Sound::VoiceLightning},
        {"wind", MASCOT_WIND, 25, Sound::VoiceWind},
        {"ether", MASCOT_ETHER, 25, Sound::VoiceEther},
        {"game over", MASCOT_GAME_OVER, 25, Sound::VoiceGameOver},
        {"level up", MASCOT_LEVEL_UP, 25, Sound::VoiceLevelUp},
        {"combo 2", 102, 30, Sound::VoiceCombo},
        {"combo 5", 105, 30, Sound::VoiceUltraCombo},
        {"combo 8", 108, 30, Sound::VoiceMaxCombo},
    };
    for (const Case& c : cases) {
        // Each line gets a new host and monitor, so no speech or queued line from the case before
        // can delay it.
        RecordingHost caseHost;
        MascotMonitor monitor(caseHost, images);
        // Combos share the table by an offset of 100: 105 becomes OnCombo(5).
        if (c.line >= 100) {
            monitor.OnCombo(c.line - 100);
        } else {
            monitor.Say(static_cast<MascotLine>(c.line));
        }
        int heardAt = -1;
        // The limit is twice the longest delay. If nothing is heard, heardAt stays -1 and matches
        // no delay.
        for (int tick = 1; tick <= 100 && heardAt < 0; ++tick) {
            monitor.Update();
            if (!caseHost.sounds.empty()) {
                heardAt = tick;
            }
        }
        EXPECT_EQ(heardAt, c.delay) << c.name;
        EXPECT_EQ(caseHost.sounds, std::vector<Sound>{c.sound}) << c.name;
        // The voice starts on the very tick the delay runs out, and the line leaves the queue on
        // that same tick.
        EXPECT_TRUE(monitor.Speaking()) << c.name;
        EXPECT_EQ(monitor.QueuedLines(), 0u) << c.name;
    }
}

TEST_F(MascotTest, ALineDueWhileTheMascotSpeaksWaitsFullDelaysUntilItIsQuiet) {
    mascot.Say(MASCOT_GET_READY);
    ASSERT_EQ(TicksUntil(Sound::VoiceGetReady), 50);
    mascot.Say(MASCOT_GAME_OVER); // due at 75, 100, ... while the mascot speaks
    int quietAt = -1;
    while (mascot.Speaking()) {
        Tick();
    }
    quietAt = ticks;
    // Silence must come after tick 75, or the line would never have come due during the speech and
    // the waiting would go untested.
    ASSERT_GT(quietAt, 75) << "get ready outlasts one delay";
    const int gameOverAt = ticks + TicksUntil(Sound::VoiceGameOver);
    EXPECT_EQ((gameOverAt - 50) % 25, 0);
    EXPECT_LT(gameOverAt - quietAt, 25) << "spoken on the first due tick after the speech";
}

// Both lines have a delay of 1. The one said first speaks, and the other stays queued, coming due
// again on the first tick after the speech.
TEST_F(MascotTest, TwoLinesDueOnOneTickSpeakOneAfterTheOther) {
    mascot.Say(MASCOT_ATOMIC_BOMB);
    mascot.Say(MASCOT_GO);
    Tick();
    EXPECT_EQ(host.sounds, std::vector<Sound>{Sound::VoiceAtomicBomb});
    while (mascot.Speaking()) {
        Tick();
    }
    Tick();
    EXPECT_EQ(host.sounds, (std::vector<Sound>{Sound::VoiceAtomicBomb, Sound::VoiceGo}));
}

TEST_F(MascotTest, TurnBasedLevelUpEmptiesTheQueueAndLetsOnlyItselfAndGoThrough) {
    mascot.Say(MASCOT_BOMB_READY);
    mascot.Say(MASCOT_LEVEL_UP);
    EXPECT_TRUE(mascot.LevelUpMode());
    EXPECT_EQ(mascot.QueuedLines(), 1u) << "the bomb line went";
    mascot.Say(MASCOT_BONUS_READY);
    mascot.OnCombo(3);
    EXPECT_EQ(mascot.QueuedLines(), 1u) << "refused in level-up mode";
    // Go is let through and ends level-up mode. Its delay is 1 against 25 for the level-up line,
    // so it is heard first although it was said later.
    mascot.Say(MASCOT_GO);
    EXPECT_FALSE(mascot.LevelUpMode());
    Tick(400);
    EXPECT_EQ(host.sounds, (std::vector<Sound>{Sound::VoiceGo, Sound::VoiceLevelUp}));

    // In an action game a level-up neither empties the queue nor refuses later lines, so all three
    // stay.
    RecordingHost realTime(GAMETYPE_ACTION);
    MascotMonitor action(realTime, images);
    action.Say(MASCOT_BOMB_READY);
    action.Say(MASCOT_LEVEL_UP);
    action.Say(MASCOT_BONUS_READY);
    EXPECT_FALSE(action.LevelUpMode());
    EXPECT_EQ(action.QueuedLines(), 3u) << "a real-time level-up is one more line";
}

TEST_F(MascotTest, LinesSaidWhileASavedGameLoadsAreIgnoredAndEarlierOnesStillPlay) {
    mascot.Say(MASCOT_GET_READY);
    // Ignoring applies when a line is said, not when it comes due, so the line queued before this
    // call still plays.
    mascot.IgnoreLines(true);
    mascot.Say(MASCOT_BIOHAZARD);
    mascot.OnCombo(4);
    mascot.IgnoreLines(false);
    Tick(400);
    EXPECT_EQ(host.sounds, std::vector<Sound>{Sound::VoiceGetReady});
}

TEST_F(MascotTest, SpeakingOpensTheMouthAndEndsWithItClosed) {
    mascot.Say(MASCOT_BONUS_UPGRADED);
    int widest = 0;
    // The line's delay is 5, so speech starts on the last of these ticks.
    Tick(5);
    ASSERT_TRUE(mascot.Speaking());
    while (mascot.Speaking()) {
        widest = std::max(widest, mascot.MouthCel());
        ASSERT_GE(mascot.MouthCel(), 0);
        ASSERT_LT(mascot.MouthCel(), 50);
        Tick();
    }
    EXPECT_GE(widest, 40);
    EXPECT_EQ(mascot.MouthCel(), 0);
}

TEST_F(MascotTest, TheEntranceEndsWithTheHeadAtRestOnTheRightAndNoNodDuringIt) {
    EXPECT_EQ(mascot.HeadCel(), MascotMonitor::HEAD_FRONT);
    // A combo of 1 asks for a nod instead of a voice, and it is dropped, not saved, when the head
    // is not at rest.
    mascot.OnCombo(1);
    EXPECT_FALSE(mascot.Nodding()) << "not at rest during the entrance";
    SettleIn();
    EXPECT_EQ(mascot.HeadCel(), MascotMonitor::HEAD_RIGHT);
}

TEST_F(MascotTest, ASingleMoleculeNodsTwoOrThreeTimesOnlyWhenTheHeadRests) {
    SettleIn();
    std::vector<int> lengths;
    // The number of nods varies, so twenty rounds are played to see both lengths.
    for (int round = 0; round < 20; ++round) {
        // A turn may have begun since the last round, and a nod asked for during one would be
        // refused.
        while (mascot.Turning()) {
            Tick();
        }
        mascot.OnCombo(1);
        ASSERT_TRUE(mascot.Nodding());
        int length = 0;
        while (mascot.Nodding()) {
            mascot.OnCombo(1); // a nod does not restart itself
            Tick();
            ++length;
        }
        lengths.push_back(length);
    }
    for (int length : lengths) {
        EXPECT_TRUE(length == 2 * MascotMonitor::NOD_TICKS || length == 3 * MascotMonitor::NOD_TICKS)
            << length;
    }
    // 80 and 120 are two and three nods of 40 ticks, so changing NOD_TICKS means changing these
    // numbers too.
    EXPECT_NE(std::count(lengths.begin(), lengths.end(), 80), 0);
    EXPECT_NE(std::count(lengths.begin(), lengths.end(), 120), 0);
}

TEST_F(MascotTest, TheHeadTurnsNowAndThenButNeverTwiceIn100TicksNorWhileSpeaking) {
    SettleIn();
    int turns = 0;
    // Far enough back that the first turn passes the check for a gap of 100 ticks.
    int lastTurn = -1000;
    int dimTicks = 0;
    bool wasTurning = false;
    const int run = 200000;
    for (int i = 0; i < run; ++i) {
        if (i % 997 == 0) {
            // The combos run from 2 to 8, so each one speaks instead of nodding.
            mascot.OnCombo(2 + i % 7); // combos now and then, each a chance to turn
        }
        // Read before the tick, because what matters is whether the mascot was speaking when the
        // turn began.
        bool speakingBefore = mascot.Speaking();
        Tick();
        dimTicks += mascot.Brightness() == 250;
        ASSERT_TRUE(mascot.Brightness() == 250 || mascot.Brightness() == 255);
        // Only the first tick of a turn counts, so the gap is measured from start to start.
        if (mascot.Turning() && !wasTurning) {
            ASSERT_GE(ticks - lastTurn, 100) << "turn at tick " << ticks;
            ASSERT_FALSE(speakingBefore) << "turn at tick " << ticks;
            lastTurn = ticks;
            ++turns;
        }
        if (!mascot.Turning()) {
            // Between turns the head faces left or right; the front is only passed through.
            ASSERT_TRUE(mascot.HeadCel() == MascotMonitor::HEAD_LEFT ||
                        mascot.HeadCel() == MascotMonitor::HEAD_RIGHT);
        }
        wasTurning = mascot.Turning();
    }
    // About one turn in 800 ticks; a flicker about one tick in 50.
    EXPECT_GT(turns, run / 1600);
    // With 200000 ticks, one turn in 800 gives about 250, and the bounds allow from 126 to 499.
    // Dim ticks should come to about 4000 and may lie between 2000 and 8000.
    EXPECT_LT(turns, run / 400);
    EXPECT_GT(dimTicks, run / 100);
    EXPECT_LT(dimTicks, run / 25);
}

} // namespace
