#pragma once
// Seeded speech-like test signals at 8000 Hz: glottal pulse trains with
// pitch glides through three gliding formant resonators, level steps,
// noise bursts and near-silences, with the truth of every 160-sample frame.

#include <cstdint>
#include <vector>

enum class SpeechSignalKind { Silence, Voiced, Noise, Transition };

struct SpeechSignalFrame {
    SpeechSignalKind kind;  // what covers the whole frame (Transition: mixed)
    float f0;               // Hz at the frame's centre, voiced frames
    float levelDb;          // intended RMS level, dB re full scale
};

struct SpeechSignal {
    std::vector<std::int16_t> samples;
    std::vector<SpeechSignalFrame> frames;
};

constexpr int kSpeechSignalRate = 8000;
constexpr int kSpeechSignalFrame = 160;

// The 4-second reference pattern (pulses at 100, 150 and 220 Hz with
// glides, level steps, two noise bursts, a short and a long silence),
// repeated with seeded variations to fill the duration.
SpeechSignal SpeechSignalReference(std::uint32_t seed, double seconds = 4.0);
// Random segments of the same kinds, for training.
SpeechSignal SpeechSignalTraining(std::uint32_t seed, double seconds);
