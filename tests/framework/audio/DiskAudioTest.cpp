// Plays through SDL's real device path with the disk driver, which writes the device's output to
// a file in real time.
#include "framework/audio/OpenMptMusicInterface.h"
#include "framework/audio/SdlSoundManager.h"
#include "framework/core/FileSystem.h"
#include "tests/framework/audio/AudioFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace Kivo {
namespace {

TEST(DiskAudio, ASoundAndAModuleReachTheDeviceOutputForAsLongAsTheyPlay) {
    using namespace std::chrono_literals;
    Fixtures::TempFolder folder;
    const auto output = folder.Path() / "out.raw";
    Fixtures::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    Fixtures::ScopedEnv file("SDL_DISKAUDIOFILE", output.string());
    constexpr int kSoundFrames = 4410; // 100 ms, no zero sample in it
    Fixtures::WriteFile(
        folder.Path() / "beep.wav",
        Fixtures::MakeWave(Fixtures::Pcm16(Fixtures::SquareWave(kSoundFrames, 1, 8000, 40), 1, 44100)));
    Fixtures::WriteFile(folder.Path() / "tune.it", Fixtures::MakeItModule(2));

    auto opened = std::chrono::steady_clock::now();
    {
        SdlSoundManager manager(SdlSoundManager::Output::Device, SoundFolders{folder.Path(), folder.Path()});
        ASSERT_TRUE(manager.Initialized());
        OpenMptMusicInterface music(manager.GetMixer(), folder.Path());
        ASSERT_TRUE(manager.LoadSound(0, "beep"));
        ASSERT_TRUE(music.LoadMusic(0, "tune.it"));
        SoundInstance* beep = manager.GetSoundInstance(0);
        ASSERT_TRUE(beep->Play(false, false));
        // Wait for the sound to end, however slowly the audio thread runs, so that silence
        // separates it from the music.
        for (int i = 0; i < 500 && beep->IsPlaying(); ++i)
            std::this_thread::sleep_for(10ms);
        ASSERT_FALSE(beep->IsPlaying());
        std::this_thread::sleep_for(100ms);
        music.PlayMusic(0, 0, false);
        std::this_thread::sleep_for(300ms);
        music.StopAllMusic();
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();

    auto bytes = ReadFileBytes(output);
    ASSERT_TRUE(bytes);
    std::vector<float> samples(bytes->size() / sizeof(float));
    std::memcpy(samples.data(), bytes->data(), samples.size() * sizeof(float));
    size_t frames = samples.size() / 2;
    // Written in real time: about as many frames as the device was open, less start-up time.
    EXPECT_GT(double(frames), 0.3 * seconds * 44100);
    EXPECT_LT(double(frames), seconds * 44100 + 4 * 1024);

    auto silent = [&](size_t frame) { return samples[2 * frame] == 0.0f && samples[2 * frame + 1] == 0.0f; };
    size_t start = 0;
    while (start < frames && silent(start))
        ++start;
    ASSERT_LT(start, frames) << "the output is silent";
    size_t end = start;
    while (end < frames && !silent(end))
        ++end;
    EXPECT_EQ(end - start, size_t(kSoundFrames)) << "the sound lasts exactly its length";
    EXPECT_NEAR(samples[2 * start], 8000.0f / 32768.0f, 1e-6);

    size_t musicFrames = 0;
    for (size_t f = end; f < frames; ++f)
        musicFrames += !silent(f);
    EXPECT_GT(musicFrames, size_t(0.1 * 44100)) << "the module is heard after the sound";
}

} // namespace
} // namespace Kivo
