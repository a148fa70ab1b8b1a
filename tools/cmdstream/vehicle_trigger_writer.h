#pragma once
// The vehicle level objects as attribute packets: a vehicle trigger with
// the values a level usually gives, and an enter-exit volume.

#include "cmdstream/level_object_writer.h"

#include <cstdint>
#include <optional>
#include <vector>

struct VehicleTriggerDesc {
    CmdId16 instance;
    CmdGodId model;               // attribute 2: the vehicle definition
    std::int32_t vehicleClass = 0;  // 6
    std::int32_t controlMode = 0;   // 7
    std::int32_t mass = 10000;      // 8
    std::int32_t power = 7500;      // 9
    float topSpeed = 60.0f;         // 10
    std::int32_t physicsMode = 0;   // 12
    std::int32_t hitPoints = 200;   // 25
    std::int32_t armour = 500;      // 26
    std::optional<CmdGodId> scriptClass;  // 13
    std::optional<CmdGodId> namedObject;  // 0
    float seatOffset[3] = {0.0f, 100.0f, 0.0f};  // 43
    float position[3] = {};
    float yawDegrees = 0.0f;
};

LevelObjectWriter VehicleTriggerObject(const VehicleTriggerDesc& desc, const char* className = "VehicleTrigger");

struct VehicleEnterExitDesc {
    CmdId16 instance;
    CmdGodId enterTask;
    CmdGodId exitTask;
    std::vector<CmdMessageEntry> enterMessage;  // empty: open from the start
    std::vector<CmdMessageEntry> exitMessage;
    std::int32_t autoUse = 0;
    float position[3] = {};
    float radius = 200.0f;
};

LevelObjectWriter VehicleEnterExitObject(const VehicleEnterExitDesc& desc);
