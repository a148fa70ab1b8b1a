/*
 * Both go natives share one path that resolves the owner to a puppet and hands its new flags to
 * the hook.
 */
#include "script/natives/services/gimp_native_services.h"

#include "script/natives/services/native_owner.h"
#include "world/entity/game_entity.h"

namespace {

// A hook table the game installs once at start-up.
GimpNativeServices g_services;

constexpr int kSplineGo = 0x2;
constexpr int kPointGo = 0x4;

// The hook replaces both flags, so a call also drops the other one: with kSplineGo, go 1 passes
// 0x2 and clears 0x4, while go 0 passes 0 and clears both.
void SetGo(ObjectHandle owner, const ScriptNativeRecord* record, int flag) {
    NativeCall call(record);
    const int go = call.Int(0);
    call.Return();
    GameEntity* e = NativeOwnerEntity(owner);
    GimpEntity* gimp = e ? e->AsGimpEntity() : nullptr;
    if (gimp && g_services.setGoFlags) g_services.setGoFlags(gimp, go ? flag : 0);
}

}  // namespace

void SetGimpNativeServices(const GimpNativeServices& services) { g_services = services; }
const GimpNativeServices& GetGimpNativeServices() { return g_services; }

void NativeSetSplineGoodToGo(ObjectHandle owner, const ScriptNativeRecord* record) { SetGo(owner, record, kSplineGo); }

void NativeSetPointGoodToGo(ObjectHandle owner, const ScriptNativeRecord* record) { SetGo(owner, record, kPointGo); }
