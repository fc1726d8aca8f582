// Mixing 10 ms of output (441 frames): 32 playing instances and a tracker module through our
// mixer, beside SDL's own mixing routine adding 32 ready-made buffers (no resampling, no pan).
#include "framework/audio/OpenMptMusicInterface.h"
#include "framework/audio/SdlSoundManager.h"
#include "tests/framework/audio/AudioFixtures.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace Kivo;

// Times how long one block of output takes to mix under three loads: sounds plus a module, the
// module alone, and SDL's routine on plain buffers. The first two write their fixtures into a
// temporary folder, load them, start playback once and then only call Render in the timed loop.
// All three fill a stereo buffer of the same size, so their times can be set side by side.
constexpr int kFrames = 441;

void BM_Mixer32InstancesAndModule(benchmark::State& state) {
    // Declared first so that it is destroyed last, after the manager and the music that load from
    // it.
    Fixtures::TempFolder folder;
    // Half the sounds at 22050 Hz mono (resampled), half at 44100 Hz stereo.
    Fixtures::WriteFile(folder.Path() / "low.wav", Fixtures::MakeWave(Fixtures::Pcm16(
                                                       Fixtures::SquareWave(22050, 1, 4000, 50), 1, 22050)));
    Fixtures::WriteFile(folder.Path() / "high.wav", Fixtures::MakeWave(Fixtures::Pcm16(
                                                        Fixtures::SquareWave(44100, 2, 4000, 64), 2, 44100)));
    Fixtures::WriteFile(folder.Path() / "tune.it", Fixtures::MakeItModule(4));
    SdlSoundManager manager(SdlSoundManager::Output::Offline, SoundFolders{folder.Path(), folder.Path()});
    OpenMptMusicInterface music(manager.GetMixer(), folder.Path());
    if (!manager.LoadSound(0, "low") || !manager.LoadSound(1, "high") || !music.LoadMusic(0, "tune.it")) {
        state.SkipWithError("fixtures did not load");
        return;
    }
    // Even instances play the low sound, odd ones the high one. Pan climbs by 600 from -9000,
    // reaching 0 at i = 15, so the instances are mixed with different pan values.
    for (int i = 0; i < SoundManager::kInstanceCount; ++i) {
        SoundInstance* instance = manager.GetSoundInstance(i % 2);
        instance->SetPan(i * 600 - 9000);
        instance->SetVolume(0.8);
        (void)instance->Play(true, false);
    }
    music.PlayMusic(0, 1, false);
    // Two samples per frame, 882 floats; Render is told the count in frames.
    std::vector<float> out(2 * kFrames);
    for (auto _ : state) {
        manager.GetMixer()->Render(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_Mixer32InstancesAndModule)->Unit(benchmark::kMicrosecond);

void BM_ModuleOnly(benchmark::State& state) {
    Fixtures::TempFolder folder;
    Fixtures::WriteFile(folder.Path() / "tune.it", Fixtures::MakeItModule(4));
    auto mixer = std::make_shared<Mixer>();
    OpenMptMusicInterface music(mixer, folder.Path());
    if (!music.LoadMusic(0, "tune.it")) {
        state.SkipWithError("module did not load");
        return;
    }
    music.PlayMusic(0, 1, false);
    std::vector<float> out(2 * kFrames);
    for (auto _ : state) {
        mixer->Render(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ModuleOnly)->Unit(benchmark::kMicrosecond);

// The peer: SDL_MixAudioFormat adding 32 float stereo buffers already at the output rate.
void BM_SdlMixAudioFormat32Buffers(benchmark::State& state) {
    std::vector<std::vector<float>> sources(32, std::vector<float>(2 * kFrames, 0.01f));
    std::vector<float> out(2 * kFrames);
    const Uint32 bytes = Uint32(out.size() * sizeof(float));
    for (auto _ : state) {
        // SDL_MixAudioFormat adds to what the buffer holds, so without clearing it the sum would
        // grow from pass to pass. At volume 100 of 128 one pass adds up to 32 * 0.01 * 100 / 128 =
        // 0.25.
        std::fill(out.begin(), out.end(), 0.0f);
        for (const auto& source : sources)
            SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()),
                               reinterpret_cast<const Uint8*>(source.data()), AUDIO_F32SYS, bytes, 100);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_SdlMixAudioFormat32Buffers)->Unit(benchmark::kMicrosecond);

} // namespace
