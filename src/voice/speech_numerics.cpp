/*
 * Provides the numeric routines behind the speech analysis: transforms, linear prediction, fast
 * approximations, a window and a random generator. The real transforms pack even samples into re
 * and odd ones into im, run a complex transform of half the length and then separate the spectrum;
 * the inverse does this backwards. The autocorrelation and predictor-response helpers are built on
 * them. The shared state is one set of constant tables, built on first use.
 */
#include "voice/speech_numerics.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

int Reverse(int i, int bits) {
    int r = 0;
    for (int b = 0; b < bits; ++b) r |= ((i >> b) & 1) << (bits - 1 - b);
    return r;
}

struct Twiddles {
    float cos256[256], sin256[256];
    float cos64[64], sin64[64];
    // Split twiddles cos, sin of 2 pi k / n for the real transforms.
    float splitCos512[256], splitSin512[256];
    float splitCos128[64], splitSin128[64];
    float sin8[256], cos8[256];  // the 256-entry tables by turn fraction
    std::uint8_t reverse256[256], reverse64[64];  // bit-reversal permutations

    Twiddles() {
        const double twoPi = 6.283185307179586;
        for (int i = 0; i < 256; ++i) {
            cos256[i] = static_cast<float>(std::cos(twoPi * i / 256));
            sin256[i] = static_cast<float>(std::sin(twoPi * i / 256));
            splitCos512[i] = static_cast<float>(std::cos(twoPi * i / 512));
            splitSin512[i] = static_cast<float>(std::sin(twoPi * i / 512));
            sin8[i] = sin256[i];
            cos8[i] = cos256[i];
        }
        for (int i = 0; i < 64; ++i) {
            cos64[i] = static_cast<float>(std::cos(twoPi * i / 64));
            sin64[i] = static_cast<float>(std::sin(twoPi * i / 64));
            splitCos128[i] = static_cast<float>(std::cos(twoPi * i / 128));
            splitSin128[i] = static_cast<float>(std::sin(twoPi * i / 128));
        }
        for (int i = 0; i < 256; ++i) reverse256[i] = static_cast<std::uint8_t>(Reverse(i, 8));
        for (int i = 0; i < 64; ++i) reverse64[i] = static_cast<std::uint8_t>(Reverse(i, 6));
    }
};

// A function-local static is built once, on the first call, and its initialisation is thread-safe
// in C++.
const Twiddles& Tables() {
    static const Twiddles t;
    return t;
}

}  // namespace

// m must be 256 or 64, the sizes with tables. The transform is in place and unscaled.
void SpeechFft(float* re, float* im, int m) {
    const Twiddles& t = Tables();
    const float* cs = m == 256 ? t.cos256 : t.cos64;
    const float* sn = m == 256 ? t.sin256 : t.sin64;
    // Radix-2 decimation in frequency, then the bit-reversal permutation.
    for (int half = m / 2, step = 1; half >= 1; half /= 2, step *= 2) {
        for (int start = 0; start < m; start += 2 * half) {
            for (int j = 0; j < half; ++j) {
                const int a = start + j, b = a + half;
                const float dr = re[a] - re[b], di = im[a] - im[b];
                re[a] += re[b];
                im[a] += im[b];
                const float c = cs[j * step], s = sn[j * step];
                // (dr + i di) e^(-i theta)
                re[b] = dr * c + di * s;
                im[b] = di * c - dr * s;
            }
        }
    }
    const std::uint8_t* reverse = m == 256 ? t.reverse256 : t.reverse64;
    for (int i = 0; i < m; ++i) {
        const int r = reverse[i];
        // Swapping when r > i handles each pair once; without the test the second visit would undo
        // the first.
        if (r > i) {
            std::swap(re[i], re[r]);
            std::swap(im[i], im[r]);
        }
    }
}

// n is 512 or 128. On entry re and im hold n / 2 even and odd samples; on return they hold bins 0
// to n / 2, so both arrays need n / 2 + 1 entries.
void SpeechRealFft(float* re, float* im, int n) {
    const int m = n / 2;
    SpeechFft(re, im, m);
    const Twiddles& t = Tables();
    const float* cs = n == 512 ? t.splitCos512 : t.splitCos128;
    const float* sn = n == 512 ? t.splitSin512 : t.splitSin128;
    // Bins 0 and m both come from Z[0]: the sum and the difference of the even and odd sample
    // totals. Both parts are saved because re[0] is overwritten first.
    const float z0r = re[0], z0i = im[0];
    re[0] = z0r + z0i;
    im[0] = 0;
    re[m] = z0r - z0i;
    im[m] = 0;
    // X[k] = A - i W B with A = (Z[k] + conj Z[m-k]) / 2, B = (Z[k] - conj Z[m-k]) / 2.
    for (int k = 1; k < m / 2; ++k) {
        const int l = m - k;
        // Bins k and m - k depend on each other, so both are read before either is written.
        const float zkr = re[k], zki = im[k], zlr = re[l], zli = im[l];
        for (int pass = 0; pass < 2; ++pass) {
            const int kk = pass == 0 ? k : l;
            const float ar = pass == 0 ? zkr : zlr, ai = pass == 0 ? zki : zli;
            const float br = pass == 0 ? zlr : zkr, bi = pass == 0 ? zli : zki;
            const float aR = 0.5f * (ar + br), aI = 0.5f * (ai - bi);
            const float bR = 0.5f * (ar - br), bI = 0.5f * (ai + bi);
            const float c = cs[kk], s = -sn[kk];  // W = c + i s
            // W B
            const float wbR = c * bR - s * bI, wbI = c * bI + s * bR;
            // A - i (W B)
            re[kk] = aR + wbI;
            im[kk] = aI - wbR;
        }
    }
    // At the middle bin the general formula reduces to the conjugate.
    im[m / 2] = -im[m / 2];
}

// The result is n times the samples, even ones in re and odd ones in im; callers divide by n.
void SpeechRealIfft(float* re, float* im, int n) {
    const int m = n / 2;
    const Twiddles& t = Tables();
    const float* cs = n == 512 ? t.splitCos512 : t.splitCos128;
    const float* sn = n == 512 ? t.splitSin512 : t.splitSin128;
    const float x0 = re[0], xm = re[m];
    re[0] = x0 + xm;
    im[0] = x0 - xm;
    // Z'[k] = (X[k] + conj X[m-k]) + i e^(i 2 pi k / n) (X[k] - conj X[m-k]).
    for (int k = 1; k < m / 2; ++k) {
        const int l = m - k;
        const float xkr = re[k], xki = im[k], xlr = re[l], xli = im[l];
        for (int pass = 0; pass < 2; ++pass) {
            const int kk = pass == 0 ? k : l;
            const float ar = pass == 0 ? xkr : xlr, ai = pass == 0 ? xki : xli;
            const float br = pass == 0 ? xlr : xkr, bi = pass == 0 ? xli : xki;
            const float sR = ar + br, sI = ai - bi;
            const float dR = ar - br, dI = ai + bi;
            const float c = cs[kk], s = sn[kk];
            const float eR = c * dR - s * dI, eI = c * dI + s * dR;
            re[kk] = sR - eI;
            im[kk] = sI + eR;
        }
    }
    re[m / 2] = 2 * re[m / 2];
    im[m / 2] = -2 * im[m / 2];
    // The inverse complex transform is the forward one with the parts exchanged.
    SpeechFft(im, re, m);
}

void SpeechFrameTransform(const float* samples, int count, float* re, float* im) {
    float frame[512];
    std::memset(frame, 0, sizeof frame);
    if (count > 512) count = 512;
    // Puts the window's centre at time zero: the first half wraps to the end of the frame and the
    // rest starts at 0, with zeros between. For 161 samples lead is 80, so sample 80, the middle
    // one, lands at frame[0]. This takes out the phase slope a delayed window would add.
    const int lead = 2 * (count / 4);
    for (int i = 0; i < lead; ++i) frame[512 - lead + i] = samples[i];
    for (int i = lead; i < count; ++i) frame[i - lead] = samples[i];
    for (int i = 0; i < 256; ++i) {
        re[i] = frame[2 * i];
        im[i] = frame[2 * i + 1];
    }
    re[256] = im[256] = 0;
    SpeechRealFft(re, im, 512);
}

// Solves for the predictor order by order and returns the remaining error power. For r = {1, 0.5}
// and m = 1, k[1] is 0.5, a[1] is -0.5 and the error 0.75. The scratch array limits m to 12, and
// k[0] is left unset.
float SpeechLevinson(const float* r, int m, float* a, float* k) {
    float err = r[0] == 0 ? 1e-37f : r[0];
    float prev[13];
    a[0] = 1;
    for (int i = 1; i <= m; ++i) {
        float acc = 0;
        for (int j = 0; j < i; ++j) acc += a[j] * r[i - j];
        float ki = acc / err;
        // Magnitudes below 1 keep the factor 1 - ki * ki positive and the all-pole filter stable.
        if (ki > 0.9999f) ki = 0.9999f;
        if (ki < -0.9999f) ki = -0.9999f;
        if (!(ki == ki)) ki = 0;
        k[i] = ki;
        // The update mixes a[j] with a[i - j], so it must read the old coefficients from a copy.
        for (int j = 0; j < i; ++j) prev[j] = a[j];
        a[i] = -ki;
        for (int j = 1; j < i; ++j) a[j] = prev[j] - ki * prev[i - j];
        err *= 1 - ki * ki;
    }
    return err;
}

// The same recursion as in SpeechLevinson with its sign convention, but starting from given
// reflection coefficients k[1..12].
void SpeechStepUp(const float* k, float* a) {
    float prev[13];
    a[0] = 1;
    for (int i = 1; i <= 12; ++i) {
        for (int j = 0; j < i; ++j) prev[j] = a[j];
        a[i] = -k[i];
        for (int j = 1; j < i; ++j) a[j] = prev[j] - k[i] * prev[i - j];
    }
}

// Reads exponent and mantissa from the float's bits and treats the mantissa as linear: exact at
// powers of two, 1.5 for 3 where the true value is about 1.585. Zero gives -127, not minus
// infinity; the sign bit is ignored.
float SpeechFastLog2(float x) {
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const int e = static_cast<int>((bits >> 23) & 0xFF) - 127;
    const float frac = static_cast<float>(bits & 0x7FFFFF) * (1.0f / 8388608.0f);
    return static_cast<float>(e) + frac;
}

float SpeechFastExp2(float y) {
    // Outside the float range (and for NaN) the result saturates.
    if (!(y > -126.0f)) return 0;
    if (y >= 127.0f) return FLT_MAX;
    // Rounds towards minus infinity, so the fraction is not negative: -1.5 gives n = -2 and 0.25 *
    // 1.5 = 0.375. This undoes SpeechFastLog2, whose result for 0.375 is -1.5.
    const int n = y > 0 ? static_cast<int>(y) : static_cast<int>(y - 0.9999f);
    const std::uint32_t bits = static_cast<std::uint32_t>(n + 127) << 23;
    float pow2;
    std::memcpy(&pow2, &bits, sizeof pow2);
    return pow2 * (1 + (y - static_cast<float>(n)));
}

float SpeechEighthRoot(float x) { return std::pow(x, 0.125f); }

float SpeechFourthRoot(float x) {
    // Without the addition a zero input would never leave the loop. Inputs must not be negative,
    // and the quadratic is meant for values up to about 1.
    x += 1e-7f;
    float scale = 1;
    while (x < 0.1f) {
        x *= 10;
        // Multiplying x by 10 multiplies its fourth root by 10^0.25, so the scale takes the
        // inverse. 0.0016 becomes 0.16 with scale 0.316 and comes out near 0.194, against a true
        // 0.2.
        scale *= 0.5623413f;
    }
    return (x * (-0.48015624f * x + 1.0000972f) + 0.46449152f) * scale;
}

void SpeechHammingWindow(float* x, int n) {
    if (n < 2) return;
    const float g = 2.0f / static_cast<float>(n);
    const float c1 = static_cast<float>(std::cos(6.283185307179586 / (n - 1)));
    float cPrev = c1, c = 1;  // cos of step -1 and 0
    // Works from both ends towards the middle, since the window is symmetric. The cosine advances
    // by the recurrence cos(j+1) = 2 cos(1) cos(j) - cos(j-1) instead of a call per sample, and an
    // odd length's middle sample is scaled once.
    for (int j = 0, l = n - 1; j <= l; ++j, --l) {
        const float w = g * (0.54f - 0.46f * c);
        x[j] *= w;
        if (l != j) x[l] *= w;
        const float next = 2 * c1 * c - cPrev;
        cPrev = c;
        c = next;
    }
}

void SpeechParabolicPeak(float y0, float y1, float y2, float& delta, float& value) {
    const float p = (y0 + y2) * 0.5f - y1;
    const float q = (y2 - y0) * 0.5f;
    delta = p == 0 ? 0 : -q / (2 * p);
    value = (p * delta + q) * delta + y1;
}

// One step of seed * 16807 modulo 2^31 - 1 without 64-bit arithmetic: since 2^31 counts as 1 under
// this modulus, the high part is folded back onto the low one. Seed 1 gives 16807; seed 0 stays 0.
std::int32_t SpeechRandom(std::int32_t seed) {
    const std::uint32_t s = static_cast<std::uint32_t>(seed);
    std::uint32_t lo = 16807u * (s & 0xFFFFu);
    const std::uint32_t hi = 16807u * (s >> 16);
    lo += (hi & 0x7FFFu) << 16;
    lo += hi >> 15;
    if (lo > 0x7FFFFFFFu) lo -= 0x7FFFFFFFu;
    return static_cast<std::int32_t>(lo);
}

void SpeechSpectrumToAutocorrelation(const float* pw, int b, int m, float* r) {
    float re[65], im[65];
    re[0] = 0;
    for (int i = 1; i < 64; ++i) {
        // Picks the nearest of the b power bins for each of the 64 grid points; for b = 128, i = 1
        // reads bin 2. The two end bins of the grid are set to zero.
        const int idx = (i * b * 512 + 16384) >> 15;  // nint(i b / 64) in 1/32768
        re[i] = pw[idx < b ? idx : b - 1];
    }
    re[64] = 0;
    for (int i = 0; i < 65; ++i) im[i] = 0;
    SpeechRealIfft(re, im, 128);
    for (int j = 0; j <= m; ++j) r[j] = ((j & 1) ? im[j / 2] : re[j / 2]) * (1.0f / 128);
}

void SpeechPredictorPowerResponse(const float* a, int m, int b, float* a2) {
    // Padding the coefficients with zeros to 128 samples the predictor's response at 65
    // frequencies, and band k reads the one nearest to 64 k / b.
    float x[128] = {};
    for (int j = 0; j <= m && j < 128; ++j) x[j] = a[j];
    float re[65], im[65];
    for (int i = 0; i < 64; ++i) {
        re[i] = x[2 * i];
        im[i] = x[2 * i + 1];
    }
    re[64] = im[64] = 0;
    SpeechRealFft(re, im, 128);
    auto at = [&](int k) {
        const int idx = (k * 64 * 32768 / b + 16384) >> 15;
        return idx;
    };
    for (int k = 0; k + 1 < b; ++k) {
        const int idx = at(k);
        a2[k] = re[idx] * re[idx] + im[idx] * im[idx];
    }
    const int last = at(b - 1);
    if (b >= 2) {
        // From b = 128 on, the top band rounds to bin 64; it then repeats its neighbour instead.
        a2[b - 1] = last < 64 ? re[last] * re[last] + im[last] * im[last] : a2[b - 2];
    }
}

int SpeechAngleIndex(float radians) {
    // Angles far outside a few turns are first brought back; a NaN reads entry 0.
    if (!(radians == radians)) return 0;
    // Keeps the product below within the range of int.
    if (radians > 1e6f || radians < -1e6f) radians = std::fmod(radians, 6.2831853f);
    // 40.743664 is 256 / (2 pi), so a quarter turn gives entry 64; the mask wraps whole turns.
    return static_cast<int>(radians * 40.743664f + 0.5f) & 255;
}

// Masking makes the index periodic, so -1 reads entry 255.
float SpeechSinAt(int index) { return Tables().sin8[index & 255]; }
float SpeechCosAt(int index) { return Tables().cos8[index & 255]; }
