#pragma once
// What the script's natives ask of scripted puppet characters, installed by
// the game at start-up (the puppets live above the natives). Natives find
// a puppet through GameEntity::AsGimpEntity and do nothing for one whose
// service is left out.

#include "script/natives/core/script_natives.h"

#include <cstdint>

class GimpEntity;
class SplinePath;
struct RwMatrix;

struct GimpNativeServices {
    // The path it follows from its start (none divorces it), and the path
    // its creating trigger names (none without one).
    void (*setSplinePath)(GimpEntity* gimp, SplinePath* path) = nullptr;
    SplinePath* (*defaultSplinePath)(GimpEntity* gimp) = nullptr;
    void (*setSplineEnd)(GimpEntity* gimp, float end) = nullptr;
    // The matrix its path's points go through.
    RwMatrix* (*splineOffset)(GimpEntity* gimp) = nullptr;
    // Replaces both go flags: 0x2 spline good to go, 0x4 point good to go.
    void (*setGoFlags)(GimpEntity* gimp, int flags) = nullptr;
    void (*enableWeaponRender)(GimpEntity* gimp, int weapon, int on) = nullptr;
    // Plays the animation of the hash on its face (its face state 9);
    // nothing for an animation no bank has.
    void (*playFace)(GimpEntity* gimp, std::uint32_t anim) = nullptr;
};

void SetGimpNativeServices(const GimpNativeServices& services);
const GimpNativeServices& GetGimpNativeServices();

// "SetSplineGoodToGo" and "SetPointGoodToGo" (go: bool): the owner puppet's
// go flags cleared, then the one of the native set when go is non-zero.
void NativeSetSplineGoodToGo(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetPointGoodToGo(ObjectHandle owner, const ScriptNativeRecord* record);
