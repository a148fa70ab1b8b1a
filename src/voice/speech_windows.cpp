/*
 * Builds the window and its transform table once, on the first call that needs them, and serves
 * both from one static object that lives to the end of the program. The transform is summed from
 * the window before scaling and divided by the window's plain sum, so its peak is 1 whatever scale
 * the served window has.
 */
#include "voice/speech_windows.h"

#include <cmath>

namespace {

// Sums the power series, each term being the last one times (x/2k) squared, until a term no longer
// matters at double precision.
double BesselI0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 50; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
        if (term < 1e-12 * sum) break;
    }
    return sum;
}

struct Windows {
    float kaiser[kSpeechKaiserLength];
    float transform[2 * kSpeechKaiserTransformReach + 1];

    Windows() {
        double w[kSpeechKaiserLength];
        double squares = 0, sum = 0;
        const double i06 = BesselI0(6.0);
        for (int n = 0; n < kSpeechKaiserLength; ++n) {
            // Sample 145 is the centre, so u runs from -1 to 1; fmax keeps a rounding error at the
            // ends from giving sqrt a negative value.
            const double u = (n - 145) / 145.0;
            w[n] = BesselI0(6.0 * std::sqrt(std::fmax(0.0, 1 - u * u))) / i06;
            squares += w[n] * w[n];
            sum += w[n];
        }
        const double scale = std::sqrt(kSpeechKaiserLength / squares);
        for (int n = 0; n < kSpeechKaiserLength; ++n) kaiser[n] = static_cast<float>(w[n] * scale);
        for (int i = -kSpeechKaiserTransformReach; i <= kSpeechKaiserTransformReach; ++i) {
            const double x = i / 32.0;
            double acc = 0;
            // The window is symmetric about sample 145, so the sine part cancels and the cosine
            // sum is the whole transform.
            for (int n = 0; n < kSpeechKaiserLength; ++n) acc += w[n] * std::cos(6.283185307179586 * x * (n - 145) / 512);
            transform[i + kSpeechKaiserTransformReach] = static_cast<float>(acc / sum);
        }
    }
};

const Windows& Get() {
    static const Windows w;
    return w;
}

}  // namespace

const float* SpeechKaiserWindow() { return Get().kaiser; }

float SpeechKaiserTransform(float bins) {
    const float at = bins * 32;
    // Written as a negated range so that NaN also returns 0 before it reaches lround. For 3.48
    // bins, at is 111.36, which rounds to 111 and reads the last entry, 222.
    if (!(at > -kSpeechKaiserTransformReach - 0.5f && at < kSpeechKaiserTransformReach + 0.5f)) return 0;
    const int i = static_cast<int>(std::lround(at));
    if (i < -kSpeechKaiserTransformReach || i > kSpeechKaiserTransformReach) return 0;
    return Get().transform[i + kSpeechKaiserTransformReach];
}
