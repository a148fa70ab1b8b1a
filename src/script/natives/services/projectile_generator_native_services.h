#pragma once
// The handlers of the projectile generator natives, installed by the game
// from the actors (the generators live there). A handler left out takes
// the native's arguments and leaves zeros.

#include "script/natives/core/script_natives.h"

struct ProjectileGeneratorNativeServices {
    NativeHandler manipulate = nullptr;
    NativeHandler setParentAndAttachPoint = nullptr;
    NativeHandler detatchFromParent = nullptr;
    NativeHandler setSplinePathFromName = nullptr;
    NativeHandler targetObjectByScript = nullptr;
    NativeHandler targetNamedObjectByScript = nullptr;
    NativeHandler targetPoint = nullptr;
    NativeHandler targetNamedPoint = nullptr;
    NativeHandler enableFiringStages = nullptr;
    NativeHandler targetDefault = nullptr;
    NativeHandler enableLOSCheck = nullptr;
    NativeHandler forcedFire = nullptr;
};

void SetProjectileGeneratorNativeServices(const ProjectileGeneratorNativeServices& services);
const ProjectileGeneratorNativeServices& GetProjectileGeneratorNativeServices();
