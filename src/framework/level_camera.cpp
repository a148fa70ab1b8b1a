#include "framework/level_camera.h"

namespace {
bool g_hasCamera = false;
RwV3d g_position{};
RwCamera* g_camera = nullptr;
}  // namespace

RwCamera* GetLevelCamera() { return g_camera; }

void SetLevelCamera(RwCamera* camera) { g_camera = camera; }

bool LevelCameraPosition(RwV3d* out) {
    if (!g_hasCamera) return false;
    *out = g_position;
    return true;
}

void SetLevelCameraPosition(const RwV3d* position) {
    g_hasCamera = position != nullptr;
    if (position) g_position = *position;
}
