/*
 * Links the flak vehicles to the trigger layer that spawns them and the script natives that crew
 * them. The vehicle table is read, given its flak entry and stored back, which keeps the other
 * creators; the native table is built afresh and replaces the one installed before.
 */
#include "game/flak_wiring.h"

#include "actors/vehicles/flak_vehicle_entity.h"
#include "actors/vehicles/flak_vehicle_natives.h"
#include "levelobjects/spawning/vehicle_trigger.h"
#include "script/natives/services/flak_native_services.h"

void InstallFlakWiring() {
    VehicleTriggerServices vehicles = GetVehicleTriggerServices();
    vehicles.createFlak = [](FlakTrigger* t) -> GameEntity* { return FlakVehicleEntity::Create(t); };
    SetVehicleTriggerServices(vehicles);

    FlakNativeServices natives;
    natives.setCrewMember = FlakNativeSetCrewMember;
    natives.getCrewMember = FlakNativeGetCrewMember;
    natives.setCrewMemberStatus = FlakNativeSetCrewMemberStatus;
    natives.clearCrewMember = FlakNativeClearCrewMember;
    SetFlakNativeServices(natives);
}
