/*
 * Scores a decoded signal against its original in frames of 160 samples. A caller first gets the
 * codec's lag from SpeechQualityDelay and passes it to SpeechQualityMeasure, which reads the
 * decoded samples that far behind each frame's own position. Pitch is compared with the truth
 * stored in the frame, while level and envelope are measured on both signals. A window that leaves
 * the signal is reported as 0, -100 or false, and that frame then drops out of that one measure.
 */
#include "speechsignal/speech_quality.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

// Takes its argument by value because it sorts it. An even count averages the middle two, so 1, 2,
// 4, 9 gives 3; an empty list gives 0.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Log of the mean energy per block of 80 samples. A tail shorter than a block is dropped, so 200
// samples give 2 values.
std::vector<double> Envelope(const std::vector<std::int16_t>& x) {
    std::vector<double> e(x.size() / 80, 0.0);
    for (std::size_t i = 0; i < e.size(); ++i) {
        double s = 0;
        for (std::size_t k = 0; k < 80; ++k) {
            const double v = x[i * 80 + k];
            s += v * v;
        }
        // The 1 keeps the log finite: a block of zeros gives 0.
        e[i] = std::log10(s / 80 + 1);
    }
    return e;
}

}  // namespace

// Correlates the two log envelopes with their means removed, so a constant gain in the codec
// hardly affects the choice.
int SpeechQualityDelay(const std::vector<std::int16_t>& original, const std::vector<std::int16_t>& decoded,
                       int maxDelay) {
    // Energy in 10-ms steps at 1-sample resolution: shift the decoded one.
    int best = 0;
    double bestScore = -1e300;
    const std::vector<double> a = Envelope(original);
    for (int d = 0; d <= maxDelay; ++d) {
        if (static_cast<std::size_t>(d) >= decoded.size()) break;
        std::vector<std::int16_t> shifted(decoded.begin() + d, decoded.end());
        const std::vector<double> b = Envelope(shifted);
        const std::size_t n = std::min(a.size(), b.size());
        double ma = 0, mb = 0;
        for (std::size_t i = 0; i < n; ++i) {
            ma += a[i];
            mb += b[i];
        }
        ma /= static_cast<double>(n);
        mb /= static_cast<double>(n);
        double sab = 0, saa = 0, sbb = 0;
        for (std::size_t i = 0; i < n; ++i) {
            sab += (a[i] - ma) * (b[i] - mb);
            saa += (a[i] - ma) * (a[i] - ma);
            sbb += (b[i] - mb) * (b[i] - mb);
        }
        // The small term keeps the division defined when one envelope is flat; the score is then
        // 0.
        const double score = sab / std::sqrt(saa * sbb + 1e-30);
        // The strict comparison keeps the smallest delay among equal scores.
        if (score > bestScore) {
            bestScore = score;
            best = d;
        }
    }
    return best;
}

double SpeechQualityF0(const std::vector<std::int16_t>& x, long centre) {
    const long start = centre - 256;
    if (start < 0 || start + 512 > static_cast<long>(x.size())) return 0;
    double w[512];
    for (int i = 0; i < 512; ++i) w[i] = x[static_cast<std::size_t>(start + i)];
    double r[161];
    // At 8000 Hz these lags span 1000 Hz down to 50 Hz.
    for (int lag = 8; lag <= 160; ++lag) {
        double s = 0, e0 = 0, e1 = 0;
        for (int i = 0; i + lag < 512; ++i) {
            s += w[i] * w[i + lag];
            e0 += w[i] * w[i];
            e1 += w[i + lag] * w[i + lag];
        }
        // Longer lags sum fewer products, 352 at lag 160 against 504 at lag 8, so each sum is
        // divided by the energy of its own two stretches.
        r[lag] = s / std::sqrt(e0 * e1 + 1e-9);
    }
    int best = 8;
    for (int lag = 9; lag <= 160; ++lag) {
        if (r[lag] > r[best]) best = lag;
    }
    int pick = best;
    // Multiples of the period correlate almost as well as the period itself. If lag 80 is best
    // with 0.98 and lag 40 is a local peak of 0.95, above 0.882, 40 is taken.
    for (int lag = 9; lag < best; ++lag) {
        if (r[lag] >= 0.9 * r[best] && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
            pick = lag;
            break;
        }
    }
    double lag = pick;
    if (pick > 8 && pick < 160) {
        // Vertex of the parabola through the peak and its neighbours. Values 0.8, 1.0, 0.9 give p
        // = -0.15 and q = 0.05, which moves the lag up by 0.17 sample. The end lags have only one
        // computed neighbour and stay whole.
        const double p = 0.5 * (r[pick - 1] + r[pick + 1]) - r[pick], q = 0.5 * (r[pick + 1] - r[pick - 1]);
        if (p != 0) lag -= q / (2 * p);
    }
    return kSpeechSignalRate / lag;
}

double SpeechQualityLevel(const std::vector<std::int16_t>& x, long start) {
    if (start < 0 || start + kSpeechSignalFrame > static_cast<long>(x.size())) return -100;
    double s = 0;
    for (int i = 0; i < kSpeechSignalFrame; ++i) {
        const double v = x[static_cast<std::size_t>(start + i)];
        s += v * v;
    }
    // The added 1e-12 puts a floor of -120 dB under an all-zero frame instead of minus infinity.
    return 10 * std::log10(s / kSpeechSignalFrame / (32768.0 * 32768.0) + 1e-12);
}

// Needs room for 128 values in db, which is left untouched when the result is false.
bool SpeechQualityEnvelope(const std::vector<std::int16_t>& x, long centre, double* db) {
    const long start = centre - 160;
    if (start < 0 || start + 320 > static_cast<long>(x.size())) return false;
    double w[320];
    double we = 0;
    for (int i = 0; i < 320; ++i) {
        const double h = 0.54 - 0.46 * std::cos(2 * kPi * i / 319);
        w[i] = x[static_cast<std::size_t>(start + i)] / 32768.0 * h;
        we += h * h;
    }
    double r[13];
    for (int k = 0; k <= 12; ++k) {
        double s = 0;
        for (int i = k; i < 320; ++i) s += w[i] * w[i - k];
        r[k] = s;
    }
    // Lifts r[0] a little so that the recursion below does not divide by zero on a silent window.
    r[0] = r[0] * (1 + 1e-9) + 1e-12;
    double a[13] = {1}, prev[13];
    double err = r[0];
    // Levinson-Durbin recursion: each pass raises the model order by one and shrinks err, the
    // prediction error energy. The copy in prev is needed because a[j] and a[i - j] both change in
    // the same pass.
    for (int i = 1; i <= 12; ++i) {
        double acc = 0;
        for (int j = 0; j < i; ++j) acc += a[j] * r[i - j];
        const double k = -acc / err;
        std::copy(a, a + 13, prev);
        a[i] = k;
        for (int j = 1; j < i; ++j) a[j] = prev[j] + k * prev[i - j];
        err *= 1 - k * k;
    }
    // Dividing by the window's energy takes the Hamming weighting out of the level.
    const double gain = err / we;
    for (int f = 0; f < 128; ++f) {
        // Frequencies sit mid-band, from about 15.6 Hz to 3984 Hz.
        const double om = kPi * (f + 0.5) / 128;
        double re = 0, im = 0;
        for (int j = 0; j <= 12; ++j) {
            re += a[j] * std::cos(om * j);
            im -= a[j] * std::sin(om * j);
        }
        db[f] = 10 * std::log10(gain / (re * re + im * im) + 1e-30);
    }
    return true;
}

SpeechQuality SpeechQualityMeasure(const SpeechSignal& original, const std::vector<std::int16_t>& decoded, int delay) {
    SpeechQuality q;
    q.delay = delay;
    std::vector<double> f0Errors, levelErrors;
    double lsdSum = 0;
    int lsdCount = 0, within = 0;
    for (std::size_t f = 0; f < original.frames.size(); ++f) {
        const SpeechSignalFrame& fr = original.frames[f];
        const long start = static_cast<long>(f) * kSpeechSignalFrame;
        const long centre = start + kSpeechSignalFrame / 2;
        if (fr.kind == SpeechSignalKind::Voiced) {
            const double f0 = SpeechQualityF0(decoded, centre + delay);
            if (f0 > 0) {
                // Voiced frames must carry a nonzero f0, since the error is relative to it.
                const double e = std::fabs(f0 - fr.f0) / fr.f0;
                f0Errors.push_back(e);
                if (e <= 0.05) ++within;
            }
        }
        if (fr.kind == SpeechSignalKind::Voiced || fr.kind == SpeechSignalKind::Noise) {
            const double a = SpeechQualityLevel(original.samples, start);
            const double b = SpeechQualityLevel(decoded, start + delay);
            // Leaves out the -100 of a window outside the signal, and also the -120 of an all-zero
            // one.
            if (b > -99) levelErrors.push_back(std::fabs(a - b));
            double ea[128], eb[128];
            if (SpeechQualityEnvelope(original.samples, centre, ea) && SpeechQualityEnvelope(decoded, centre + delay, eb)) {
                double s = 0;
                for (int k = 0; k < 128; ++k) s += (ea[k] - eb[k]) * (ea[k] - eb[k]);
                // Root mean square difference in dB over the 128 points; a constant 3 dB offset
                // gives 3.
                lsdSum += std::sqrt(s / 128);
                ++lsdCount;
            }
        }
    }
    // Counts the frames that could be measured, which can be fewer than those labelled voiced.
    q.voicedFrames = static_cast<int>(f0Errors.size());
    q.f0Within5 = f0Errors.empty() ? 0 : static_cast<double>(within) / static_cast<double>(f0Errors.size());
    q.f0MedianError = Median(f0Errors);
    q.activeFrames = static_cast<int>(levelErrors.size());
    q.levelMedianDb = Median(levelErrors);
    q.lsdMeanDb = lsdCount ? lsdSum / lsdCount : 0;
    return q;
}
