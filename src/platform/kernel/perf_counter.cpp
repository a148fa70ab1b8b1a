#include "platform/kernel/perf_counter.h"

#include "platform/kernel/cpu_counter.h"

namespace {

// File scope: the processor has one set of counters.
std::uint32_t g_control = 0;
std::uint32_t g_base0 = 0;     // counter 0 at the start
std::uint32_t g_startCpu = 0;  // the cycle count at the start
std::uint32_t g_stopped0 = 0;  // counter 0 while not counting
std::uint32_t g_counter1 = 0;

bool CountsCycles(std::uint32_t control) {
    const bool enabled = (control & kPerfCounterEnable) != 0;
    const bool anyMode = (control & 0x1Eu) != 0;
    const std::uint32_t event = (control >> 5) & 0x1Fu;
    return enabled && anyMode && event == kPerfEventCycles;
}

}  // namespace

void scePcStart(std::uint32_t control, std::uint32_t counter0, std::uint32_t counter1) {
    g_control = control;
    g_base0 = counter0;
    g_stopped0 = counter0;
    g_counter1 = counter1;
    g_startCpu = CpuReadCount();
}

void scePcStop() {
    g_stopped0 = scePcGetCounter0();
    g_control = 0;
}

std::uint32_t scePcGetCounter0() {
    if (!CountsCycles(g_control)) return g_stopped0;
    return g_base0 + (CpuReadCount() - g_startCpu);
}

std::uint32_t scePcGetCounter1() { return g_counter1; }

std::uint32_t PerfCounterControl() { return g_control; }
