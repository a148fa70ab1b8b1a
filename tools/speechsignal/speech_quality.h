#pragma once
// Quality measures of a speech codec on a SpeechSignal, after aligning the
// decoded samples by the codec's delay. A parametric codec keeps pitch,
// level and spectral envelope, not the waveform, so those are measured.

#include "speechsignal/speech_signal.h"

#include <cstdint>
#include <vector>

struct SpeechQuality {
    int delay = 0;               // samples the decoded signal lags by
    int voicedFrames = 0;
    double f0Within5 = 0;        // share of voiced frames with F0 within 5 %
    double f0MedianError = 0;    // median relative F0 error, voiced frames
    int activeFrames = 0;        // voiced and noise frames
    double levelMedianDb = 0;    // median |level difference|, active frames
    double lsdMeanDb = 0;        // mean log-spectral distance of 12th-order envelopes
};

// The delay (0..maxDelay) that best lines the decoded energy up with the original's.
int SpeechQualityDelay(const std::vector<std::int16_t>& original, const std::vector<std::int16_t>& decoded,
                       int maxDelay);
SpeechQuality SpeechQualityMeasure(const SpeechSignal& original, const std::vector<std::int16_t>& decoded, int delay);

// F0 in Hz of 512 samples centred at `centre` by normalised autocorrelation
// over 8..160 samples (the shortest lag within 90 % of the best wins), 0 if
// the window leaves the signal.
double SpeechQualityF0(const std::vector<std::int16_t>& x, long centre);
// RMS level in dB re full scale of 160 samples starting at `start`.
double SpeechQualityLevel(const std::vector<std::int16_t>& x, long start);
// Envelope of a 12th-order all-pole model of 320 Hamming-windowed samples
// centred at `centre`, in dB at 128 frequencies.
bool SpeechQualityEnvelope(const std::vector<std::int16_t>& x, long centre, double* db128);
