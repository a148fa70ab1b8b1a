#pragma once
// The network clock, shared by the whole multiplayer program.

#include <cstdint>

// Milliseconds on a running clock: the real-time clock's day, hour, minute
// and second at the first call, then the CPU cycle counter's whole
// milliseconds (294912 cycles each) added at every call, the remainder kept.
std::uint32_t ReadNetClockMs();
// Milliseconds since its first call (0 then); with out, also written there.
std::uint32_t GetNetTimeMs();
std::uint32_t GetNetTimeMs(std::uint32_t* out);
