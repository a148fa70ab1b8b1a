#pragma once
// The fixed tables every speech frame depends on: gain and voicing levels,
// the pitch scale, and the two theta sets' means and first prediction
// matrices. The trained codebooks are in speech_codebooks.h.

constexpr int kSpeechGainLevels = 64;
constexpr int kSpeechVoicingLevels = 8;
extern const float kSpeechGainLevel[kSpeechGainLevels];
extern const float kSpeechVoicingLevel[kSpeechVoicingLevels];

// Pitch index i stands for the period exp(kSpeechPitchLogMax - i x kSpeechPitchStep).
constexpr float kSpeechPitchLogMax = 5.0751734f;  // ln 160
constexpr float kSpeechPitchStep = 0.011747969f;  // ln 20 / 255
constexpr float kSpeechPitchScale = 85.121086f;   // 1 / kSpeechPitchStep
constexpr float kSpeechMinPitch = 8.0f;
constexpr float kSpeechMaxPitch = 160.0f;

// Quantised voicing levels above this use the voiced theta set.
constexpr float kSpeechVoicedLevel = 0.79999995f;

// Theta set 0 is the voiced one, set 1 the unvoiced one.
constexpr int kSpeechVoicedSet = 0;
constexpr int kSpeechUnvoicedSet = 1;
extern const float kSpeechThetaMean[2][12];
// Prediction of pair 1 from pair 0: 2 x 2, row-major.
extern const float kSpeechPair1Prediction[2][4];
