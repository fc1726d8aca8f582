// The application's side of sound: playing through the manager, the volumes with mute, and the music
// advanced each tick and stopped on shut-down.
#include "framework/audio/OpenMptMusicInterface.h"
#include "framework/audio/SdlSoundManager.h"
#include "tests/framework/app/AppTestSupport.h"
#include "tests/framework/app/WindowTestSupport.h"
#include "tests/framework/audio/AudioFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Kivo {
namespace {

class AppSoundTest : public testing::Test {
protected:
    void SetUp() override {
        // Every sample is 16384, half of the 16-bit full scale, so a single rendered frame is
        // enough to read the volume in force.
        std::vector<int16_t> dc(2000, 16384);
        Fixtures::WriteFile(folder_.Path() / "dc.wav", Fixtures::MakeWave(Fixtures::Pcm16(dc, 1, 44100)));
        Fixtures::WriteFile(folder_.Path() / "tune.it", Fixtures::MakeItModule(3));
        // With offline output the test pulls the audio itself through Render. The manager has to
        // exist before the music interface, which is built on its mixer.
        manager_ = new SdlSoundManager(SdlSoundManager::Output::Offline,
                                       SoundFolders{folder_.Path(), folder_.Path()});
        music_ = new OpenMptMusicInterface(manager_->GetMixer(), folder_.Path());
        app_.soundManager = manager_; // the application owns and deletes both
        app_.music = music_;
        ASSERT_TRUE(manager_->LoadSound(0, "dc"));
        ASSERT_TRUE(music_->LoadMusic(0, "tune.it"));
    }

    std::pair<float, float> Frame() {
        float out[2];
        // Render writes interleaved left and right floats and moves the playing sounds on by one
        // frame.
        manager_->GetMixer()->Render(out, 1);
        return {out[0], out[1]};
    }
    // The frame after a volume change has had its glide.
    std::pair<float, float> SettledFrame() {
        // Two floats per frame. The ramp's frames are rendered and thrown away, so that Frame sees
        // the final gain.
        std::vector<float> glide(2 * Mixer::kRampFrames);
        manager_->GetMixer()->Render(glide.data(), Mixer::kRampFrames);
        return Frame();
    }

    Fixtures::TempFolder folder_;
    Testing::TestApp app_;
    SdlSoundManager* manager_ = nullptr;
    OpenMptMusicInterface* music_ = nullptr;
};

TEST_F(AppSoundTest, PlaysWithPanAtTheEffectsVolumeAndMutesByCount) {
    // The power is about 0.498, so the 0.5 sample at a sound volume of 0.5 comes out at about
    // 0.249.
    const float level = 0.5f * std::pow(10.0f, -605.0f / 2000.0f);
    app_.SetSfxVolume(0.5);
    app_.PlaySound(0, -10000);
    auto [left, right] = Frame();
    EXPECT_NEAR(left, level, 1e-4);
    EXPECT_EQ(right, 0.0f);

    // Two mutes need two unmutes. The instance plays on in silence, so the sound must outlast all
    // the frames rendered up to the last check.
    app_.Mute();
    app_.Mute();
    EXPECT_EQ(SettledFrame().first, 0.0f);
    app_.Unmute();
    EXPECT_EQ(SettledFrame().first, 0.0f) << "still muted once";
    app_.Unmute();
    EXPECT_NEAR(SettledFrame().first, level, 1e-4);

    // The first instance sounds only on the left, so the left channel holds two levels and the
    // right just the new one.
    app_.PlaySound(0);
    auto [both, other] = Frame();
    EXPECT_NEAR(both, 2 * level, 1e-4) << "the second, centred instance adds to the first";
    EXPECT_NEAR(other, level, 1e-4);
}

TEST_F(AppSoundTest, MusicVolumeFollowsMuteAndMusicAdvancesEachTickUntilShutdown) {
    app_.SetMusicVolume(0.5);
    music_->PlayMusic(0, 1, false);
    EXPECT_EQ(music_->GetModuleVolume(0), 50);
    app_.Mute();
    EXPECT_EQ(music_->GetModuleVolume(0), 0);
    app_.Unmute();
    EXPECT_EQ(music_->GetModuleVolume(0), 50);

    // The last argument is the fade step, so a single UpdateApp brings the song volume down to
    // 0.5.
    music_->FadeOut(0, true, 0.5);
    app_.UpdateApp();
    EXPECT_EQ(music_->GetSongVolume(0), 0.5) << "one tick, one fade step";

    // The music object is read again below, so Shutdown has to stop it without deleting it.
    app_.Shutdown();
    EXPECT_FALSE(music_->IsPlaying(0));
}

// Init makes the sound manager and the music interface on the same mixer; without an audio device
// sound is off (no manager) and the music interface still answers.
TEST(AppSoundInit, CreatesTheManagersOnOneMixerOrRunsSilentWithoutADevice) {
    Fixtures::TempFolder folder;
    // SDL's disk audio driver writes to the file named by this variable, which keeps its output in
    // the temporary folder.
    Fixtures::ScopedEnv output("SDL_DISKAUDIOFILE", (folder.Path() / "out.raw").string());
    for (const char* driver : {"disk", "dummy"}) {
        Fixtures::ScopedEnv audio("SDL_AUDIODRIVER", driver);
        Testing::WindowedApp app;
        app.Init();
        ASSERT_TRUE(app.exitCodes.empty());
        ASSERT_NE(app.music, nullptr);
        auto* sound = dynamic_cast<SdlSoundManager*>(app.soundManager);
        if (std::string(driver) == "dummy") {
            EXPECT_EQ(app.soundManager, nullptr);
            // With no manager these calls must simply do nothing.
            app.PlaySound(0);
            app.SetSfxVolume(0.3);
            continue;
        }
        ASSERT_NE(sound, nullptr);
        EXPECT_TRUE(sound->Initialized());
        // The application may start muted, in which case the manager's volume is 0 whatever the
        // stored one is.
        EXPECT_EQ(sound->GetEffectsVolume(), app.IsMuted() ? 0.0 : app.GetSfxVolume());
    }
}

} // namespace
} // namespace Kivo
