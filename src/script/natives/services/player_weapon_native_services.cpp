#include "script/natives/services/player_weapon_native_services.h"

namespace {

// A hook table the game installs once at start-up.
PlayerWeaponNativeServices g_services;

}  // namespace

void SetPlayerWeaponNativeServices(const PlayerWeaponNativeServices& services) { g_services = services; }
const PlayerWeaponNativeServices& GetPlayerWeaponNativeServices() { return g_services; }
