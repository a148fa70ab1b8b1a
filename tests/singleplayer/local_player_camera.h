#pragma once
// The campaign's view through the local player's own eye, as the suites of
// the culling and the squad tags set it up.

#include "actors/player/camera_entity.h"
#include "actors/player/player_entity.h"
#include "platform/rw/rw_camera.h"
#include "world/entity/level_globals.h"

// The player as the level's local player, with a camera entity of his own
// in its first mode (following him); null without a player or a camera.
inline CameraEntity* MakeLocalPlayersCamera(PlayerEntity* player) {
    if (!player) return nullptr;
    LevelGlobalSet(player, 0);
    CameraEntity* camera = CameraEntity::Create(RwV3d{0.0f, 120.0f, 0.0f}, player, 60.0f);
    if (camera) player->m_cameraEntity = camera;
    return camera;
}

// A camera at the origin looking along +z: its near plane leaves out every
// point with z < 0, its other planes lie far off.
inline RwCamera* CameraLookingAlongZ() {
    RwCamera* camera = RwCameraCreate();
    if (!camera) return nullptr;
    for (int i = 0; i < rwCAMERAPLANES; ++i) camera->frustumPlanes[i].plane = RwPlane{{1.0f, 0.0f, 0.0f}, 1e6f};
    camera->frustumPlanes[0].plane = RwPlane{{0.0f, 0.0f, -1.0f}, 0.0f};
    return camera;
}
