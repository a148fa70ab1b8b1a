#pragma once
// The CPU's 32-bit cycle count register: 294.912 MHz (twice the bus clock),
// read from the one clock source, so it is virtual in tests. It wraps every
// 2^32 cycles (about 14.6 s).

#include <cstdint>

constexpr std::uint32_t kCpuCyclesPerSecond = 294912000;

std::uint32_t CpuReadCount();
