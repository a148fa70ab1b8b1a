/*
 * Times the frame by processor cycles, in one meter shared by the whole program. Enabling starts
 * the counter from zero, each tick turns the count into seconds and starts it again, and stopping
 * leaves the last seconds in place but unused here.
 */
#include "singleplayer/campaign/cpu_time_meter.h"

#include "framework/game_clock.h"
#include "framework/run_state.h"
#include "platform/kernel/perf_counter.h"

namespace SinglePlayer {

namespace {
// File scope: one meter for the program's one frame loop.
CpuTimeMeter g_meter;
}  // namespace

CpuTimeMeter& GetCpuTimeMeter() { return g_meter; }

float CpuCountSeconds(std::uint32_t count) {
    // The division is done in double because a float cannot hold every 32-bit count exactly.
    return static_cast<float>(static_cast<double>(count) / static_cast<double>(kProcessorHz));
}

void CpuTimeMeterEnable() {
    g_meter.enabled = 1;
    g_meter.lastCount = 0;
    scePcStart(kMeterControl, 0, 0);
}

void CpuTimeMeterTick() {
    if (!g_meter.enabled) return;
    const std::uint32_t count = scePcGetCounter0();
    g_meter.lastCount = count;
    // Restarting from zero makes the next count cover one tick to the next: 4915200 cycles give
    // 4915200 / 294912000 = 1/60 s.
    scePcStart(kMeterControl, 0, 0);
    g_meter.seconds = CpuCountSeconds(count);
}

void CpuTimeMeterStop() {
    scePcStop();
    g_meter.enabled = 0;
}

float DelayedAliasSeconds(int useMeasuredTime, float frameTime) {
    if (RunState & eRunPaused) return 0.0f;
    if (g_meter.enabled && useMeasuredTime)
        return GameClockMode == eClockScaled ? g_meter.seconds * ClockTimeScale : g_meter.seconds;
    return frameTime * 16.666666f * 0.001f;
}

}  // namespace SinglePlayer
