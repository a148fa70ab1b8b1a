#include "platform/rw/rp_random.h"

namespace {

// xorshift64* over a state that a splitmix step derives from the seed, so
// that near seeds give unrelated sequences and no seed gives the zero state.
RwUInt64 Mix(RwUInt64 z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return z != 0 ? z : 0x9E3779B97F4A7C15ull;
}

RwUInt64 g_state = Mix(rpRANDOMDEFAULTSEED);

}  // namespace

bool RpRandomPluginAttach() {
    return true;
}

RwUInt32 RpRandom() {
    g_state ^= g_state >> 12;
    g_state ^= g_state << 25;
    g_state ^= g_state >> 27;
    const RwUInt64 out = g_state * 0x2545F4914F6CDD1Dull;
    return static_cast<RwUInt32>(out >> 33);
}

void RpRandomSeed(RwUInt32 seed) {
    g_state = Mix(seed);
}
