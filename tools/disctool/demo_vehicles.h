#pragma once
// The demo level's vehicles: a small truck (its model, its vehicle
// definition and a vehicle trigger whose script makes it as the level
// starts) standing by the back wall where the second section meets the
// third.

#include "cmdstream/command_stream_writer.h"
#include "disctool/demo_mounted.h"

#include <string>

constexpr float kDemoTruckAt[3] = {800.0f, 0.0f, 340.0f};
constexpr const char* kDemoTruckKey = "Demo+Vehicles+Truck";
constexpr const char* kDemoTruckName = "Truck";

std::string DemoVehicleImageLines();
// The truck's definition with its model, and the trigger's script.
void AddDemoVehicleRecords(CommandStreamWriter& w);
// The truck's trigger (instance id 0x140).
void AddDemoVehicleObjects(CommandStreamWriter& w);
