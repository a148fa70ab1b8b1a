/*
 * Gives the AI and the scripts their hold on vehicles by filling three sets of services with
 * functions that forward to VehicleEntity. Calls from the AI come in with a GameEntity, which
 * Vehicle narrows before anything is read or driven; script calls go straight to the VehicleNative
 * functions. The services are shared with the tank, boarding and drive wiring, so each installer
 * copies the current set, changes its own fields and stores it again. Turret and gun readings are
 * left to the tank wiring, though the commands that turn and tilt them are set here.
 */
#include "game/vehicle_ai_wiring.h"

#include "actors/soldiers/soldier_entity.h"
#include "actors/vehicles/vehicle_entity.h"
#include "actors/vehicles/vehicle_natives.h"
#include "ai/services/ai_actor_services.h"
#include "ai/vehicles/ai_vehicle_services.h"
#include "script/natives/services/vehicle_native_services.h"

namespace {

// Gives null for a null entity as well as for one that isn't a vehicle. The rows below rest on
// this: commands then do nothing and questions return a fixed answer.
VehicleEntity* Vehicle(GameEntity* e) { return e ? e->AsVehicleEntity() : nullptr; }

void InstallAIVehicleServices() {
    // Must start from the installed services: InstallTankAIRows puts turretYaw and gunPitch into
    // the same set, and a blank one would lose them if the tanks were installed first.
    AIVehicleServices s = GetAIVehicleServices();
    s.setThrottle = [](GameEntity* e, float throttle) {
        if (VehicleEntity* v = Vehicle(e)) v->SetThrottle(throttle);
    };
    s.setSteering = [](GameEntity* e, float steering) {
        if (VehicleEntity* v = Vehicle(e)) v->SetSteering(steering);
    };
    s.setBrake = [](GameEntity* e, int on) {
        if (VehicleEntity* v = Vehicle(e)) v->SetBrake(on);
    };
    s.signedSpeed = [](GameEntity* e) {
        VehicleEntity* v = Vehicle(e);
        // The speed is worked out from the vehicle's body, not from a stored field. An entity that
        // isn't a vehicle reads as standing still.
        return v ? VehicleEntity::GetSignedSpeed(&v->m_body) : 0.0f;
    };
    s.turnTurret = [](GameEntity* e, float rate) {
        if (VehicleEntity* v = Vehicle(e)) v->TurnTurret(rate, 1);
    };
    s.tiltGun = [](GameEntity* e, float rate) {
        if (VehicleEntity* v = Vehicle(e)) v->TiltGun(rate);
    };
    // The turret and gun are the tank's (tank_wiring).
    s.firePointMatrix = [](GameEntity* e, int weapon, RwMatrix* out) {
        VehicleEntity* v = Vehicle(e);
        // For an entity that isn't a vehicle the result is false and out is left untouched, so a
        // caller must test the result before using the matrix.
        return v && v->GetFirePointMatrix(weapon, out) != 0;
    };
    s.isAimedAtTarget = [](GameEntity* e, int weapon) {
        VehicleEntity* v = Vehicle(e);
        return v && v->IsAimedAtTarget(weapon) != 0;
    };
    // The vehicle fires at its AI's target; the aim point is the AI's own.
    s.fireWeapon = [](GameEntity* e, int weapon, const RwV3d*) {
        VehicleEntity* v = Vehicle(e);
        return v && v->FireWeapon(weapon, v->m_ai.GetTarget(), 0) != 0;
    };
    s.aiRangeNear = [](GameEntity* e) {
        VehicleEntity* v = Vehicle(e);
        // This is the near range; the far one goes to the AI through vehicleRunDownRange below.
        return v ? v->GetAIRangeNear() : 0.0f;
    };
    SetAIVehicleServices(s);
}

void InstallAIActorVehicleRows() {
    // Adds to the actor services, in which the tank wiring sets the turret rows and the drive
    // wiring sets targetableInVehicle.
    AIActorServices a = GetAIActorServices();
    a.soldierCrewPosition = [](GameEntity* e) {
        SoldierEntity* s = e ? e->AsSoldierEntity() : nullptr;
        // An entity that isn't a soldier also gives 0, so callers can't tell it from a soldier
        // whose position is 0.
        return s ? static_cast<int>(s->m_crewAttachPosition) : 0;
    };
    a.vehicleIsStationary = [](GameEntity* e) {
        VehicleEntity* v = Vehicle(e);
        // An entity that isn't a vehicle counts as not stationary, so false alone doesn't prove
        // that it can drive.
        return v && v->IsStaticGun() != 0;
    };
    // The turret index and its turn are the tank's (tank_wiring).
    a.vehicleRunDownRange = [](GameEntity* e) {
        VehicleEntity* v = Vehicle(e);
        // The run-down range is simply the vehicle's far AI range, and 0 for other entities leaves
        // no distance within it.
        return v ? v->GetAIRangeFar() : 0.0f;
    };
    a.vehicleAttackAllowed = [](GameEntity* e) {
        VehicleEntity* v = Vehicle(e);
        // Without a vehicle the answer is no, the opposite of vehicleCanTarget below.
        return v && v->m_attackAllowed != 0;
    };
    a.vehicleMountedWeapon = [](GameEntity* e) -> GameEntity* {
        VehicleEntity* v = Vehicle(e);
        return v ? v->GetMountedWeapon() : nullptr;
    };
    a.vehicleCanTarget = [](GameEntity* tank, GameEntity* target) {
        VehicleEntity* v = Vehicle(tank);
        // An asker that isn't a vehicle has no limits of its own here, so the answer is yes; only
        // a vehicle can refuse a target.
        return !v || v->CanTarget(target) != 0;
    };
    a.vehicleCoverPoint = [](GameEntity* e, const VehicleCoverRef* ref, AIVehicleCoverRecord* out) {
        VehicleEntity* v = Vehicle(e);
        // A missing vehicle, a missing ref and a point that GetCoverPoint doesn't find all end as
        // a null p and share the one failure path below.
        const VehicleCoverPoint* p = v && ref ? v->GetCoverPoint(e, ref) : nullptr;
        if (!p) return false;
        // A caller may pass a null out just to learn whether the point exists. On failure out
        // isn't written, and on success only flags and position are copied.
        if (out) {
            out->flags = p->flags;
            out->position = p->position;
        }
        return true;
    };
    SetAIActorServices(a);
}

void InstallVehicleNatives() {
    // The two player transition natives belong to the boarding wiring and are set in this same
    // table, so it is copied and extended here, not built anew.
    VehicleNativeServices natives = GetVehicleNativeServices();
    // Each field must get the function of the same name. Where two natives share a signature the
    // compiler won't notice a swap, for instance between the rider count and the incoming rider
    // count.
    natives.vehicleSetEngine = VehicleNativeVehicleSetEngine;
    natives.vehicleSetMaxThrottle = VehicleNativeVehicleSetMaxThrottle;
    natives.vehicleSetThrottle = VehicleNativeVehicleSetThrottle;
    natives.vehicleSetBrake = VehicleNativeVehicleSetBrake;
    natives.vehicleSetSteering = VehicleNativeVehicleSetSteering;
    natives.vehicleSetMaxSpeed = VehicleNativeVehicleSetMaxSpeed;
    natives.vehicleSetCruiseSpeed = VehicleNativeVehicleSetCruiseSpeed;
    natives.vehicleGetVelocity = VehicleNativeVehicleGetVelocity;
    natives.vehicleEnablePhysics = VehicleNativeVehicleEnablePhysics;
    natives.vehicleSetGimpLevel = VehicleNativeVehicleSetGimpLevel;
    natives.vehicleSecondaryTurn = VehicleNativeVehicleSecondaryTurn;
    natives.vehicleSecondaryPitch = VehicleNativeVehicleSecondaryPitch;
    natives.vehicleFireWeapon = VehicleNativeVehicleFireWeapon;
    natives.setVehicleWeaponDisabled = VehicleNativeSetVehicleWeaponDisabled;
    natives.vehicleGetDeathTask = VehicleNativeVehicleGetDeathTask;
    natives.vehicleAllowAttack = VehicleNativeVehicleAllowAttack;
    natives.vehicleAllowMove = VehicleNativeVehicleAllowMove;
    natives.vehicleInProximity = VehicleNativeVehicleInProximity;
    natives.vehicleAttachEntity = VehicleNativeVehicleAttachEntity;
    natives.vehicleAttachEntityToMountedWeapon = VehicleNativeVehicleAttachEntityToMountedWeapon;
    natives.vehicleAttachPlayerPassenger = VehicleNativeVehicleAttachPlayerPassenger;
    natives.vehicleGetAttachedEntity = VehicleNativeVehicleGetAttachedEntity;
    natives.vehicleGetPlayerPassenger = VehicleNativeVehicleGetPlayerPassenger;
    natives.vehicleMountedWeaponGetAttachedEntity = VehicleNativeVehicleMountedWeaponGetAttachedEntity;
    natives.vehicleGetMountedWeapon = VehicleNativeVehicleGetMountedWeapon;
    natives.vehicleShowMountedWeapon = VehicleNativeVehicleShowMountedWeapon;
    natives.rideVehicle = VehicleNativeRideVehicle;
    natives.stopRidingVehicle = VehicleNativeStopRidingVehicle;
    natives.attachToEntity = VehicleNativeAttachToEntity;
    natives.detachFromEntity = VehicleNativeDetachFromEntity;
    natives.setCrewAttachPosition = VehicleNativeSetCrewAttachPosition;
    natives.vehicleIncrementRiderCount = VehicleNativeVehicleIncrementRiderCount;
    natives.vehicleIncrementIncomingRiderCount = VehicleNativeVehicleIncrementIncomingRiderCount;
    natives.vehicleDecrementRiderCount = VehicleNativeVehicleDecrementRiderCount;
    natives.vehicleTriggerGetMyName = VehicleNativeVehicleTriggerGetMyName;
    natives.vehicleDecrementIncomingRiderCount = VehicleNativeVehicleDecrementIncomingRiderCount;
    natives.namedEntityExists = VehicleNativeNamedEntityExists;
    natives.vehicleGetVehicleEntityHandle = VehicleNativeVehicleGetVehicleEntityHandle;
    natives.getRidingVehicle = VehicleNativeGetRidingVehicle;
    natives.getTankHFOV = VehicleNativeGetTankHFOV;
    natives.setTankHFOV = VehicleNativeSetTankHFOV;
    natives.getPreferredAttackRange = VehicleNativeGetPreferredAttackRange;
    natives.dontWaitForNoRenderToDeleteMe = VehicleNativeDontWaitForNoRenderToDeleteMe;
    natives.redSquareHax = VehicleNativeRedSquareHax;
    natives.blockFacing = VehicleNativeBlockFacing;
    natives.attachRingMountGunToGunner = VehicleNativeAttachRingMountGunToGunner;
    natives.getWeaponType = VehicleNativeGetWeaponType;
    // The fields above were set in a local copy, so scripts reach these functions only after this
    // call.
    SetVehicleNativeServices(natives);
}

}  // namespace

void InstallVehicleAIWiring() {
    // The three installers work on different services, so their order among themselves doesn't
    // matter.
    InstallAIVehicleServices();
    InstallAIActorVehicleRows();
    InstallVehicleNatives();
}
