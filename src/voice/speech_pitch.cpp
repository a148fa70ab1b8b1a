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

int Nint(float x) { return static_cast<int>(std::floor(x + 0.5f)); }

struct OnePlusCos {
    float v[256];
    OnePlusCos() {
        for (int i = 0; i < 256; ++i) v[i] = 1 + SpeechCosAt(i);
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
        // Harmonic spacing 512 / t bins in 1/4096 bin, from t in 1/128 sample.
        const int t128 = static_cast<int>(128 * t);
        const int spacing = t128 > 0 ? (1 << 28) / t128 : 0;
        const int t64 = static_cast<int>(64 * t);
        const float* onePlusCos = Comb().v;
        float sumMatch = 0, sumSelf = 0;
        int p = 0;
        while (p < peakCount && peaks[p] * t64 < 16384) ++p;
        for (int h = 1;; ++h) {
            const int c = (h * spacing + 2048) >> 12;
            if (c >= band || spacing == 0) break;
            const int limit = (2 * h + 1) * 16384;
            float best = 1e-16f;
            bool any = false;
            while (p < peakCount && peaks[p] * t64 < limit) {
                const int phi = peaks[p] * t64;
                const float v = s[peaks[p]] * onePlusCos[(phi >> 7) & 255];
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

}  // namespace

float SpeechEstimatePitch(const float* re, const float* im, float* pitchTrack) {
    float pw[kBins];
    for (int k = 0; k < kBins; ++k) pw[k] = re[k] * re[k] + im[k] * im[k];
    float pmax = pw[0];
    for (int k = 1; k < kBins; ++k) {
        if (pw[k] > pmax) pmax = pw[k];
    }

    // Band: the bins below the top 5 % of the power.
    float total = 0;
    for (int k = 0; k <= kPeakBins; ++k) total += pw[k];
    int band = 76;
    float acc = 0;
    for (int k = kPeakBins; k >= 0; --k) {
        acc += pw[k];
        if (acc >= 0.05f * total) {
            band = k + 2 > 76 ? k + 2 : 76;
            break;
        }
    }

    CombInput in;
    in.band = band;
    int peaks[kMaxPeaks];
    int found = 0;
    for (int k = 1; k <= kPeakBins && found < kMaxPeaks; ++k) {
        if (pw[k] >= pw[k - 1] && pw[k] > pw[k + 1]) peaks[found++] = k;
    }

    // Whitening: peaks must stand out of the band's smooth envelope.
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

    float score[kSpeechCandidateCount];
    for (int i = 0; i < kSpeechCandidateCount; i += 2) {
        score[i] = in.Score(kSpeechCandidatePeriod[i]);
        if (i + 1 < kSpeechCandidateCount) score[i + 1] = score[i];
    }

    // The tracking candidate: the best near the previous pitch.
    const float prevPitch = pitchTrack[0], prevScore = pitchTrack[1];
    int lo = 0;
    while (lo < kLast && kSpeechCandidatePeriod[lo] < 0.75f * prevPitch) ++lo;
    int hi = lo;
    for (int i = lo; i < kSpeechCandidateCount; ++i) {
        if (kSpeechCandidatePeriod[i] <= 1.333f * prevPitch) hi = i;
    }
    const int track = ArgMax(score, lo, hi);
    const float trackScore = score[track];
    if (score[track] < prevScore) score[track] = (prevScore + score[track]) * 0.5f;

    // Peaks of the score function, longest period first.
    int list[6];
    int count = 0, best = 0;
    int top = kLast;
    while (count < 5) {
        const int i = ArgMax(score, 0, top);
        if (count > 0 && score[i] < 0.78f * score[list[count - 1]]) break;
        if (count == 0 || score[i] >= 0.84f * score[list[count - 1]]) best = count;
        list[count++] = i;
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

    // A short period whose multiples score low is a spurious octave.
    {
        const int j = list[count - 1];
        const float pj = kSpeechCandidatePeriod[j];
        if (pj <= 30) {
            const float t = 0.2f * score[j];
            int j2 = j + 1;
            while (j2 < kLast && kSpeechCandidatePeriod[j2] < 2 * pj) ++j2;
            int j3 = j2 + 1;
            while (j3 < kLast && kSpeechCandidatePeriod[j3] < 3 * pj) ++j3;
            const bool spurious =
                (score[j2 - 1] < t && score[j2] < t) || (score[j3 - 1] < t && score[j3] < t);
            if (spurious) {
                if (count == 1) {
                    list[0] = ArgMax(score, j3, kLast);
                } else {
                    --count;
                    if (best == count) best = 0;
                }
            }
        }
    }

    bool listed = false;
    for (int i = 0; i < count; ++i) listed = listed || list[i] == track;
    if (!listed) {
        int at = count;
        for (int i = 0; i < count; ++i) {
            if (list[i] < track) {
                at = i;
                break;
            }
        }
        const int b = best;
        const bool insert = (at == count && score[track] >= 0.72f * score[list[0]]) ||
                            (b < at && score[track] >= 0.84f * score[list[b]]);
        if (insert) {
            const bool becomesBest = score[track] >= 0.84f * score[list[b]];
            for (int i = count; i > at; --i) list[i] = list[i - 1];
            list[at] = track;
            ++count;
            if (becomesBest) {
                best = at;
            } else if (b >= at) {
                best = b + 1;
            }
        }
    }
    score[track] = trackScore;

    // First, best and last entries, each refined between its neighbours.
    int outIndex[3];
    int outs = 0, outBest = 0;
    const int positions[3] = {0, best, count - 1};
    for (int pos : positions) {
        const int c = list[pos];
        bool seen = false;
        for (int i = 0; i < outs; ++i) seen = seen || outIndex[i] == c;
        if (seen) {
            if (pos == best) {
                for (int i = 0; i < outs; ++i) {
                    if (outIndex[i] == c) outBest = i;
                }
            }
            continue;
        }
        if (pos == best) outBest = outs;
        outIndex[outs++] = c;
    }
    float outPeriod[3], outScore[3], fit[3];
    for (int i = 0; i < outs; ++i) {
        const int h = outIndex[i];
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
        outPeriod[i] = bestT;
        outScore[i] = bestS;
    }

    const int k = std::min(band, Nint(3.9f * 512.0f / outPeriod[outs - 1]));
    for (int i = 0; i < outs; ++i) fit[i] = HarmonicFit(re, im, outPeriod[i], k);

    int choice;
    const int t = outBest, n = outs;
    if (t < n - 1) {
        if (t > 0 && fit[t] < 0.75f * fit[0]) {
            choice = 0;
        } else {
            choice = fit[n - 1] >= 1.1f * fit[t] ? n - 1 : t;
        }
    } else {
        choice = fit[n - 1] >= 0.88f * fit[0] ? n - 1 : 0;
    }
    pitchTrack[0] = outPeriod[choice];
    pitchTrack[1] = outScore[choice];
    return outPeriod[choice];
}
