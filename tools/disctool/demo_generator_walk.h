#pragma once
// The demo level's walking mortar: an arc-fire generator out past the
// first section's far left corner that takes the player for its target and
// walks its shells onto him in stages while he stands by the wall after
// leaving the mounted gun: a burst starts on a wide circle round him and
// walks in, the next on a narrower one, the next on a narrower still, and
// the last aims at him. Its shells are drop shells of no damage and no
// blast: where one strikes, the ground (or he) shows the impact and nothing
// is hurt. Its trigger's script makes the generator (prints 100), switches
// it on (101) and, once the last burst is out, off (103); it prints 102 at
// each shot and 104 if the generator stops for good.

#include "cmdstream/command_stream_writer.h"

#include <string>

// The message its script's last timer posts, after the puppet tank's
// (message 66).
constexpr int kDemoGeneratorWalkOffMessage = 74;
// Seconds into the level at which it switches on and off: on as the
// player's burst into the wall is over (its first shells land after the
// marks of that burst are counted), off after the fourth burst, the one
// aimed at him, before he sets off round the mounted gun.
constexpr float kDemoGeneratorWalkOnSeconds = 19.25f;
constexpr float kDemoGeneratorWalkOffSeconds = 22.2f;
// Where the mortar stands: its shells reach 1250 units (muzzle speed
// squared over gravity), the first section and the middle one's crate with
// a stage's widest circle round them.
constexpr float kDemoGeneratorWalkAt[3] = {-300.0f, 0.0f, 500.0f};
// The radii of its three stages, widest first.
constexpr float kDemoGeneratorWalkRadii[3] = {320.0f, 160.0f, 80.0f};

// The image's line of its message.
std::string DemoGeneratorWalkImageLines();
// The trigger's script class.
void AddDemoGeneratorWalkRecords(CommandStreamWriter& w);
// The generator trigger (instance id 0x139).
void AddDemoGeneratorWalkObjects(CommandStreamWriter& w);
