#pragma once
// The mixer: 48000 Hz stereo, 800 samples a virtual frame. Each playing
// voice with a wave is resampled linearly from its frequency, scaled by its
// gain and by its fall-off from near (full) to far (silent) around the
// listener; the first 36 started sound, the rest are counted. Streams mix
// after the voices.

#include <cstdint>

constexpr int kRwaMixRate = 48000;
constexpr int kRwaFrameSamples = 800;

struct RwaMixStats {
    int mixed = 0;    // voices that sounded in the last frame
    int unmixed = 0;  // playing voices beyond the hardware voices
};

// Mixes one frame into out (kRwaFrameSamples interleaved left/right pairs)
// and advances the voices; a one-shot voice that runs out stops.
void RwaMixFrame(std::int16_t* out, RwaMixStats* stats);
void RwaMixerSetListener(float x, float y, float z);
// 1 stereo, 2 mono (both sides the same), 4 mixed as stereo.
void RwaMixerSetSpeakerConfig(int config);
// The gain a voice gets from its distance to the listener.
float RwaFallOff(float distance, float nearDistance, float farDistance);

// Streams add themselves here; the mixer calls it after the voices.
using RwaStreamMixHook = void (*)(float* accum, int samples);
void RwaMixerSetStreamHook(RwaStreamMixHook hook);
