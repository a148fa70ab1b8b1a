#pragma once
// The game clock: frame time in 60 Hz units, game time and frame count.
// (Placeholder: a fixed step of one frame per tick.)

#include <cstdint>

extern float FrameTime;
extern float GameTime;
extern std::uint32_t FrameCount;

void ClockReset();
void ClockRestart();
void ClockShutdown();
// Advances the clock by one frame.
void ClockUpdate();
