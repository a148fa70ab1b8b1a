/*
 * Lets a script lock the movement, or set the control state, of the entity held in a level-globals
 * slot, through services the game installs.
 */
#include "script/natives/player/script_player_natives.h"

#include "script/natives/services/native_services.h"
#include "world/entity/level_globals.h"

void NativeLockPlayerMovement(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int slot = call.Int(0);
    const int lock = call.Int(1);
    // The script gets its reply before the slot is looked up, so an empty slot or a null service
    // still ends the call normally.
    call.Return();
    GameEntity* player = LevelGlobalGet(slot);
    if (player && GetScriptNativeServices().lockPlayerMovement) GetScriptNativeServices().lockPlayerMovement(player, lock);
}

void NativeSetPlayerState(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int slot = call.Int(0);
    const int state = call.Int(1);
    call.Return();
    GameEntity* player = LevelGlobalGet(slot);
    if (player && GetScriptNativeServices().setPlayerState) GetScriptNativeServices().setPlayerState(player, state);
}
