#pragma once
// xorshift32: the network's test aids' small random source, the same
// everywhere, so a seeded run replays alike. The state is never 0.

#include <cstdint>

inline std::uint32_t XorShift32Seed(std::uint32_t seed) { return seed ? seed : 1; }

inline std::uint32_t XorShift32Next(std::uint32_t& state) {
    std::uint32_t x = state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state = x;
    return x;
}
