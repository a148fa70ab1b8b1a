#pragma once
// Where the level's camera stands. Until the level sections own the camera
// object this holds only its position; none outside a level.

#include "platform/rw/rw_v3d.h"

// False when there is no level camera.
bool LevelCameraPosition(RwV3d* out);
// Gives the camera a position, or none (null).
void SetLevelCameraPosition(const RwV3d* position);
