#pragma once
// One-dimensional gradient noise and its fractal sum, driven by game time.

#include <cstdint>

struct NoiseGenerator {
    float phase;            // 0 to 16384
    std::uint64_t octaves;
    float frequency;
    float amplitude;
};

constexpr int kNoisePhaseRange = 16384;

// Builds the permutation and gradient tables (done on first use).
void NoiseInit();
// Smooth noise: 0 at every integer, blending the gradients of the two
// integers around x in between.
float Noise1D(float x);
// The generator's octaves summed at the current time, times its amplitude.
float NoiseFractal(NoiseGenerator* generator);
// Seconds since the clock reset at a fixed 60 Hz (frame count / 60).
float NoiseTime();
