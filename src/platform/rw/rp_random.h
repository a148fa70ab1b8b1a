#pragma once
// The engine's random-number plug-in, which is also the one gameplay random
// source: a 31-bit non-negative number per call from a seeded generator, so
// that a run can be replayed (--seed).

#include <cstdint>

std::uint32_t RpRandom();
// Restarts the sequence; the same seed gives the same numbers.
void RpRandomSeed(std::uint32_t seed);

bool RpRandomPluginAttach();
