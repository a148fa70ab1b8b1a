#pragma once
// The demo level's vehicles: a small truck (its model, its vehicle
// definition and a vehicle trigger whose script makes it as the level
// starts) standing on the floor of the third section.

#include "cmdstream/command_stream_writer.h"

#include <string>

constexpr float kDemoTruckAt[3] = {830.0f, 0.0f, 220.0f};
constexpr const char* kDemoTruckKey = "Demo+Vehicles+Truck";
constexpr const char* kDemoTruckName = "Truck";
// The native the truck trigger's script calls, after the highest in use.
constexpr int kDemoCreateMyChildNative = 35;

std::string DemoVehicleImageLines();
// The truck's definition with its model, and the trigger's script.
void AddDemoVehicleRecords(CommandStreamWriter& w);
// The truck's trigger (instance id 0x140).
void AddDemoVehicleObjects(CommandStreamWriter& w);
