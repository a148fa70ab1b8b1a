#pragma once
// The demo level's AI tank and its target: out past the far wall, well
// away from everything the player walks by, the tank's trigger and a
// crewless truck's trigger make both vehicles as the level starts. Ten
// seconds in, the tank's own script names the truck its AI's target and
// puts its AI in the hold-and-fire mode: the turret turns onto the truck,
// the gun tilts to it and the main gun fires a shell each reload. The
// truck's armour goes first, then its hit points (the vehicle's own log
// lines show both); with none left its script shows its "destroyed" part,
// and the tank's script lets its AI rest. The tank only fires into a zone
// round the truck, which points away from the level, and its shells make
// no blast (the level gives the main gun's shell definition no radius).
// Prints: 95 as the tank takes the truck for its target, 96 as the truck
// shows its wreck, 97 as the tank ceases fire.

#include "cmdstream/command_stream_writer.h"

#include <cstdint>
#include <string>

// The tank faces +x; the truck stands 45 degrees to its left, so that the
// turret has to turn onto it.
constexpr float kDemoAITankAt[3] = {1800.0f, 0.0f, 2400.0f};
constexpr float kDemoAITankYaw = 90.0f;
constexpr float kDemoTankTargetAt[3] = {2300.0f, 0.0f, 2900.0f};
constexpr std::uint32_t kDemoTankTargetTriggerId = 0x191;
constexpr const char* kDemoTankTargetKey = "Demo+Vehicles+TargetTruck";
constexpr const char* kDemoTankTargetName = "TargetTruck";
constexpr const char* kDemoTankTargetNameKey = "Demo+Names+TargetTruck";
// Seconds into the level at which the tank takes aim.
constexpr float kDemoTankDue = 10.0f;
// The truck's armour and hit points, and what one shell takes.
constexpr int kDemoTankTargetArmour = 100;
constexpr int kDemoTankTargetHitPoints = 200;
constexpr int kDemoTankShellDamage = 80;
// The zone the tank may fire into: round the truck, 1000 units out along
// the hull, 120 degrees wide.
constexpr float kDemoTankZoneRadius = 1000.0f;
constexpr float kDemoTankZoneDegrees = 120.0f;
// The hold-and-fire mode of the AI, and no mode.
constexpr int kDemoTankHoldAndFireMode = 27;
constexpr int kDemoTankNoMode = 0;

// The natives and messages of the tank's scripts, after the pulse zones'
// (native 63, message 60).
constexpr int kDemoGetEntityFromNameNative = 64;
constexpr int kDemoSwitchToDestroyedClumpNative = 65;
constexpr int kDemoSetRestrictedTankTargetZoneNative = 66;
constexpr int kDemoTankAimMessage = 61;
constexpr int kDemoTankWatchMessage = 62;

std::string DemoTankImageLines();
// The truck's definition with its model, its name and the two classes.
void AddDemoTankRecords(CommandStreamWriter& w);
// The tank's trigger (instance id 0x190) and the truck's (0x191).
void AddDemoTankObjects(CommandStreamWriter& w);
