/*
 * Two script natives reach the networked game through one file-wide table of function pointers,
 * copied whole by the setter.
 */
#include "script/natives/game_mode_native_services.h"

namespace {

GameModeNativeServices g_services;

}  // namespace

void SetGameModeNativeServices(const GameModeNativeServices& services) { g_services = services; }
const GameModeNativeServices& GetGameModeNativeServices() { return g_services; }

void NativeGetGameType(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    call.ReturnInt(g_services.gameType ? g_services.gameType() : 0);
}

void NativeSDObjectivesComplete(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    // The script is answered first, so its return does not depend on the hook.
    call.Return();
    if (g_services.sdObjectivesComplete) g_services.sdObjectivesComplete();
}
