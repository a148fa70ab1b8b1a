/*
 * Connects the puppet vehicles to the systems that drive them by filling tables of function
 * pointers. The trigger and vehicle native tables are built here whole, while the shared script
 * and spline tables are fetched, given one entry and stored back. After the install, triggers
 * create vehicles and scripts or AI steer them through these entries.
 */
#include "game/gimp_vehicle_wiring.h"

#include "actors/puppets/armed_gimp_vehicle_entity.h"
#include "actors/puppets/gimp_vehicle_entity.h"
#include "actors/puppets/gimp_vehicle_natives.h"
#include "ai/services/ai_spline_services.h"
#include "levelobjects/spawning/gimp_vehicle_trigger.h"
#include "script/natives/services/gimp_vehicle_native_services.h"
#include "script/natives/services/native_services.h"

namespace {

GameEntity* CreateVehicle(GimpVehicleTrigger* trigger, int armed) {
    if (armed) return ArmedGimpVehicleEntity::CreateFromTrigger(trigger);
    return GimpVehicleEntity::CreateFromTrigger(trigger);
}

}  // namespace

void InstallGimpVehicleWiring() {
    GimpVehicleTriggerServices triggers;
    triggers.createVehicle = CreateVehicle;
    SetGimpVehicleTriggerServices(triggers);

    GimpVehicleNativeServices natives;
    natives.setMoveState = GimpVehicleNativeSetMoveState;
    natives.setFireState = GimpVehicleNativeSetFireState;
    natives.setMoveSpeed = GimpVehicleNativeSetMoveSpeed;
    natives.setRotSpeed = GimpVehicleNativeSetRotSpeed;
    SetGimpVehicleNativeServices(natives);

    // Fetching the current table first keeps the entries other wirings have put in it; storing a
    // fresh one would drop them.
    ScriptNativeServices script = GetScriptNativeServices();
    script.gimpVehicleSetGotoPoint = [](GimpVehicleEntity* vehicle, const RwV3d* point) {
        if (vehicle && point) vehicle->SetGotoPoint(*point);
    };
    SetScriptNativeServices(script);

    AISplineServices splines = GetAISplineServices();
    splines.setGimpVehicleSpline = [](GimpVehicleEntity* vehicle, SplinePath* spline) {
        // A null spline is passed on to the vehicle; just the vehicle itself is checked.
        if (vehicle) vehicle->SetSplinePath(spline);
    };
    SetAISplineServices(splines);
}
