#pragma once
// The CPU-time meter of the single-player frame: once the level has loaded
// it measures each frame with the performance counter (counter 0 counting
// processor cycles in every mode) and gives the frame's time in seconds,
// which the animation and the audio update then step by.

#include <cstdint>

namespace SinglePlayer {

constexpr std::uint32_t kMeterControl = 0x8008003E;
constexpr float kProcessorHz = 294912000.0f;

struct CpuTimeMeter {
    std::int32_t enabled = 0;
    std::uint32_t lastCount = 0;
    float seconds = 0.0f;
};
CpuTimeMeter& GetCpuTimeMeter();

// The load sequencer's last stage: enabled, count 0, the counter started.
void CpuTimeMeterEnable();
// Once a frame (playing or paused) while enabled: read, restart, convert.
void CpuTimeMeterTick();
// The counter stopped (the restart list and the system stop).
void CpuTimeMeterStop();
// A count as seconds (a count with its top bit set is unsigned).
float CpuCountSeconds(std::uint32_t count);
// The audio update's step of the delayed aliases: none while paused; the
// measured frame time while the meter runs and the update asks for it (times
// the clock's scale in the scaled mode); else the clock's frame time.
float DelayedAliasSeconds(int useMeasuredTime, float frameTime);

}  // namespace SinglePlayer
