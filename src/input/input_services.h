#pragma once
// What controller input and camera shake ask of the game above them: whether
// game input is blocked or a pause or overlay page is open, whether the game
// is paused, the game clock and where the level's camera stands. The game
// installs them at start-up; a query left out answers as a running game
// with no page open, time 0 and no camera would.

#include "platform/rw/rw_v3d.h"

#include <cstdint>

struct InputServices {
    bool (*gameInputBlocked)() = nullptr;
    bool (*pausePageOpen)() = nullptr;
    bool (*overlayPageOpen)() = nullptr;
    bool (*gamePaused)() = nullptr;
    // The game clock: the sum of frame times, this frame's time (60 Hz
    // units) and the frame count.
    float (*gameTime)() = nullptr;
    float (*frameTime)() = nullptr;
    std::uint32_t (*frameCount)() = nullptr;
    // False when there is no level camera.
    bool (*cameraPosition)(RwV3d* out) = nullptr;
};

void SetInputServices(const InputServices& services);

bool InputGameBlocked();
bool InputPausePageOpen();
bool InputOverlayPageOpen();
bool InputGamePaused();
float InputGameTime();
float InputFrameTime();
std::uint32_t InputFrameCount();
bool InputCameraPosition(RwV3d* out);
