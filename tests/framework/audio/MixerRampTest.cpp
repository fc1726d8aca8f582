// Rendered offline: whatever the caller does to a sounding voice or song, the output never moves by
// more from one frame to the next than a full-scale glide over the ramp allows.
#include "framework/audio/Mixer.h"
#include "framework/audio/OpenMptMusicInterface.h"
#include "tests/framework/audio/AudioFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace Kivo {
namespace {

constexpr float kLevel = 0.5f;
constexpr int kFadeIn = 1000;

// A constant 0.5 after a slow fade-in: the sound itself never steps by more than kLevel / kFadeIn,
// so any larger step comes from the mixer.
std::shared_ptr<const SoundBuffer> SteadySound() {
    auto sound = std::make_shared<SoundBuffer>();
    sound->samples.assign(44100, int16_t(kLevel * 32768));
    for (int i = 0; i < kFadeIn; ++i)
        sound->samples[size_t(i)] = int16_t(kLevel * 32768 * float(i) / kFadeIn);
    return sound;
}

// The largest change between neighbouring frames of either channel.
float LargestStep(const std::vector<float>& out) {
    float largest = 0.0f;
    for (size_t i = 2; i < out.size(); ++i)
        largest = std::max(largest, std::abs(out[i] - out[i - 2]));
    return largest;
}

std::vector<float> RenderAround(Mixer& mixer, const std::function<void()>& change) {
    std::vector<float> out(2 * 3000);
    mixer.Render(out.data(), 2000);
    change();
    mixer.Render(out.data() + 2 * 2000, 1000);
    return out;
}

TEST(MixerRamp, NoChangeToASoundingVoiceStepsTheOutput) {
    struct Case {
        std::string name;
        std::function<void(Mixer&)> change;
        float leftAfter, rightAfter; // once the ramp is over
    };
    const Case cases[] = {
        {"stopped early", [](Mixer& m) { m.StopVoice(0); }, 0.0f, 0.0f},
        {"silenced", [](Mixer& m) { m.SetVoiceLevel(0, Mixer::kSilence, 0); }, 0.0f, 0.0f},
        {"panned across", [](Mixer& m) { m.SetVoiceLevel(0, 0, 10000); }, 0.0f, kLevel},
        {"restarted", [](Mixer& m) { m.StartVoice(0, true); }, 0.0f, 0.0f},
        {"given another sound", [](Mixer& m) { m.SetVoiceSound(0, nullptr); }, 0.0f, 0.0f},
    };
    const float allowed = kLevel / Mixer::kRampFrames + kLevel / kFadeIn + 1e-6f;
    for (const Case& c : cases) {
        Mixer mixer;
        mixer.SetVoiceSound(0, SteadySound());
        mixer.SetVoiceLevel(0, 0, -10000);
        mixer.StartVoice(0, true);
        std::vector<float> out = RenderAround(mixer, [&] { c.change(mixer); });
        EXPECT_LE(LargestStep(out), allowed) << c.name;
        // The change is heard at once: it is complete one ramp after it was made.
        const size_t settled = 2 * (2000 + Mixer::kRampFrames);
        if (c.name != "restarted") {
            EXPECT_NEAR(out[settled], c.leftAfter, 1e-5f) << c.name;
            EXPECT_NEAR(out[settled + 1], c.rightAfter, 1e-5f) << c.name;
        }
    }
}

TEST(MixerRamp, AStoppedVoiceIsOverAtOnceForItsCallerAndFreesItsTailAfterTheRamp) {
    Mixer mixer;
    mixer.SetVoiceSound(0, SteadySound());
    mixer.StartVoice(0, true);
    std::vector<float> out(2 * 2000);
    mixer.Render(out.data(), 2000);
    mixer.StopVoice(0);
    EXPECT_FALSE(mixer.IsVoicePlaying(0));
    mixer.Render(out.data(), Mixer::kRampFrames);
    EXPECT_GT(out[0], 0.4f);
    mixer.Render(out.data(), 100);
    EXPECT_TRUE(std::all_of(out.begin(), out.begin() + 200, [](float s) { return s == 0.0f; }));
}

TEST(MixerRamp, MutingAndStoppingMusicFadeItInsteadOfCuttingIt) {
    for (bool stop : {false, true}) {
        Fixtures::TempFolder folder;
        Fixtures::WriteFile(folder.Path() / "tune.it", Fixtures::MakeItModule(4));
        auto mixer = std::make_shared<Mixer>();
        OpenMptMusicInterface music(mixer, folder.Path());
        ASSERT_TRUE(music.LoadMusic(0, "tune.it"));
        music.PlayMusic(0, 0, false);
        std::vector<float> out(2 * 20000);
        float peak = 0.0f;
        for (int i = 0; i < 10; ++i) {
            mixer->Render(out.data(), 2000);
            for (float s : out)
                peak = std::max(peak, std::abs(s));
        }
        ASSERT_GT(peak, 0.05f) << "the module is audible";
        if (stop) {
            music.StopMusic(0);
        } else {
            music.SetVolume(0.0);
        }
        mixer->Render(out.data(), 20000);
        // The gain falls by 1 / kRampFrames per frame: the first frames still sound, a ramp later
        // everything is silent.
        float early = 0.0f;
        for (int i = 0; i < 20; ++i)
            early = std::max(early, std::abs(out[size_t(i)]));
        EXPECT_GT(early, 0.0f) << (stop ? "stop" : "mute");
        EXPECT_TRUE(std::all_of(out.begin() + 2 * Mixer::kRampFrames, out.end(), [](float s) {
            return s == 0.0f;
        })) << (stop ? "stop" : "mute");
    }
}

TEST(MixerRamp, MusicJumpingToAnotherOrderFallsSilentFirstAndThenPlaysFromThere) {
    Fixtures::TempFolder folder;
    Fixtures::WriteFile(folder.Path() / "tune.it", Fixtures::MakeItModule(4));
    auto mixer = std::make_shared<Mixer>();
    OpenMptMusicInterface music(mixer, folder.Path());
    ASSERT_TRUE(music.LoadMusic(0, "tune.it"));
    music.PlayMusic(0, 0, false);
    std::vector<float> out(2 * 20000);
    mixer->Render(out.data(), 20000);
    float peak = 0.0f;
    for (float s : out)
        peak = std::max(peak, std::abs(s));
    music.PlayMusic(0, 2, false);
    EXPECT_EQ(music.GetCurrentOrder(0), 2) << "the order asked for, at once";
    mixer->Render(out.data(), 20000);
    for (int i = 0; i < Mixer::kRampFrames; ++i) {
        const float allowed = peak * (1.0f - float(i) / Mixer::kRampFrames) + 1e-6f;
        ASSERT_LE(std::abs(out[size_t(2 * i)]), allowed) << "frame " << i;
    }
    EXPECT_EQ(music.GetCurrentOrder(0), 2);
    EXPECT_GT(*std::max_element(out.begin() + 2000, out.end()), 0.0f) << "playing again";
}

} // namespace
} // namespace Kivo
