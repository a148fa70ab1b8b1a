#pragma once
// The handlers of the mounted-weapon and prop natives, installed by the
// game from the actors (soldiers, the player and mounted weapons live
// there). A handler left out takes the native's arguments and leaves zeros.

#include "script/natives/script_natives.h"

struct MountedWeaponNativeServices {
    NativeHandler attachToMountedWeapon = nullptr;
    NativeHandler detachFromMountedWeapon = nullptr;
    NativeHandler areWeUsingAMountedWeapon = nullptr;
    NativeHandler isPlayerUsingAMountedWeapon = nullptr;
    NativeHandler setMyMMGToFireEvenIfICantSeeTarget = nullptr;
    NativeHandler setMyMMGYawAndPitch = nullptr;
    NativeHandler getMyMMGMinBurstLength = nullptr;
    NativeHandler getMyMMGMaxBurstLength = nullptr;
    NativeHandler getMyMMGMinPauseLength = nullptr;
    NativeHandler getMyMMGMaxPauseLength = nullptr;
    NativeHandler mountedWeaponReloaded = nullptr;
    NativeHandler resetNPCMountedWeaponAimMatrix = nullptr;
    NativeHandler snapToCover = nullptr;
    NativeHandler attachProp = nullptr;
    NativeHandler attachPropEx = nullptr;
    NativeHandler detachProp = nullptr;
};

void SetMountedWeaponNativeServices(const MountedWeaponNativeServices& services);
const MountedWeaponNativeServices& GetMountedWeaponNativeServices();
