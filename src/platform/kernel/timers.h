#pragma once
// Stand-in for the four hardware timers. Their counters follow the clock
// source; an overflow raises the timer's interrupt (causes 9 to 12) when the
// mode enables it. Overflows are delivered when a counter is read and when
// the stand-in polls (every vertical blank), never asynchronously.

#include <cstdint>

constexpr int INTC_TIM0 = 9;

constexpr std::uint32_t T_MODE_CLKS_MASK = 0x003;
constexpr std::uint32_t T_MODE_CUE = 0x080;
constexpr std::uint32_t T_MODE_CMPE = 0x100;
constexpr std::uint32_t T_MODE_OVFE = 0x200;
constexpr std::uint32_t T_MODE_EQUF = 0x400;
constexpr std::uint32_t T_MODE_OVFF = 0x800;

std::uint32_t TimerReadCount(int timer);
void TimerWriteCount(int timer, std::uint32_t value);
std::uint32_t TimerReadMode(int timer);
// Writing OVFF or EQUF as 1 clears that flag, as on the hardware.
void TimerWriteMode(int timer, std::uint32_t value);
void TimerWriteComp(int timer, std::uint32_t value);
void TimerWriteHold(int timer, std::uint32_t value);
// Counts per second at the timer's current clock selection.
std::uint64_t TimerRate(int timer);
// Moves a counting timer on by work done rather than time passed: the
// loader's slices are measured this way so that runs are reproducible.
void TimerAdvanceWork(int timer, std::uint32_t counts);
// Delivers the overflow interrupts that are due on every timer.
void TimerPoll();
