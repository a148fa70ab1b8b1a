#pragma once
// The four camera-pass pairs. Each begin returns non-zero when the camera
// update began; each saves seven render states (source blend, destination
// blend, vertex alpha, z-write, z-test, cull mode, fog enable) into one
// shared area, and its end puts them back. Passes never nest. An end ends
// the camera update only when its begin began one.

#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_types.h"

struct RpLight;
struct RpWorld;
struct RwCamera;

// The entity lights of an entity pass: four slots and the ambient light,
// with the colours and light-frame matrices they had before the pass.
struct EntityLightSlot {
    RpLight* light = nullptr;
    RwRGBAReal colour{0, 0, 0, 0};
    RwMatrix matrix{};
};
struct EntityLightSave {
    EntityLightSlot slots[4];
    RpLight* ambient = nullptr;
    RwRGBAReal ambientColour{0, 0, 0, 0};
};
EntityLightSave& GetEntityLightSave();
// No lights, zero colours, identity matrices.
void ResetEntityLightSave();

// The pass numbers marked in the draw record at a begun pass and its end.
enum CameraPassKind : int { eCameraPassWorld = 1, eCameraPassEntity = 2, eCameraPassSky = 3, eCameraPassEffects = 4 };

int BeginWorldPass(RwCamera* camera, RpWorld* world, int noTrueClipping, int wantVertexAlpha, float nearClip);
void EndWorldPass(RwCamera* camera, RpWorld* world);
int BeginEntityPass(RwCamera* camera, RpWorld* world, int noTrueClipping, float nearClip);
void EndEntityPass(RwCamera* camera, RpWorld* world);
int BeginSkyPass(RwCamera* camera, RpWorld* world);
void EndSkyPass(RwCamera* camera, RpWorld* world);
int BeginEffectsPass(RwCamera* camera, RpWorld* world, int setClip);
void EndEffectsPass(RwCamera* camera, RpWorld* world);

void SelectTrueClipping(int on);
// The near clip world, entity and effects passes apply: the setting, never
// below 20.
float PassNearClip();
