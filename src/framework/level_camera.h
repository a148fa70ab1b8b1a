#pragma once
// Where the level's camera stands. Until the level sections own the camera
// object this holds only its position; none outside a level.

#include "platform/rw/rw_v3d.h"

struct RwCamera;

// The level camera object, none until the sections own one.
RwCamera* GetLevelCamera();
// Whoever owns the level's camera object names it here (none: no camera).
void SetLevelCamera(RwCamera* camera);

// False when there is no level camera.
bool LevelCameraPosition(RwV3d* out);
// Gives the camera a position, or none (null).
void SetLevelCameraPosition(const RwV3d* position);
