#pragma once
// The one gameplay random source: a 31-bit non-negative number per call
// from a seeded generator, so that a run can be replayed (--seed).

#include <cstdint>

std::uint32_t RpRandom();
// Restarts the sequence; the same seed gives the same numbers.
void RpRandomSeed(std::uint32_t seed);
