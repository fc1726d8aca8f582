/*
 * Synthesises the sound effects from oscillators, filtered noise and envelopes, makes the voice
 * lines from espeak-ng speech, and stores both below sounds/. Each effect is a function returning
 * a mono signal at 44.1 kHz, while a voice line is spoken into a temporary file, read back and
 * reshaped to that same form. Both then pass through one writer that levels, encodes and stores
 * them. Noise generators are seeded with constants, so the order in which a sound draws its random
 * numbers is part of how it sounds. Voice lines share one temporary file and must therefore be
 * made one after another.
 */
#include "tools/datagen/AudioFiles.h"
#include "tools/datagen/Dsp.h"
#include "tools/datagen/Generators.h"

#include "framework/audio/SoundFiles.h"
#include "framework/core/FileSystem.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

extern char** environ;

namespace Datagen {
namespace {

constexpr double RATE = 44100.0;

using Signal = std::vector<float>;

// Calls f once per sample in rising order. The callers rely on this, because their lambdas carry
// oscillator phase, filter state and random state from one sample to the next.
Signal Make(double seconds, const std::function<double(double, size_t)>& f) {
    Signal s(size_t(seconds * RATE));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = float(f(double(i) / RATE, i));
    return s;
}

// Linear rise multiplied by an exponential fall that already runs during the rise, so the top
// stays below 1: attack 0.02 and decay 7 give exp(-0.14), about 0.87, at 20 ms. Needs t of at
// least 0 and a positive attack.
double Env(double t, double attack, double decay) {
    return std::min(1.0, t / attack) * std::exp(-t * decay);
}

Signal AtomAppear() {
    // Phase is summed sample by sample because the frequency moves; sin(TWO_PI * f * t) with a
    // changing f would bend the pitch wrongly. The second oscillator runs at 2.01 rather than 2
    // times f, so it drifts slowly against the first.
    double phase = 0, phase2 = 0;
    return Make(0.45, [&](double t, size_t) {
        double f = 520.0 + 900.0 * (1.0 - std::exp(-t * 9.0));
        phase += TWO_PI * f / RATE;
        phase2 += TWO_PI * f * 2.01 / RATE;
        return Env(t, 0.02, 7.0) * (std::sin(phase) + 0.3 * std::sin(phase2));
    });
}

Signal Bell(double hz, double seconds, double decay) {
    return Make(seconds, [=](double t, size_t) {
        // Frequency modulation at 3.5 times the note gives overtones outside the harmonic series,
        // which sounds metallic. The depth falls from 2 towards 0, so the strike is bright and the
        // tail nearly a pure sine.
        double mod = 2.0 * std::exp(-t * 6.0) * std::sin(TWO_PI * hz * 3.5 * t);
        return Env(t, 0.002, decay) * std::sin(TWO_PI * hz * t + mod);
    });
}

// Adds one signal onto another from a given second, growing the target with silence as needed, so
// callers may begin with an empty one. The offset must not be negative.
void MixAt(Signal& into, const Signal& what, double at, double gain) {
    size_t start = size_t(at * RATE);
    if (into.size() < start + what.size())
        into.resize(start + what.size(), 0.0f);
    for (size_t i = 0; i < what.size(); ++i)
        into[start + i] += float(what[i] * gain);
}

Signal CreateMolecule() {
    Signal s;
    // A C major arpeggio from C6 to C7. The notes start 45 ms apart and last 0.7 s, so they
    // overlap into a chord and the whole runs 0.835 s.
    const double notes[] = {1046.5, 1318.5, 1568.0, 2093.0};
    for (int i = 0; i < 4; ++i)
        MixAt(s, Bell(notes[i], 0.7, 5.0), 0.045 * i, 0.6);
    Rng rng(41);
    // A quiet high hiss is laid over the finished chord, using the length that the mixing
    // produced.
    Biquad hp = Biquad::HighPass(RATE, 6000, 0.7);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / RATE;
        s[i] += float(hp.Process(rng.Signed()) * 0.25 * Env(t, 0.05, 6.0));
    }
    return s;
}

Signal SelectAtom() {
    double phase = 0;
    return Make(0.09, [&](double t, size_t) {
        // Slides from 880 to 1320 Hz in the first 40 ms and then holds; at 20 ms it is at 1100 Hz.
        double f = 880.0 + 440.0 * std::min(1.0, t / 0.04);
        phase += TWO_PI * f / RATE;
        // The square wave takes its position as a fraction of a period, hence the division by
        // TWO_PI and the remainder, along with the fraction it advances per sample.
        return Env(t, 0.002, 30.0) *
               (std::sin(phase) + 0.25 * Square(std::fmod(phase / TWO_PI, 1.0), f / RATE));
    });
}

Signal Whoosh(double low, double high, double seconds, uint64_t seed) {
    Rng rng(seed);
    Biquad band = Biquad::BandPass(RATE, low, 1.2);
    Signal s(size_t(seconds * RATE));
    for (size_t i = 0; i < s.size(); ++i) {
        double x = double(i) / double(s.size());
        // Zero at both ends and squared below, so the noise swells and dies without a click.
        double hump = std::sin(PI * x);
        // The band climbs from low to high and returns. The power of 0.8 puts the highest pitch at
        // x of about 0.42, slightly before the loudest moment at 0.5.
        double f = low + (high - low) * std::sin(PI * std::pow(x, 0.8));
        // Retuning every 32 samples, about 0.7 ms, follows the sweep closely without new
        // coefficients for each sample.
        if (i % 32 == 0)
            band.Retune(RATE, f, 1.2, 2);
        s[i] = float(band.Process(rng.Signed()) * hump * hump);
    }
    return s;
}

Signal MoveAtom() {
    double phase = 0;
    return Make(0.16, [&](double t, size_t) {
        // Rises one octave over the whole sound. The 0.16 here is the length given to Make, so the
        // two belong together.
        double f = 330.0 + 330.0 * (t / 0.16);
        phase += TWO_PI * f / RATE;
        return Env(t, 0.005, 14.0) * (0.8 * std::sin(phase) + 0.2 * std::sin(2 * phase));
    });
}

Signal MoveBioAtom() {
    double phase = 0;
    Rng rng(43);
    Biquad band = Biquad::BandPass(RATE, 700, 3.0);
    return Make(0.3, [&](double t, size_t) {
        // The pitch swings 60 Hz either side of 140 Hz, 18 times a second, while the centre drifts
        // up by 36 Hz before the end.
        double f = 140.0 + 60.0 * std::sin(TWO_PI * 18.0 * t) + 120.0 * t;
        phase += TWO_PI * f / RATE;
        // Modulating the sine by its own half-speed phase makes the waveform repeat every two
        // cycles, adding a growl an octave below.
        double goo = std::sin(phase + 1.5 * std::sin(phase * 0.5));
        return Env(t, 0.01, 8.0) * (0.8 * goo + 0.5 * band.Process(rng.Signed()));
    });
}

Signal NukeBlast() {
    Rng rng(47);
    Biquad lp = Biquad::LowPass(RATE, 1800, 0.7);
    double phase = 0;
    return Make(1.4, [&](double t, size_t i) {
        // The first call, at sample 0, replaces the constructor's cutoff with 2800 Hz; from there
        // the rumble darkens towards 300 Hz.
        if (i % 64 == 0)
            lp.Retune(RATE, 300.0 + 2500.0 * std::exp(-t * 4.0), 0.7, 0);
        phase += TWO_PI * (40.0 + 80.0 * std::exp(-t * 12.0)) / RATE;
        double rumble = lp.Process(rng.Signed()) * Env(t, 0.004, 2.6);
        double thump = std::sin(phase) * Env(t, 0.003, 5.0);
        // Single-sample pops, at first about 176 a second (0.004 times 44100), thinning out with
        // time. The second random number is drawn only when a pop occurs.
        double crackle = rng.Uniform() < 0.004 * std::exp(-t * 3.0) ? rng.Signed() : 0.0;
        // The three layers can add up beyond full scale; tanh rounds them off below 1 and adds
        // some grit.
        return std::tanh(1.8 * (rumble + 0.9 * thump + crackle));
    });
}

Signal Heartbeat() {
    auto thump = [](double t, double f) {
        // The second beat is asked for negative times during the first 0.2 s. Without this guard
        // the envelope would be far from silent there: at -0.2 s it is about -33 times 37.
        if (t < 0)
            return 0.0;
        // The extra factor makes each beat start at 1.6 times its pitch, about 93 Hz for the
        // first, and sink quickly to f.
        return std::sin(TWO_PI * f * t * (1.0 + 0.6 * std::exp(-t * 30.0))) * Env(t, 0.006, 18.0);
    };
    return Make(0.6, [&](double t, size_t) { return thump(t, 58.0) + 0.75 * thump(t - 0.2, 52.0); });
}

Signal Electric(uint64_t seed, double seconds) {
    Rng rng(seed);
    double phase = 0, gate = 1.0, f = 90.0 + 40.0 * rng.Uniform();
    Biquad hp = Biquad::HighPass(RATE, 400, 0.7);
    return Make(seconds, [&](double t, size_t i) {
        // Every 441 samples, or 10 ms, the buzz jumps to a new pitch and has a one in five chance
        // of dropping to a quarter of its level.
        if (i % 441 == 0) {
            gate = rng.Uniform() < 0.8 ? 1.0 : 0.25;
            f = 70.0 + 120.0 * rng.Uniform();
        }
        phase += TWO_PI * f / RATE;
        double p = std::fmod(phase / TWO_PI, 1.0);
        double buzz = Saw(p, f / RATE) + 0.5 * Square(std::fmod(p * 3.01, 1.0), 3 * f / RATE);
        double crackle = hp.Process(rng.Signed()) * (rng.Uniform() < 0.3 ? 1.0 : 0.2);
        double x = t / seconds;
        return gate * std::sin(PI * std::min(1.0, x * 6.0)) * (1.0 - x * 0.6) * (0.5 * buzz + 0.7 * crackle);
    });
}

// Geiger loops: short clicks at random moments, none straddling the ends, so the loop is seamless.
Signal Geiger(uint64_t seed, double perSecond, double seconds) {
    Signal s(size_t(seconds * RATE), 0.0f);
    Rng rng(seed);
    const size_t clickLength = size_t(0.004 * RATE);
    double t = 0.01;
    while (true) {
        // Exponentially distributed gaps averaging 1 / perSecond, as in radioactive decay. The
        // factor 0.999 keeps the logarithm finite and limits a gap to about 6.9 times the average.
        t += -std::log(1.0 - rng.Uniform() * 0.999) / perSecond;
        size_t at = size_t(t * RATE);
        // Stops at the first click that would not end at least 64 samples before the end of the
        // loop. The starting time of 0.01 s likewise keeps the beginning silent.
        if (at + clickLength + 64 >= s.size())
            break;
        double gain = 0.6 + 0.4 * rng.Uniform();
        for (size_t k = 0; k < clickLength; ++k) {
            // Fades with a time constant of 0.6 ms, about 26 samples, so little is left when the
            // click stops after 176.
            double e = std::exp(-double(k) / (0.0006 * RATE));
            // Flipping the sign on each sample moves the energy to the top of the spectrum, giving
            // a dry tick. Adding rather than assigning lets close clicks overlap.
            s[at + k] += float(gain * e * (k % 2 ? -1.0 : 1.0) * (0.7 + 0.3 * rng.Signed()));
        }
    }
    return s;
}

Signal Swoop() {
    Signal s = Whoosh(300, 2600, 0.5, 53);
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / RATE;
        // Under the noise a tone falls from 1400 Hz to about 300 Hz.
        phase += TWO_PI * (1200.0 * std::exp(-t * 5.0) + 200.0) / RATE;
        s[i] = float(0.8 * s[i] + 0.25 * std::sin(phase) * Env(t, 0.02, 6.0));
    }
    return s;
}

Signal DoorSlam() {
    Rng rng(59);
    // Each row is a frequency in Hz, an amplitude and a decay rate. The frequencies form no
    // harmonic series, as in struck metal, and the higher ones die sooner.
    const double partials[][3] = {{92, 1.0, 5.0},   {181, 0.6, 6.5},   {413, 0.4, 8.0},
                                  {737, 0.3, 10.0}, {1129, 0.2, 13.0}, {1693, 0.12, 16.0}};
    Biquad lp = Biquad::LowPass(RATE, 2500, 0.7);
    return Make(0.9, [&](double t, size_t) {
        double ring = 0;
        for (const auto& p : partials)
            ring += p[1] * std::sin(TWO_PI * p[0] * t) * std::exp(-t * p[2]);
        double hit = lp.Process(rng.Signed()) * Env(t, 0.001, 40.0);
        return std::tanh(1.5 * (0.6 * ring * std::min(1.0, t / 0.002) + 1.2 * hit));
    });
}

Signal DoorOpen() {
    Rng rng(61);
    Biquad band = Biquad::BandPass(RATE, 2000, 0.8);
    double phase = 0;
    return Make(1.0, [&](double t, size_t i) {
        if (i % 64 == 0)
            band.Retune(RATE, 1500.0 + 3000.0 * t, 0.8, 2);
        // The divisor is the length passed to Make; both must change together, or the sine humps
        // below no longer end at zero.
        double x = t / 1.0;
        double hiss = band.Process(rng.Signed()) * std::sin(PI * x) * (x < 0.1 ? 2.0 * (0.1 - x) + 0.6 : 0.6);
        double f = 110.0 + 120.0 * x;
        phase += TWO_PI * f / RATE;
        double motor = 0.35 * Square(std::fmod(phase / TWO_PI, 1.0), f / RATE, 0.3) * std::sin(PI * x);
        return hiss + 0.5 * motor;
    });
}

Signal Freeze() {
    Rng rng(67);
    struct Twinkle {
        double at, hz, decay;
    };
    std::vector<Twinkle> twinkles;
    // Members in braces are evaluated from left to right, so start, pitch and decay take their
    // random numbers in a fixed order, all before the frost noise draws any. Starts lie below 0.9
    // s, which leaves the latest twinkle at least 0.4 s to ring.
    for (int i = 0; i < 28; ++i)
        twinkles.push_back(
            {rng.Uniform() * 0.9, 2200.0 + 4200.0 * rng.Uniform(), 8.0 + 10.0 * rng.Uniform()});
    Biquad hp = Biquad::HighPass(RATE, 5000, 0.7);
    return Make(1.3, [&](double t, size_t) {
        double v = 0;
        for (const Twinkle& w : twinkles)
            if (t >= w.at)
                v += 0.25 * std::sin(TWO_PI * w.hz * (t - w.at)) * Env(t - w.at, 0.002, w.decay);
        double frost = hp.Process(rng.Signed()) * 0.35 * Env(t, 0.15, 2.5);
        return v + frost;
    });
}

Signal Magnet() {
    return Make(0.7, [](double t, size_t) {
        double hum = 0;
        for (int h = 1; h <= 6; ++h)
            hum += std::sin(TWO_PI * 100.0 * h * t) / h;
        // Swings the level between 0.4 and 1.0 seven times a second.
        double wobble = 0.7 + 0.3 * std::sin(TWO_PI * 7.0 * t);
        double x = t / 0.7;
        return hum * wobble * std::sin(PI * x);
    });
}

Signal CapClick() {
    Rng rng(71);
    Biquad band = Biquad::BandPass(RATE, 3500, 1.5);
    return Make(0.07, [&](double t, size_t) {
        return band.Process(rng.Signed()) * Env(t, 0.0005, 120.0) * 2.0 +
               0.4 * std::sin(TWO_PI * 1900 * t) * Env(t, 0.001, 70.0);
    });
}

// Scales a sound so that it neither clips nor stands out: its peak reaches 0.89 unless its
// loudness over the sounding part would then exceed that of the others.
void Level(Signal& s) {
    double peak = 0;
    for (float v : s)
        peak = std::max(peak, double(std::fabs(v)));
    // A silent signal has no level to correct, and going on would divide by zero.
    if (peak <= 0)
        return;
    double sum = 0;
    size_t active = 0;
    // Only samples above 3% of the peak count, so pauses and long tails do not make a sound seem
    // quieter than it is. The peak sample itself always qualifies, which keeps rms above zero.
    for (float v : s)
        if (std::fabs(v) > peak * 0.03) {
            sum += double(v) * v;
            ++active;
        }
    double rms = std::sqrt(sum / double(std::max<size_t>(active, 1)));
    // The smaller gain wins. With a peak of 1.0 and an rms of 0.5 the limits are 0.89 and 0.44, so
    // loudness decides; a sparse click with an rms of 0.1 is held by its peak instead.
    double gain = std::min(0.89 / peak, 0.22 / rms);
    for (float& v : s)
        v = float(v * gain);
}

// Reads espeak-ng's output with the game's own WAV reader.
bool ReadSpeech(const std::string& path, Signal& out, int& rate) {
    std::optional<std::vector<uint8_t>> bytes = Kivo::ReadFileBytes(path);
    if (!bytes)
        return false;
    std::optional<Kivo::PcmSound> pcm = Kivo::ReadWave(*bytes, [](std::string_view) { return uint64_t(0); });
    // The conversion below understands 16-bit mono only, so any other layout counts as a failure.
    if (!pcm || pcm->bitsPerSample != 16 || pcm->channels != 1)
        return false;
    rate = pcm->samplesPerSecond;
    out.resize(pcm->data.size() / 2);
    // Samples are stored low byte first. The cast to int16_t restores the sign: bytes 0x00 and
    // 0x80 form 0x8000, which becomes -32768 and then -1.0.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = float(int16_t(pcm->data[2 * i] | pcm->data[2 * i + 1] << 8)) / 32768.0f;
    return true;
}

bool Speak(const std::string& text, int pitch, int speed, const std::string& tempFile, Signal& out,
           int& rate) {
    // These strings must outlive the spawn call, since argv only points into them.
    std::string p = std::to_string(pitch), s = std::to_string(speed);
    const char* argv[] = {"espeak-ng", "-v",  "en-us+m3", "-p", p.c_str(),        "-s",         s.c_str(),
                          "-a",        "160", "-z",       "-w", tempFile.c_str(), text.c_str(), nullptr};
    pid_t pid;
    // The program is found through PATH and started without a shell, so spaces and exclamation
    // marks in the text need no quoting.
    if (posix_spawnp(&pid, "espeak-ng", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return false;
    int status = 0;
    // Waiting is essential, as the file is complete only once the process has ended. A death by
    // signal or a nonzero exit code counts as failure.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    bool ok = ReadSpeech(tempFile, out, rate);
    std::remove(tempFile.c_str());
    return ok;
}

// The mascot's voice: the synthetic speech trimmed, raised in pitch and pace like an excited
// cartoon scientist, warmed with a short slap-back and a little drive, and resampled to 44.1 kHz.
Signal ProcessVoice(const Signal& raw, int rate, double lift) {
    size_t first = 0, last = raw.size();
    while (first < last && std::fabs(raw[first]) < 0.01f)
        ++first;
    while (last > first && std::fabs(raw[last - 1]) < 0.01f)
        --last;
    // Keep a little before the first loud sample: soft consonants (the f of "Fire!") start quieter.
    first = first > size_t(rate / 25) ? first - size_t(rate / 25) : 0;
    // Keeps 20 ms after the last loud sample so that the word's ending is not cut, without passing
    // the end of the recording.
    last = std::min(raw.size(), last + size_t(rate / 50));
    // Raw samples to advance per output sample. Speech at 22050 Hz with a lift of 1.10 gives 0.55:
    // half for the rate change, and a tenth more to raise pitch and pace together.
    const double step = lift * double(rate) / RATE;
    Signal out;
    // Linear interpolation reads raw[i + 1], so the loop ends while that neighbour is still inside
    // the kept range.
    for (double pos = double(first); pos + 1 < double(last); pos += step) {
        size_t i = size_t(pos);
        double f = pos - double(i);
        out.push_back(float(raw[i] * (1.0 - f) + raw[i + 1] * f));
    }
    Biquad presence = Biquad::HighPass(RATE, 120, 0.7);
    const size_t slap = size_t(0.045 * RATE);
    // The extra 1984 samples leave room for the echo of the last word.
    Signal wet(out.size() + slap, 0.0f);
    for (size_t i = 0; i < out.size(); ++i) {
        // The drive lifts quiet parts more than loud ones and bounds the result to 1; the echo
        // reuses the driven value at 22%.
        double v = std::tanh(1.6 * presence.Process(out[i]));
        wet[i] += float(v);
        wet[i + slap] += float(0.22 * v);
    }
    FadeEdges(wet, 64, 512);
    return wet;
}

struct Effect {
    const char* name;
    // Selects the encoder and also serves as the file extension.
    const char* format;
    std::function<Signal()> make;
};

struct Voice {
    const char* name;
    const char* text;
    // Passed to espeak-ng, whereas lift is applied afterwards by resampling and so also shortens
    // the line.
    int pitch;
    double lift;
};

// Takes the signal by value because levelling changes it and the clip then takes over its storage.
bool Write(Output& out, const std::string& name, const char* format, Signal s) {
    Level(s);
    Clip clip{std::move(s), int(RATE), 1};
    std::vector<uint8_t> bytes;
    std::string ext = format;
    if (ext == "ogg") {
        if (!EncodeOgg(clip, 0.5f, bytes)) {
            std::fprintf(stderr, "datagen: cannot encode %s as Vorbis\n", name.c_str());
            return false;
        }
    } else if (ext == "au") {
        bytes = EncodeAu(clip);
    } else {
        // Every format name other than ogg and au lands here, so a new format needs its own branch
        // or it gets WAV bytes under its extension.
        bytes = EncodeWav(clip);
    }
    return out.Data("sounds/" + name + "." + ext, bytes);
}

} // namespace

bool GenerateSounds(Output& out) {
    // Variants of one generator differ by their seed and settings. Synthesis runs only when the
    // loop below reaches an entry.
    const Effect effects[] = {
        {"atomappear", "wav", AtomAppear},
        {"createmolecule", "ogg", CreateMolecule},
        {"selectatom", "au", SelectAtom},
        {"whoosh", "wav", [] { return Whoosh(400, 2600, 0.5, 31); }},
        {"lowwhoosh", "wav", [] { return Whoosh(180, 900, 0.6, 37); }},
        {"moveatom", "wav", MoveAtom},
        {"movebioatom", "wav", MoveBioAtom},
        {"nukeblast", "ogg", NukeBlast},
        {"heartbeat", "wav", Heartbeat},
        {"electric1", "wav", [] { return Electric(73, 0.35); }},
        {"electric2", "wav", [] { return Electric(79, 0.45); }},
        {"electric3", "wav", [] { return Electric(83, 0.3); }},
        {"geiger1", "wav", [] { return Geiger(89, 9.0, 2.0); }},
        {"geiger2", "wav", [] { return Geiger(97, 32.0, 2.0); }},
        {"swoop", "wav", Swoop},
        {"doorslam", "wav", DoorSlam},
        {"dooropen", "ogg", DoorOpen},
        {"freeze", "ogg", Freeze},
        {"magnet", "wav", Magnet},
        {"capclick", "wav", CapClick},
    };
    for (const Effect& e : effects)
        if (!Write(out, e.name, e.format, e.make()))
            return false;

    // From Combo to maxcombo both pitch and lift climb, so longer chains sound more excited; the
    // game over line is the lowest and slowest.
    const Voice voices[] = {
        {"Combo", "Combo!", 62, 1.10},
        {"supercombo", "Super combo!", 66, 1.12},
        {"megacombo", "Mega combo!", 70, 1.13},
        {"ultracombo", "Ultra combo!", 74, 1.14},
        {"hypercombo", "Hyper combo!", 78, 1.15},
        {"gigacombo", "Giga combo!", 82, 1.16},
        {"maxcombo", "Max combo!", 86, 1.18},
        {"getready", "Get ready!", 60, 1.08},
        {"go", "Go!", 70, 1.10},
        {"levelup", "Level up!", 72, 1.12},
        {"gameover", "Game over.", 45, 1.02},
        {"atomicbomb", "Atomic bomb!", 70, 1.12},
        {"atomicbombready", "Atomic bomb ready!", 64, 1.10},
        {"biohazard", "Biohazard!", 66, 1.10},
        {"bonusmolecule", "Bonus molecule!", 68, 1.12},
        {"bonusmoleculeready", "Bonus molecule ready!", 62, 1.10},
        {"bonusmoleculeupgraded", "Bonus molecule upgraded!", 68, 1.12},
        {"anewhighscore", "A new high score!", 72, 1.12},
        {"fire", "Fire!", 70, 1.12},
        {"ice", "Ice!", 70, 1.12},
        {"lightning", "Lightning!", 70, 1.12},
        {"wind", "Wind!", 70, 1.12},
        {"ether", "Ether!", 70, 1.12},
        {"cool", "Cool!", 68, 1.12},
        {"excellent", "Excellent!", 72, 1.12},
        {"great", "Great!", 72, 1.12},
        {"nifty", "Nifty!", 74, 1.14},
        {"terrific", "Terrific!", 74, 1.14},
        {"wicked", "Wicked!", 70, 1.12},
    };
    std::error_code ec;
    // The speech program writes its temporary file here before any voice has been stored, so the
    // directory must already exist.
    std::filesystem::create_directories(out.DataRoot() / "sounds" / "voices", ec);
    const std::string temp = (out.DataRoot() / "sounds" / "voices" / ".speech.wav").string();
    for (const Voice& v : voices) {
        Signal raw;
        int rate = 22050;
        // An empty recording is treated like a failed run, so no voice file without sound is
        // written.
        if (!Speak(v.text, v.pitch, 165, temp, raw, rate) || raw.empty()) {
            std::fprintf(stderr, "datagen: espeak-ng could not speak \"%s\"\n", v.text);
            return false;
        }
        if (!Write(out, std::string("voices/") + v.name, "ogg", ProcessVoice(raw, rate, v.lift)))
            return false;
    }
    return true;
}

} // namespace Datagen
