/*
 * Turns game-mode natives into calls on the installed hook table. Arguments are read first, then
 * Return closes the call, and the hook runs last with plain values instead of the script record.
 * Owners are resolved on the way and may come out null; these natives pass that null on, so the
 * hooks have to accept it.
 */
#include "script/natives/services/game_mode_native_services.h"

#include "script/messaging/message_trigger_services.h"
#include "script/natives/services/native_owner.h"

namespace {

// A hook table the game installs once at start-up.
GameModeNativeServices g_services;

// Slots 0 to 1999 are looked up; -1 or 2000 gives null without touching the slot table.
Trigger* TriggerArgument(std::int32_t slot) { return slot < 0 || slot > 1999 ? nullptr : TriggerOfProximitySlot(slot); }

}  // namespace

void SetGameModeNativeServices(const GameModeNativeServices& services) { g_services = services; }
const GameModeNativeServices& GetGameModeNativeServices() { return g_services; }

void NativeGetGameType(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    call.ReturnInt(g_services.gameType ? g_services.gameType() : 0);
}

void NativeSDObjectivesComplete(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    call.Return();
    if (g_services.sdObjectivesComplete) g_services.sdObjectivesComplete();
}

void NativeSetBombSiteInProximity(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    Trigger* site = TriggerArgument(call.Int(0));
    // Any non-zero value counts as near, so -1 does too.
    const bool near = call.Int(1) != 0;
    call.Return();
    // The hook is called even when the slot named no trigger; it then receives a null site.
    if (g_services.setBombSiteInProximity) g_services.setBombSiteInProximity(NativeOwnerEntity(owner), site, near);
}

void NativeSetCaptureFlagBaseInProximity(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    Trigger* base = TriggerArgument(call.Int(0));
    const bool near = call.Int(1) != 0;
    call.Return();
    if (g_services.setFlagBaseInProximity) g_services.setFlagBaseInProximity(NativeOwnerEntity(owner), base, near);
}

// Creates nothing itself: the hook moves what the owner's trigger has already spawned.
void NativeCreateBomb(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const float x = call.Float(0), y = call.Float(1), z = call.Float(2);
    call.Return();
    const RwV3d at{x, y, z};
    if (g_services.moveSpawnedEntity) g_services.moveSpawnedEntity(NativeOwnerTrigger(owner), at);
}

void NativeDeclareBombSite(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int site = call.Int(0);
    call.Return();
    if (g_services.declareBombSite) g_services.declareBombSite(site, NativeOwnerTrigger(owner));
}

void NativeDeclareBombPlanted(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int site = call.Int(0);
    const float fuse = call.Float(1);
    call.Return();
    // The owner handle goes through unresolved, unlike in the other natives here, because the hook
    // takes the bomb as a handle.
    if (g_services.declareBombPlanted) g_services.declareBombPlanted(owner, site, fuse);
}

void NativeFlagRenderTimeOut(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    call.Return();
    if (g_services.flagRenderTimeOut) g_services.flagRenderTimeOut(NativeOwnerEntity(owner));
}
