/*
 * Lets vehicle triggers create vehicles and lets triggers ask for a vehicle's driver.
 */
#include "game/vehicle_wiring.h"

#include "actors/vehicles/vehicle_entity.h"
#include "levelobjects/trigger/trigger_services.h"
#include "levelobjects/spawning/vehicle_trigger.h"
#include "world/entity/entity_handle.h"

void InstallVehicleWiring() {
    // The tank wiring sets createTank in these same services, so they are copied and kept.
    VehicleTriggerServices vehicles = GetVehicleTriggerServices();
    vehicles.createVehicle = [](VehicleTrigger* t) -> GameEntity* { return VehicleEntity::Create(t); };
    SetVehicleTriggerServices(vehicles);

    TriggerServices triggers = GetTriggerServices();
    triggers.vehicleDriver = [](GameEntity* e) -> GameEntity* {
        VehicleEntity* vehicle = e ? e->AsVehicleEntity() : nullptr;
        // The vehicle stores its driver as a handle value, which is resolved anew at each
        // question.
        return vehicle ? EntityFromHandleValue(vehicle->m_driver) : nullptr;
    };
    SetTriggerServices(triggers);
}
