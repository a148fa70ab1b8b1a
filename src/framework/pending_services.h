#pragma once
// Services of the engine start that are being built
// beside the game main; their owners replace these declarations.

#include <cstdint>

struct RpWorld;
struct RwCamera;
struct RwMemoryFunctions;

bool EngineStartup(unsigned width, unsigned height, unsigned depth, unsigned flags);
void EngineShutdown();
RpWorld* CreateEmptyWorld();
RwCamera* CameraCreate(int width, int height, int zDepth);
void CameraDestroy(RwCamera* camera);
std::uint32_t ReadClock();
void RwFreeListPurgeAllFreeLists();
RwCamera* RwCameraSetNearClipPlane(RwCamera* camera, float nearClip);
RwCamera* RwCameraSetFarClipPlane(RwCamera* camera, float farClip);
float RwCameraGetNearClipPlane(const RwCamera* camera);
RpWorld* RpWorldAddCamera(RpWorld* world, RwCamera* camera);
RpWorld* RpWorldRemoveCamera(RpWorld* world, RwCamera* camera);
bool RpWorldDestroy(RpWorld* world);
bool Rt2dOpen(RwCamera* camera);
void Rt2dClose();
void Rt2dSetLayerDepth(float depth);
