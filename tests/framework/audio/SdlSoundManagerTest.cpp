/*
 * Tests sound effects from file to output: which file a name resolves to, when a decoded copy in
 * the cache is used, how instances are handed out and reclaimed, and what volume, pan and sample
 * rate do to the samples. Apart from the test without a device, managers are made in offline mode,
 * where time passes just when a test renders frames from the mixer. A sound is loaded into a
 * numbered slot, an instance is taken from that slot, and playing it makes it heard in the next
 * render.
 */
#include "framework/audio/SdlSoundManager.h"
#include "framework/core/FileSystem.h"
#include "tests/framework/audio/AudioFixtures.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace Kivo {
namespace {

namespace fs = std::filesystem;
using Fixtures::WriteFile;

// Which variants of "sounds\boom" a case puts in the data folder.
enum Variant { kWav = 1, kMp3 = 2, kOgg = 4, kAu = 8 };

// Keeps data and cache in separate subfolders, so a test can clear or block one without the other.
class SdlSoundManagerTest : public testing::Test {
protected:
    fs::path Data() const { return folder_.Path() / "data"; }
    fs::path Cache() const { return folder_.Path() / "cache"; }
    // The prefix goes on the file name, not the path: "sounds\boom" is cached in the same
    // subfolder as cached_boom.wav.
    fs::path CacheFile() const { return Cache() / "sounds" / "cached_boom.wav"; }

    // Builds a new manager on each call, so a later load in the same test has to go back to the
    // files and cannot reuse a sound held in memory.
    SdlSoundManager MakeManager() const {
        return SdlSoundManager(SdlSoundManager::Output::Offline, SoundFolders{Data(), Cache()});
    }

    // Writes the variants whose bits are set. The tone is 2205 frames at 22050 Hz, a tenth of a
    // second.
    void Put(int variants) {
        const auto tone = Fixtures::SquareWave(2205, 1, 8000, 40);
        if (variants & kWav)
            WriteFile(Data() / "sounds" / "boom.wav", Fixtures::MakeWave(Fixtures::Pcm16(tone, 1, 22050)));
        if (variants & kMp3)
            WriteFile(Data() / "sounds" / "boom.mp3", Fixtures::EncodeMp3(tone, 1, 22050));
        if (variants & kOgg)
            WriteFile(Data() / "sounds" / "boom.ogg", Fixtures::EncodeOgg(tone, 1, 22050));
        if (variants & kAu) {
            // The fixtures offer no encoder for this format, so the file is put together by hand:
            // a header followed by 200 equal bytes.
            std::vector<uint8_t> au = {'.', 's', 'n', 'd', 0, 0, 0,    24,   0, 0, 0, 200,
                                       0,   0,   0,   1,   0, 0, 0x1F, 0x40, 0, 0, 0, 1};
            au.resize(au.size() + 200, 0x90);
            WriteFile(Data() / "sounds" / "boom.au", au);
        }
    }

    // The source name and time the cache file records; nothing when there is no cache.
    std::optional<std::pair<std::string, uint64_t>> CacheSource() const {
        auto bytes = ReadFileBytes(CacheFile());
        // 46 bytes is the least that holds the part before the record and the record's two-byte
        // length.
        if (!bytes || bytes->size() < 46)
            return std::nullopt;
        // The record starts at byte 44: a length with the low byte first, the source name, then
        // eight bytes of time. For "sounds\boom.ogg" the length is 15, so the time starts at 46 +
        // 15 = 61.
        size_t n = size_t((*bytes)[44] | (*bytes)[45] << 8);
        std::string path(bytes->begin() + 46, bytes->begin() + 46 + long(n));
        uint64_t time = 0;
        // Copied instead of read through a pointer, since the name's length can put the time at an
        // unaligned address.
        std::memcpy(&time, bytes->data() + 46 + n, 8);
        return std::pair{path, time};
    }

    Fixtures::TempFolder folder_;
};

TEST_F(SdlSoundManagerTest, TriesWavThenMp3ThenOggThenAuAndCachesOnlyDecodedSounds) {
    const std::pair<int, const char*> cases[] = {
        {kWav | kMp3 | kOgg | kAu, nullptr},
        {kMp3 | kOgg | kAu, "sounds\\boom.mp3"},
        {kOgg | kAu, "sounds\\boom.ogg"},
        {kAu, "sounds\\boom.au"},
    };
    // Each case drops the variant the case before it chose, so the next one in the order has to be
    // found.
    for (auto [variants, cachedFrom] : cases) {
        // Both folders are emptied, or files and a cache from the previous case could answer this
        // one.
        fs::remove_all(folder_.Path() / "data");
        fs::remove_all(folder_.Path() / "cache");
        Put(variants);
        SdlSoundManager manager = MakeManager();
        ASSERT_TRUE(manager.LoadSound(3, "sounds\\boom")) << "variants " << variants;
        auto source = CacheSource();
        if (!cachedFrom) {
            EXPECT_FALSE(source) << "a .wav is read as it is, without a cache";
            continue;
        }
        ASSERT_TRUE(source) << cachedFrom;
        EXPECT_EQ(source->first, cachedFrom);
        // The recorded time must equal that of the source file, since a later load compares the
        // two.
        EXPECT_EQ(source->second, FileTimeOf(*FindResource(Data(), cachedFrom)));
    }
}

TEST_F(SdlSoundManagerTest, ReusesTheCacheUntilTheSourceTimeChanges) {
    Put(kOgg);
    const fs::path ogg = Data() / "sounds" / "boom.ogg";
    ASSERT_TRUE(MakeManager().LoadSound(0, "sounds\\boom"));
    ASSERT_TRUE(CacheSource());

    // The same time with unreadable contents: only the cache can satisfy the load.
    auto time = fs::last_write_time(ogg);
    // Kept so that the good contents can be put back for the next step.
    auto original = *ReadFileBytes(ogg);
    WriteFile(ogg, std::vector<uint8_t>(100, 0));
    // Writing the file changed its time; putting the old one back makes the cache look current.
    fs::last_write_time(ogg, time);
    EXPECT_TRUE(MakeManager().LoadSound(0, "sounds\\boom"));

    // A new time makes the cache stale: the source is decoded again and the cache rewritten.
    WriteFile(ogg, original);
    fs::last_write_time(ogg, time + std::chrono::seconds(5));
    EXPECT_TRUE(MakeManager().LoadSound(0, "sounds\\boom"));
    EXPECT_EQ(CacheSource()->second, FileTimeOf(ogg));
    // Rules out that the two times above matched merely because both were zero.
    EXPECT_NE(CacheSource()->second, 0u);

    // A stale cache with a damaged source fails rather than playing the old samples.
    WriteFile(ogg, std::vector<uint8_t>(100, 0));
    // The cache now records the +5 second time, so +10 makes it stale again, and the zeroed source
    // cannot be decoded.
    fs::last_write_time(ogg, time + std::chrono::seconds(10));
    EXPECT_FALSE(MakeManager().LoadSound(0, "sounds\\boom"));
}

TEST_F(SdlSoundManagerTest, FailsWhenTheCachedSourceIsDeleted) {
    Put(kOgg);
    ASSERT_TRUE(MakeManager().LoadSound(0, "sounds\\boom"));
    fs::remove(Data() / "sounds" / "boom.ogg");
    // The cache file is still there, so the failure below comes from the missing source: a cache
    // alone is not enough to load a sound.
    ASSERT_TRUE(fs::exists(CacheFile()));
    SdlSoundManager manager = MakeManager();
    EXPECT_FALSE(manager.LoadSound(0, "sounds\\boom"));
    EXPECT_EQ(manager.GetSoundInstance(0), nullptr) << "the slot stays empty";
}

TEST_F(SdlSoundManagerTest, AnUnwritableCacheDoesNotFailTheLoad) {
    Put(kOgg);
    WriteFile(Cache(), std::vector<uint8_t>{1}); // a file where the cache folder should be
    EXPECT_TRUE(MakeManager().LoadSound(0, "sounds\\boom"));
}

TEST_F(SdlSoundManagerTest, RefusesIdsOutOfRangeAndMissingSounds) {
    Put(kWav);
    SdlSoundManager manager = MakeManager();
    // Ids run from 0 to 255: the first number past each end is refused here, and 255 is accepted
    // below.
    EXPECT_FALSE(manager.LoadSound(256, "sounds\\boom"));
    EXPECT_FALSE(manager.LoadSound(-1, "sounds\\boom"));
    EXPECT_FALSE(manager.LoadSound(1, "sounds\\nothing"));
    EXPECT_EQ(manager.GetSoundInstance(256), nullptr);
    EXPECT_EQ(manager.GetSoundInstance(1), nullptr);
    EXPECT_TRUE(manager.LoadSound(255, "SOUNDS\\Boom")) << "names are matched without regard to case";
    EXPECT_NE(manager.GetSoundInstance(255), nullptr);
}

TEST(SdlSoundManagerNoDevice, StaysUninitialisedAndSilentWithTheDummyDriver) {
    Fixtures::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    Fixtures::TempFolder folder;
    // A good file is in place, so the failed load below is due to the missing device and not to a
    // missing sound.
    WriteFile(folder.Path() / "beep.wav", Fixtures::MakeWave(Fixtures::Pcm16({1, 2, 3, 4}, 1, 22050)));
    {
        SdlSoundManager manager(SdlSoundManager::Output::Device, SoundFolders{folder.Path(), folder.Path()});
        EXPECT_FALSE(manager.Initialized());
        EXPECT_EQ(manager.GetMixer(), nullptr);
        EXPECT_FALSE(manager.LoadSound(0, "beep"));
        EXPECT_EQ(manager.GetSoundInstance(0), nullptr);
        // There is no mixer to pass these on to; the calls must still work, and the master volume
        // is remembered.
        manager.SetVolume(0.3);
        manager.SetMasterVolume(0.4);
        EXPECT_DOUBLE_EQ(manager.GetMasterVolume(), 0.4);
    }
}

// A manager holding one sound of 441 frames (10 ms) at 44100 Hz.
class InstanceTest : public SdlSoundManagerTest {
protected:
    void SetUp() override {
        WriteFile(Data() / "click.wav",
                  Fixtures::MakeWave(Fixtures::Pcm16(Fixtures::SquareWave(441, 1, 16384, 2), 1, 44100)));
        ASSERT_TRUE(manager_.LoadSound(7, "click"));
    }
    // Lets the given number of frames pass and throws the samples away.
    void Render(int frames) {
        std::vector<float> out(size_t(2 * frames));
        manager_.GetMixer()->Render(out.data(), frames);
    }
    // Built before SetUp writes click.wav, which works because the file is not needed until
    // LoadSound. The base class has already created the folder that MakeManager uses.
    SdlSoundManager manager_ = MakeManager();
};

TEST_F(InstanceTest, The33rdPlayFindsNoInstanceUntilAnAutoReleasedOneHasStopped) {
    std::vector<SoundInstance*> instances;
    // Takes all 32 instances and starts them with auto-release (the second argument of Play), so
    // they can be reclaimed once they end.
    for (int i = 0; i < 32; ++i) {
        SoundInstance* instance = manager_.GetSoundInstance(7);
        ASSERT_NE(instance, nullptr) << i;
        ASSERT_TRUE(instance->Play(false, true));
        instances.push_back(instance);
    }
    EXPECT_EQ(manager_.GetSoundInstance(7), nullptr);

    // 200 of the 441 frames have passed, so the sounds are still playing.
    Render(200);
    EXPECT_TRUE(instances[0]->IsPlaying());
    EXPECT_EQ(manager_.GetSoundInstance(7), nullptr) << "still playing: not reclaimed";

    // 500 frames in total, past the end at 441. The next request can now reuse a finished
    // instance.
    Render(300);
    EXPECT_FALSE(instances[0]->IsPlaying());
    EXPECT_NE(manager_.GetSoundInstance(7), nullptr) << "stopped auto-release instances are reclaimed";
}

TEST_F(InstanceTest, OnlyAutoReleaseInstancesReleaseThemselves) {
    SoundInstance* kept = manager_.GetSoundInstance(7);
    SoundInstance* stopped = manager_.GetSoundInstance(7);
    SoundInstance* automatic = manager_.GetSoundInstance(7);
    ASSERT_TRUE(kept->Play(false, false));
    // Looping, so it would not end by itself: the Stop below is what ends it.
    ASSERT_TRUE(stopped->Play(true, true));
    ASSERT_TRUE(automatic->Play(false, true));
    EXPECT_FALSE(automatic->IsReleased()) << "playing";
    stopped->Stop(); // cancels auto-release
    // Well past 441 frames, so both sounds that do not loop have ended.
    Render(1000);
    EXPECT_TRUE(automatic->IsReleased());
    EXPECT_FALSE(kept->IsReleased());
    EXPECT_FALSE(stopped->IsReleased());
    EXPECT_FALSE(stopped->IsPlaying());
    // An instance played without auto-release stays taken until its holder releases it.
    kept->Release();
    EXPECT_TRUE(kept->IsReleased());
}

TEST_F(InstanceTest, LoopingInstancesPlayOnUntilStopped) {
    SoundInstance* loop = manager_.GetSoundInstance(7);
    ASSERT_TRUE(loop->Play(true, false));
    // Five whole passes and 17 frames of a sixth, so the playing position has wrapped several
    // times.
    Render(441 * 5 + 17);
    EXPECT_TRUE(loop->IsPlaying());
    loop->Stop();
    EXPECT_FALSE(loop->IsPlaying());
}

TEST_F(InstanceTest, ReleasedSoundsKeepPlayingInstancesAndEmptyTheirSlots) {
    SoundInstance* instance = manager_.GetSoundInstance(7);
    ASSERT_TRUE(instance->Play(false, false));
    // Empties the slot, but the playing instance keeps its samples: 100 frames later it is still
    // inside its 441.
    manager_.ReleaseSounds();
    EXPECT_EQ(manager_.GetSoundInstance(7), nullptr);
    Render(100);
    EXPECT_TRUE(instance->IsPlaying());
    // This deletes the instances, so the pointer above must not be used from here on.
    manager_.ReleaseChannels();
    Render(100); // no voice may still point at the deleted instance's sound
}

// The first frame of one instance of a constant 0.5 sample at the given volumes and pan.
std::pair<float, float> FirstFrame(double effects, double instanceVolume, int pan, int channels, int rate) {
    Fixtures::TempFolder folder;
    // 16384 / 32768 = 0.5, the same in every frame and channel, so the result shows the gain
    // directly.
    std::vector<int16_t> samples(size_t(100 * channels), 16384);
    WriteFile(folder.Path() / "dc.wav", Fixtures::MakeWave(Fixtures::Pcm16(samples, channels, rate)));
    SdlSoundManager manager(SdlSoundManager::Output::Offline, SoundFolders{folder.Path(), folder.Path()});
    EXPECT_TRUE(manager.LoadSound(0, "dc"));
    manager.SetVolume(effects);
    SoundInstance* instance = manager.GetSoundInstance(0);
    // Volume and pan are set before Play, so the first frame already has them in full and no ramp
    // has to be waited for.
    instance->SetVolume(instanceVolume);
    instance->SetPan(pan);
    EXPECT_TRUE(instance->Play(false, true));
    float out[2];
    manager.GetMixer()->Render(out, 1);
    return {out[0], out[1]};
}

TEST(MixerOutput, AppliesTheVolumeInHundredthsOfADecibelAndAttenuatesTheFarSide) {
    struct Case {
        double effects, instance;
        int pan;
        float left, right;
    };
    const float half = 0.5f;
    // Half volume is expected as -605 hundredths of a decibel, a factor of about 0.4983. Plain
    // halving would give 0.25 instead of 0.2492, and the tolerance of 2e-4 is tight enough to tell
    // them apart.
    const float minus605 = std::pow(10.0f, -605.0f / 2000.0f);
    // Pan is in hundredths of a decibel too and lowers the side it moves away from: -2173 leaves
    // the right at 10^(-2173/2000) = 0.0819 and the left untouched. A pan of -20000 behaves like
    // the far end of the range.
    const Case cases[] = {
        {1.0, 1.0, 0, half, half},
        {0.5, 1.0, 0, half * minus605, half * minus605},
        {1.0, 0.5, 0, half * minus605, half * minus605},
        {1.0, 1.0, -2173, half, half * 0.0819f},
        {1.0, 1.0, 870, half * 0.3673f, half},
        {1.0, 1.0, 10000, 0.0f, half},
        {1.0, 1.0, -20000, half, 0.0f},
        {0.0, 1.0, 0, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // A mono sound must come out at the same level as a stereo one with equal channels.
        for (int channels : {1, 2}) {
            auto [left, right] = FirstFrame(c.effects, c.instance, c.pan, channels, 44100);
            EXPECT_NEAR(left, c.left, 2e-4)
                << "volume " << c.effects << " x " << c.instance << " pan " << c.pan;
            EXPECT_NEAR(right, c.right, 2e-4)
                << "volume " << c.effects << " x " << c.instance << " pan " << c.pan;
        }
    }
}

TEST_F(InstanceTest, TheEffectsVolumeReachesInstancesAlreadyPlaying) {
    SoundInstance* instance = manager_.GetSoundInstance(7);
    // Looped, so the silence checked below cannot come from the sound having ended.
    ASSERT_TRUE(instance->Play(true, false));
    manager_.SetVolume(0.0);
    std::vector<float> out(2 * Mixer::kRampFrames);
    manager_.GetMixer()->Render(out.data(), Mixer::kRampFrames); // the glide down
    manager_.GetMixer()->Render(out.data(), Mixer::kRampFrames);
    for (float s : out)
        ASSERT_EQ(s, 0.0f);
}

TEST(MixerOutput, PlaysSoundsAtTheirOwnRate) {
    // 1000 frames at 11025 Hz last four times as long at 44100 Hz; 8-bit and 16-bit alike.
    for (int bits : {8, 16}) {
        Fixtures::TempFolder folder;
        PcmSound pcm;
        pcm.samplesPerSecond = 11025;
        pcm.bitsPerSample = bits;
        // The byte count follows the sample size, 1000 or 2000 for the same 1000 frames. 8-bit
        // samples are unsigned around 128, so 0xC0 is 0.5; two bytes of 0x20 make 0x2020, about
        // 0.25. Both are clear of the 0.2 checked at the end.
        pcm.data.assign(size_t(1000 * bits / 8), bits == 8 ? 0xC0 : 0x20);
        WriteFile(folder.Path() / "low.wav", Fixtures::MakeWave(pcm));
        SdlSoundManager manager(SdlSoundManager::Output::Offline, SoundFolders{folder.Path(), folder.Path()});
        ASSERT_TRUE(manager.LoadSound(0, "low"));
        ASSERT_TRUE(manager.GetSoundInstance(0)->Play(false, true));
        // 1000 frames more than the sound should last, so one that plays on too long is noticed.
        std::vector<float> out(2 * 5000);
        manager.GetMixer()->Render(out.data(), 5000);
        // Counts left-channel frames that are not silent: 1000 * 44100 / 11025 = 4000.
        int sounding = 0;
        for (size_t i = 0; i < out.size(); i += 2)
            sounding += out[i] != 0.0f;
        EXPECT_EQ(sounding, 4000) << bits << " bits";
        EXPECT_GT(out[0], 0.2f);
    }
}

} // namespace
} // namespace Kivo
