#pragma once
// The game as controller input and camera shake ask about it, reduced to a
// few words the tests set.

#include "platform/rw/rw_v3d.h"

#include <cstdint>

struct GameStandIn {
    bool inputBlocked = false;
    bool pausePageOpen = false;
    bool overlayPageOpen = false;
    bool paused = false;
    float gameTime = 0.0f;
    float frameTime = 1.0f;
    std::uint32_t frameCount = 0;
    bool hasCamera = false;
    RwV3d camera{0.0f, 0.0f, 0.0f};
};

extern GameStandIn g_game;

// Every word back to its start and the stand-in installed as input's game.
void InstallGameStandIn();
