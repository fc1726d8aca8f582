/*
 * Tests module music without an audio device: songs are loaded under ids, controlled through the
 * music interface, and heard by rendering the shared mixer into a buffer. Two clocks are moved by
 * hand. Rendering frames advances the sound, and UpdateMusic advances fades by one tick, so
 * results do not depend on real time. State such as order and volume is checked apart from what is
 * audible, because a level change on a sounding song takes a ramp of frames to finish.
 */
#include "framework/audio/OpenMptMusicInterface.h"
#include "tests/framework/audio/AudioFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace Kivo {
namespace {

// Song 0 is the eight-order module in every test of this fixture.
class MusicTest : public testing::Test {
protected:
    void SetUp() override {
        Fixtures::WriteFile(folder_.Path() / "music" / "tunes.it", Fixtures::MakeItModule(8));
        Fixtures::WriteFile(folder_.Path() / "music" / "short.it", Fixtures::MakeItModule(2));
        ASSERT_TRUE(music_.LoadMusic(0, "music\\tunes.it"));
    }

    // Returns the loudest sample of either channel over the given frames. Rendering also moves the
    // song on, so tests call it too just to let a ramp pass.
    float Peak(int frames) {
        std::vector<float> out(size_t(2 * frames));
        mixer_->Render(out.data(), frames);
        float peak = 0.0f;
        for (float s : out)
            peak = std::max(peak, std::abs(s));
        return peak;
    }

    // The declaration order matters: music_ is built from the folder and the mixer, so both must
    // exist before it.
    Fixtures::TempFolder folder_;
    std::shared_ptr<Mixer> mixer_ = std::make_shared<Mixer>();
    OpenMptMusicInterface music_{mixer_, folder_.Path()};
};

TEST_F(MusicTest, LoadingFailsForMissingOrDamagedFilesAndKeepsTheFirstModuleOfAnId) {
    Fixtures::WriteFile(folder_.Path() / "music" / "junk.it", std::vector<uint8_t>(300, 7));
    EXPECT_FALSE(music_.LoadMusic(1, "music\\missing.it"));
    EXPECT_FALSE(music_.LoadMusic(1, "music\\junk.it"));
    EXPECT_FALSE(music_.IsPlaying(1));

    // Loading into a used id reports success but changes nothing. Order 6 proves it, since
    // short.it has just two orders.
    EXPECT_TRUE(music_.LoadMusic(0, "music\\short.it"));
    music_.PlayMusic(0, 6, false);
    EXPECT_EQ(music_.GetCurrentOrder(0), 6) << "still the eight-order module";
}

// Id 5 has no module: queries answer false or -1, and the commands leave the output silent.
TEST_F(MusicTest, SongsThatWereNeverLoadedIgnoreEveryCall) {
    music_.PlayMusic(5, 3, false);
    music_.FadeIn(5, 3, 0.1, false);
    music_.FadeOut(5, true, 0.1);
    music_.StopMusic(5);
    music_.UpdateMusic();
    EXPECT_FALSE(music_.IsPlaying(5));
    EXPECT_EQ(music_.GetModuleVolume(5), -1);
    EXPECT_EQ(music_.GetCurrentOrder(5), -1);
    EXPECT_EQ(Peak(512), 0.0f);
}

TEST_F(MusicTest, PlaysFromTheOrderPositionAskedFor) {
    music_.PlayMusic(0, 5, false);
    EXPECT_TRUE(music_.IsPlaying(0));
    // Asked before anything is rendered: the position is right at once, and 4410 frames later the
    // song is still inside the same pattern.
    EXPECT_EQ(music_.GetCurrentOrder(0), 5);
    EXPECT_GT(Peak(4410), 0.05f);
    EXPECT_EQ(music_.GetCurrentOrder(0), 5);
    music_.PlayMusic(0, 2, false);
    EXPECT_EQ(music_.GetCurrentOrder(0), 2);
    music_.PlayMusic(0, 99, false);
    EXPECT_EQ(music_.GetCurrentOrder(0), 0) << "an order past the end leaves the song at its start";
}

// Each id has its own position and playing state, even when the file is the same.
TEST_F(MusicTest, TwoSongsFromOneFilePlayIndependently) {
    ASSERT_TRUE(music_.LoadMusic(1, "music\\tunes.it"));
    music_.PlayMusic(0, 5, false);
    music_.PlayMusic(1, 2, false);
    EXPECT_EQ(music_.GetCurrentOrder(0), 5);
    EXPECT_EQ(music_.GetCurrentOrder(1), 2);
    music_.StopMusic(0);
    EXPECT_FALSE(music_.IsPlaying(0));
    EXPECT_TRUE(music_.IsPlaying(1));
    EXPECT_GT(Peak(4410), 0.05f);
}

TEST_F(MusicTest, ModuleVolumeIsTheTruncatedProductOfMusicAndSongVolume) {
    music_.SetVolume(0.5);
    music_.PlayMusic(0, 0, false);
    EXPECT_EQ(music_.GetModuleVolume(0), 50);
    music_.StopMusic(0);
    // Stopping sets the song's own volume to 0 and playing puts it back to 1, while the music
    // volume of 0.5 lasts through both. That is why the module volume is 50 again.
    EXPECT_EQ(music_.GetSongVolume(0), 0.0);
    music_.PlayMusic(0, 0, false);
    EXPECT_EQ(music_.GetSongVolume(0), 1.0);
    EXPECT_EQ(music_.GetModuleVolume(0), 50);
    music_.SetVolume(0.333);
    // 0.333 * 1.0 * 100 = 33.3, cut to 33.
    EXPECT_EQ(music_.GetModuleVolume(0), 33);
    music_.SetVolume(0.0);
    EXPECT_EQ(music_.GetModuleVolume(0), 0);
    EXPECT_EQ(Peak(2048), 0.0f) << "volume 0 is silence";
}

TEST_F(MusicTest, TheModuleVolumeScalesWhatIsHeard) {
    music_.PlayMusic(0, 0, false);
    float full = Peak(4410);
    music_.SetVolume(0.5);
    // Starts again from order 0, so both measurements cover the same stretch of the song.
    music_.PlayMusic(0, 0, false);
    Peak(Mixer::kRampFrames); // the glide to the new volume
    float half = Peak(4410);
    EXPECT_GT(full, 0.05f);
    EXPECT_NEAR(half / full, 0.5f, 0.02f);
    music_.PauseMusic(0);
    EXPECT_EQ(Peak(1024), 0.0f);
    music_.ResumeMusic(0);
    EXPECT_GT(Peak(1024), 0.0f);
    music_.StopAllMusic();
    Peak(Mixer::kRampFrames); // the fade-out of the stop
    EXPECT_EQ(Peak(1024), 0.0f);
}

TEST_F(MusicTest, AFadeInAtStep001ReachesFullVolumeAfter100TicksAndStops) {
    // Brings the song volume to 0, so the fade has the whole range to climb.
    music_.StopMusic(0);
    music_.FadeIn(0, 4, 0.01, false);
    EXPECT_TRUE(music_.IsPlaying(0)) << "a fade starts a stopped song";
    EXPECT_EQ(music_.GetCurrentOrder(0), 4);
    // 99 ticks of 0.01 reach about 0.99; the hundredth gives exactly 1.0.
    for (int tick = 1; tick < 100; ++tick)
        music_.UpdateMusic();
    EXPECT_LT(music_.GetSongVolume(0), 1.0);
    music_.UpdateMusic();
    EXPECT_EQ(music_.GetSongVolume(0), 1.0);
    EXPECT_EQ(music_.GetModuleVolume(0), 100);
    // A fade still running would lift this to 0.51 on the next tick.
    music_.SetSongVolume(0, 0.5);
    music_.UpdateMusic();
    EXPECT_EQ(music_.GetSongVolume(0), 0.5) << "the fade is over";

    music_.FadeIn(0, -1, 0.25, false);
    EXPECT_EQ(music_.GetCurrentOrder(0), 4) << "-1 keeps a playing song where it is";
}

TEST_F(MusicTest, AFadeOutStopsTheSongOnTheTickItFallsBelowZeroOnlyIfAsked) {
    for (bool stopAtZero : {true, false}) {
        music_.PlayMusic(0, 0, false);
        // From 1.0, steps of 0.25 give 0.75, 0.5, 0.25 and 0 after four ticks, without rounding
        // error. The fifth tick would go below zero: the volume is held at 0, and the song stops
        // if that was asked for.
        music_.FadeOut(0, stopAtZero, 0.25);
        for (int tick = 1; tick <= 4; ++tick)
            music_.UpdateMusic();
        EXPECT_EQ(music_.GetSongVolume(0), 0.0);
        EXPECT_TRUE(music_.IsPlaying(0)) << "at zero, not yet below";
        music_.UpdateMusic();
        EXPECT_EQ(music_.GetSongVolume(0), 0.0);
        EXPECT_EQ(music_.IsPlaying(0), !stopAtZero);
        EXPECT_EQ(music_.GetModuleVolume(0), 0);
    }
}

TEST(MusicWithoutDevice, SongsLoadAndKeepTheirStateUnheard) {
    Fixtures::TempFolder folder;
    Fixtures::WriteFile(folder.Path() / "tunes.it", Fixtures::MakeItModule(3));
    // With no mixer there is nothing to hear, but loading, playing state and order must work the
    // same.
    OpenMptMusicInterface music(nullptr, folder.Path());
    ASSERT_TRUE(music.LoadMusic(0, "tunes.it"));
    music.PlayMusic(0, 2, false);
    EXPECT_TRUE(music.IsPlaying(0));
    EXPECT_EQ(music.GetCurrentOrder(0), 2);
}

} // namespace
} // namespace Kivo
