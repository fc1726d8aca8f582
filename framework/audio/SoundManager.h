#pragma once

#include <string_view>

struct SDL_Window;

namespace Kivo {

// One playing copy of a loaded sound. The manager owns every instance: callers play it and forget it,
// or keep it while they hold it unreleased.
class SoundInstance {
public:
    virtual ~SoundInstance() = default;
    // Stops the instance and hands it back; the manager reuses its slot.
    virtual void Release() = 0;
    // The instance's own volume, 0.0-1.0, combined with the manager's effects volume.
    virtual void SetVolume(double volume) = 0;
    // -10000 full left, 0 centre, 10000 full right; the far side is attenuated.
    virtual void SetPan(int pan) = 0;
    // Starts from the beginning; with `autoRelease` the instance releases itself once it has stopped.
    // False when the instance has no sound.
    [[nodiscard]] virtual bool Play(bool looping, bool autoRelease) = 0;
    // Stops, rewinds and cancels auto-release.
    virtual void Stop() = 0;
    virtual bool IsPlaying() = 0;
    // True once released; an auto-release instance that has finished playing releases itself here.
    virtual bool IsReleased() = 0;
};

// Sound effects: 256 numbered sounds and up to 32 instances playing them at once.
class SoundManager {
public:
    static constexpr int kSoundCount = 256;
    static constexpr int kInstanceCount = 32;

    virtual ~SoundManager() = default;
    // Whether an output device exists; without one loading and playing do nothing.
    virtual bool Initialized() = 0;
    // Loads sound `id` from the resource `name` given without extension, trying its cache, then
    // ".wav", ".mp3", ".ogg" and ".au". False when the id is out of range, there is no device or no
    // file could be read; the slot then stays as it was.
    [[nodiscard]] virtual bool LoadSound(int id, std::string_view name) = 0;
    // The effects volume, 0.0-1.0, re-applied to every instance.
    virtual void SetVolume(double volume) = 0;
    // A new instance of sound `id`, or nullptr without a device, for an empty or out-of-range slot,
    // or when all 32 instances are still in use.
    [[nodiscard]] virtual SoundInstance* GetSoundInstance(int id) = 0;
    // Forgets every loaded sound; instances already playing keep their samples.
    virtual void ReleaseSounds() = 0;
    // Deletes every instance.
    virtual void ReleaseChannels() = 0;
    virtual double GetMasterVolume() = 0;
    virtual void SetMasterVolume(double volume) = 0;
    virtual void SetCooperativeWindow(SDL_Window* window) = 0;
};

// The attenuation in hundredths of a decibel for a linear volume 0.0-1.0; -10000 is silence.
int VolumeToDecibels(double volume);

} // namespace Kivo
