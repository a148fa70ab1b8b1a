/*
 * Doubles the bus-cycle time and keeps the low 32 bits.
 */
#include "platform/kernel/cpu_counter.h"

#include "platform/kernel/clock_source.h"

std::uint32_t CpuReadCount() { return static_cast<std::uint32_t>(ClockSourceNow() * 2); }
