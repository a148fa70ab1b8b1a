/*
 * Supplies the campaign's handlers for some script natives and a table that binds them to their
 * names. A handler has to take its arguments off the script stack even when it ignores them, or
 * whatever the script pops next would be wrong.
 */
#include "singleplayer/natives/single_player_natives.h"

#include "script/image/script_image.h"
#include "script/natives/services/native_owner.h"
#include "script/vm/script_vm.h"
#include "world/entity/game_entity.h"

namespace SinglePlayer {

// Moves the stack pointer directly and pushes no result: with three argument cells, sp drops by 3.
void NativeGameModeStub(ObjectHandle, const ScriptNativeRecord* record) { ScriptVM::sp -= record->argCount; }

void NativeGetGameType(ObjectHandle, const ScriptNativeRecord* record) { NativeCall(record).Return(); }

void NativeDropPickup(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    // The script stack is settled before the entity is touched, so it is balanced even when the
    // owner has no entity.
    call.Return();
    if (GameEntity* entity = NativeOwnerEntity(owner)) entity->DropWeapon(1);
}

const NativeVariant kNativeVariants[] = {
    {"SetBombSiteInProximity", NativeGameModeStub},
    {"CreateBomb", NativeGameModeStub},
    {"DeclareBombSite", NativeGameModeStub},
    {"DeclareBombPlanted", NativeGameModeStub},
    {"DeclareCaptureFlagBase", NativeGameModeStub},
    {"CreateFlag", NativeGameModeStub},
    {"SetCaptureFlagBaseInProximity", NativeGameModeStub},
    {"FlagRenderTimeOut", NativeGameModeStub},
    {"SDObjectivesComplete", NativeGameModeStub},
    {"GetGameType", NativeGetGameType},
    {"DropPickup", NativeDropPickup},
};
const int kNativeVariantCount = static_cast<int>(sizeof kNativeVariants / sizeof kNativeVariants[0]);

}  // namespace SinglePlayer
