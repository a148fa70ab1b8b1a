#pragma once
// The demo level's vehicles: a small truck (its model, its vehicle
// definition and a vehicle trigger whose script makes it as the level
// starts) standing by the near edge where the second section meets the
// third; the pad run boards and drives it (demo_vehicle_board.h).

#include "cmdstream/command_stream_writer.h"
#include "disctool/demo_mounted.h"

#include <cstdint>
#include <string>

// By the near edge where the second section meets the third, facing along
// it (+x), clear of the boxes, the walls and the cover fight's sight lines.
constexpr float kDemoTruckAt[3] = {850.0f, 0.0f, 45.0f};
constexpr float kDemoTruckYaw = 90.0f;
constexpr float kDemoTruckScale = 0.3f;
constexpr const char* kDemoTruckKey = "Demo+Vehicles+Truck";
constexpr const char* kDemoTruckName = "Truck";
// A tank's definition and model, loaded with the level; the AI tank's
// trigger (demo_tank.h) makes it.
constexpr const char* kDemoTankKey = "Demo+Vehicles+Tank";
constexpr const char* kDemoTankName = "Tank";
constexpr std::uint32_t kDemoTankTriggerId = 0x190;

std::string DemoVehicleImageLines();
// The truck's and the tank's definitions with their models, and the
// truck trigger's script.
void AddDemoVehicleRecords(CommandStreamWriter& w);
// The truck's trigger (instance id 0x140).
void AddDemoVehicleObjects(CommandStreamWriter& w);
// The same truck standing elsewhere, turned to yaw degrees.
void AddDemoVehicleObjectsAt(CommandStreamWriter& w, const float at[3], float yaw);
