#include "actors/vehicle_transition_natives.h"

#include "actors/player_entity.h"
#include "actors/vehicle_entity.h"
#include "platform/rw/rw_frame.h"
#include "script/natives/native_owner.h"
#include "world/entity/level_globals.h"

namespace VehicleTransitionNatives {

namespace {

PlayerEntity* LocalPlayer() {
    GameEntity* e = LevelGlobalGet(0);
    return e ? e->AsPlayerEntity() : nullptr;
}

// The point in the owner vehicle's frame, in the world; false without a
// vehicle owner that has a frame.
bool FromVehicle(ObjectHandle owner, RwV3d* point) {
    GameEntity* e = NativeOwnerEntity(owner);
    VehicleEntity* v = e ? e->AsVehicleEntity() : nullptr;
    RwFrame* frame = v ? v->GetRootFrame() : nullptr;
    if (!frame) return false;
    const RwV3d local = *point;
    RwV3dTransformPoint(point, &local, RwFrameGetLTM(frame));
    return true;
}

}  // namespace

void PlayerEnterVehicleTransition(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    RwV3d p{call.Float(0), call.Float(1), call.Float(2)};
    call.Return();
    PlayerEntity* player = LocalPlayer();
    if (!player || !FromVehicle(owner, &p)) return;
    // The walk ends on arrival (or gives up): the time the script gives is
    // its own to wait.
    player->StartScriptedWalk(p);
}

void PlayerExitVehicleTransition(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    RwV3d p{call.Float(0), call.Float(1), call.Float(2)};
    const bool local = call.Int(3) != 0;
    call.Return();
    PlayerEntity* player = LocalPlayer();
    if (!player || (local && !FromVehicle(owner, &p))) return;
    player->StartScriptedWalk(p);
    player->SetWeaponEnabled(0, 1);
}

}  // namespace VehicleTransitionNatives
