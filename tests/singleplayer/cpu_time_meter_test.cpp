#include "singleplayer/campaign/cpu_time_meter.h"

#include "platform/kernel/clock_source.h"
#include "platform/kernel/perf_counter.h"

#include <gtest/gtest.h>

namespace {

TEST(CpuTimeMeter, AVirtualFrameIsASixtiethOfASecond) {
    ClockSourceSetMode(ClockMode::Virtual);
    SinglePlayer::CpuTimeMeterEnable();
    EXPECT_EQ(PerfCounterControl(), 0x8008003Eu);
    ClockSourceWaitVBlank();
    SinglePlayer::CpuTimeMeterTick();
    EXPECT_EQ(SinglePlayer::GetCpuTimeMeter().lastCount, 4915200u);
    EXPECT_FLOAT_EQ(SinglePlayer::GetCpuTimeMeter().seconds, 0.016666668f);
    // Restarted: the next frame counts alone.
    ClockSourceWaitVBlank();
    SinglePlayer::CpuTimeMeterTick();
    EXPECT_EQ(SinglePlayer::GetCpuTimeMeter().lastCount, 4915200u);
    SinglePlayer::CpuTimeMeterStop();
    EXPECT_EQ(SinglePlayer::GetCpuTimeMeter().enabled, 0);
    ClockSourceReset();
}

TEST(CpuTimeMeter, ACountWithItsTopBitSetIsUnsigned) {
    EXPECT_NEAR(SinglePlayer::CpuCountSeconds(0x80000000u), 7.281778f, 1e-5f);
    EXPECT_NEAR(SinglePlayer::CpuCountSeconds(0xFFFFFFFFu), 14.563556f, 1e-5f);
}

}  // namespace
