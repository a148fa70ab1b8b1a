#pragma once
// The player natives: the movement lock and the control state of the player
// in a level-globals slot.

#include "script/natives/core/script_natives.h"

// LockPlayerMovement(player slot, lock).
void NativeLockPlayerMovement(ObjectHandle owner, const ScriptNativeRecord* record);
// SetPlayerState(player slot, state); an empty slot changes nothing.
void NativeSetPlayerState(ObjectHandle owner, const ScriptNativeRecord* record);
