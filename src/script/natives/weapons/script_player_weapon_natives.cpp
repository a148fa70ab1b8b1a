/*
 * Carries script calls about the player's weapon, crosshair and buddy to optional callbacks in a
 * service table. The handlers read their arguments into locals, finish the script call, look up
 * the player in level-globals slot 0 and then run the callback if both exist; the streaming query
 * returns last because its result depends on the callback. A missing callback makes the request a
 * no-op, or a 0 for the query.
 */
#include "script/natives/weapons/script_player_weapon_natives.h"

#include "script/natives/services/native_owner.h"
#include "script/natives/services/player_weapon_native_services.h"
#include "world/entity/level_globals.h"

namespace {

// Fetches the table on each use, so the null test and the call that follows it both go through
// this accessor.
const PlayerWeaponNativeServices& Services() { return GetPlayerWeaponNativeServices(); }

}  // namespace

void NativeTurnPlayerWeaponOnorOff(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int on = call.Int(0), crosshair = call.Int(1);
    call.Return();
    GameEntity* player = LevelGlobalGet(0);
    if (player && Services().setWeaponEnabled) Services().setWeaponEnabled(player, on, crosshair);
}

void NativeTurnCrosshairOnorOff(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int on = call.Int(0);
    call.Return();
    GameEntity* player = LevelGlobalGet(0);
    if (player && Services().showCrosshair) Services().showCrosshair(player, on);
}

void NativeIsPlayerWeaponStreamed(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int type = call.Int(0);
    GameEntity* player = LevelGlobalGet(0);
    // The order of the tests matters: player and callback are both checked before the call, and a
    // failure of either gives false, which the script receives as 0.
    const bool streamed = player && Services().isWeaponStreamed && Services().isWeaponStreamed(player, type);
    call.ReturnInt(streamed ? 1 : 0);
}

void NativeRequestToStreamPlayerWeapon(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int type = call.Int(0);
    call.Return();
    GameEntity* player = LevelGlobalGet(0);
    if (player && Services().requestWeaponStream) Services().requestWeaponStream(player, type);
}

void NativeSetPlayerWeapon(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int type = call.Int(0), select = call.Int(1), otherSlot = call.Int(2);
    call.Return();
    GameEntity* player = LevelGlobalGet(0);
    if (player && Services().setWeapon) Services().setWeapon(player, type, select, otherSlot);
}

// Setting the buddy needs both entities, and with show nonzero the health display is then turned
// on for that buddy.
void NativeSetPlayerBuddy(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const ObjectHandle buddyObject = call.Word(0);
    const int show = call.Int(1);
    call.Return();
    GameEntity* buddy = NativeEntityOfAIObject(buddyObject);
    GameEntity* player = LevelGlobalGet(0);
    if (buddy && player) {
        if (Services().setBuddy) Services().setBuddy(player, buddy);
        if (show && Services().showBuddyHealth) Services().showBuddyHealth(true, buddy);
    }
    // Hiding stands outside the entity test, so show = 0 clears the display even when the buddy
    // handle or the player yields no entity.
    if (!show && Services().showBuddyHealth) Services().showBuddyHealth(false, nullptr);
}

// The kind goes straight to the callback without a player lookup, so this works with slot 0 empty.
void NativeSetBuddyHealthType(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int kind = call.Int(0);
    call.Return();
    if (Services().setBuddyHealthType) Services().setBuddyHealthType(kind);
}
