#pragma once

#include "framework/audio/Mixer.h"
#include "framework/audio/SoundManager.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace Kivo {

class SdlSoundManager;

// Where sounds are read from and where the decoded caches go.
struct SoundFolders {
    std::filesystem::path data;
    std::filesystem::path cache;
    // The game's data folder and cache folder.
    static SoundFolders Default();
};

// An instance of a sound on one of the mixer's voices; it shares the sound's samples.
class SdlSoundInstance final : public SoundInstance {
public:
    SdlSoundInstance(SdlSoundManager& manager, int voice, std::shared_ptr<const SoundBuffer> sound);
    ~SdlSoundInstance() override;
    SdlSoundInstance(const SdlSoundInstance&) = delete;
    SdlSoundInstance& operator=(const SdlSoundInstance&) = delete;

    void Release() override;
    void SetVolume(double volume) override;
    void SetPan(int pan) override;
    [[nodiscard]] bool Play(bool looping, bool autoRelease) override;
    void Stop() override;
    bool IsPlaying() override;
    bool IsReleased() override;

    // Sets the voice's level from the effects volume, this instance's volume and its pan.
    void ApplyVolume();

private:
    SdlSoundManager& manager_;
    int voice_;
    bool hasSound_;
    // The owner plays the instance while the manager, maybe on the loading thread, scans for
    // released instances and re-applies volumes.
    std::atomic<bool> autoRelease_ = false;
    std::atomic<bool> hasPlayed_ = false;
    std::atomic<bool> released_ = false;
    std::atomic<double> volume_ = 1.0;
    std::atomic<int> pan_ = 0;
};

// Sound effects on one SDL audio device (44100 Hz stereo) fed by our own mixer. Without a device
// (none present, or the "dummy" driver) the manager stays uninitialised and everything is silent.
class SdlSoundManager final : public SoundManager {
public:
    // Device: open the SDL audio device. Offline: mix without a device; the owner calls the mixer's
    // Render, as tests and offline rendering do.
    enum class Output { Device, Offline };

    explicit SdlSoundManager(Output output = Output::Device, SoundFolders folders = SoundFolders::Default());
    ~SdlSoundManager() override;
    SdlSoundManager(const SdlSoundManager&) = delete;
    SdlSoundManager& operator=(const SdlSoundManager&) = delete;

    bool Initialized() override;
    [[nodiscard]] bool LoadSound(int id, std::string_view name) override;
    void SetVolume(double volume) override;
    [[nodiscard]] SoundInstance* GetSoundInstance(int id) override;
    void ReleaseSounds() override;
    void ReleaseChannels() override;
    double GetMasterVolume() override;
    void SetMasterVolume(double volume) override;
    void SetCooperativeWindow(SDL_Window* window) override;

    // The mixer everything is rendered into, music included; nullptr when uninitialised.
    const std::shared_ptr<Mixer>& GetMixer() const { return mixer_; }
    double GetEffectsVolume() const { return effectsVolume_; }

private:
    bool OpenDevice();
    std::shared_ptr<const SoundBuffer> ReadSound(std::string_view name);
    std::shared_ptr<const SoundBuffer> ReadWaveResource(const std::filesystem::path& folder,
                                                        const std::string& name);
    void WriteCache(const std::string& cacheName, const PcmSound& sound, const std::string& source,
                    uint64_t sourceTime);

    SoundFolders folders_;
    std::shared_ptr<Mixer> mixer_;
    uint32_t device_ = 0;
    std::atomic<double> effectsVolume_ = 1.0;
    std::atomic<double> masterVolume_ = 1.0;
    // Sounds load on the loading thread while the main thread plays: the slot tables are locked.
    std::mutex slotsMutex_;
    std::array<std::shared_ptr<const SoundBuffer>, kSoundCount> sounds_;
    std::array<std::unique_ptr<SdlSoundInstance>, kInstanceCount> instances_;
};

} // namespace Kivo
