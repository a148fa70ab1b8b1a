/*
 * Keeps time in bus cycles, either as a counter that moves when told to or as host steady-clock
 * time since a start point. Advancing the counter or waiting for a blank ends by having the kernel
 * deliver the blanks that have passed.
 */
#include "platform/kernel/clock_source.h"

#include "platform/kernel/kernel.h"
#include "platform/kernel/vblank.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<ClockMode> g_mode{ClockMode::Virtual};
std::atomic<std::uint64_t> g_virtualNow{0};
std::chrono::steady_clock::time_point g_realStart = std::chrono::steady_clock::now();

std::uint64_t RealNow() {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - g_realStart).count();
    // 147.456 cycles per microsecond; keep it in integers.
    return static_cast<std::uint64_t>(ns) * 147456 / 1000000;
}

}  // namespace

void ClockSourceSetMode(ClockMode mode) {
    g_mode = mode;
    // Both modes start from 0, so time from the old mode does not carry into the new one.
    ClockSourceReset();
}

ClockMode ClockSourceMode() { return g_mode; }

std::uint64_t ClockSourceNow() { return g_mode == ClockMode::Virtual ? g_virtualNow.load() : RealNow(); }

void ClockSourceAdvance(std::uint64_t busCycles) {
    if (g_mode != ClockMode::Virtual) return;
    g_virtualNow += busCycles;
    KernelDeliverVBlanks();
}

void ClockSourceWaitVBlank() {
    if (g_mode == ClockMode::Virtual) {
        g_virtualNow += kBusCyclesPerFrame;
        KernelDeliverVBlanks();
        return;
    }
    std::uint64_t now = RealNow();
    // The boundary is strictly later than now: at cycle 3000000, with 2457600 per frame, next is
    // 4915200 and the wait about 13 ms.
    std::uint64_t next = (now / kBusCyclesPerFrame + 1) * kBusCyclesPerFrame;
    auto wait = std::chrono::nanoseconds((next - now) * 1000000 / 147456);
    std::this_thread::sleep_for(wait);
    KernelDeliverVBlanks();
}

void ClockSourceReset() {
    g_virtualNow = 0;
    g_realStart = std::chrono::steady_clock::now();
}
