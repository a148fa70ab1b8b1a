#pragma once
// The speech codec's numeric toolkit: real Fourier transforms built on
// complex ones, the zero-phase frame transform, spectrum <-> autocorrelation
// steps, the Levinson-Durbin and step-up recursions, fast base-2 functions,
// the scaled Hamming window, parabolic peak interpolation, the noise
// generator and the 256-entry trigonometric tables. Single precision
// throughout; nothing here allocates.

#include <cstdint>

// In place, unscaled forward DFT of m = 256 or 64 complex points.
void SpeechFft(float* re, float* im, int m);
// n = 512 or 128 real points packed x[2i] in re[i], x[2i+1] in im[i]
// (arrays of n / 2 + 1); out: X[0..n/2] with im[0] = im[n/2] = 0.
void SpeechRealFft(float* re, float* im, int n);
// The inverse of SpeechRealFft without the 1/n: X[0..n/2] in, x packed out.
void SpeechRealIfft(float* re, float* im, int n);
// The samples placed zero-phase in a 512-point frame, then SpeechRealFft;
// re and im hold 257 entries.
void SpeechFrameTransform(const float* samples, int count, float* re, float* im);

// Predictor a[0..m] and reflection coefficients k[1..m] (k[0] unused) of
// the autocorrelation r[0..m]; returns the final prediction error.
float SpeechLevinson(const float* r, int m, float* a, float* k);
// Predictor a[0..12] of the reflection coefficients k[1..12].
void SpeechStepUp(const float* k, float* a);

float SpeechFastLog2(float x);
float SpeechFastExp2(float y);
// x^(1/8) and x^(1/4) as the encoder evaluates them.
float SpeechEighthRoot(float x);
float SpeechFourthRoot(float x);

void SpeechHammingWindow(float* x, int n);
void SpeechParabolicPeak(float y0, float y1, float y2, float& delta, float& value);
std::int32_t SpeechRandom(std::int32_t seed);

// Encoder whitening: autocorrelation r[0..m] of the power band Pw[0..b-1]
// resampled to 64 points.
void SpeechSpectrumToAutocorrelation(const float* pw, int b, int m, float* r);
// Power response |A|^2 of the predictor a[0..m] at the bins 0..b-1.
void SpeechPredictorPowerResponse(const float* a, int m, int b, float* a2);

// Table index 0..255 of an angle in radians, nearest 1/256 turn as the
// decoder rounds it ((int)(angle x 256 / 2 pi + 0.5), low 8 bits).
int SpeechAngleIndex(float radians);
float SpeechSinAt(int index);  // sin(2 pi index / 256), index masked to 8 bits
float SpeechCosAt(int index);

constexpr float kSpeechPi = 3.14159265358979f;
