#include "game/gimp_vehicle_wiring.h"

#include "actors/armed_gimp_vehicle_entity.h"
#include "actors/gimp_vehicle_entity.h"
#include "actors/gimp_vehicle_natives.h"
#include "ai/ai_spline_services.h"
#include "levelobjects/gimp_vehicle_trigger.h"
#include "script/natives/gimp_vehicle_native_services.h"
#include "script/natives/native_services.h"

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

    ScriptNativeServices script = GetScriptNativeServices();
    script.gimpVehicleSetGotoPoint = [](GimpVehicleEntity* vehicle, const RwV3d* point) {
        if (vehicle && point) vehicle->SetGotoPoint(*point);
    };
    SetScriptNativeServices(script);

    AISplineServices splines = GetAISplineServices();
    splines.setGimpVehicleSpline = [](GimpVehicleEntity* vehicle, SplinePath* spline) {
        if (vehicle) vehicle->SetSplinePath(spline);
    };
    SetAISplineServices(splines);
}
