#include "tnet/net_time.h"

#include "platform/kernel/clock_source.h"

std::uint32_t GetNetTimeMs() {
    static const std::uint64_t start = ClockSourceNow();
    return static_cast<std::uint32_t>((ClockSourceNow() - start) / (kBusClockHz / 1000));
}
