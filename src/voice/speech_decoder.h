#pragma once
// The decoder's state and its harmonic-plus-noise synthesis: each frame is
// dequantised, its envelope built from the reflection coefficients through
// the cepstrum and sharpened, and each half frame synthesised as sinusoids
// in a 512-point spectrum, one inverse transform per call, cross-faded
// over 80 samples. The mixing decode shares one spectrum between talkers.

#include "voice/speech_frame.h"
#include "voice/speech_stream.h"

#include <cstdint>

constexpr int kSpeechEnvelopePoints = 65;
constexpr int kSpeechMaxComponents = 102;
constexpr int kSpeechHalfSamples = 80;
constexpr int kSpeechExtraCount = 25;

struct SpeechDecoderState {
    float phase0;
    float prevSpacing;
    float mixTail[kSpeechHalfSamples];  // overlap tail of a mix led by this decoder
    float amp[kSpeechEnvelopePoints];   // current envelope, log2 amplitude
    float phase[kSpeechEnvelopePoints];
    float reflection[13];  // k[1..12] of the current frame
    float predictor[13];   // a[0..12]
    float tail[kSpeechHalfSamples];
    float prevAmp[kSpeechEnvelopePoints];
    float prevPhase[kSpeechEnvelopePoints];
    float compPhase[kSpeechMaxComponents];
    float compAmp[kSpeechMaxComponents];
    int compCount;
    float compSpacing;  // bins between components
    float mixGain;
    float position;
    std::int16_t halfFlag;
    std::int32_t seed;
    float prevPitch;
    float prevVoicing;
    SpeechFrameParams frame;  // the frame being decoded
};

void SpeechDecoderInit(SpeechDecoderState& state);

// One call: 80 samples of the frame at the stream's read cursor.
// extra, when given, receives the frame's 25 values.
void SpeechDecoderDecode(SpeechDecoderState& state, SpeechStream& stream, float* extra);
// One call of a mixing decode: talker 0 leads and receives the 80 mixed
// samples at its stream's sample pointer.
void SpeechDecoderDecodeMix(SpeechDecoderState* const* states, SpeechStream* const* streams, float* const* extras,
                            int talkers);

// 16-bit sample of a synthesis value, rounded as (int)(x + 0.5) and
// saturated; NaN gives 0.
std::int16_t SpeechToSample(float value);
