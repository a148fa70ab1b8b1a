#pragma once
#include <cstdint>

// The network clock: milliseconds since the first call.
std::uint32_t GetNetTimeMs();
