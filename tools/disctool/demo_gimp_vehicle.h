#pragma once
// The demo level's armed puppet tank: made as the level starts far out
// past the level's far side, where it drives back and forth between two
// go-to points ("IHaveArrived" turns it round) and, for a few seconds late
// in the pad run, aims its turret at the player and fires. At that range
// its few rounds do the player no lasting harm. A pool-sizes object gives
// the level its records of 1920 and 2464 bytes (puppets and puppet
// vehicles), the other pools keeping their default counts.

#include "cmdstream/command_stream_writer.h"

#include <string>

// Where it is made, and the two points it drives between.
constexpr float kDemoGimpVehicleAt[3] = {600.0f, 0.0f, 1800.0f};
constexpr float kDemoGimpVehicleGotoA[3] = {300.0f, 0.0f, 1800.0f};
constexpr float kDemoGimpVehicleGotoB[3] = {900.0f, 0.0f, 1800.0f};
constexpr float kDemoGimpVehicleSpeed = 4.0f;
constexpr float kDemoGimpVehicleTurn = 2.0f;
// Seconds into the level: it starts to drive, and fires between the two
// later ones.
constexpr float kDemoGimpVehicleGo = 1.0f;
constexpr float kDemoGimpVehicleFireOn = 24.0f;
constexpr float kDemoGimpVehicleFireOff = 27.0f;
// The natives and messages of its script, after the puppet's (native 67,
// message 63).
constexpr int kDemoSetupGotoPointNative = 68;
constexpr int kDemoSetGimpVehicleMoveStateNative = 69;
constexpr int kDemoSetGimpVehicleFireStateNative = 70;
constexpr int kDemoSetGimpVehicleMoveSpeedNative = 71;
constexpr int kDemoSetGimpVehicleRotSpeedNative = 72;
constexpr int kDemoGimpVehicleGoMessage = 64;
constexpr int kDemoGimpVehicleFireOnMessage = 65;
constexpr int kDemoGimpVehicleFireOffMessage = 66;

std::string DemoGimpVehicleImageLines();
// The puppet tank's script.
void AddDemoGimpVehicleRecords(CommandStreamWriter& w);
// The puppet tank's trigger (0x1E9); its record comes from the pool sizes
// the puppet's demo sets.
void AddDemoGimpVehicleObjects(CommandStreamWriter& w);
