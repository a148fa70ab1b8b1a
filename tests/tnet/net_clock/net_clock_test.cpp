// Its own program: the network clock's first call is what is tested.

#include "platform/kernel/clock_source.h"
#include "platform/kernel/cpu_counter.h"
#include "tnet/net_time.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

void AdvanceSeconds(std::uint64_t s) { ClockSourceAdvance(s * kBusClockHz); }

int g_faults = 0;

void Check(bool ok, const char* what, std::uint32_t got) {
    if (ok) return;
    std::fprintf(stderr, "fault: %s (got %u)\n", what, got);
    ++g_faults;
}

// The clock starts at its first call of the process, so the calls run in a
// child of their own: each run of the test (repeated too) sees a first call.
void FirstCallsOfAProcess() {
    Check(ClockSourceMode() == ClockMode::Virtual, "the virtual clock", 0);
    AdvanceSeconds(3);
    std::uint32_t first = 1;
    const std::uint32_t ms = GetNetTimeMs(&first);
    Check(ms == 0, "0 on the first call", ms);
    Check(first == 0, "0 written on the first call", first);
    // The virtual real-time clock reads the 1st, 12:00:00.
    const std::uint32_t clock = ReadNetClockMs();
    Check(clock == 86400000u + 12u * 3600000u, "the real-time clock's day and hour", clock);

    // 294912 cycles make a millisecond; the rest waits for the next call.
    ClockSourceAdvance(147456 / 2);  // half a millisecond
    std::uint32_t now = GetNetTimeMs();
    Check(now == 0, "half a millisecond counts nothing yet", now);
    ClockSourceAdvance(147456 / 2);
    now = GetNetTimeMs();
    Check(now == 1, "the second half makes one", now);

    // The 32-bit cycle counter wraps every 14.56 s; read often enough the
    // clock goes on forward across the wraps.
    const std::uint32_t before = GetNetTimeMs();
    for (int i = 0; i < 3; ++i) {
        AdvanceSeconds(10);
        GetNetTimeMs();
    }
    now = GetNetTimeMs() - before;
    Check(now == 30000u, "30 s: the counter wrapped twice", now);
    std::exit(g_faults == 0 ? 0 : 1);
}

}  // namespace

TEST(NetClock, StartsFromTheRealTimeClockAndCountsCycles) {
    EXPECT_EXIT(FirstCallsOfAProcess(), ::testing::ExitedWithCode(0), "");
}
