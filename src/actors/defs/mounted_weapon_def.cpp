#include "actors/defs/mounted_weapon_def.h"

namespace {

// File-scope: the kinds' definitions the level's records fill, read by every mounted gun.
MountedWeaponDef g_defs[kMountedWeaponKinds];

}  // namespace

MountedWeaponDef* MountedWeaponDef::Get(int kind) {
    return static_cast<unsigned>(kind) < static_cast<unsigned>(kMountedWeaponKinds) ? &g_defs[kind] : nullptr;
}
