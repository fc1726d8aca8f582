#pragma once

#include "framework/audio/SoundFiles.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Kivo {

// A loaded sound as the mixer plays it: signed 16-bit interleaved samples at the sound's own rate,
// shared by every voice that plays it.
struct SoundBuffer {
    int channels = 1;
    int samplesPerSecond = 44100;
    std::vector<int16_t> samples;
    size_t Frames() const { return samples.size() / size_t(channels); }

    // Nothing when the PCM holds no whole frame.
    static std::shared_ptr<const SoundBuffer> FromPcm(const PcmSound& pcm);
};

// Something besides the voices that the mixer renders, such as a music module.
class MixerStream {
public:
    virtual ~MixerStream() = default;
    // Adds `frames` stereo frames to `out`. Runs with the mixer locked, usually on the audio thread,
    // so it must not allocate or touch files.
    virtual void MixInto(float* out, int frames) = 0;
};

// The software mixer behind the sound device: 32 voices and any number of streams mixed into
// 44100 Hz stereo float. Every operation takes the mixer's lock, so the main thread and the audio
// thread never see each other half done. Nothing a caller does makes the output jump: a voice cut
// off while it sounds fades out over kRampFrames on its own, and a level or pan change of a
// sounding voice glides there over the same time.
class Mixer {
public:
    static constexpr int kRate = 44100;
    static constexpr int kVoiceCount = 32;
    // Attenuation in hundredths of a decibel that counts as silence.
    static constexpr int kSilence = -10000;
    // 5 ms: short enough to feel instant, long enough not to click.
    static constexpr int kRampFrames = 220;

    // Gives voice `voice` a sound (or none) and stops it.
    void SetVoiceSound(int voice, std::shared_ptr<const SoundBuffer> sound);
    // Starts the voice from its first frame at its level.
    void StartVoice(int voice, bool looping);
    // Stops the voice and rewinds it; at once for IsVoicePlaying, while what it played fades out.
    void StopVoice(int voice);
    bool IsVoicePlaying(int voice);
    // `attenuation` in hundredths of a decibel (0 = as recorded), `pan` from -10000 (left only)
    // to 10000 (right only). A sounding voice glides to the new level.
    void SetVoiceLevel(int voice, int attenuation, int pan);

    void AddStream(MixerStream* stream);
    void RemoveStream(MixerStream* stream);

    // Runs `action` holding the mixer's lock, for state that streams read while rendering.
    template <class Action> auto Locked(Action&& action) {
        std::lock_guard lock(mutex_);
        return action();
    }

    // Writes `frames` interleaved stereo frames, clipped to -1..1.
    void Render(float* out, int frames);

private:
    struct Voice {
        std::shared_ptr<const SoundBuffer> sound;
        uint64_t position = 0; // frames in 32.32 fixed point
        bool playing = false;
        bool looping = false;
        float gainLeft = 1.0f; // as heard now
        float gainRight = 1.0f;
        float targetLeft = 1.0f; // where a glide ends
        float targetRight = 1.0f;
        float stepLeft = 0.0f; // per frame while rampFrames > 0
        float stepRight = 0.0f;
        int rampFrames = 0;

        void GlideTo(float left, float right);
    };

    // Hands what voice `voice` is playing to its fading tail.
    void FadeOut(int voice);
    static void MixVoice(Voice& voice, float* out, int frames);

    std::mutex mutex_;
    std::array<Voice, kVoiceCount> voices_;
    // A cut-off voice's last sound fading to silence; it stops when its glide ends.
    std::array<Voice, kVoiceCount> tails_;
    std::vector<MixerStream*> streams_;
};

} // namespace Kivo
