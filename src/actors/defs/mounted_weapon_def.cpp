#include "actors/defs/mounted_weapon_def.h"

namespace {

MountedWeaponDef g_defs[kMountedWeaponKinds];

}  // namespace

MountedWeaponDef* MountedWeaponDef::Get(int kind) {
    return static_cast<unsigned>(kind) < static_cast<unsigned>(kMountedWeaponKinds) ? &g_defs[kind] : nullptr;
}
