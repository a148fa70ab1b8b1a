#pragma once
// A short wait of the network library, over the kernel stand-in's clock:
// in virtual time the clock moves on by the time asked; in real time the
// thread sleeps.

#include <cstdint>

void NetSleepUs(std::uint32_t microseconds);
