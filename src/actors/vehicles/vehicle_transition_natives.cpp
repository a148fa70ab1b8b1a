#include "actors/vehicles/vehicle_transition_natives.h"

#include "actors/player/player_entity.h"
#include "actors/vehicles/vehicle_entity.h"
#include "platform/rw/rw_frame.h"
#include "script/natives/services/native_owner.h"
#include "world/entity/level_globals.h"

namespace VehicleTransitionNatives {

namespace {

constexpr float kFramesPerSecond = 60.0f;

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
    const float seconds = call.Float(3);
    call.Return();
    PlayerEntity* player = LocalPlayer();
    if (!player || !FromVehicle(owner, &p)) return;
    PlayerEntity::VehicleTransition& t = player->m_vehicleTransition;
    t.target = p;
    t.entering = 1;
    t.spare[0] = t.spare[1] = 0;
    t.scale = 1.0f;
    // Kept for the script's wait: the walk itself ends on arrival (or
    // gives up).
    t.duration = seconds * kFramesPerSecond;
    t.elapsed = 0.0f;
    const RwV3d* from = player->GetLocalPosition();
    t.start = from ? *from : RwV3d{0.0f, 0.0f, 0.0f};
    player->StartScriptedWalk(p);
}

void PlayerExitVehicleTransition(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    RwV3d p{call.Float(0), call.Float(1), call.Float(2)};
    const bool local = call.Int(3) != 0;
    call.Return();
    PlayerEntity* player = LocalPlayer();
    if (!player || (local && !FromVehicle(owner, &p))) return;
    // Leaving keeps the duration and start of the way in.
    PlayerEntity::VehicleTransition& t = player->m_vehicleTransition;
    t.target = p;
    t.spare[0] = t.spare[1] = 0;
    t.entering = 0;
    t.scale = 1.0f;
    player->StartScriptedWalk(p);
    player->SetWeaponEnabled(0, 1);
}

}  // namespace VehicleTransitionNatives
