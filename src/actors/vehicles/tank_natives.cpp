/*
 * Lets a script command the tank it runs on, read the seated player's view, and ask about a
 * threatening tank. Arguments are read from the call record by position, the call is answered
 * through Return or ReturnInt, and the owner handle is turned into an entity whose class is
 * checked before use. An owner of the wrong class makes a command do nothing and a query answer 0.
 * Nothing is kept here between calls: tracking, hatch and zone state live in the tank.
 */
#include "actors/vehicles/tank_natives.h"

#include "actors/puppets/gimp_vehicle_entity.h"
#include "actors/player/player_entity.h"
#include "actors/soldiers/soldier_entity.h"
#include "actors/vehicles/tank_entity.h"
#include "script/image/named_asset.h"
#include "script/natives/services/native_owner.h"
#include "script/natives/core/script_natives.h"
#include "world/entity/entity_handle.h"
#include "world/entity/level_globals.h"

namespace {

// 0x40000 is the tank's class bit; 0x80 is in both side words that VehicleEntity::SideWordOf gives
// (129 and 130).
constexpr std::uint32_t kVehicleKinds = 0x40080;

TankEntity* OwnerTank(ObjectHandle owner) {
    GameEntity* e = NativeOwnerEntity(owner);
    return e ? e->AsTankEntity() : nullptr;
}

}  // namespace

void TankNativeVehicleEnableTurretTrack(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID name = call.God(0);
    call.Return();
    if (TankEntity* tank = OwnerTank(owner)) tank->EnableTurretTrack(NamedAsset(name));
}

void TankNativeVehicleDisableTurretTrack(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall(record).Return();
    if (TankEntity* tank = OwnerTank(owner)) tank->DisableTurretTrack();
}

void TankNativeVehicleGetHatchState(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int hatch = call.Int(0);
    TankEntity* tank = OwnerTank(owner);
    call.ReturnInt(tank ? tank->GetHatchState(hatch) : 0);
}

void TankNativeVehicleSetHatchState(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int hatch = call.Int(0);
    const int angle = call.Int(1);
    const int axis = call.Int(2);
    const float target = call.Float(3);
    const int open = call.Int(4);
    call.Return();
    // The script passes the target before the open flag, while SetHatchState takes them the other
    // way round; the angle arrives as whole degrees.
    if (TankEntity* tank = OwnerTank(owner)) tank->SetHatchState(hatch, static_cast<float>(angle), axis, open, target);
}

void TankNativeVehicleGetPlayerPosture(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* local = LevelGlobalGet(0);
    PlayerEntity* player = local ? local->AsPlayerEntity() : nullptr;
    GameEntity* vehicle = player && player->m_state == PlayerEntity::eInVehicle ? player->GetVehicle() : nullptr;
    // 0 means the gun sight view as well as a player who sits in no tank, so a script can't tell
    // the two apart by this value.
    call.ReturnInt(vehicle && vehicle->AsTankEntity() ? player->m_vehicleView : 0);
}

void TankNativeSetRestrictedTankTargetZone(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const float radius = call.Float(0);
    const float angle = call.Float(1);
    call.Return();
    if (TankEntity* tank = OwnerTank(owner)) tank->SetRestrictedTargetZone(radius, angle);
}

void TankNativeClearRestrictedTankTargetZone(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall(record).Return();
    if (TankEntity* tank = OwnerTank(owner)) tank->ClearRestrictedTargetZone();
}

void TankNativeFireWeaponContinuous(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int on = call.Int(0);
    call.Return();
    GameEntity* e = NativeOwnerEntity(owner);
    // The main gun fires whenever it is ready; off stops it.
    if (VehicleEntity* v = e ? e->AsVehicleEntity() : nullptr)
        v->SelectWeapon(on ? 0 : -1);
    else if (GimpVehicleEntity* g = e ? e->AsGimpVehicleEntity() : nullptr)
        g->SetFireContinuous(on);
}

void TankNativeIsThreatenedByTank(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* e = NativeOwnerEntity(owner);
    SoldierEntity* soldier = e ? e->AsSoldierEntity() : nullptr;
    GameEntity* tank = soldier ? EntityFromHandleValue(soldier->m_threateningTank) : nullptr;
    VehicleEntity* v = tank && (tank->KindWord() & kVehicleKinds) ? tank->AsVehicleEntity() : nullptr;
    // The soldier keeps a handle, so the tank is looked up afresh and its kind tested before it is
    // asked.
    call.ReturnInt(v && v->IsThreatening(soldier, nullptr, nullptr) ? 1 : 0);
}
