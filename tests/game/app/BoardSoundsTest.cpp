// The board's sounds through the application into the offline mixer.
#include "tests/game/app/GameTestSupport.h"

#include "framework/audio/OpenMptMusicInterface.h"
#include "framework/audio/SdlSoundManager.h"
#include "framework/widgets/WidgetManager.h"
#include "game/board/BoardLayout.h"
#include "game/board/BoardWidget.h"
#include "game/board/Music.h"
#include "game/replay/Replay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

using GameTesting::HeadlessGame;

// The fixture loads the game without running its main loop. Sound goes to the offline mixer, so a
// test hears only what it renders itself.
class BoardSoundsTest : public GameTesting::GameFolders {
protected:
    void SetUp() override {
        game.Init();
        game.LoadResources();
        // Set by hand, since no loop runs here to do it.
        game.loaded = true;
        // A fatal failure in SetUp keeps the test body from running on half-loaded resources.
        ASSERT_TRUE(game.errors.empty());
    }
    // The cast holds because `game{true}` installs an SdlSoundManager.
    Kivo::Mixer& Mixer() { return *static_cast<Kivo::SdlSoundManager&>(*game.soundManager).GetMixer(); }
    // The summed magnitude of each channel over `frames`.
    std::pair<double, double> Energy(int frames) {
        // Two floats per frame, left at the even index and right at the odd one.
        std::vector<float> out(2 * size_t(frames));
        Mixer().Render(out.data(), frames);
        double left = 0, right = 0;
        for (size_t i = 0; i < out.size(); i += 2) {
            // Magnitudes are summed because the samples swing around zero and would largely cancel
            // out.
            left += std::abs(out[i]);
            right += std::abs(out[i + 1]);
        }
        return {left, right};
    }

    HeadlessGame game{true};
};

TEST_F(BoardSoundsTest, GeigerLoopsStartWithTheirVolumeAndStopAtZeroOrWithTheBoard) {
    Kivo::SoundInstance* first = game.sounds.geiger1Instance;
    Kivo::SoundInstance* second = game.sounds.geiger2Instance;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    game.SetLoopVolume(Sound::Geiger1, 0.25f);
    EXPECT_TRUE(first->IsPlaying());
    EXPECT_FALSE(second->IsPlaying());
    game.SetLoopVolume(Sound::Geiger1, 0.5f);
    EXPECT_TRUE(first->IsPlaying()) << "a louder loop plays on";
    game.SetLoopVolume(Sound::Geiger1, 0.0f);
    EXPECT_FALSE(first->IsPlaying());

    // Both loops run again here, so that removing the board has something to stop.
    game.StartNewGame();
    game.SetLoopVolume(Sound::Geiger1, 0.1f);
    game.SetLoopVolume(Sound::Geiger2, 0.1f);
    game.RemoveTitleAndBoard();
    EXPECT_FALSE(first->IsPlaying()) << "no ticking over the menu";
    EXPECT_FALSE(second->IsPlaying());
}

TEST_F(BoardSoundsTest, TheMascotSpeaksFromTheMonitorsSideAndAtomsFromTheirs) {
    game.StartNewGame();
    Energy(44100); // whatever the new game started
    game.board->mascot->Say(MASCOT_GO);
    game.board->mascot->Update();
    auto [left, right] = Energy(8000);
    // Together the two bounds frame the panning: with 10 on the left, the right must lie between 3
    // and about 8.3.
    EXPECT_GT(left, 1.2 * right) << "the monitor is at the lower left";
    EXPECT_GT(right, 0.3 * left) << "but the voice is heard in both ears";

    // Renders a second of sound and drops it, so the voice does not count towards the blast.
    Energy(44100);
    game.PlaySoundAt(Sound::NukeBlast, FIELD_WIDTH - 10);
    auto [blastLeft, blastRight] = Energy(8000);
    EXPECT_GT(blastRight, 1.2 * blastLeft) << "an atom at the field's right edge";
}

// A replay watched over a game (from the high scores the options open) plays its own music and
// stops the game's geiger loops; leaving it brings back the waiting game's piece (none after its
// game-over sting) and loops.
TEST_F(BoardSoundsTest, LeavingAReplayBringsBackTheWaitingGamesMusicAndGeigerLoops) {
    // The cast to a reference throws if the music is of another type, which fails the test at
    // once.
    auto& music = dynamic_cast<Kivo::OpenMptMusicInterface&>(*game.music);
    Kivo::SoundInstance* first = game.sounds.geiger1Instance;
    Kivo::SoundInstance* second = game.sounds.geiger2Instance;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The two strategy rows without a sting differ only in level, 1 against 5, and expect
    // different pieces. The last row expects silence, as its game is already over.
    const struct {
        int gameType;
        int level;
        bool stingPlayed;
        std::optional<MusicPiece> piece;
    } waiting[] = {
        {GAMETYPE_STRATEGY, 1, false, MusicPiece::TurnBased},
        {GAMETYPE_STRATEGY, 5, false, MusicPiece::Radiation},
        {GAMETYPE_ACTION, 3, false, MusicPiece::RealTime},
        {GAMETYPE_STRATEGY, 2, true, std::nullopt},
    };
    for (const auto& w : waiting) {
        SCOPED_TRACE(w.level);
        game.gameType = w.gameType;
        game.StartNewGame();
        // Written after the game has started, so the piece expected after the replay must follow
        // from the waiting game's state, not from what its start played.
        game.board->Rules().progress.level = w.level;
        PlayField& field = game.board->Rules().Field();
        field.gameOver = w.stingPlayed;
        // One tick past the clearing tick, which puts the sting in the past.
        field.gameOverTicks = w.stingPlayed ? GAME_OVER_CLEAR_TICK + 1 : 0;
        field.geigerVolume1 = 0.4f;
        field.geigerVolume2 = 0.2f;
        game.SetLoopVolume(Sound::Geiger1, field.geigerVolume1);
        game.SetLoopVolume(Sound::Geiger2, field.geigerVolume2);

        Replay other;
        // Flips between types 0 and 1, so the replay is of the other kind and its music differs
        // from the waiting game's.
        other.start = {.gameType = 1 - w.gameType, .level = 1, .seed = 7};
        other.outcome.ticks = 100;
        game.StartReplay(other, false);
        EXPECT_EQ(music.GetCurrentOrder(0), CueOf(GameMusic(other.start.gameType == GAMETYPE_ACTION)).order);
        EXPECT_FALSE(first->IsPlaying());
        game.EndReplay();

        EXPECT_EQ(music.IsPlaying(0), w.piece.has_value());
        if (w.piece) {
            EXPECT_EQ(music.GetCurrentOrder(0), CueOf(*w.piece).order);
        }
        // Each row sets both volumes above zero, so the loops must return even for the game that
        // is over.
        EXPECT_TRUE(first->IsPlaying());
        EXPECT_TRUE(second->IsPlaying());
        game.RemoveTitleAndBoard();
    }
}

} // namespace
