#pragma once
// The demo level's pulse zones, both held off by their trigger's script
// until the pad run's earlier part is over and then switched on: a barrage
// zone, a box reaching from the near section's left end far out past the
// level, whose shells (warning, then three seconds later the strike) fall
// in its inner half, out past the level where their 1000-unit blast
// reaches nobody; and a damage zone by the mounted gun, whose dust shows as
// it starts and which takes a little health from the player each second
// for three pulses. Their script prints 80 as it switches its zone on.

#include "cmdstream/command_stream_writer.h"

#include <string>

// The barrage box: centre and half sizes. The player is inside while he
// stands left of x = 500; the strikes fall left of x = -1000.
constexpr float kDemoBarrageAt[3] = {-2500.0f, 0.0f, 200.0f};
constexpr float kDemoBarrageHalf[3] = {3000.0f, 1000.0f, 3000.0f};
constexpr float kDemoBarrageInterval = 2.0f;
// The damage zone: a sphere where the player stands at the mounted gun and
// after it.
constexpr float kDemoDamageZoneAt[3] = {150.0f, 0.0f, 330.0f};
constexpr float kDemoDamageZoneRadius = 150.0f;
constexpr int kDemoDamageZoneDamage = 5;
// Seconds into the level at which the zones are switched on.
constexpr float kDemoPulseZonesOn = 21.0f;
// The natives and messages of the zones' script, after the world
// objects' (native 61, message 58).
constexpr int kDemoGetMyTriggerPointerNative = 62;
constexpr int kDemoPZManipulateNative = 63;
constexpr int kDemoPulseZonesOffMessage = 59;
constexpr int kDemoPulseZonesOnMessage = 60;

std::string DemoPulseZoneImageLines();
// The zones' script and the damage zone's effect value.
void AddDemoPulseZoneRecords(CommandStreamWriter& w);
// The two zone triggers (instance ids 0x150 and 0x151).
void AddDemoPulseZoneObjects(CommandStreamWriter& w);
