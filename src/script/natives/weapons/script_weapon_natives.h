#pragma once
// The weapon range and grenade natives: what AI scripts ask of their
// character's weapon (ranges, group, ammunition, bolt action, reload) and
// their soldier's grenade and melee decisions.

#include "script/natives/core/script_natives.h"

void NativeGetVisionRange(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetWeaponsMinMediumRange(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetWeaponsMinLongRange(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetWeaponsTooCloseForComfortRange(ObjectHandle owner, const ScriptNativeRecord* record);
// Melee ranges: 0 without a target; the weapon's range + 75 against the
// player, else 200 (stand) or 250 (lunge, run).
void NativeGetWeaponsStandMeleeRange(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetWeaponsLungeMeleeRange(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetWeaponsRunMeleeRange(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetWeaponIsBoltActionRifle(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetMyWeaponGroupType(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeIsMyWeaponOutOfAmmo(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeForceMyWeaponToReload(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeDoIHaveGrenades(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeDoIHaveAGrenadeInHand(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeShouldIThrowAGrenade(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeShouldIMeleeAttack(ObjectHandle owner, const ScriptNativeRecord* record);
// 0 until squads count the enemies they perceive.
void NativeShouldIDoTheAssaultWalk(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeOverrideNPCGrenadeTimer(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetGrenadeThrowPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeCancelGrenadeThrowPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetAdvancedShotLocation(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeDropGrenade(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeDropGrenadeAtLocationXYZ(ObjectHandle owner, const ScriptNativeRecord* record);
