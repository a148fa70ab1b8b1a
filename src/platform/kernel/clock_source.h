#pragma once
// The one time source of the program. The hardware timers, the vertical
// blank and every delay read it; nothing in the game reads the host clock.
// Time is counted in bus cycles (147.456 MHz).

#include <cstdint>

enum class ClockMode { Real, Virtual };

constexpr std::uint64_t kBusClockHz = 147456000;
constexpr std::uint64_t kBusCyclesPerFrame = kBusClockHz / 60;

void ClockSourceSetMode(ClockMode mode);
ClockMode ClockSourceMode();
// Bus cycles since the clock source started (or was reset).
std::uint64_t ClockSourceNow();
// Virtual mode: moves time forward. Real mode: ignored.
void ClockSourceAdvance(std::uint64_t busCycles);
// Waits for the next vertical blank: in virtual mode exactly one sixtieth
// of a second passes, in real mode it sleeps until the next 60 Hz boundary.
void ClockSourceWaitVBlank();
// Back to time 0 (tests).
void ClockSourceReset();
