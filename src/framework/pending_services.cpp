#include "framework/pending_services.h"

#include "core/controller_input.h"
#include "core/network_front_end_hooks.h"

bool EngineStartup(unsigned, unsigned, unsigned, unsigned) {
    g_controllerInput.Reset();
    NetworkFrontEndStart();
    return true;
}

void EngineShutdown() {
    NetworkFrontEndStop();
    g_controllerInput.Shutdown();
}
RpWorld* CreateEmptyWorld() { return nullptr; }
RwCamera* CameraCreate(int, int, int) { return nullptr; }
void CameraDestroy(RwCamera*) {}
std::uint32_t ReadClock() { return 0; }
void RwFreeListPurgeAllFreeLists() {}
RwCamera* RwCameraSetNearClipPlane(RwCamera* camera, float) { return camera; }
RwCamera* RwCameraSetFarClipPlane(RwCamera* camera, float) { return camera; }
float RwCameraGetNearClipPlane(const RwCamera*) { return 1.0f; }
RpWorld* RpWorldAddCamera(RpWorld* world, RwCamera*) { return world; }
RpWorld* RpWorldRemoveCamera(RpWorld* world, RwCamera*) { return world; }
bool RpWorldDestroy(RpWorld*) { return true; }
bool Rt2dOpen(RwCamera*) { return true; }
void Rt2dClose() {}
void Rt2dSetLayerDepth(float) {}
