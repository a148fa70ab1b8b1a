#include "platform/rw/rp_random.h"

namespace {

constexpr std::uint64_t kDefaultSeed = 1;

std::uint64_t g_state = 0;

std::uint64_t StateOf(std::uint32_t seed) {
    // Spread the seed over the state; xorshift must never hold 0.
    std::uint64_t z = static_cast<std::uint64_t>(seed) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return z ? z : 0x2545F4914F6CDD1Dull;
}

}  // namespace

// xorshift64*: the top 31 bits of each product are the number.
std::uint32_t RpRandom() {
    if (g_state == 0) g_state = StateOf(kDefaultSeed);
    g_state ^= g_state >> 12;
    g_state ^= g_state << 25;
    g_state ^= g_state >> 27;
    return static_cast<std::uint32_t>((g_state * 0x2545F4914F6CDD1Dull) >> 33);
}

void RpRandomSeed(std::uint32_t seed) { g_state = StateOf(seed); }

bool RpRandomPluginAttach() { return true; }
