#pragma once
// The campaign's forms of the natives it shares with the matches: the
// game-mode commands take their arguments and do nothing (the level scripts
// bind in both programs), the game type reads 0, and "DropPickup" makes the
// calling entity drop the pickup of its weapon.

#include "script/natives/core/script_natives.h"

namespace SinglePlayer {

// Pops the image's argument cells and leaves nothing.
void NativeGameModeStub(ObjectHandle owner, const ScriptNativeRecord* record);
// "GetGameType": pops the arguments and leaves zero results.
void NativeGetGameType(ObjectHandle owner, const ScriptNativeRecord* record);
// "DropPickup": the owner entity (when the owner has one) drops its weapon's pickup.
void NativeDropPickup(ObjectHandle owner, const ScriptNativeRecord* record);

// The program's list, for SetNativeVariants.
extern const NativeVariant kNativeVariants[];
extern const int kNativeVariantCount;

}  // namespace SinglePlayer
