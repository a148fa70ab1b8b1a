#pragma once
// The demo's boarding: an enter-exit volume beside the truck, the tasks it
// hands out (empty: the class below does the work), and one script class
// that the player and the truck both run. As the player walks into the
// volume the class tells the player it may board; the player's action posts
// "EntityToAttach", and the truck seats the player, starts its engine and
// lets its body move. Driven out of the volume and back in, the action posts
// it again with no entity, and the truck lets the player out.

#include "cmdstream/command_stream_writer.h"

#include <string>

// Natives and messages of the boarding, after the highest in use.
constexpr int kDemoVehicleInProximityNative = 57;
constexpr int kDemoVehicleAttachEntityNative = 58;
constexpr int kDemoVehicleSetEngineNative = 59;
constexpr int kDemoVehicleEnablePhysicsNative = 60;
constexpr int kDemoVehicleNearMessage = 54;
constexpr int kDemoVehicleFarMessage = 55;
constexpr int kDemoEntityToAttachMessage = 56;

// The volume: beside the truck's tail, where the pad walks the player; the
// seat is just inside it, out of it once the truck has driven a little way.
constexpr float kDemoBoardAt[3] = {790.0f, 150.0f, 130.0f};
constexpr float kDemoBoardRadius = 135.0f;
// The class both run, by its database key.
constexpr const char* kDemoBoardClassKey = "Scripts+ClassList+PlayerClass+Filename";

std::string DemoVehicleBoardImageLines();
// The class (as the player's class, which the truck names too) and the two
// task records.
// With matchSites the player's class also hears the match's bomb sites and
// flag bases.
void AddDemoVehicleBoardRecords(CommandStreamWriter& w, bool matchSites = false);
// The enter-exit volume (instance id 0x1B0).
void AddDemoVehicleBoardObjects(CommandStreamWriter& w);
