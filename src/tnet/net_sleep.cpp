/*
 * Turns a wait into bus clock ticks or a thread sleep, depending on the clock mode.
 */
#include "tnet/net_sleep.h"

#include "platform/kernel/clock_source.h"

#include <ctime>

void NetSleepUs(std::uint32_t microseconds) {
    if (ClockSourceMode() == ClockMode::Virtual) {
        ClockSourceAdvance(static_cast<std::uint64_t>(microseconds) * kBusClockHz / 1000000);
        return;
    }
    // 2500000 microseconds become 2 s and 500000000 ns.
    timespec pause{static_cast<time_t>(microseconds / 1000000), static_cast<long>(microseconds % 1000000) * 1000};
    nanosleep(&pause, nullptr);
}
