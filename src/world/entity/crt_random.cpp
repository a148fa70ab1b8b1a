#include "world/entity/crt_random.h"

namespace {
// The one random sequence every caller draws from, as the library's was.
std::uint32_t g_seed = 1;
}  // namespace

std::int32_t CrtRand() {
    g_seed = g_seed * 1103515245u + 12345u;
    return static_cast<std::int32_t>(g_seed & 0x7FFFFFFFu);
}

void CrtSrand(std::uint32_t seed) { g_seed = seed; }
