/*
 * Checks the speech codec's numeric kernels against answers known in closed form: spectra of an
 * impulse and a cosine, a linear prediction of known coefficients, exact points of the fast
 * base-two functions. Input for the real transforms is first folded into two half-length arrays,
 * and the transforms then work in place on those. Exact comparisons stand where a value must match
 * to the bit; tolerances cover rounding or a coarse approximation.
 */
#include "voice/speech_numerics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;

// x packed as the real transforms take it.
void Pack(const float* x, int n, float* re, float* im) {
    for (int i = 0; i < n / 2; ++i) {
        re[i] = x[2 * i];
        im[i] = x[2 * i + 1];
    }
    // n reals fill n/2 complex slots but their spectrum has n/2 + 1 bins, 257 for n = 512. The
    // extra slot is not part of the input and would otherwise be uninitialised.
    re[n / 2] = im[n / 2] = 0;
}

}  // namespace

TEST(SpeechTransforms, ImpulseAndCosineGiveTheirSpectra) {
    float x[512] = {1};
    float re[257], im[257];
    Pack(x, 512, re, im);
    SpeechRealFft(re, im, 512);
    for (int k = 0; k <= 256; ++k) {
        EXPECT_NEAR(re[k], 1, 1e-5) << k;
        EXPECT_NEAR(im[k], 0, 1e-5) << k;
    }
    for (int n = 0; n < 512; ++n) x[n] = static_cast<float>(std::cos(kTwoPi * 5 * n / 512));
    Pack(x, 512, re, im);
    SpeechRealFft(re, im, 512);
    // Five whole cycles in 512 samples put N/2 = 256 in bin 5 and nothing elsewhere, so the
    // forward transform does not scale.
    EXPECT_NEAR(re[5], 256, 1e-3);
    for (int k = 0; k <= 256; ++k) {
        if (k != 5) {
            EXPECT_NEAR(std::hypot(re[k], im[k]), 0, 1e-3) << k;
        }
    }
    // And back: X[5] = 0.5 alone is the cosine, with no 1/N.
    for (int k = 0; k <= 256; ++k) re[k] = im[k] = 0;
    re[5] = 0.5f;
    SpeechRealIfft(re, im, 512);
    for (int n = 0; n < 256; ++n) {
        EXPECT_NEAR(re[n], std::cos(kTwoPi * 5 * 2 * n / 512), 1e-5);
        EXPECT_NEAR(im[n], std::cos(kTwoPi * 5 * (2 * n + 1) / 512), 1e-5);
    }
}

TEST(SpeechTransforms, RoundTripsAtBothSizes) {
    for (int n : {512, 128}) {
        float x[512], re[257], im[257];
        for (int i = 0; i < n; ++i) x[i] = static_cast<float>(std::sin(0.37 * i) + 0.25 * std::cos(1.9 * i + 0.3));
        Pack(x, n, re, im);
        SpeechRealFft(re, im, n);
        EXPECT_EQ(im[0], 0);
        EXPECT_EQ(im[n / 2], 0);
        SpeechRealIfft(re, im, n);
        for (int i = 0; i < n / 2; ++i) {
            // Neither direction scales, so a round trip multiplies by n.
            EXPECT_NEAR(re[i] / n, x[2 * i], 1e-4) << n << " " << i;
            EXPECT_NEAR(im[i] / n, x[2 * i + 1], 1e-4) << n << " " << i;
        }
    }
}

TEST(SpeechTransforms, FrameTransformPlacesSamplesZeroPhase) {
    // Of 289 samples the first 144 go before time 0: a window symmetric
    // about sample 144 has a real spectrum.
    float w[289];
    // The triangle is 1 at sample 144 and 1/145 at both ends; its sum, which bin 0 must show, is
    // 145.
    for (int i = 0; i < 289; ++i) w[i] = static_cast<float>(1 - std::fabs(i - 144) / 145.0);
    float re[257], im[257];
    SpeechFrameTransform(w, 289, re, im);
    float sum = 0;
    for (float v : w) sum += v;
    EXPECT_NEAR(re[0], sum, 1e-2);
    for (int k = 0; k <= 256; ++k) EXPECT_NEAR(im[k], 0, 1e-3) << k;
}

TEST(SpeechNumerics, LevinsonAndStepUpAgree) {
    // Without any energy the recursion would divide 0 by 0. The result must stay finite, with
    // every reflection coefficient 0.
    const float r[4] = {0, 0, 0, 0};
    float a[4], k[4];
    const float err = SpeechLevinson(r, 3, a, k);
    EXPECT_TRUE(std::isfinite(err));
    EXPECT_FLOAT_EQ(err, 1e-37f);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(k[i], 0);

    // A first-order process: r[j] = 0.9^j.
    float r2[13], a2[13], k2[13];
    for (int j = 0; j <= 12; ++j) r2[j] = std::pow(0.9f, static_cast<float>(j));
    const float e2 = SpeechLevinson(r2, 12, a2, k2);
    // The signs differ: k[1] = r[1] / r[0] = 0.9, while the polynomial 1 - 0.9 z^-1 has a[1] =
    // -0.9. The error left is 1 - 0.9 * 0.9 = 0.19.
    EXPECT_NEAR(k2[1], 0.9, 1e-5);
    EXPECT_NEAR(a2[1], -0.9, 1e-5);
    for (int j = 2; j <= 12; ++j) EXPECT_NEAR(a2[j], 0, 1e-4);
    EXPECT_NEAR(e2, 1 - 0.81, 1e-4);
    float up[13];
    SpeechStepUp(k2, up);
    for (int j = 0; j <= 12; ++j) EXPECT_NEAR(up[j], a2[j], 1e-5) << j;
}

TEST(SpeechNumerics, FastBaseTwoAndGenerator) {
    EXPECT_EQ(SpeechFastLog2(1), 0);
    // Linear between powers of two: 3 = 2 * 1.5 gives 1 + 0.5, where the true logarithm is 1.585.
    // The inverse does likewise, so -1.5 gives 0.375, halfway between 0.25 and 0.5.
    EXPECT_EQ(SpeechFastLog2(3), 1.5f);
    EXPECT_EQ(SpeechFastLog2(0.5f), -1);
    EXPECT_EQ(SpeechFastExp2(-1.5f), 0.375f);
    EXPECT_EQ(SpeechFastExp2(0), 1);
    EXPECT_EQ(SpeechFastExp2(3), 8);
    EXPECT_EQ(SpeechFastExp2(-2), 0.25f);
    EXPECT_EQ(SpeechFastExp2(1000), SpeechFastExp2(500)) << "saturates";
    EXPECT_EQ(SpeechFastExp2(NAN), 0);
    EXPECT_EQ(SpeechRandom(1), 16807);
    EXPECT_EQ(SpeechRandom(16807), 282475249);
    std::int32_t s = 1;
    for (int i = 0; i < 10000; ++i) s = SpeechRandom(s);
    EXPECT_EQ(s, 1043618065) << "the minimal-standard check value";
}

TEST(SpeechNumerics, WindowPeakAndRoots) {
    float x[5] = {1, 1, 1, 1, 1};
    SpeechHammingWindow(x, 5);
    EXPECT_NEAR(x[0], 0.4f * 0.08f, 1e-6);
    EXPECT_NEAR(x[2], 0.4f, 1e-6);
    EXPECT_FLOAT_EQ(x[1], x[3]);
    float delta, value;
    SpeechParabolicPeak(1, 3, 2, delta, value);
    // The offset is 0.5 * (1 - 2) / (1 - 6 + 2) = 1/6. Three equal points have no curvature to
    // divide by, so the centre itself is returned.
    EXPECT_NEAR(delta, 1.0 / 6, 1e-6);
    EXPECT_NEAR(value, 3 + 1.0 / 24, 1e-6);
    SpeechParabolicPeak(1, 1, 1, delta, value);
    EXPECT_EQ(delta, 0);
    EXPECT_EQ(value, 1);
    for (float v : {1.0f, 0.5f, 0.01f, 1e-5f}) EXPECT_NEAR(SpeechFourthRoot(v), std::pow(v, 0.25f), 0.03f * std::pow(v, 0.25f)) << v;
    EXPECT_NEAR(SpeechEighthRoot(1e-6f), 0.17783f, 1e-4);
}

TEST(SpeechNumerics, AngleTableWrapsNegativeAngles) {
    EXPECT_EQ(SpeechAngleIndex(0), 0);
    // -0.1 * 256 / 2 pi + 0.5 = -3.57, cut to -3 and wrapped to 256 - 3 = 253.
    EXPECT_EQ(SpeechAngleIndex(-0.1f), 253) << "(int) truncates -3.57 to -3";
    EXPECT_EQ(SpeechAngleIndex(0.1f), 4);
    EXPECT_LT(SpeechSinAt(SpeechAngleIndex(-0.5f)), 0);
    EXPECT_NEAR(SpeechSinAt(SpeechAngleIndex(-0.5f)), std::sin(-0.5), 0.04);
    EXPECT_EQ(SpeechAngleIndex(NAN), 0);
    EXPECT_GE(SpeechAngleIndex(1e30f), 0);
}
