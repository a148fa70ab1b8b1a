/*
 * Works out four 16-bit counters on demand from the clock source instead of ticking them. Each
 * timer keeps a start count and a start time; a read adds the elapsed time over the divisor, and
 * the bits above the low 16 give the number of overflows. Deliver compares that number with the
 * overflows already handled and raises the missing interrupts, on a count read, added work or a
 * poll. One mutex guards the timers, and Deliver lets go of it before a handler runs.
 */
#include "platform/kernel/timers.h"

#include "platform/kernel/clock_source.h"
#include "platform/kernel/kernel.h"

#include <mutex>

namespace {

struct Timer {
    std::uint32_t mode = 0;
    std::uint32_t comp = 0;
    std::uint32_t hold = 0;
    std::uint64_t startCount = 0;  // counter value at startTime
    std::uint64_t startTime = 0;   // bus cycles
    std::uint64_t delivered = 0;   // overflows already raised
};

std::recursive_mutex g_mutex;
Timer g_timers[4];

std::uint64_t Divisor(std::uint32_t mode) {
    switch (mode & T_MODE_CLKS_MASK) {
        case 0: return 1;
        case 1: return 16;
        case 2: return 256;
        default: return kBusClockHz / 15734;  // horizontal blank, NTSC
    }
}

bool Valid(int t) { return t >= 0 && t < 4; }

// Counts since the last restart of the counter (not wrapped).
std::uint64_t RawCount(const Timer& t) {
    if (!(t.mode & T_MODE_CUE)) return t.startCount;
    std::uint64_t now = ClockSourceNow();
    // A start time ahead of the clock counts as no time passed, since the unsigned difference
    // would wrap to a huge count.
    std::uint64_t elapsed = now > t.startTime ? now - t.startTime : 0;
    return t.startCount + elapsed / Divisor(t.mode);
}

// Restarts the counter from its current value (before a mode change).
void Rebase(Timer& t) {
    std::uint64_t raw = RawCount(t);
    // For example, a raw count of 70000 with one overflow delivered becomes start count 4464 and
    // delivered 0.
    std::uint64_t overflows = raw >> 16;
    t.delivered = t.delivered > overflows ? t.delivered - overflows : 0;
    t.startCount = raw & 0xFFFF;
    t.startTime = ClockSourceNow();
}

void Deliver(int n) {
    int pending = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(g_mutex);
        Timer& t = g_timers[n];
        if (!(t.mode & T_MODE_CUE)) return;
        std::uint64_t overflows = RawCount(t) >> 16;
        if (overflows <= t.delivered) return;
        pending = static_cast<int>(overflows - t.delivered);
        // Marked before the handlers run, so a handler that reads this timer does not deliver the
        // same overflows again.
        t.delivered = overflows;
        if (!(t.mode & T_MODE_OVFE)) {
            t.mode |= T_MODE_OVFF;
            return;
        }
    }
    for (int i = 0; i < pending; ++i) {
        {
            std::lock_guard<std::recursive_mutex> lock(g_mutex);
            g_timers[n].mode |= T_MODE_OVFF;
        }
        KernelRaiseIntc(INTC_TIM0 + n);
    }
}

}  // namespace

std::uint32_t TimerReadCount(int timer) {
    if (!Valid(timer)) return 0;
    // Comes first, so that a handler's change to the counter shows in the value returned.
    Deliver(timer);
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return static_cast<std::uint32_t>(RawCount(g_timers[timer]) & 0xFFFF);
}

void TimerWriteCount(int timer, std::uint32_t value) {
    if (!Valid(timer)) return;
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    Timer& t = g_timers[timer];
    t.startCount = value & 0xFFFF;
    t.startTime = ClockSourceNow();
    // Overflows are numbered from the new start, so the old tally would hide the next ones.
    t.delivered = 0;
}

std::uint32_t TimerReadMode(int timer) {
    if (!Valid(timer)) return 0;
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return g_timers[timer].mode;
}

void TimerWriteMode(int timer, std::uint32_t value) {
    if (!Valid(timer)) return;
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    Timer& t = g_timers[timer];
    std::uint32_t flags = t.mode & (T_MODE_OVFF | T_MODE_EQUF);
    flags &= ~(value & (T_MODE_OVFF | T_MODE_EQUF));
    bool wasCounting = t.mode & T_MODE_CUE;
    // Must come before the mode changes, because the counts so far ran at the old divisor.
    if (wasCounting) Rebase(t);
    // With OVFF set, writing 0x880 leaves 0x080, while writing 0x080 leaves 0x880.
    t.mode = (value & ~(T_MODE_OVFF | T_MODE_EQUF)) | flags;
    if (!wasCounting) t.startTime = ClockSourceNow();
}

void TimerWriteComp(int timer, std::uint32_t value) {
    if (!Valid(timer)) return;
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    g_timers[timer].comp = value & 0xFFFF;
}

void TimerWriteHold(int timer, std::uint32_t value) {
    if (!Valid(timer)) return;
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    g_timers[timer].hold = value & 0xFFFF;
}

std::uint64_t TimerRate(int timer) {
    if (!Valid(timer)) return 0;
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return kBusClockHz / Divisor(g_timers[timer].mode);
}

void TimerAdvanceWork(int timer, std::uint32_t counts) {
    if (!Valid(timer)) return;
    {
        std::lock_guard<std::recursive_mutex> lock(g_mutex);
        Timer& t = g_timers[timer];
        if (!(t.mode & T_MODE_CUE)) return;
        // The sum may pass 16 bits: 65000 plus 1000 gives 66000, which is one overflow and a count
        // of 464.
        t.startCount += counts;
    }
    Deliver(timer);
}

void TimerPoll() {
    for (int n = 0; n < 4; ++n) Deliver(n);
}
