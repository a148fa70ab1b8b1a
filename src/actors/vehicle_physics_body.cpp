/*
 * Hands out one shared read-only tuning object, built on first use.
 */
#include "actors/vehicle_physics_body.h"

const VehiclePhysicsTuning& VehicleTuning() {
    static const VehiclePhysicsTuning tuning;
    return tuning;
}
