#pragma once
// The natives of the local player's weapons, crosshair and weapon streaming,
// and of its buddy's health display. Each acts on the player in level-globals
// slot 0 and does nothing without one.

#include "script/natives/core/script_natives.h"

// TurnPlayerWeaponOnorOff(on, crosshair).
void NativeTurnPlayerWeaponOnorOff(ObjectHandle owner, const ScriptNativeRecord* record);
// TurnCrosshairOnorOff(on).
void NativeTurnCrosshairOnorOff(ObjectHandle owner, const ScriptNativeRecord* record);
// IsPlayerWeaponStreamed(type) -> bool; 0 without a player.
void NativeIsPlayerWeaponStreamed(ObjectHandle owner, const ScriptNativeRecord* record);
// RequestToStreamPlayerWeapon(type); the weapon is then not the script's.
void NativeRequestToStreamPlayerWeapon(ObjectHandle owner, const ScriptNativeRecord* record);
// SetPlayerWeapon, GivePlayerAmmo and RemovePlayerWeapon(type, select,
// otherSlot): one handler; the weapon is then the script's.
void NativeSetPlayerWeapon(ObjectHandle owner, const ScriptNativeRecord* record);
// SetPlayerBuddy(buddy AI object, show).
void NativeSetPlayerBuddy(ObjectHandle owner, const ScriptNativeRecord* record);
// SetBuddyHealthType(kind).
void NativeSetBuddyHealthType(ObjectHandle owner, const ScriptNativeRecord* record);
