// Its own program: the network clock's first call is what is tested.

#include "platform/kernel/clock_source.h"
#include "platform/kernel/cpu_counter.h"
#include "tnet/net_time.h"

#include <gtest/gtest.h>

namespace {

void AdvanceSeconds(std::uint64_t s) { ClockSourceAdvance(s * kBusClockHz); }

}  // namespace

TEST(NetClock, StartsFromTheRealTimeClockAndCountsCycles) {
    ASSERT_EQ(ClockSourceMode(), ClockMode::Virtual);
    AdvanceSeconds(3);
    std::uint32_t first = 0;
    EXPECT_EQ(GetNetTimeMs(&first), 0u) << "0 on the first call";
    EXPECT_EQ(first, 0u);
    // The virtual real-time clock reads the 1st, 12:00:00.
    EXPECT_EQ(ReadNetClockMs(), 86400000u + 12u * 3600000u);

    // 294912 cycles make a millisecond; the rest waits for the next call.
    ClockSourceAdvance(147456 / 2);  // half a millisecond
    EXPECT_EQ(GetNetTimeMs(), 0u);
    ClockSourceAdvance(147456 / 2);
    EXPECT_EQ(GetNetTimeMs(), 1u);

    // The 32-bit cycle counter wraps every 14.56 s; read often enough the
    // clock goes on forward across the wraps.
    std::uint32_t before = GetNetTimeMs();
    for (int i = 0; i < 3; ++i) {
        AdvanceSeconds(10);
        GetNetTimeMs();
    }
    EXPECT_EQ(GetNetTimeMs() - before, 30000u) << "30 s: the counter wrapped twice";
}
