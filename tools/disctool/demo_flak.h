#pragma once
// The demo level's anti-aircraft gun: its model and definition, the name it
// binds to, a flak trigger that makes it as the level starts (out past the
// far wall, where neither its shells nor its recoil reach anyone) and a
// soldier who serves it as its gunner for a while. One script class runs
// all four: the gun's trigger makes the gun, the gun tries a shot every
// half second (it fires only while its crew stands by), the gunner's
// trigger brings him in once the floors are in, and the gunner takes the
// gunner's role and gives it up again, putting the gun out of action.
// It prints 80 as the gun is made, 81 as the gunner takes his role, 82 as
// he leaves it and 83 for every shot.

#include "cmdstream/command_stream_writer.h"

#include <string>

constexpr float kDemoFlakAt[3] = {600.0f, 0.0f, 2400.0f};
constexpr float kDemoFlakArc = 90.0f;
// The gunner stands at the middle section's near edge, off the pad run
// and away from the cover fight and the truck.
constexpr float kDemoFlakGunnerAt[3] = {720.0f, 0.0f, 30.0f};
// When the gunner comes in (after the gun's first clip is in) and how long
// he serves the gun.
constexpr float kDemoFlakGunnerDelay = 3.0f;
constexpr float kDemoFlakGunnerSeconds = 4.0f;
constexpr const char* kDemoFlakKey = "Demo+Vehicles+Flak";
constexpr const char* kDemoFlakName = "Flak";
constexpr const char* kDemoFlakNameKey = "Demo+Names+FlakGun";
constexpr const char* kDemoFlakGunnerName = "FlakGunner";

// The natives and messages its script uses, after the generators' (native
// 48, message 48).
constexpr int kDemoFlakFirstNative = 49;
constexpr int kDemoFlakFirstMessage = 49;

// The level script image's native and message lines of the flak script.
std::string DemoFlakImageLines();
// The gun's definition with its model, its name and the script.
void AddDemoFlakRecords(CommandStreamWriter& w);
// The gun's trigger (instance id 0x1A0) and the gunner's (0x1A1).
void AddDemoFlakObjects(CommandStreamWriter& w);
