#include "framework/game_clock.h"

float FrameTime = 1.0f;
float GameTime = 0.0f;
std::int32_t FrameCount = 0;
