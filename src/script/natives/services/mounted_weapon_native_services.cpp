#include "script/natives/services/mounted_weapon_native_services.h"

namespace {
// A hook table the game installs once at start-up.
MountedWeaponNativeServices g_services;
}

void SetMountedWeaponNativeServices(const MountedWeaponNativeServices& services) { g_services = services; }
const MountedWeaponNativeServices& GetMountedWeaponNativeServices() { return g_services; }
