#pragma once
// The level's camera: the camera object the level sections name (the
// framework's main camera), none outside a level. Its position is read from
// its frame each time it is asked, so it is always where the level's camera
// stands this frame.

#include "platform/rw/rw_v3d.h"

struct RwCamera;

// The level camera object, none outside a level.
RwCamera* GetLevelCamera();
// Whoever owns the level's camera object names it here (none: no camera).
void SetLevelCamera(RwCamera* camera);

// The world position of the level camera's frame; false when there is no
// level camera or it has no frame.
bool LevelCameraPosition(RwV3d* out);
