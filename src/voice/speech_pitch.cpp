#include "voice/speech_pitch.h"

#include "voice/speech_numerics.h"
#include "voice/speech_windows.h"

#include <algorithm>
#include <cmath>

const float kSpeechCandidatePeriod[kSpeechCandidateCount] = {
    8.0f,    8.625f,   9.375f,  10.25f,   11.25f,   12.5625f, 13.6875f, 14.625f,  15.625f,  16.8125f, 18.1875f,
    19.0f,   19.8125f, 20.4375f, 21.0625f, 21.75f,  22.5f,    23.25f,   24.125f,  25.0f,    26.0f,    26.75f,
    27.625f, 28.5f,    29.4375f, 30.4375f, 31.5f,   32.625f,  33.625f,  34.6875f, 35.8125f, 37.0f,    38.25f,
    39.625f, 40.8125f, 42.125f,  43.5f,    44.9375f, 46.5625f, 47.9375f, 49.5f,   51.125f,  52.875f,  54.4375f,
    56.1875f, 58.0f,   59.9375f, 61.8125f, 63.75f,  65.875f,  67.875f,  70.0f,    72.3125f, 74.5f,    76.8125f,
    79.3125f, 81.75f,  84.3125f, 86.875f,  89.5625f, 92.375f, 95.25f,   98.25f,   101.1875f, 104.375f, 107.5f,
    110.875f, 114.1875f, 117.75f, 125.125f, 133.0f,  141.25f,  150.0625f, 159.4375f,
};

namespace {

constexpr int kBins = 92;
constexpr int kPeakBins = 85;
constexpr int kMaxPeaks = 43;
constexpr int kLast = kSpeechCandidateCount - 1;
constexpr int kMinBand = 76;
constexpr int kMaxListed = 5;  // peaks of the score function

// Fixed point of the comb. A period t is taken in 1/128 sample; the
// harmonic spacing 512 / t bins comes out in 1/4096 bin.
constexpr int kPeriodFractionBits = 7;
constexpr int kSpacingFractionBits = 12;
constexpr int kSpacingNumerator = 512 << (kPeriodFractionBits + kSpacingFractionBits);
constexpr int kSpacingHalf = 1 << (kSpacingFractionBits - 1);
// A bin k's phase against the comb is k * 64t: one harmonic is 1 << 15,
// and the comb's 256 entries cover one harmonic.
constexpr int kPhaseScale = 64;
constexpr int kPhasePerHarmonic = 512 * kPhaseScale;
constexpr int kPhaseHalfHarmonic = kPhasePerHarmonic / 2;
constexpr int kCombEntries = 256;
constexpr int kCombShift = 7;  // phase to comb entry: 1 << 15 over 256
static_assert(kPhasePerHarmonic >> kCombShift == kCombEntries);

int Nint(float x) { return static_cast<int>(std::floor(x + 0.5f)); }

struct OnePlusCos {
    float v[kCombEntries];
    OnePlusCos() {
        for (int i = 0; i < kCombEntries; ++i) v[i] = 1 + SpeechCosAt(i);
    }
};

const OnePlusCos& Comb() {
    static const OnePlusCos t;
    return t;
}

// The compressed spectrum and the surviving peaks a comb is laid over.
struct CombInput {
    float s[kBins];
    int peaks[kMaxPeaks];
    int peakCount;
    int band;
    float d;

    float Score(float t) const {
        const int tFixed = static_cast<int>((1 << kPeriodFractionBits) * t);
        const int spacing = tFixed > 0 ? kSpacingNumerator / tFixed : 0;
        const int tPhase = static_cast<int>(kPhaseScale * t);
        const float* onePlusCos = Comb().v;
        float sumMatch = 0, sumSelf = 0;
        int p = 0;
        while (p < peakCount && peaks[p] * tPhase < kPhaseHalfHarmonic) ++p;
        for (int h = 1;; ++h) {
            const int c = (h * spacing + kSpacingHalf) >> kSpacingFractionBits;
            if (c >= band || spacing == 0) break;
            const int limit = (2 * h + 1) * kPhaseHalfHarmonic;
            float best = 1e-16f;
            bool any = false;
            while (p < peakCount && peaks[p] * tPhase < limit) {
                const int phi = peaks[p] * tPhase;
                const float v = s[peaks[p]] * onePlusCos[(phi >> kCombShift) & (kCombEntries - 1)];
                if (!any || v > best) best = v;
                any = true;
                ++p;
            }
            sumMatch += best * s[c];
            sumSelf += s[c] * s[c];
        }
        return d * (0.5f * (1e-16f + sumMatch) - 0.375f * (1e-16f + sumSelf));
    }
};

int ArgMax(const float* v, int from, int to) {
    int best = from;
    for (int i = from + 1; i <= to; ++i) {
        if (v[i] > v[best]) best = i;
    }
    return best;
}

float HarmonicFit(const float* re, const float* im, float p, int k) {
    const float f = 512.0f / p;
    const int nh = static_cast<int>(std::floor(static_cast<float>(k) / f));
    if (nh <= 0) return 0;
    float sum = 0;
    for (int h = 1; h <= nh; ++h) {
        const float centre = static_cast<float>(h) * f;
        const int lo = Nint((static_cast<float>(h) - 0.5f) * f);
        const int hi = Nint((static_cast<float>(h) + 0.5f) * f) - 1;
        const int kc = Nint(centre);
        float e = 1e-16f, m = 1e-16f;
        for (int b = lo; b <= hi && b <= 256; ++b) {
            const float w = SpeechKaiserTransform(static_cast<float>(b) - centre);
            const float dr = re[b] - re[kc] * w, di = im[b] - im[kc] * w;
            e += dr * dr + di * di;
            m += re[b] * re[b] + im[b] * im[b];
        }
        sum += e / m;
    }
    return 1 - sum / static_cast<float>(nh);
}

// The power of the first bins; answers the largest.
float PowerSpectrum(const float* re, const float* im, float (&pw)[kBins]) {
    for (int k = 0; k < kBins; ++k) pw[k] = re[k] * re[k] + im[k] * im[k];
    float pmax = pw[0];
    for (int k = 1; k < kBins; ++k) {
        if (pw[k] > pmax) pmax = pw[k];
    }
    return pmax;
}

// The bins below the top 5 % of the power, at least kMinBand.
int AnalysisBand(const float (&pw)[kBins]) {
    float total = 0;
    for (int k = 0; k <= kPeakBins; ++k) total += pw[k];
    float acc = 0;
    for (int k = kPeakBins; k >= 0; --k) {
        acc += pw[k];
        if (acc >= 0.05f * total) return k + 2 > kMinBand ? k + 2 : kMinBand;
    }
    return kMinBand;
}

// The comb's input: the local maxima that stand out of the band's smooth
// envelope (whitened by a short predictor) and of the loudest bin, and
// the spectrum compressed by an eighth root.
void BuildCombInput(const float (&pw)[kBins], float pmax, int band, CombInput& in) {
    in.band = band;
    int peaks[kMaxPeaks];
    int found = 0;
    for (int k = 1; k <= kPeakBins && found < kMaxPeaks; ++k) {
        if (pw[k] >= pw[k - 1] && pw[k] > pw[k + 1]) peaks[found++] = k;
    }

    const int order = (5 * band + 85) / 86 < 7 ? (5 * band + 85) / 86 : 7;
    float r[8], a[8], refl[8];
    SpeechSpectrumToAutocorrelation(pw, band, order, r);
    r[0] *= 1.000001f;
    const float err = SpeechLevinson(r, order, a, refl);
    float g = 1;
    for (int j = 1; j <= order; ++j) {
        g *= 0.98f;
        a[j] *= g;
    }
    float a2[kBins];
    SpeechPredictorPowerResponse(a, order, band, a2);
    in.peakCount = 0;
    for (int i = 0; i < found; ++i) {
        const int k = peaks[i];
        if (k < band && pw[k] * a2[k] >= 0.2f * err && pw[k] > 6.5536e-4f * pmax) in.peaks[in.peakCount++] = k;
    }

    float sumS2 = 0;
    for (int k = 0; k < band; ++k) {
        float ratio = pmax > 0 ? pw[k] / pmax : pw[k] * pmax;
        if (!(ratio >= 1e-6f)) ratio = 1e-6f;
        in.s[k] = SpeechEighthRoot(ratio);
        sumS2 += in.s[k] * in.s[k];
    }
    in.d = 10.0f / (1e-6f + sumS2);
}

// Scores on the candidate grid; each even candidate's score stands for
// the odd one after it.
void ScoreCandidates(const CombInput& in, float (&score)[kSpeechCandidateCount]) {
    for (int i = 0; i < kSpeechCandidateCount; i += 2) {
        score[i] = in.Score(kSpeechCandidatePeriod[i]);
        if (i + 1 < kSpeechCandidateCount) score[i + 1] = score[i];
    }
}

// The best candidate near the previous pitch (three quarters to four
// thirds of it).
int TrackingCandidate(const float (&score)[kSpeechCandidateCount], float prevPitch) {
    int lo = 0;
    while (lo < kLast && kSpeechCandidatePeriod[lo] < 0.75f * prevPitch) ++lo;
    int hi = lo;
    for (int i = lo; i < kSpeechCandidateCount; ++i) {
        if (kSpeechCandidatePeriod[i] <= 1.333f * prevPitch) hi = i;
    }
    return ArgMax(score, lo, hi);
}

// Candidates in order of period, longest first, and which is best.
struct CandidateList {
    int list[kMaxListed + 1];
    int count = 0;
    int best = 0;
};

// Peaks of the score function from the longest period down, each below
// five sixths of the one before, while they keep up with it.
void ListScorePeaks(const float (&score)[kSpeechCandidateCount], CandidateList& c) {
    int top = kLast;
    while (c.count < kMaxListed) {
        const int i = ArgMax(score, 0, top);
        if (c.count > 0 && score[i] < 0.78f * score[c.list[c.count - 1]]) break;
        if (c.count == 0 || score[i] >= 0.84f * score[c.list[c.count - 1]]) c.best = c.count;
        c.list[c.count++] = i;
        const float limit = 0.8333334f * kSpeechCandidatePeriod[i];
        if (limit < 8.0f) break;
        top = -1;
        for (int j = 0; j < kSpeechCandidateCount; ++j) {
            if (kSpeechCandidatePeriod[j] <= limit) top = j;
        }
        if (top < 0) break;
        while (top >= 0 && score[top] < score[top + 1]) --top;
        if (top < 0) break;
    }
}

// A short period whose multiples score low is a spurious octave.
void DropSpuriousOctave(const float (&score)[kSpeechCandidateCount], CandidateList& c) {
    const int j = c.list[c.count - 1];
    const float pj = kSpeechCandidatePeriod[j];
    if (pj > 30) return;
    const float t = 0.2f * score[j];
    int j2 = j + 1;
    while (j2 < kLast && kSpeechCandidatePeriod[j2] < 2 * pj) ++j2;
    int j3 = j2 + 1;
    while (j3 < kLast && kSpeechCandidatePeriod[j3] < 3 * pj) ++j3;
    const bool spurious = (score[j2 - 1] < t && score[j2] < t) || (score[j3 - 1] < t && score[j3] < t);
    if (!spurious) return;
    if (c.count == 1) {
        c.list[0] = ArgMax(score, j3, kLast);
    } else {
        --c.count;
        if (c.best == c.count) c.best = 0;
    }
}

// The tracking candidate joins the list, in period order, when it scores
// near the best (or the longest, where it would come last).
void InsertTrackingCandidate(const float (&score)[kSpeechCandidateCount], int track, CandidateList& c) {
    for (int i = 0; i < c.count; ++i) {
        if (c.list[i] == track) return;
    }
    int at = c.count;
    for (int i = 0; i < c.count; ++i) {
        if (c.list[i] < track) {
            at = i;
            break;
        }
    }
    const int b = c.best;
    const bool insert = (at == c.count && score[track] >= 0.72f * score[c.list[0]]) ||
                        (b < at && score[track] >= 0.84f * score[c.list[b]]);
    if (!insert) return;
    const bool becomesBest = score[track] >= 0.84f * score[c.list[b]];
    for (int i = c.count; i > at; --i) c.list[i] = c.list[i - 1];
    c.list[at] = track;
    ++c.count;
    if (becomesBest) {
        c.best = at;
    } else if (b >= at) {
        c.best = b + 1;
    }
}

// At most three results: the first, best and last entries of the list,
// each refined to the best of its period and the midpoints to its grid
// neighbours.
struct Results {
    int index[3];
    int count = 0;
    int best = 0;
    float period[3];
    float score[3];
};

void PickResults(const CandidateList& c, Results& out) {
    const int positions[3] = {0, c.best, c.count - 1};
    for (int pos : positions) {
        const int k = c.list[pos];
        bool seen = false;
        for (int i = 0; i < out.count; ++i) seen = seen || out.index[i] == k;
        if (seen) {
            if (pos == c.best) {
                for (int i = 0; i < out.count; ++i) {
                    if (out.index[i] == k) out.best = i;
                }
            }
            continue;
        }
        if (pos == c.best) out.best = out.count;
        out.index[out.count++] = k;
    }
}

void RefineResults(const CombInput& in, int track, float prevScore, Results& out) {
    for (int i = 0; i < out.count; ++i) {
        const int h = out.index[i];
        const float p = kSpeechCandidatePeriod[h];
        float bestT = p, bestS = in.Score(p);
        if (h > 0) {
            const float t = (kSpeechCandidatePeriod[h - 1] + p) * 0.5f;
            const float s = in.Score(t);
            if (s > bestS) {
                bestS = s;
                bestT = t;
            }
        }
        if (h < kLast) {
            const float t = (p + kSpeechCandidatePeriod[h + 1]) * 0.5f;
            const float s = in.Score(t);
            if (s > bestS) {
                bestS = s;
                bestT = t;
            }
        }
        if (h == track && bestS < prevScore) bestS = (prevScore + bestS) * 0.5f;
        out.period[i] = bestT;
        out.score[i] = bestS;
    }
}

// The result whose harmonics fit the spectrum best, preferring the best
// scored one.
int ChooseByHarmonicFit(const float* re, const float* im, int band, const Results& out) {
    float fit[3];
    const int k = std::min(band, Nint(3.9f * 512.0f / out.period[out.count - 1]));
    for (int i = 0; i < out.count; ++i) fit[i] = HarmonicFit(re, im, out.period[i], k);
    const int t = out.best, n = out.count;
    if (t < n - 1) {
        if (t > 0 && fit[t] < 0.75f * fit[0]) return 0;
        return fit[n - 1] >= 1.1f * fit[t] ? n - 1 : t;
    }
    return fit[n - 1] >= 0.88f * fit[0] ? n - 1 : 0;
}

}  // namespace

float SpeechEstimatePitch(const float* re, const float* im, float* pitchTrack) {
    float pw[kBins];
    const float pmax = PowerSpectrum(re, im, pw);
    const int band = AnalysisBand(pw);
    CombInput in;
    BuildCombInput(pw, pmax, band, in);
    float score[kSpeechCandidateCount];
    ScoreCandidates(in, score);

    // The tracking candidate counts for at least the mean of its score and
    // the previous one while the list is made.
    const float prevPitch = pitchTrack[0], prevScore = pitchTrack[1];
    const int track = TrackingCandidate(score, prevPitch);
    const float trackScore = score[track];
    if (score[track] < prevScore) score[track] = (prevScore + score[track]) * 0.5f;
    CandidateList candidates;
    ListScorePeaks(score, candidates);
    DropSpuriousOctave(score, candidates);
    InsertTrackingCandidate(score, track, candidates);
    score[track] = trackScore;

    Results results;
    PickResults(candidates, results);
    RefineResults(in, track, prevScore, results);
    const int choice = ChooseByHarmonicFit(re, im, band, results);
    pitchTrack[0] = results.period[choice];
    pitchTrack[1] = results.score[choice];
    return results.period[choice];
}
