#pragma once
// The 64-bit speech frame: its parameters, its 17 fields packed least
// significant bit first into a stream's byte ring, and the quantisers and
// dequantisers between the two.

#include "voice/speech_codebooks.h"
#include "voice/speech_stream.h"

#include <cstdint>

struct SpeechFrameParams {
    float firstHalfPitch;
    float firstHalfVoicing;
    float pitch;    // samples, 8..160
    float voicing;  // 0..1
    float gain;     // log2 of an amplitude
    float theta[12];
};

constexpr int kSpeechFieldCount = 17;
constexpr int kSpeechFrameBytes = 8;
extern const int kSpeechFieldWidth[kSpeechFieldCount];

struct SpeechFrameIndices {
    std::uint32_t field[kSpeechFieldCount];
};

// Writes the frame at the write cursor and advances it.
void SpeechPackFrame(const SpeechFrameIndices& frame, SpeechStream& stream);
// Reads the frame at the read cursor and advances it.
void SpeechUnpackFrame(SpeechStream& stream, SpeechFrameIndices& frame);

// Index of the nearest table entry by squared difference, the lower on ties.
int SpeechNearestLevel(const float* levels, int count, float value);
// Quantised pitch index of a period (clamped to 8..160 first).
int SpeechPitchIndex(float pitch);
float SpeechPitchOfIndex(int index);

// The first-half pitch rule shared by encoder and decoder: from the
// previous frame's pitch and voicing and this frame's.
float SpeechFirstHalfPitch(float prevPitch, float pitch, float prevVoicing, float voicing);

// Quantises the parameters in place (they become what the decoder will
// rebuild) and fills the fields. prevLevel is the previous frame's
// quantised voicing level and becomes this frame's. candidates is the
// first-stage search width (2, or 1 with reduced effort).
void SpeechQuantise(SpeechFrameParams& params, float& prevLevel, int candidates, SpeechFrameIndices& out,
                    const SpeechCodebooks& books = kSpeechCodebooks);
// Rebuilds the parameters of a frame, given the decoder's previous pitch
// and voicing level.
void SpeechDequantise(const SpeechFrameIndices& frame, float prevPitch, float prevLevel, SpeechFrameParams& out,
                      const SpeechCodebooks& books = kSpeechCodebooks);

// The theta search alone, on mean-removed values r[12] (replaced by their
// quantised values), for the trainer and the quantiser.
void SpeechQuantiseTheta(float* r, int set, int candidates, std::uint32_t* fields, const SpeechCodebooks& books);
void SpeechDequantiseTheta(const std::uint32_t* fields, int set, float* r, const SpeechCodebooks& books);
// One pair's search: the target t (after prediction) becomes its quantised
// value and fields[0..1] the pair's two fields.
void SpeechQuantisePair(const SpeechCodebooks& books, int set, int pair, int candidates, float* t,
                        std::uint32_t* fields);
// The prediction of pair j (1..5) from the quantised values r[0..2j-1].
void SpeechPredictPair(const SpeechCodebooks& books, int set, int pair, const float* r, float* p);
