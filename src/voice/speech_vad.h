#pragma once
// The voice activity detector hung on an encoder: it tracks the noise
// floor, keeps a histogram of the talker's voiced speech levels and holds
// the active state for a hangover after the last detection.

#include <cstdint>

struct SpeechVadTracker {
    float floor;        // estimated noise power
    float limit;        // energy limit derived from the floor
    float framesPerMs;
    std::uint16_t run;  // consecutive qualifying frames (0 or 1)
    std::int16_t silence;
    std::int8_t warmup;
    std::uint8_t aboveLimit;
    std::uint8_t detected;
    std::uint8_t speaking;
};

constexpr int kSpeechVadHistogramBins = 33;  // of 8 levels each

struct SpeechVadHistogram {
    float bins[kSpeechVadHistogramBins];
    float speechLevel;
    std::int16_t idle;
};

struct SpeechVad {
    void* owner;  // the encoder handle
    SpeechVadTracker* tracker;
    SpeechVadHistogram* histogram;
    float energy;
    float voicing;
    std::uint16_t threshold;  // 0 acts as 1
    std::uint16_t hangover;   // milliseconds; 0 acts as 90
    std::uint16_t active;
};

// Values of a new tracker and histogram.
void SpeechVadTrackerInit(SpeechVadTracker& tracker);
void SpeechVadHistogramInit(SpeechVadHistogram& histogram);
// The frame's level on the detector's scale (255 about full scale; a
// full-scale frame reaches a little above it).
float SpeechVadLevel(float energy);
// One frame: the mean power of the encoder's first analysis window and the
// frame's voicing before quantisation. Needs both parts.
void SpeechVadUpdate(SpeechVad& vad, float energy, float voicing);
