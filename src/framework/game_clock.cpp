#include "framework/game_clock.h"

float FrameTime = 1.0f;
float GameTime = 0.0f;
std::uint32_t FrameCount = 0;

void ClockReset() {
    FrameTime = 1.0f;
    GameTime = 0.0f;
    FrameCount = 0;
}

void ClockRestart() { ClockReset(); }

void ClockShutdown() {}

void ClockUpdate() {
    FrameTime = 1.0f;
    GameTime += FrameTime;
    ++FrameCount;
}
