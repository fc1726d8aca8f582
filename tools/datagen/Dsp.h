#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// Small signal-processing helpers shared by the music instruments and the sound effects. All
// randomness comes from seeded generators so that every run writes the same bytes.
namespace Datagen {

inline constexpr double PI = 3.14159265358979323846;
inline constexpr double TWO_PI = 2.0 * PI;

// A small deterministic generator (xorshift64*), independent of the standard library's engines.
class Rng {
public:
    explicit Rng(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {
        if (state == 0)
            state = 1;
    }
    uint64_t Next() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1Dull;
    }
    double Uniform() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); } // 0..1
    double Signed() { return Uniform() * 2.0 - 1.0; }                              // -1..1
    int Below(int n) { return n <= 0 ? 0 : int(Next() % uint64_t(n)); }

private:
    uint64_t state;
};

// Second-order filter section (the usual cookbook forms).
class Biquad {
public:
    static Biquad LowPass(double rate, double freq, double q) { return Make(rate, freq, q, 0); }
    static Biquad HighPass(double rate, double freq, double q) { return Make(rate, freq, q, 1); }
    static Biquad BandPass(double rate, double freq, double q) { return Make(rate, freq, q, 2); }
    double Process(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
    void Retune(double rate, double freq, double q, int kind) {
        Biquad f = Make(rate, freq, q, kind);
        b0 = f.b0;
        b1 = f.b1;
        b2 = f.b2;
        a1 = f.a1;
        a2 = f.a2;
    }

private:
    static Biquad Make(double rate, double freq, double q, int kind) {
        freq = std::clamp(freq, 10.0, rate * 0.45);
        double w = TWO_PI * freq / rate;
        double cs = std::cos(w), alpha = std::sin(w) / (2.0 * q);
        double a0 = 1.0 + alpha;
        Biquad f;
        if (kind == 0) {
            f.b0 = (1.0 - cs) / 2.0;
            f.b1 = 1.0 - cs;
            f.b2 = (1.0 - cs) / 2.0;
        } else if (kind == 1) {
            f.b0 = (1.0 + cs) / 2.0;
            f.b1 = -(1.0 + cs);
            f.b2 = (1.0 + cs) / 2.0;
        } else {
            f.b0 = alpha;
            f.b1 = 0.0;
            f.b2 = -alpha;
        }
        f.a1 = -2.0 * cs;
        f.a2 = 1.0 - alpha;
        f.b0 /= a0;
        f.b1 /= a0;
        f.b2 /= a0;
        f.a1 /= a0;
        f.a2 /= a0;
        return f;
    }
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// Band-limited-ish oscillators by phase (0..1); polyBLEP keeps the saw and square clean.
inline double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}
inline double Saw(double phase, double dt) {
    return 2.0 * phase - 1.0 - PolyBlep(phase, dt);
}
inline double Square(double phase, double dt, double width = 0.5) {
    double v = phase < width ? 1.0 : -1.0;
    v += PolyBlep(phase, dt);
    double shifted = phase - width;
    if (shifted < 0)
        shifted += 1.0;
    v -= PolyBlep(shifted, dt);
    return v;
}

// Scales a buffer so that its peak is `peak` (silence stays silence).
inline void NormalizePeak(std::vector<float>& s, double peak) {
    float m = 0;
    for (float v : s)
        m = std::max(m, std::fabs(v));
    if (m <= 0)
        return;
    float g = float(peak / m);
    for (float& v : s)
        v *= g;
}

inline double Rms(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s)
        sum += double(v) * double(v);
    return s.empty() ? 0.0 : std::sqrt(sum / double(s.size()));
}

// Short linear fades at both ends so that no sound starts or stops with a click.
inline void FadeEdges(std::vector<float>& s, size_t in, size_t out) {
    in = std::min(in, s.size());
    out = std::min(out, s.size());
    for (size_t i = 0; i < in; ++i)
        s[i] *= float(i) / float(in);
    for (size_t i = 0; i < out; ++i)
        s[s.size() - 1 - i] *= float(i) / float(out);
}

inline double MidiToHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

} // namespace Datagen
