/*
 * Finds the pitch lag of a segment by comparing plain sums of products over the clamped integer
 * range, refining the strongest between its neighbours and dividing by the energies only at the
 * end.
 */
#include "voice/speech_correlation.h"

#include "voice/speech_numerics.h"

#include <cmath>

namespace {

int Nint(float x) { return static_cast<int>(std::floor(x + 0.5f)); }

float Correlate(const float* x, int n, int lag) {
    float acc = 0;
    for (int k = 0; k + lag < n; ++k) acc += x[k] * x[k + lag];
    return acc;
}

}  // namespace

SpeechLagResult SpeechLagSearch(const float* x, int n, float g, int w) {
    int lo = Nint(g - static_cast<float>(w));
    int hi = Nint(g + static_cast<float>(w));
    if (lo < 8) lo = 8;
    if (hi > 160) hi = 160;
    if (hi > n - 1) hi = n - 1;
    // A short segment can pull hi under 8; the search then shrinks to that one lag.
    if (lo > hi) lo = hi;
    int best = lo;
    float bestR = Correlate(x, n, lo);
    for (int lag = lo + 1; lag <= hi; ++lag) {
        const float r = Correlate(x, n, lag);
        if (r > bestR) {
            bestR = r;
            best = lag;
        }
    }
    float lag = static_cast<float>(best), peak = bestR;
    if (best > lo && best < hi) {
        float delta, value;
        SpeechParabolicPeak(Correlate(x, n, best - 1), bestR, Correlate(x, n, best + 1), delta, value);
        lag += delta;
        peak = value;
    }
    // Both energies use the integer lag, and the small constant makes silence give 0.
    float e0 = 0, e1 = 0;
    for (int k = 0; k + best < n; ++k) {
        e0 += x[k] * x[k];
        e1 += x[k + best] * x[k + best];
    }
    return {lag, peak / std::sqrt(e0 * e1 + 1e-6f)};
}
