#include "tools/datagen/Instruments.h"

#include "tools/datagen/Dsp.h"

#include <cmath>
#include <functional>

namespace Datagen {
namespace {

constexpr double RATE = 44100.0;
constexpr double MIDDLE_C = 261.6255653;

std::vector<int16_t> ToPcm(const std::vector<float>& s) {
    std::vector<int16_t> pcm(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        pcm[i] = int16_t(std::lround(std::clamp(s[i], -1.0f, 1.0f) * 32767.0f));
    return pcm;
}

// One voice of an additive tone: `cycles` whole periods over the loop length, so the loop is seamless.
struct Partial {
    int cycles;
    double amplitude;
    double phase;
};

// A sustained instrument: an attack of `attackLoops` loop lengths whose brightness and level
// settle from `attack` to the steady `spectrum`, then one loop of the steady tone. Each harmonic
// h of each detuned voice is a sine of h × cycles periods per loop, so every part joins seamlessly.
ItSample Sustained(const char* name, int loopLength, const std::vector<int>& voiceCycles,
                   const std::function<double(int)>& spectrum, const std::function<double(int)>& attack,
                   int harmonics, int attackLoops, double attackSeconds) {
    const int total = loopLength * (attackLoops + 1);
    std::vector<float> s(size_t(total), 0.0f);
    Rng rng(uint64_t(loopLength) * 31u + uint64_t(harmonics));
    for (int cycles : voiceCycles) {
        for (int h = 1; h <= harmonics; ++h) {
            double steady = spectrum(h);
            double early = attack(h);
            double phase = rng.Uniform() * TWO_PI;
            double w = TWO_PI * double(h * cycles) / double(loopLength);
            for (int i = 0; i < total; ++i) {
                double t = double(i) / RATE;
                double k = std::min(1.0, t / attackSeconds);
                double amp = early + (steady - early) * (k * (2.0 - k));
                s[size_t(i)] += float(amp * std::sin(w * double(i) + phase));
            }
        }
    }
    // Amplitude: a quick rise, then the steady level that the loop keeps.
    const int rise = int(RATE * 0.006);
    for (int i = 0; i < rise && i < total; ++i)
        s[size_t(i)] *= float(i) / float(rise);
    NormalizePeak(s, 0.9);
    ItSample sample;
    sample.name = name;
    sample.pcm = ToPcm(s);
    sample.loop = true;
    sample.loopBegin = uint32_t(loopLength * attackLoops);
    sample.loopEnd = uint32_t(total);
    sample.c5Speed = uint32_t(std::lround(MIDDLE_C * double(loopLength) / double(voiceCycles[0])));
    return sample;
}

// A decaying instrument recorded at `rootHz`, played back so that C-5 sounds as middle C.
ItSample Decaying(const char* name, const std::vector<float>& s, double rootHz) {
    ItSample sample;
    sample.name = name;
    std::vector<float> copy = s;
    NormalizePeak(copy, 0.9);
    FadeEdges(copy, 0, 256);
    sample.pcm = ToPcm(copy);
    sample.c5Speed = uint32_t(std::lround(RATE * MIDDLE_C / rootHz));
    return sample;
}

// A drum: played at C-5 it sounds exactly as synthesised.
ItSample Drum(const char* name, std::vector<float> s, double peak = 0.9) {
    NormalizePeak(s, peak);
    FadeEdges(s, 8, 128);
    ItSample sample;
    sample.name = name;
    sample.pcm = ToPcm(s);
    sample.c5Speed = uint32_t(RATE);
    return sample;
}

std::vector<float> Buffer(double seconds) {
    return std::vector<float>(size_t(seconds * RATE), 0.0f);
}

std::vector<float> Pluck(double hz, double seconds) {
    // Karplus-Strong with a soft, seeded noise burst and a gentle damping filter.
    Rng rng(7);
    std::vector<float> s = Buffer(seconds);
    const size_t period = size_t(RATE / hz);
    std::vector<double> line(period);
    double prev = 0;
    for (double& v : line) {
        prev = prev * 0.55 + rng.Signed() * 0.45;
        v = prev;
    }
    size_t p = 0;
    for (float& out : s) {
        size_t next = (p + 1) % period;
        double v = 0.4985 * (line[p] + line[next]);
        out = float(line[p]);
        line[p] = v;
        p = next;
    }
    return s;
}

std::vector<float> Fm(double hz, double seconds, double ratio, double index, double decay,
                      double indexDecay) {
    std::vector<float> s = Buffer(seconds);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / RATE;
        double env = std::exp(-t * decay) * std::min(1.0, t / 0.002);
        double mod = index * std::exp(-t * indexDecay) * std::sin(TWO_PI * hz * ratio * t);
        s[i] = float(env * std::sin(TWO_PI * hz * t + mod));
    }
    return s;
}

std::vector<float> Marimba(double hz, double seconds) {
    // Bar modes of a tuned mallet bar: 1, 4 and 10 times the fundamental, high modes die fast.
    std::vector<float> s = Buffer(seconds);
    const double modes[3][3] = {{1.0, 1.0, 4.0}, {3.93, 0.35, 14.0}, {9.7, 0.12, 30.0}};
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / RATE;
        double v = 0;
        for (const auto& m : modes)
            v += m[1] * std::exp(-t * m[2]) * std::sin(TWO_PI * hz * m[0] * t);
        s[i] = float(v * std::min(1.0, t / 0.001));
    }
    return s;
}

std::vector<float> Kick() {
    std::vector<float> s = Buffer(0.45);
    double phase = 0;
    Rng rng(11);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / RATE;
        double f = 48.0 + 110.0 * std::exp(-t * 30.0);
        phase += TWO_PI * f / RATE;
        double body = std::sin(phase) * std::exp(-t * 7.5);
        double click = rng.Signed() * std::exp(-t * 300.0) * 0.3;
        s[i] = float(std::tanh(1.6 * (body + click)));
    }
    return s;
}

std::vector<float> Snare() {
    std::vector<float> s = Buffer(0.3);
    Rng rng(13);
    Biquad band = Biquad::BandPass(RATE, 3200, 0.7);
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / RATE;
        phase += TWO_PI * (185.0 + 60.0 * std::exp(-t * 40.0)) / RATE;
        double tone = std::sin(phase) * std::exp(-t * 25.0) * 0.6;
        double noise = band.Process(rng.Signed()) * std::exp(-t * 16.0) * 1.6;
        s[i] = float(tone + noise);
    }
    return s;
}

std::vector<float> Noise(double seconds, double decay, double highPass, uint64_t seed) {
    std::vector<float> s = Buffer(seconds);
    Rng rng(seed);
    Biquad hp = Biquad::HighPass(RATE, highPass, 0.8);
    Biquad hp2 = Biquad::HighPass(RATE, highPass, 0.8);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / RATE;
        s[i] = float(hp2.Process(hp.Process(rng.Signed())) * std::exp(-t * decay));
    }
    return s;
}

std::vector<float> Clap() {
    std::vector<float> s = Buffer(0.35);
    Rng rng(17);
    Biquad band = Biquad::BandPass(RATE, 1400, 1.2);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / RATE;
        // Three quick slaps, then a short room tail.
        double env = 0;
        for (int k = 0; k < 3; ++k) {
            double tk = t - 0.011 * k;
            if (tk >= 0)
                env += std::exp(-tk * 180.0);
        }
        env += 0.35 * std::exp(-t * 14.0);
        s[i] = float(band.Process(rng.Signed()) * env);
    }
    return s;
}

std::vector<float> Tom() {
    std::vector<float> s = Buffer(0.5);
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / RATE;
        phase += TWO_PI * (MIDDLE_C / 2.0 * (1.0 + 0.5 * std::exp(-t * 20.0))) / RATE;
        s[i] = float(std::sin(phase) * std::exp(-t * 7.0));
    }
    return s;
}

} // namespace

std::vector<ItSample> MakeInstruments() {
    std::vector<ItSample> out;
    // Sustained tones: the loop holds 128 periods of the root, detuned voices 127 and 129.
    const int loop = 22050; // half a second at 44.1 kHz
    // Bass at root ~C-3: warm saw with a filter that closes during the attack.
    out.push_back(Sustained(
        "Synth Bass", loop, {32}, [](int h) { return 0.9 / h * std::exp(-h / 6.0); },
        [](int h) { return 1.0 / h * std::exp(-h / 18.0); }, 40, 1, 0.12));
    out.push_back(Sustained(
        "Square Lead", loop, {128}, [](int h) { return (h % 2 ? 1.0 : 0.18) / h * std::exp(-h / 9.0); },
        [](int h) { return (h % 2 ? 1.0 : 0.3) / h; }, 13, 1, 0.08));
    out.push_back(Sustained(
        "Saw Lead", loop, {128, 129}, [](int h) { return 0.7 / h * std::exp(-h / 8.0); },
        [](int h) { return 0.8 / h; }, 12, 1, 0.05));
    out.push_back(Sustained(
        "Warm Pad", loop * 2, {256, 255, 257}, [](int h) { return 0.5 / h * std::exp(-h / 3.5); },
        [](int h) { return 0.1 / h * std::exp(-h / 2.0); }, 14, 2, 0.35));
    out.push_back(Sustained(
        "Soft Choir", loop * 2, {256, 257},
        [](int h) { return h == 1 ? 0.8 : (h == 2 ? 0.25 : (h == 3 ? 0.12 : 0.03)); },
        [](int h) { return h == 1 ? 0.05 : 0.0; }, 5, 2, 0.3));
    out.push_back(Decaying("Pluck", Pluck(MIDDLE_C, 1.6), RATE / double(size_t(RATE / MIDDLE_C))));
    out.push_back(Decaying("Bell", Fm(MIDDLE_C, 2.5, 3.5, 2.2, 2.2, 3.0), MIDDLE_C));
    out.push_back(Decaying("Marimba", Marimba(MIDDLE_C, 1.5), MIDDLE_C));
    out.push_back(Decaying("E-Piano", Fm(MIDDLE_C, 2.2, 1.0, 1.6, 1.6, 5.0), MIDDLE_C));
    out.push_back(Drum("Kick", Kick()));
    out.push_back(Drum("Snare", Snare()));
    out.push_back(Drum("Closed Hat", Noise(0.08, 60.0, 7000, 19)));
    out.push_back(Drum("Open Hat", Noise(0.4, 9.0, 6500, 23)));
    out.push_back(Drum("Crash", Noise(1.8, 2.2, 4000, 29)));
    out.push_back(Drum("Clap", Clap()));
    out.push_back(Decaying("Tom", Tom(), MIDDLE_C / 2.0));
    out.push_back(Sustained(
        "Brass", loop, {128, 129}, [](int h) { return 0.8 / h * std::exp(-h / 5.0); },
        [](int h) { return 0.2 / h * std::exp(-h / 1.5); }, 14, 1, 0.09));
    // A gentle vibrato that sets in after the attack keeps the held tones alive.
    for (int inst : {INST_LEAD_SQUARE, INST_LEAD_SAW, INST_CHOIR, INST_BRASS}) {
        ItSample& s = out[size_t(inst - 1)];
        s.vibratoSpeed = 8;
        s.vibratoDepth = 4;
        s.vibratoSweep = 12;
    }
    return out;
}

} // namespace Datagen
