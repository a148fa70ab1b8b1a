/*
 * Produces smooth pseudo-random curves from a shuffled permutation and a table of random
 * gradients. NoiseFractal turns the frame count into a position and sums Noise1D over the octaves.
 * All generators share the tables, which are built from std::rand on first use, and differ by
 * phase.
 */
#include "input/gradient_noise.h"

#include <cstdlib>
#include <utility>

#include "input/input_services.h"

namespace {

constexpr int kTableSize = 256;
constexpr int kTableExtended = kTableSize + 258;

// Tables built once and shared by every noise generator.
int g_permutation[kTableExtended];
float g_gradient[kTableExtended];
bool g_tablesBuilt = false;

void EnsureTables() {
    if (!g_tablesBuilt) NoiseInit();
}

}  // namespace

void NoiseInit() {
    for (int i = 0; i < kTableSize; ++i) {
        g_permutation[i] = i;
        // Gives gradients from -1 up to 255/256.
        g_gradient[i] = static_cast<float>(std::rand() % 512 - 256) / 256.0f;
    }
    for (int j = kTableSize - 1; j >= 1; --j) {
        std::swap(g_permutation[j], g_permutation[std::rand() % kTableSize]);
    }
    for (int i = kTableSize; i < kTableExtended; ++i) {
        g_permutation[i] = g_permutation[i - kTableSize];
        g_gradient[i] = g_gradient[i - kTableSize];
    }
    g_tablesBuilt = true;
}

float Noise1D(float x) {
    EnsureTables();
    // The shift keeps x positive down to -4096, so that truncation acts as floor. It is a multiple
    // of 256 and leaves the table positions unchanged.
    x += 4096.0f;
    const int i = static_cast<int>(x);
    const float f = x - static_cast<float>(i);
    const float g0 = g_gradient[g_permutation[i & 255]];
    const float g1 = g_gradient[g_permutation[(i + 1) & 255]];
    const float a = f * g0;
    return a + f * f * (3.0f - 2.0f * f) * ((f - 1.0f) * g1 - a);
}

float NoiseFractal(NoiseGenerator* generator) {
    if (generator->phase < 0.0f || generator->phase > static_cast<float>(kNoisePhaseRange)) {
        generator->phase = static_cast<float>(std::rand() % kNoisePhaseRange);
    }
    const float base = NoiseTime() * generator->frequency + generator->phase;
    float sum = 0.0f;
    float weight = 1.0f;
    for (std::uint64_t k = 1; k <= generator->octaves; ++k) {
        // With two octaves this adds half of the noise at double speed to the base curve.
        sum += weight * Noise1D(static_cast<float>(k) * base);
        weight *= 0.5f;
    }
    return sum * generator->amplitude;
}

float NoiseTime() { return static_cast<float>(InputFrameCount()) / 60.0f; }
