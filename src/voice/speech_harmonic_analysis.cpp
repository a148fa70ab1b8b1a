/*
 * Derives pitch, voicing, gain and twelve theta values from one windowed spectrum.
 * SpeechHarmonicAnalysis takes the power spectrum, picks its peaks, follows them harmonic by
 * harmonic and spreads their powers into a staircase envelope. Peaks and envelope feed a
 * periodicity score that refines the pitch and sets the voicing. The envelope is then turned into
 * log powers, warped, and modelled through autocorrelation and the Levinson recursion, while a
 * correlation of the windowed samples corrects the voicing at the end. The value carried between
 * calls by this code is voicingMemory.
 */
#include "voice/speech_harmonic_analysis.h"

#include "voice/speech_correlation.h"
#include "voice/speech_numerics.h"
#include "voice/speech_pitch.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr int kMaxPeaks = 100;
constexpr int kPseudoPeaks = 36;

int Nint(float x) { return static_cast<int>(std::floor(x + 0.5f)); }

struct Peaks {
    float pos[kMaxPeaks];
    float pow[kMaxPeaks];
    int count = 0;
};

// Peaks come out in ascending position, which the later scans rely on, and the lowest ones are
// kept when maxPeaks is reached.
void FindPeaks(const float* q, int maxPeaks, Peaks& p) {
    p.count = 0;
    for (int k = 1; k <= 254 && p.count < maxPeaks; ++k) {
        // The uneven comparisons count a plateau once, at its last bin. For powers 1, 3, 3, 1 the
        // peak is found at the second 3, and the parabola moves it back by 0.5 to the middle.
        if (q[k] >= q[k - 1] && q[k] > q[k + 1]) {
            float delta, value;
            SpeechParabolicPeak(q[k - 1], q[k], q[k + 1], delta, value);
            p.pos[p.count] = static_cast<float>(k) + delta;
            p.pow[p.count] = value;
            ++p.count;
        }
    }
    // A nearly featureless or silent spectrum is sampled every 7 bins instead, at 7 to 252, so the
    // later steps have peaks to work on.
    if (p.count < 4) {
        p.count = kPseudoPeaks;
        for (int i = 0; i < kPseudoPeaks; ++i) {
            p.pos[i] = static_cast<float>(7 * (i + 1));
            p.pow[i] = q[7 * (i + 1)];
        }
    }
}

int FirstPeakFrom(const Peaks& p, float lo) {
    int i = 0;
    while (i < p.count && p.pos[i] < lo) ++i;
    return i;
}

// One value per harmonic, following the measured peaks.
int SampleHarmonics(const Peaks& p, const float* q, float f, int maxHarmonics, float* hpos, float* hpow) {
    // Each search window is one harmonic spacing wide and starts half a spacing above the harmonic
    // just found, so the grid drifts with the real peaks. With f = 10, the first window is 5 to
    // 15; a peak at 11 makes the next one 16 to 26. A spacing below 256 yields at least one
    // harmonic, which Staircase needs.
    int n = 0;
    float lo = f * 0.5f;
    float hi = lo + f;
    int cur = FirstPeakFrom(p, lo);
    while (lo < 256 - f * 0.5f && n < maxHarmonics) {
        int best = -1;
        for (int i = cur; i < p.count && p.pos[i] < hi; ++i) {
            if (best < 0 || p.pow[i] > p.pow[best]) best = i;
        }
        if (best >= 0 && p.pow[best] > 0) {
            hpos[n] = p.pos[best];
            hpow[n] = p.pow[best];
        } else {
            // No usable peak in the window: the middle bin stands in, with a small addition that
            // keeps its power above zero for the logarithm.
            int m = static_cast<int>((lo + hi) * 0.5f + 0.5f);
            if (m > 255) m = 255;
            hpos[n] = static_cast<float>(m);
            hpow[n] = q[m] + 1e-6f;
        }
        lo = hpos[n] + f * 0.5f;
        hi = lo + f < 256 ? lo + f : 256;
        cur = FirstPeakFrom(p, lo);
        ++n;
    }
    return n;
}

// Each harmonic's power holds up to the midpoints towards its neighbours. For harmonics at 10 and
// 20 with f = 10, bins 0 to 4 get a slightly lowered first power, 5 to 14 the first, 15 to 24 the
// second, and from 25 on the value decays by 0.999 a bin.
void Staircase(const float* hpos, const float* hpow, int n, float f, float* e) {
    int filled = 0;
    const int first = Nint(hpos[0] * 0.5f);
    const float below = SpeechFastExp2(SpeechFastLog2(hpow[0]) - 0.05f);
    for (int b = 0; b < first && b < 256; ++b) e[b] = below;
    filled = first < 256 ? first : 256;
    for (int i = 0; i < n; ++i) {
        const int start = i == 0 ? first : Nint((hpos[i - 1] + hpos[i]) * 0.5f);
        const int end = i + 1 < n ? Nint((hpos[i] + hpos[i + 1]) * 0.5f) : start + static_cast<int>(f);
        for (int b = start < 0 ? 0 : start; b < end && b < 256; ++b) e[b] = hpow[i];
        if (end > filled) filled = end < 256 ? end : 256;
    }
    // The decay reads the bin before it, so at least bin 0 must be filled.
    if (filled < 1) {
        e[0] = below;
        filled = 1;
    }
    for (int b = filled; b < 256; ++b) e[b] = 0.999f * e[b - 1];
}

// The candidate table's local step around p, which sets how far and how finely Periodicity
// searches.
float CandidateSpacing(float p) {
    int best = 0;
    float bestD = (kSpeechCandidatePeriod[0] - p) * (kSpeechCandidatePeriod[0] - p);
    for (int i = 1; i < kSpeechCandidateCount; ++i) {
        const float d = (kSpeechCandidatePeriod[i] - p) * (kSpeechCandidatePeriod[i] - p);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    const float* c = kSpeechCandidatePeriod;
    if (best == 0) return c[1] - c[0];
    if (best == kSpeechCandidateCount - 1) return c[best] - c[best - 1];
    return (c[best + 1] - c[best - 1]) * 0.5f;
}

struct Sieve {
    std::uint32_t v[kMaxPeaks];
    float w[kMaxPeaks];
    int count = 0;
    float total = 1e-10f;

    float Score(float t) const {
        // With v in 1/2048 bin and t in 1/4096 sample, the 32-bit product wraps once per 512 of
        // position times period, exactly one turn. At t = 64 a peak at bin 8 gives a full turn and
        // cosine 1; one at bin 12 gives one and a half turns and cosine -1.
        const std::uint32_t ti = static_cast<std::uint32_t>(static_cast<int>(4096 * t + 0.5f));
        // Starting from the total weight makes each term w * (1 + cos), so for weights that are
        // not negative the score runs from 0 to twice the total.
        float s = total;
        for (int i = 0; i < count; ++i) {
            const std::uint32_t turn = v[i] * ti;  // modulo one turn
            s += w[i] * SpeechCosAt(static_cast<int>((turn + (1u << 23)) >> 24));
        }
        return s;
    }
};

// The periodicity of the peaks around the pitch; refines the pitch.
float Periodicity(const Peaks& p, const float* e, float f, float& pitch, int maxPeaks, bool compress) {
    // Limits the test to the lower harmonics, at least five, and to 160 bins. Pitch 64 has f = 8
    // and step 10, so peaks up to bin 81 count.
    const float step = std::floor(0.16796875f * pitch);
    const float harmonics = step > 5 ? step : 5;
    float g = (harmonics + 0.125f) * f;
    if (g > 160) g = 160;
    const int l = static_cast<int>(g + 0.5f) + 1;
    int n = 0;
    while (n < p.count && p.pos[n] <= g) ++n;
    if (n == 0) return 0;

    float m = 0;
    for (int i = 0; i < n; ++i) m = p.pow[i] > m ? p.pow[i] : m;
    for (int k = 0; k < l && k < 256; ++k) m = e[k] > m ? e[k] : m;
    const float s = m > 0 ? 1.0f / m : 1.0f;
    auto scale = [&](float x) { return compress ? SpeechFourthRoot(x * s) : x * s; };

    float a[kMaxPeaks];
    for (int i = 0; i < n; ++i) {
        a[i] = scale(p.pow[i]);
        int at = Nint(p.pos[i]);
        if (at > 255) at = 255;
        const float d = scale(e[at]);
        if (a[i] < d) {
            const float r = a[i] / d;
            // A peak under the envelope at its own bin is pushed down steeply: one at half the
            // envelope keeps a sixteenth of its weight.
            a[i] *= r * r * r * r;
        }
    }

    float w[kMaxPeaks], v[kMaxPeaks];
    int count = 0;
    for (int i = 0; i < n && count < maxPeaks; ++i, ++count) {
        w[count] = a[i];
        v[count] = p.pos[i];
    }
    // Distances between neighbouring peaks, and below between peaks two apart, are also multiples
    // of the harmonic spacing, so they vote in the sieve as well. Positions are entered first and
    // the distances share whatever room maxPeaks leaves.
    for (int i = 0; i + 1 < n && count < maxPeaks; ++i, ++count) {
        w[count] = a[i] * a[i + 1];
        v[count] = p.pos[i + 1] - p.pos[i];
    }
    for (int i = 0; i + 2 < n && count < maxPeaks; ++i, ++count) {
        w[count] = a[i] * a[i + 2];
        v[count] = p.pos[i + 2] - p.pos[i];
    }
    Sieve sieve;
    const bool dropWeak = count >= 10;
    for (int i = 0; i < count; ++i) {
        if (dropWeak && !(w[i] > 0.05f)) continue;
        sieve.v[sieve.count] = static_cast<std::uint32_t>(static_cast<int>(2048 * v[i] + 0.501f));
        sieve.w[sieve.count] = w[i];
        sieve.total += w[i];
        ++sieve.count;
    }

    const float spacing = CandidateSpacing(pitch);
    float bestS = 0, bestT = pitch;
    auto pass = [&](float centre, float reach, float stepSize) {
        const float lo = centre - reach > 8 ? centre - reach : 8;
        const float hi = centre + reach < 160 ? centre + reach : 160;
        for (int i = 0;; ++i) {
            const float t = lo + static_cast<float>(i) * stepSize;
            if (t > hi || stepSize <= 0) break;
            const float score = sieve.Score(t);
            if (score > bestS) {
                bestS = score;
                bestT = t;
            }
        }
    };
    // A coarse search around the pitch, then a finer one around its best point. With a spacing of
    // 2 the steps are 0.75 over +-1.5, then 0.25 over +-0.5. The best score carries over, so the
    // second pass can only improve it.
    pass(pitch, 0.75f * spacing, 0.375f * spacing);
    pass(bestT, 0.25f * spacing, 0.125f * spacing);
    pitch = bestT;
    return bestS / (2 * sieve.total);
}

// The staircase as log2 powers at the harmonic grid, linearly interpolated.
void LogEnvelope(float* e, float f) {
    int points = static_cast<int>(255.0f / f) + 1;
    if (points > 80) points = 80;
    int idx[81];
    float val[81];
    // Samples are gathered before anything is written, because the interpolation overwrites e in
    // place.
    for (int j = 0; j < points; ++j) {
        int at = Nint(static_cast<float>(j) * f);
        if (at > 255) at = 255;
        idx[j] = at;
        val[j] = SpeechFastLog2(e[at]);
    }
    idx[points] = 255;
    val[points] = SpeechFastLog2(e[255]);
    for (int j = 0; j < points; ++j) {
        const int a = idx[j], b = idx[j + 1];
        // Two grid points on the same bin leave no interval to divide by.
        if (b <= a) {
            e[a] = val[j];
            continue;
        }
        for (int k = a; k <= b; ++k) {
            e[k] = val[j] + (val[j + 1] - val[j]) * static_cast<float>(k - a) / static_cast<float>(b - a);
        }
    }
    e[255] = val[points];
}

}  // namespace

int SpeechWarpBin(int n) {
    if (n >= 87) {
        const int a = 41600 - 162 * (256 - n);
        return ((((a >> 8) + 65) * n + 209) >> 8) + 29;
    }
    return (17789 - 203 * (87 - n)) >> 8;
}

void SpeechHarmonicAnalysis(const SpeechHarmonicAnalysisInput& in, float& voicingMemory, SpeechHarmonicAnalysisResult& out) {
    float q[256];
    for (int k = 0; k < 256; ++k) q[k] = in.re[k] * in.re[k] + in.im[k] * in.im[k];
    const int maxPeaks = in.maxPeaks < kMaxPeaks ? in.maxPeaks : kMaxPeaks;

    Peaks peaks;
    FindPeaks(q, maxPeaks, peaks);

    float pitch = in.pitch;
    const float f = 512.0f / pitch;
    float hpos[kMaxPeaks], hpow[kMaxPeaks];
    const int harmonics = SampleHarmonics(peaks, q, f, maxPeaks, hpos, hpow);
    float e[256];
    Staircase(hpos, hpow, harmonics, f, e);

    // Voicing from the periodicity of the peaks.
    float rho = Periodicity(peaks, e, f, pitch, maxPeaks, in.compress);
    // Bounds the score so that the logarithm stays finite; the second test catches NaN, which no
    // ordering comparison would.
    if (rho < 1e-6f || !(rho == rho)) rho = 1e-6f;
    if (rho > 0.999999f) rho = 0.999999f;
    const float db = -10 * std::log10(1 - rho);
    // Previous voicing lowers the threshold from 4.5 to as little as 4 dB, so a voiced stretch is
    // easier to continue than to start. A score of 0.9 is 10 dB, and with memory 0 it gives 5.5 /
    // 8.5, about 0.65.
    const float threshold = 4.5f - 0.5f * voicingMemory;
    float voicing = db < threshold ? 0.0f : db > 13 ? 1.0f : (db - threshold) / (13 - threshold);
    // Stored before the corrections below, so the memory follows the sieve's own decision and not
    // the final voicing.
    voicingMemory = voicing;

    // Envelope: log2 powers on the harmonic grid, then on the warped axis.
    LogEnvelope(e, 512.0f / in.pitch);
    // Runs downwards because the warp works in place: a source bin never lies above its output
    // bin, so it has not been overwritten yet.
    for (int n = 255; n >= 0; --n) e[n] = e[SpeechWarpBin(n)];

    float re[65], im[65];
    for (int j = 0; j < 64; ++j) re[j] = SpeechFastExp2(e[4 * j]);
    re[64] = SpeechFastExp2(e[255]);
    for (float& v : im) v = 0;
    SpeechRealIfft(re, im, 128);
    float r[13];
    // The inverse transform of a power spectrum is the autocorrelation. SpeechRealIfft leaves even
    // samples in re and odd ones in im, scaled by 128.
    for (int j = 0; j <= 12; ++j) r[j] = ((j & 1) ? im[j / 2] : re[j / 2]) * (1.0f / 128);
    // Shrinking the other lags slightly against lag 0 acts like a faint noise floor and steadies
    // the recursion.
    for (int j = 1; j <= 12; ++j) r[j] *= 0.999999f;
    float a[13], k[13];
    const float err = SpeechLevinson(r, 12, a, k);
    // The residual is a power, so half its logarithm is that of an amplitude: 16 gives 2.
    out.gain = 0.5f * SpeechFastLog2(err);
    for (int i = 0; i < 12; ++i) out.theta[i] = std::asin(k[i + 1]);

    // Time correlation at the pitch lag.
    int lag = Nint(pitch);
    if (lag < 8) lag = 8;
    if (lag > 160) lag = 160;
    float c = SpeechLagSearch(in.windowed, in.length, static_cast<float>(lag), 0).correlation;
    if (!(c == c)) c = 0;

    if (c <= 0.01f) voicing = 0;
    if (c >= 0.45f) {
        float boost = c - 0.45f;
        // A small excess at a short pitch is lifted by 1/14. With c = 0.47 and pitch 40, 0.02 * 20
        // is below 1, so the boost becomes about 0.09; the boost can raise the voicing but not
        // lower it.
        if (boost * pitch * 0.5f < 1) boost += 1.0f / 14;
        if (boost > voicing) voicing = boost;
    }
    // Softens a fall in voicing. From 0.6 to 0 at a similar pitch gives 0.18; after a pitch jump
    // there is no blend, but the result is still lifted to 1/14.
    if (voicing < in.prevVoicing && in.prevVoicing >= 1.0f / 14) {
        if (0.8f * in.prevPitch < pitch && pitch < 1.25f * in.prevPitch) {
            voicing = 0.7f * voicing + 0.3f * in.prevVoicing;
        }
        if (voicing < 1.0f / 14) voicing += 1.0f / 14;
    }

    out.pitch = pitch;
    out.voicing = voicing;
    out.correlation = c;
}
