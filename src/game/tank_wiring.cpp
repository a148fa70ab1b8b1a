/*
 * Plugs tanks into the services that vehicle triggers, scripts and the AI call through. Each
 * installer takes a copy of the current services, sets only the tank fields and puts the copy
 * back, so fields set by the other vehicle wiring survive whichever runs first. The AI's questions
 * arrive with a plain GameEntity, which Tank narrows, and each row has a fixed answer for an
 * entity that isn't a tank.
 */
#include "game/tank_wiring.h"

#include "actors/vehicles/tank_entity.h"
#include "actors/vehicles/tank_natives.h"
#include "ai/services/ai_actor_services.h"
#include "ai/vehicles/ai_vehicle_services.h"
#include "levelobjects/spawning/vehicle_trigger.h"
#include "script/natives/services/native_services.h"
#include "script/natives/services/tank_native_services.h"

namespace {

// Gives null both for a null entity and for one that isn't a tank, so the rows below need a single
// test.
TankEntity* Tank(GameEntity* e) { return e ? e->AsTankEntity() : nullptr; }

void InstallTankMakers() {
    VehicleTriggerServices vehicles = GetVehicleTriggerServices();
    vehicles.createTank = [](VehicleTrigger* t) -> GameEntity* { return TankEntity::Create(t); };
    SetVehicleTriggerServices(vehicles);

    // "CreateTank" makes a tank of whatever class the trigger names.
    ScriptNativeServices natives = GetScriptNativeServices();
    // A script may name any kind of trigger, hence the checked cast: a trigger that isn't a
    // VehicleTrigger reaches Create as null.
    natives.createTank = [](Trigger* t) -> GameEntity* { return TankEntity::Create(dynamic_cast<VehicleTrigger*>(t)); };
    SetScriptNativeServices(natives);
}

void InstallTankAIRows() {
    // A plain vehicle's turret and gun stay at rest.
    AIVehicleServices s = GetAIVehicleServices();
    // Read from the tank at each call, so the AI sees the present yaw and not one from install
    // time.
    s.turretYaw = [](GameEntity* e) {
        TankEntity* tank = Tank(e);
        return tank ? tank->m_turretYaw : 0.0f;
    };
    s.gunPitch = [](GameEntity* e) {
        TankEntity* tank = Tank(e);
        return tank ? tank->m_gunPitch : 0.0f;
    };
    SetAIVehicleServices(s);

    AIActorServices a = GetAIActorServices();
    a.vehicleTurretIndex = [](GameEntity* e) {
        TankEntity* tank = Tank(e);
        // The answer for other entities is -1 and not 0, because 0 could be taken for a real bone
        // index.
        return tank ? static_cast<int>(tank->m_turretBone) : -1;
    };
    a.vehicleAdjustTurretTurn = [](GameEntity* e, float input) {
        TankEntity* tank = Tank(e);
        // Here too -1 marks an entity without a tank's turret; for a tank the result of
        // AdjustTurretTurn is passed on unchanged.
        return tank ? tank->AdjustTurretTurn(input) : -1;
    };
    SetAIActorServices(a);
}

void InstallTankNatives() {
    // These natives have services of their own, apart from the vehicle natives.
    TankNativeServices n = GetTankNativeServices();
    n.vehicleEnableTurretTrack = TankNativeVehicleEnableTurretTrack;
    n.vehicleDisableTurretTrack = TankNativeVehicleDisableTurretTrack;
    n.vehicleGetHatchState = TankNativeVehicleGetHatchState;
    n.vehicleSetHatchState = TankNativeVehicleSetHatchState;
    n.vehicleGetPlayerPosture = TankNativeVehicleGetPlayerPosture;
    n.setRestrictedTankTargetZone = TankNativeSetRestrictedTankTargetZone;
    n.clearRestrictedTankTargetZone = TankNativeClearRestrictedTankTargetZone;
    n.fireWeaponContinuous = TankNativeFireWeaponContinuous;
    n.isThreatenedByTank = TankNativeIsThreatenedByTank;
    SetTankNativeServices(n);
}

}  // namespace

void InstallTankWiring() {
    InstallTankMakers();
    InstallTankAIRows();
    InstallTankNatives();
}
