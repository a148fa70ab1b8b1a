#include "platform/kernel/clock_source.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/timers.h"

#include "allocation_counter.h"

#include <gtest/gtest.h>

TEST(Timers, BusClockBySixteenCountsAndOverflowsRaiseTheInterrupt) {
    ClockSourceSetMode(ClockMode::Virtual);
    static int overflows;
    overflows = 0;
    int id = AddIntcHandler(INTC_TIM0, [](int) {
        TimerWriteMode(0, TimerReadMode(0) | T_MODE_OVFF);  // writing the flag clears it
        ++overflows;
        return 0;
    }, 0);
    EnableIntc(INTC_TIM0);
    TimerWriteCount(0, 0);
    TimerWriteMode(0, 0x281);
    EXPECT_EQ(TimerRate(0), 9216000u);
    ClockSourceAdvance(16 * 9216);  // one millisecond
    EXPECT_EQ(TimerReadCount(0), 9216u);
    EXPECT_EQ(overflows, 0);
    ClockSourceAdvance(16 * 0x10000 * 2);  // two wraps
    EXPECT_EQ(TimerReadCount(0), 9216u);
    EXPECT_EQ(overflows, 2);
    EXPECT_EQ(TimerReadMode(0) & T_MODE_OVFF, 0u);
    // One frame of virtual time is exactly a sixtieth of a second.
    std::uint64_t before = ClockSourceNow();
    ClockSourceWaitVBlank();
    EXPECT_EQ(ClockSourceNow() - before, kBusClockHz / 60);
    TimerWriteMode(0, 0);
    DisableIntc(INTC_TIM0);
    RemoveIntcHandler(INTC_TIM0, id);
}

TEST(Timers, FramesOfTimerInterruptsAllocateNothing) {
    ClockSourceSetMode(ClockMode::Virtual);
    static int overflows;
    overflows = 0;
    int id = AddIntcHandler(INTC_TIM0, [](int) {
        TimerWriteMode(0, TimerReadMode(0) | T_MODE_OVFF);
        ++overflows;
        return 0;
    }, 0);
    EnableIntc(INTC_TIM0);
    TimerWriteCount(0, 0);
    TimerWriteMode(0, 0x282);  // bus clock / 256: an overflow about every seventh frame
    // The calling thread becomes a kernel thread at its first kernel call:
    // once per thread, not per frame, and not counted here.
    GetThreadId();
    const std::size_t before = HeapAllocationCount();
    for (int frame = 0; frame < 120; ++frame) {
        ClockSourceWaitVBlank();
        TimerPoll();
    }
    EXPECT_EQ(HeapAllocationCount() - before, 0u);
    EXPECT_EQ(overflows, 17);
    TimerWriteMode(0, 0);
    DisableIntc(INTC_TIM0);
    RemoveIntcHandler(INTC_TIM0, id);
}

#include "platform/kernel/perf_counter.h"

namespace {

TEST(PerfCounter, CounterZeroCountsProcessorCyclesOfTheClockSource) {
    ClockSourceSetMode(ClockMode::Virtual);
    scePcStart(0x8008003E, 0, 0);
    EXPECT_EQ(scePcGetCounter0(), 0u);
    ClockSourceWaitVBlank();
    EXPECT_EQ(scePcGetCounter0(), 4915200u);  // one virtual frame at 294.912 MHz
    scePcStop();
    ClockSourceWaitVBlank();
    EXPECT_EQ(scePcGetCounter0(), 4915200u);  // stopped: it holds
    // Counting starts only with the enable bit, the cycle event and a mode.
    for (std::uint32_t control : {0x0008003Eu, 0x80080002u & ~0x1Eu, 0x8008005Eu}) {
        scePcStart(control, 7, 0);
        ClockSourceWaitVBlank();
        EXPECT_EQ(scePcGetCounter0(), 7u) << std::hex << control;
    }
    scePcStop();
    ClockSourceReset();
}

}  // namespace
