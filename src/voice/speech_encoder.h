#pragma once
// The encoder's state and its per-frame analysis: sample history, the
// Kaiser and pitch-adaptive windows, pitch estimation, window placement by
// the onset detector, spectral analysis, the first-half analysis, the
// detector feed, and quantisation into a 64-bit frame.

#include "voice/speech_frame.h"
#include "voice/speech_stream.h"

#include <cstdint>

struct SpeechVad;

constexpr int kSpeechHistoryLength = 371;
constexpr int kSpeechFrameSamples = 160;

struct SpeechOnset {
    float a[4];
    float b[4];
    float sumA;
    float sumB;
    int index;
    int lastPos;
};

struct SpeechEncoderState {
    float history[kSpeechHistoryLength];
    int writePos;
    float pitchTrack[2];
    SpeechOnset onset;
    float voicingMemory;
    float prevCorrelation;
    float energy;
    float prevVoicing;
    float prevPitch;
    float quantVoicing;
    SpeechVad* detector;
};

// Effort of the analysis: full (vector unit off) or reduced.
struct SpeechEffort {
    int candidates;  // first-stage candidates of the theta search
    int maxPeaks;
    bool compress;   // fourth-root peak scaling in the voicing test
};
constexpr SpeechEffort kSpeechFullEffort{2, 100, true};
constexpr SpeechEffort kSpeechReducedEffort{1, 28, false};

void SpeechEncoderInit(SpeechEncoderState& state);

// The analysis of one call's 160 samples, up to the quantiser's input:
// frame parameters as measured (before quantisation) and the detector fed.
void SpeechEncoderAnalyse(SpeechEncoderState& state, const std::int16_t* samples, const SpeechEffort& effort,
                          SpeechFrameParams& params);
// One whole frame: analysis, quantisation, and the frame appended at the
// stream's write cursor.
void SpeechEncoderEncode(SpeechEncoderState& state, const std::int16_t* samples, const SpeechEffort& effort,
                         SpeechStream& stream);

// Window length for a pitch (161..261).
int SpeechAdaptiveLength(float pitch);
// The onset offset -40..40 of the analysis centre for window length L,
// from 161 samples read at the analysis centre.
int SpeechOnsetOffset(SpeechOnset& onset, const float* samples161, int length);
