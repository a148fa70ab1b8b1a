#pragma once
// The millisecond clock: hardware timer 0 counts at the bus clock over 16
// (9216 counts per millisecond) and its overflow interrupt adds 0x10000 to a
// 64-bit count.

#include <cstdint>

void ClockInterruptStart();
void ClockInterruptStop();
// Milliseconds since the clock started; wraps cleanly at 2^32.
std::uint32_t ReadClock();
// Timer-0 counts to milliseconds, taken as 32 bits after the division.
std::uint32_t ClockTicksToMilliseconds(std::uint64_t ticks);
