#include "framework/level_camera.h"

#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_frame.h"

namespace {
// The level's one camera, named by the level sections and read by every area.
RwCamera* g_camera = nullptr;
}  // namespace

RwCamera* GetLevelCamera() { return g_camera; }

void SetLevelCamera(RwCamera* camera) { g_camera = camera; }

bool LevelCameraPosition(RwV3d* out) {
    RwFrame* frame = g_camera ? RwCameraGetFrame(g_camera) : nullptr;
    if (!frame) return false;
    *out = RwFrameGetLTM(frame)->pos;
    return true;
}
