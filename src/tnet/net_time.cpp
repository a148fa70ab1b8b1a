/*
 * Builds a millisecond clock from one reading of the real-time clock plus CPU cycles counted
 * since. ReadNetClockMs advances the shared state in g_clock, and GetNetTimeMs subtracts its own
 * first reading.
 */
#include "tnet/net_time.h"

#include "platform/iop/cd_clock.h"
#include "platform/kernel/cpu_counter.h"

namespace {

constexpr std::uint32_t kCyclesPerMs = kCpuCyclesPerSecond / 1000;

// Packed decimal, a digit per nibble: 0x59 gives 5 * 10 + 9 = 59.
int FromBcd(std::uint8_t v) { return (v >> 4) * 10 + (v & 0x0F); }

struct Clock {
    bool started = false;
    std::uint32_t value = 0;
    std::uint32_t lastCount = 0;
    std::uint32_t spareCycles = 0;
};

// File scope: the one network clock that every network object reads.
Clock g_clock;
bool g_haveFirst = false;
std::uint32_t g_first = 0;

}  // namespace

std::uint32_t ReadNetClockMs() {
    std::uint32_t count = CpuReadCount();
    if (!g_clock.started) {
        sceCdCLOCK rtc{};
        sceCdReadClock(&rtc);
        g_clock.value = static_cast<std::uint32_t>(FromBcd(rtc.day) * 86400000 + FromBcd(rtc.hour) * 3600000 +
                                                   FromBcd(rtc.minute) * 60000 + FromBcd(rtc.second) * 1000);
        g_clock.lastCount = count;
        g_clock.started = true;
    }
    // Modulo 2^32: the register wraps and the clock goes on forward.
    std::uint64_t cycles = static_cast<std::uint32_t>(count - g_clock.lastCount) + std::uint64_t{g_clock.spareCycles};
    // Calls must come less than about 14.5 seconds apart, or a full turn of the 32-bit counter
    // goes unnoticed.
    g_clock.lastCount = count;
    g_clock.value += static_cast<std::uint32_t>(cycles / kCyclesPerMs);
    // 300000 cycles add 1 ms and leave 5088 for the next call.
    g_clock.spareCycles = static_cast<std::uint32_t>(cycles % kCyclesPerMs);
    return g_clock.value;
}

std::uint32_t GetNetTimeMs() {
    std::uint32_t now = ReadNetClockMs();
    if (!g_haveFirst) {
        g_first = now;
        g_haveFirst = true;
    }
    return now - g_first;
}

std::uint32_t GetNetTimeMs(std::uint32_t* out) {
    std::uint32_t ms = GetNetTimeMs();
    if (out) *out = ms;
    return ms;
}
