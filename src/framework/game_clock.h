#pragma once
// The game clock in 60 Hz frames. Only the values other modules read live
// here for now; the frame tick advances them.

#include <cstdint>

extern float FrameTime;            // this frame's time in 60 Hz frames
extern float GameTime;             // sum of all frame times since the reset
extern std::int32_t FrameCount;    // updates since the reset
