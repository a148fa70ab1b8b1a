#include "framework/framework_clock.h"

#include <atomic>

#include "platform/kernel/kernel.h"
#include "platform/kernel/timers.h"

namespace {

constexpr std::uint32_t kTimer0Mode = 0x281;  // bus clock / 16, counting, overflow interrupt
constexpr std::uint64_t kCountsPerMillisecond = 9216;

// The timer interrupt's count, kept by its handler, which has no object to reach.
std::atomic<std::uint64_t> g_overflows{0};
int g_handlerId = -1;

int OverflowHandler(int cause) {
    if (cause == INTC_TIM0 && (TimerReadMode(0) & T_MODE_OVFF) != 0) {
        TimerWriteMode(0, TimerReadMode(0) | T_MODE_OVFF);  // writing the flag clears it
        g_overflows.fetch_add(0x10000, std::memory_order_acq_rel);
    }
    EI();
    return 0;
}

}  // namespace

void ClockInterruptStart() {
    if (g_handlerId >= 0) {
        return;
    }
    g_overflows.store(0, std::memory_order_release);
    g_handlerId = AddIntcHandler(INTC_TIM0, OverflowHandler, 0);
    TimerWriteCount(0, 0);
    TimerWriteComp(0, 0);
    TimerWriteHold(0, 0);
    TimerWriteMode(0, kTimer0Mode);
    EnableIntc(INTC_TIM0);
}

void ClockInterruptStop() {
    if (g_handlerId < 0) {
        return;
    }
    DisableIntc(INTC_TIM0);
    RemoveIntcHandler(INTC_TIM0, g_handlerId);
    g_handlerId = -1;
}

std::uint32_t ReadClock() {
    // Two reads of each: when the overflow count moved between them, the
    // second pair belongs together.
    const std::uint64_t high1 = g_overflows.load(std::memory_order_acquire);
    const std::uint32_t low1 = TimerReadCount(0) & 0xFFFFu;
    const std::uint64_t high2 = g_overflows.load(std::memory_order_acquire);
    const std::uint32_t low2 = TimerReadCount(0) & 0xFFFFu;
    return ClockTicksToMilliseconds(high1 == high2 ? high1 + low1 : high2 + low2);
}

std::uint32_t ClockTicksToMilliseconds(std::uint64_t ticks) {
    // Whole 64-bit division, so the millisecond count wraps at 2^32 exactly.
    return static_cast<std::uint32_t>(ticks / kCountsPerMillisecond);
}
