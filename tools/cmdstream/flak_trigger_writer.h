#pragma once
// An anti-aircraft gun's trigger as an attribute packet: its own section
// (the arc and the crew it needs, each only when given) and the vehicle
// trigger's section with the vehicle's values and the gun's weapon.

#include "cmdstream/vehicle_trigger_writer.h"

#include <optional>

struct FlakTriggerDesc {
    VehicleTriggerDesc vehicle;
    std::optional<float> arcDegrees;       // own 0: the whole arc
    std::optional<std::int32_t> gunner;    // own 1
    std::optional<std::int32_t> loader;    // own 2
    std::optional<std::int32_t> reserve;   // own 3
    std::int32_t weaponDamage = 0;         // 27
    std::int32_t weaponRate = 0;           // 29: shots a second
    float turretTurnSpeed = 0.0f;          // 46
    // 20 and 21: how far the gun sees, calm and alert (hundreds of units).
    std::optional<float> vision;
};

LevelObjectWriter FlakTriggerObject(const FlakTriggerDesc& desc);
