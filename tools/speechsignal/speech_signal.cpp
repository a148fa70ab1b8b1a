/*
 * Synthesises speech-like signals together with the truth about each frame. The two public
 * functions describe a run of segments; Builder::Add renders each one and appends its samples, and
 * Builder::Finish, called once after the last Add, derives the frame labels from the recorded
 * segments. All randomness comes from the builder's one generator, so adding, removing or
 * reordering a draw changes everything generated after it.
 */
#include "speechsignal/speech_signal.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kRate = kSpeechSignalRate;

struct Vowel {
    double f[3];
};
// Three formant frequencies per vowel, in Hz.
constexpr Vowel kA{{730, 1090, 2440}}, kE{{530, 1840, 2480}}, kI{{270, 2290, 3010}}, kO{{570, 840, 2410}},
    kU{{300, 870, 2240}};
constexpr Vowel kVowels[] = {kA, kE, kI, kO, kU};
constexpr double kBandwidth[3] = {60, 90, 120};

// The kind decides which fields count: pitch and formants for voiced, noiseCentre for noise, and
// neither these nor the levels for silence.
struct Segment {
    SpeechSignalKind kind;
    double seconds;
    double f0a, f0b;      // Hz, start and end of the glide
    Vowel va, vb;         // formants at start and end
    double levelA, levelB;  // dBFS: first and second half
    double noiseCentre;   // Hz, noise bursts
};

// Two-pole resonance at f Hz with bandwidth b. Its memory runs from sample to sample, so f can
// glide without a restart; use a new object for each independent sound.
class Resonator {
public:
    double Step(double x, double f, double b) {
        // Pole radius, below 1 for a positive bandwidth, so the ringing dies away. A bandwidth of
        // 60 Hz gives about 0.977, one of 900 Hz about 0.70.
        const double r = std::exp(-kPi * b / kRate);
        const double y = x + 2 * r * std::cos(2 * kPi * f / kRate) * m_y1 - r * r * m_y2;
        m_y2 = m_y1;
        m_y1 = y;
        return y;
    }

private:
    double m_y1 = 0, m_y2 = 0;
};

// The vectors segments and starts run in parallel: starts[k] is the first sample of segments[k].
struct Builder {
    std::mt19937 rng;
    SpeechSignal out;
    std::vector<Segment> segments;
    std::vector<std::size_t> starts;

    explicit Builder(std::uint32_t seed) : rng(seed) {}

    // A new distribution for each call holds no spare value, so the generator is the only random
    // state.
    double Gauss() { return std::normal_distribution<double>(0, 1)(rng); }

    // Shapes the sound at arbitrary scale first and sets its level afterwards. A segment that is
    // not silent needs at least two samples, since each half is divided by its length.
    void Add(const Segment& s) {
        const std::size_t n = static_cast<std::size_t>(s.seconds * kRate + 0.5);
        std::vector<double> x(n, 0.0);
        if (s.kind == SpeechSignalKind::Voiced) {
            double phase = 0;
            std::vector<double> exc(n + 1, 0.0);
            for (std::size_t i = 0; i < n; ++i) {
                const double u = static_cast<double>(i) / static_cast<double>(n);
                const double inc = (s.f0a + (s.f0b - s.f0a) * u) / kRate;
                phase += inc;
                // Phase counts pitch periods. At 100 Hz it grows by 0.0125 per sample, so a pulse
                // falls every 80 samples.
                if (phase >= 1) {
                    phase -= 1;
                    // Splitting the pulse over two samples keeps the pitch from snapping to
                    // whole-sample periods. If phase steps from 0.995 to 1.0075, frac is 0.6: 0.4
                    // goes to this sample and 0.6 to the one before.
                    const double frac = phase / inc;  // the pulse fell frac samples ago
                    exc[i] += 1 - frac;
                    if (i > 0) exc[i - 1] += frac;
                }
                exc[i] += 0.02 * Gauss();  // aspiration
            }
            double g1 = 0, g2 = 0, prev = 0;
            Resonator r[3];
            for (std::size_t i = 0; i < n; ++i) {
                const double u = static_cast<double>(i) / static_cast<double>(n);
                g1 = exc[i] + 0.9 * g1;  // glottal tilt
                g2 = g1 + 0.9 * g2;
                double y = g2;
                // The resonators run in cascade, each formant moving linearly from the first vowel
                // to the second.
                for (int k = 0; k < 3; ++k) y = r[k].Step(y, s.va.f[k] + (s.vb.f[k] - s.va.f[k]) * u, kBandwidth[k]);
                x[i] = y - 0.95 * prev;  // lip radiation
                prev = y;
            }
        } else if (s.kind == SpeechSignalKind::Noise) {
            Resonator r;
            double prev = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const double y = r.Step(Gauss(), s.noiseCentre, 900);
                // The difference removes any constant offset from the noise.
                x[i] = y - prev;
                prev = y;
            }
        }
        if (s.kind != SpeechSignalKind::Silence) {
            // Each half at its level, steps and edges smoothed over 5 ms.
            const std::size_t half = n / 2;
            // Starting above zero keeps the gains below finite if a half has no energy.
            double e1 = 1e-12, e2 = 1e-12;
            for (std::size_t i = 0; i < n; ++i) (i < half ? e1 : e2) += x[i] * x[i];
            const double rms1 = std::sqrt(e1 / static_cast<double>(half)), rms2 = std::sqrt(e2 / static_cast<double>(n - half));
            // Gains that bring each half to its level: -20 dBFS means an RMS of 3276.8.
            const double a1 = 32768 * std::pow(10, s.levelA / 20) / rms1, a2 = 32768 * std::pow(10, s.levelB / 20) / rms2;
            const double ramp = 0.005 * kRate;
            for (std::size_t i = 0; i < n; ++i) {
                const double di = static_cast<double>(i);
                // Fades over 40 samples at both ends, reaching zero at the first and last sample,
                // so segments join without clicks.
                double w = std::min(1.0, std::min(di, static_cast<double>(n - 1 - i)) / ramp);
                w = 0.5 - 0.5 * std::cos(kPi * w);
                // Slides from the first gain to the second over 40 samples centred on the
                // midpoint.
                const double t = std::clamp((di - static_cast<double>(half)) / ramp + 0.5, 0.0, 1.0);
                x[i] *= w * (a1 + (a2 - a1) * t);
            }
        }
        starts.push_back(out.samples.size());
        segments.push_back(s);
        for (std::size_t i = 0; i < n; ++i) {
            // The noise goes into silences too. Clamping must come before the cast, as a value
            // outside the 16-bit range has no defined conversion.
            const double v = std::round(x[i] + 1.5 * Gauss());  // a low noise floor
            out.samples.push_back(static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0)));
        }
    }

    // Every frame starts as Transition, and only those lying wholly inside one segment are
    // relabelled. Samples after the last whole frame get no label.
    void Finish() {
        const std::size_t frames = out.samples.size() / kSpeechSignalFrame;
        out.frames.assign(frames, {SpeechSignalKind::Transition, 0, -100});
        for (std::size_t k = 0; k < segments.size(); ++k) {
            const Segment& s = segments[k];
            const std::size_t begin = starts[k];
            const std::size_t end = k + 1 < segments.size() ? starts[k + 1] : out.samples.size();
            // Rounds up to the first frame that starts inside the segment: begin 1700 gives frame
            // 11, which starts at 1760.
            for (std::size_t f = (begin + kSpeechSignalFrame - 1) / kSpeechSignalFrame;
                 (f + 1) * kSpeechSignalFrame <= end && f < frames; ++f) {
                const double centre = static_cast<double>(f * kSpeechSignalFrame + kSpeechSignalFrame / 2 - begin);
                // Same linear position as in Add, so the stored f0 follows the glide that was
                // synthesised.
                const double u = centre / static_cast<double>(end - begin);
                SpeechSignalFrame& fr = out.frames[f];
                fr.kind = s.kind;
                fr.f0 = s.kind == SpeechSignalKind::Voiced ? static_cast<float>(s.f0a + (s.f0b - s.f0a) * u) : 0.0f;
                fr.levelDb = s.kind == SpeechSignalKind::Silence ? -100.0f
                                                                   : static_cast<float>(u < 0.5 ? s.levelA : s.levelB);
            }
        }
    }
};

// Scales each formant by its own random factor, within 1 plus or minus amount.
Vowel Jitter(const Vowel& v, double amount, Builder& b) {
    Vowel r = v;
    for (double& f : r.f) f *= 1 + amount * std::uniform_real_distribution<double>(-1, 1)(b.rng);
    return r;
}

}  // namespace

SpeechSignal SpeechSignalReference(std::uint32_t seed, double seconds) {
    Builder b(seed);
    using K = SpeechSignalKind;
    // Must stay equal to the sum of the segment lengths below, or the loop yields the wrong
    // duration.
    const double total = 4.0;
    // Adds whole patterns only, so 5 seconds gives 8. The small margin stops a rounding error in
    // seconds from adding one more.
    for (double t = 0; t + 1e-9 < seconds; t += total) {
        auto j = [&](double x, double amount) { return x * (1 + amount * std::uniform_real_distribution<double>(-1, 1)(b.rng)); };
        auto l = [&](double db) { return db + std::uniform_real_distribution<double>(-1, 1)(b.rng); };
        b.Add({K::Silence, 0.2, 0, 0, kA, kA, -100, -100, 0});
        // Braced initialisers are evaluated left to right, which fixes the order of the random
        // draws.
        b.Add({K::Voiced, 0.5, j(100, 0.02), j(115, 0.02), Jitter(kA, 0.03, b), Jitter(kE, 0.03, b), l(-18), l(-12), 0});
        // This burst ends at sample 6800, halfway through frame 42, which therefore stays a
        // Transition.
        b.Add({K::Noise, 0.15, 0, 0, kA, kA, l(-26), l(-26), 3500});
        b.Add({K::Voiced, 0.45, j(150, 0.02), j(135, 0.02), Jitter(kI, 0.03, b), Jitter(kU, 0.03, b), l(-14), l(-20), 0});
        b.Add({K::Silence, 0.25, 0, 0, kA, kA, -100, -100, 0});
        b.Add({K::Voiced, 0.45, j(220, 0.02), j(250, 0.02), Jitter(kE, 0.03, b), Jitter(kA, 0.03, b), l(-16), l(-16), 0});
        b.Add({K::Noise, 0.15, 0, 0, kA, kA, l(-28), l(-28), 2500});
        b.Add({K::Voiced, 0.55, j(150, 0.02), j(100, 0.02), Jitter(kO, 0.03, b), Jitter(kI, 0.03, b), l(-20), l(-12), 0});
        b.Add({K::Silence, 1.3, 0, 0, kA, kA, -100, -100, 0});
    }
    b.Finish();
    return b.out;
}

SpeechSignal SpeechSignalTraining(std::uint32_t seed, double seconds) {
    Builder b(seed);
    using K = SpeechSignalKind;
    std::uniform_real_distribution<double> unit(0, 1);
    double t = 0;
    while (t < seconds) {
        const double pick = unit(b.rng);
        Segment s{};
        s.seconds = 0.1 + 0.5 * unit(b.rng);
        if (pick < 0.65) {
            s.kind = K::Voiced;
            // Uniform on a log scale from 70 to 300 Hz, so low and high voices are equally
            // covered.
            const double f0 = 70 * std::pow(300.0 / 70, unit(b.rng));
            s.f0a = f0;
            // The end pitch lies within a factor of 1.4 either way, 50 to 420 Hz overall.
            s.f0b = f0 * std::pow(1.4, unit(b.rng) * 2 - 1);
            s.va = Jitter(kVowels[b.rng() % 5], 0.1, b);
            s.vb = Jitter(kVowels[b.rng() % 5], 0.1, b);
        } else if (pick < 0.85) {
            s.kind = K::Noise;
            s.noiseCentre = 1500 + 2300 * unit(b.rng);
        } else {
            s.kind = K::Silence;
        }
        // First half from -35 to -8 dBFS, second within 4 dB of it. Silences draw these too,
        // though Add ignores them.
        s.levelA = -35 + 27 * unit(b.rng);
        s.levelB = s.levelA + 8 * (unit(b.rng) - 0.5);
        b.Add(s);
        t += s.seconds;
    }
    b.Finish();
    return b.out;
}
