/*
 * Mixes the voices, their fading tails and the added streams into one stereo float buffer,
 * bringing each sound to the output rate on the way. A level change only sets targets and steps;
 * MixVoice moves the gains later, as frames are produced. Cutting a voice off copies its whole
 * state into the tail of the same index, so the old sound can fade while the voice already plays a
 * new one. Mixer's public methods take the lock themselves, whereas FadeOut, GlideTo and MixVoice
 * rely on their caller holding it.
 */
#include "framework/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace Kivo {

namespace {

// The linear factor of an attenuation in hundredths of a decibel; no gain above 0.
float AttenuationGain(int attenuation) {
    // The formula alone would still give 0.00001 at -10000, so silence is cut to a true zero.
    // Above that, -2000 gives 10^-1 = 0.1.
    if (attenuation <= Mixer::kSilence)
        return 0.0f;
    return float(std::pow(10.0, std::min(attenuation, 0) / 2000.0));
}

constexpr float kSampleScale = 1.0f / 32768.0f;
constexpr float kFractionScale = 1.0f / 4294967296.0f;

} // namespace

std::shared_ptr<const SoundBuffer> SoundBuffer::FromPcm(const PcmSound& pcm) {
    auto buffer = std::make_shared<SoundBuffer>();
    buffer->channels = pcm.channels;
    buffer->samplesPerSecond = pcm.samplesPerSecond;
    size_t bytesPerSample = size_t(pcm.bitsPerSample / 8);
    // Whole frames only: 7 bytes of 16-bit stereo make 7 / 4 = 1 frame, and the last 3 bytes are
    // dropped.
    size_t frames = pcm.data.size() / (bytesPerSample * size_t(pcm.channels));
    if (frames == 0)
        return nullptr;
    buffer->samples.resize(frames * size_t(pcm.channels));
    for (size_t i = 0; i < buffer->samples.size(); ++i) {
        // 16-bit samples are read low byte first. 8-bit ones are unsigned around 128, so 0 becomes
        // -32768, 128 becomes 0 and 255 becomes 32512.
        if (bytesPerSample == 2)
            buffer->samples[i] = int16_t(pcm.data[2 * i] | pcm.data[2 * i + 1] << 8);
        else
            buffer->samples[i] = int16_t((int(pcm.data[i]) - 128) * 256);
    }
    return buffer;
}

void Mixer::Voice::GlideTo(float left, float right) {
    targetLeft = left;
    targetRight = right;
    // Nothing is heard, so there is nothing to smooth and the level applies at once.
    if (!playing) {
        gainLeft = left;
        gainRight = right;
        rampFrames = 0;
        return;
    }
    // Starts from the gain heard now rather than the old target, so a change in mid-glide does not
    // jump.
    stepLeft = (left - gainLeft) / float(kRampFrames);
    stepRight = (right - gainRight) / float(kRampFrames);
    rampFrames = kRampFrames;
}

// Call this before changing the voice's sound, position or playing flag, as the tail carries on
// from exactly those. A voice that is not playing leaves an earlier tail to finish its fade.
void Mixer::FadeOut(int voice) {
    Voice& v = voices_[size_t(voice)];
    if (!v.playing)
        return;
    // Copying the sound's pointer allocates nothing; the tail keeps it until it is replaced on
    // this thread, so no sound is ever freed on the audio thread.
    Voice& tail = tails_[size_t(voice)];
    tail = v;
    tail.GlideTo(0.0f, 0.0f);
}

void Mixer::SetVoiceSound(int voice, std::shared_ptr<const SoundBuffer> sound) {
    std::lock_guard lock(mutex_);
    FadeOut(voice);
    Voice& v = voices_[size_t(voice)];
    // The old sound moves into the parameter, which is destroyed after the lock is released, so
    // freeing it does not hold up rendering.
    v.sound.swap(sound);
    v.playing = false;
    v.position = 0;
}

void Mixer::StartVoice(int voice, bool looping) {
    std::lock_guard lock(mutex_);
    FadeOut(voice);
    Voice& v = voices_[size_t(voice)];
    v.position = 0;
    v.looping = looping;
    v.gainLeft = v.targetLeft;
    v.gainRight = v.targetRight;
    v.rampFrames = 0;
    v.playing = v.sound != nullptr;
}

void Mixer::StopVoice(int voice) {
    std::lock_guard lock(mutex_);
    FadeOut(voice);
    Voice& v = voices_[size_t(voice)];
    v.playing = false;
    v.position = 0;
}

bool Mixer::IsVoicePlaying(int voice) {
    std::lock_guard lock(mutex_);
    return voices_[size_t(voice)].playing;
}

void Mixer::SetVoiceLevel(int voice, int attenuation, int pan) {
    pan = std::clamp(pan, -10000, 10000);
    float gain = AttenuationGain(attenuation);
    // Panning only weakens the far side: pan 2000 multiplies the left gain by 0.1 and leaves the
    // right as it is.
    float left = gain * (pan > 0 ? AttenuationGain(-pan) : 1.0f);
    float right = gain * (pan < 0 ? AttenuationGain(pan) : 1.0f);
    std::lock_guard lock(mutex_);
    Voice& v = voices_[size_t(voice)];
    // Compared with the targets, not the current gains, so repeating the same level during a glide
    // does not restart it.
    if (left != v.targetLeft || right != v.targetRight)
        v.GlideTo(left, right);
}

void Mixer::AddStream(MixerStream* stream) {
    std::lock_guard lock(mutex_);
    streams_.push_back(stream);
}

void Mixer::RemoveStream(MixerStream* stream) {
    std::lock_guard lock(mutex_);
    std::erase(streams_, stream);
}

void Mixer::Render(float* out, int frames) {
    std::lock_guard lock(mutex_);
    std::fill(out, out + 2 * size_t(frames), 0.0f);
    for (Voice& voice : voices_) {
        if (voice.playing)
            MixVoice(voice, out, frames);
    }
    for (Voice& tail : tails_) {
        if (tail.playing) {
            MixVoice(tail, out, frames);
            // MixVoice may already have ended the tail because its sound ran out; otherwise it
            // ends with its ramp.
            tail.playing = tail.playing && tail.rampFrames > 0; // silent from here on
        }
    }
    for (MixerStream* stream : streams_)
        stream->MixInto(out, frames);
    for (float* sample = out; sample != out + 2 * size_t(frames); ++sample)
        *sample = std::clamp(*sample, -1.0f, 1.0f);
}

// Steps through the sound at its own rate, interpolating linearly between neighbouring frames; a
// glide moves the gains frame by frame over its first frames, the rest mix at the steady gains.
void Mixer::MixVoice(Voice& voice, float* out, int frames) {
    // Needs a sound with at least one frame: StartVoice plays nothing without a sound, and FromPcm
    // returns none for empty data. With no frames, the modulo below would divide by zero.
    const SoundBuffer& sound = *voice.sound;
    const int16_t* samples = sound.samples.data();
    const uint64_t count = sound.Frames();
    const uint64_t end = count << 32;
    // Sound frames per output frame in 32.32 fixed point: a 22050 Hz sound advances by 2^31, half
    // a frame.
    const uint64_t step = (uint64_t(sound.samplesPerSecond) << 32) / kRate;
    const bool stereo = sound.channels == 2;
    const bool looping = voice.looping;
    // Locals, as `out` could alias the voice for all the compiler knows.
    float gainLeft = voice.gainLeft * kSampleScale;
    float gainRight = voice.gainRight * kSampleScale;
    uint64_t position = voice.position;
    // Adds frame i; false once a sound that does not loop has ended.
    const auto mixFrame = [&](int i) {
        if (position >= end) {
            if (!looping)
                return false;
            // The modulo keeps the fraction, so the loop stays in step across the seam.
            position %= end;
        }
        uint64_t index = position >> 32;
        // The last frame blends into the first when looping, else into itself, so no read passes
        // the end.
        uint64_t next = index + 1 < count ? index + 1 : (looping ? 0 : index);
        float fraction = float(position & 0xFFFFFFFFu) * kFractionScale;
        float left, right;
        if (stereo) {
            float l0 = samples[2 * index], l1 = samples[2 * next];
            float r0 = samples[2 * index + 1], r1 = samples[2 * next + 1];
            left = l0 + (l1 - l0) * fraction;
            right = r0 + (r1 - r0) * fraction;
        } else {
            float s0 = samples[index], s1 = samples[next];
            left = right = s0 + (s1 - s0) * fraction;
        }
        out[2 * i] += left * gainLeft;
        out[2 * i + 1] += right * gainRight;
        position += step;
        return true;
    };
    const float stepLeft = voice.stepLeft * kSampleScale;
    const float stepRight = voice.stepRight * kSampleScale;
    const int gliding = std::min(voice.rampFrames, frames);
    bool sounding = true;
    int i = 0;
    for (; i < gliding && sounding; ++i) {
        gainLeft += stepLeft;
        gainRight += stepRight;
        sounding = mixFrame(i);
    }
    // The rest of a ramp carries over to the next call: after 128 frames, 92 of 220 remain.
    voice.rampFrames -= i;
    if (voice.rampFrames == 0) {
        // Lands exactly on the target, dropping the rounding errors of the added steps.
        gainLeft = voice.targetLeft * kSampleScale;
        gainRight = voice.targetRight * kSampleScale;
    }
    for (; i < frames && sounding; ++i)
        sounding = mixFrame(i);
    voice.playing = sounding;
    voice.position = position;
    voice.gainLeft = voice.rampFrames > 0 ? gainLeft / kSampleScale : voice.targetLeft;
    voice.gainRight = voice.rampFrames > 0 ? gainRight / kSampleScale : voice.targetRight;
}

} // namespace Kivo
