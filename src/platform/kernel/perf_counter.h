#pragma once
// The processor's performance counters as the game starts, reads and stops
// them. Only what the game asks for counts: counter 0 set to processor
// cycles (event 1) in any mode, from the one clock source, so it is virtual
// in tests. Counter 1 and the other events stay at 0.

#include <cstdint>

// The control word: bit 31 enables counting; bits 1 to 4 the modes in
// which counter 0 counts and bits 5 to 9 its event.
constexpr std::uint32_t kPerfCounterEnable = 0x80000000u;
constexpr std::uint32_t kPerfEventCycles = 1;

// Sets the control word and both counts.
void scePcStart(std::uint32_t control, std::uint32_t counter0, std::uint32_t counter1);
// Counting stops; the counts stay readable.
void scePcStop();
std::uint32_t scePcGetCounter0();
std::uint32_t scePcGetCounter1();

// The control word last set (0 after a stop), for tests.
std::uint32_t PerfCounterControl();
