#pragma once
// The demo level's soldier on a mounted gun: out past the far wall, where
// nothing in the level sees it, a twin gun (kind 4) stands at a path node
// of its own, with a crewless truck of the other side in front of it. A
// soldier of the player's side comes in, takes the gun's node as his cover
// point, snaps to it and so mans the gun, and takes the truck for his
// target: the gun's barrels turn onto it and, each time the gun tells him
// it is on target, he holds the trigger for a burst. His bullets wear the
// truck down (the vehicle's own log lines show each hit) where the
// level's collision reaches it; once it is a wreck he leaves the gun. The
// gun fires away from the level, and the gunner's side is the player's, so
// that no shot of his ever comes near the player.
// Prints: 150 as the gun is made, 151 as the gunner appears, 152 with
// SnapToCover's answer, 153 as someone takes the gun and 154 as he leaves
// it, 155 as a burst starts and 156 as it ends, 157 when the gun runs dry,
// 158 as the truck shows its wreck and 159 as the gunner gives up the gun.

#include "animwriter/anim_bank_writer.h"
#include "cmdstream/command_stream_writer.h"

#include <cstdint>
#include <string>

// The gun faces away from the level (+z); the truck stands off to its
// right, so that the barrels have to turn onto it.
constexpr float kDemoGunnerGunAt[3] = {1150.0f, 0.0f, 750.0f};
constexpr float kDemoGunnerGunYaw = 0.0f;
constexpr float kDemoGunTargetAt[3] = {1000.0f, 0.0f, 1200.0f};
// The path node the gun claims (within its reach of 500, and far from the
// level's other gun and cover points), named for the gunner's script.
constexpr float kDemoGunnerNodeAt[3] = {1150.0f, 0.0f, 690.0f};
constexpr const char* kDemoGunnerNodeKey = "MP_1+PathNodes+GunnerPost";
constexpr const char* kDemoTwinKindKey = "Demo+Mounted+TwinKind";
constexpr const char* kDemoTwinModelKey = "Demo+Mounted+TwinGun";
constexpr const char* kDemoGunTargetName = "GunTarget";
// Seconds into the level the gunner comes (the gun is made as it starts).
constexpr float kDemoGunnerDelay = 3.0f;
// A burst, and the pause after it.
constexpr float kDemoGunnerBurst = 1.0f;
constexpr float kDemoGunnerPause = 2.0f;
// The truck's armour and hit points, and what each of the gun's bullets
// takes.
constexpr int kDemoGunTargetArmour = 200;
constexpr int kDemoGunTargetHitPoints = 400;
constexpr int kDemoGunnerDamage = 20;

// The natives and messages of the gunner's scripts, after the puppet
// tank's (native 72, message 66).
constexpr int kDemoSetCoverPointNative = 73;
constexpr int kDemoSnapToCoverNative = 74;
constexpr int kDemoAllowFiringNative = 75;
constexpr int kDemoSetGravityNative = 76;
constexpr int kDemoDetachFromMountedWeaponNative = 77;
constexpr int kDemoOKToFireMessage = 67;
constexpr int kDemoStopFiringMessage = 68;
constexpr int kDemoOutOfAmmoMessage = 69;
constexpr int kDemoGunnerDueMessage = 70;
constexpr int kDemoGunnerBurstEndMessage = 71;
constexpr int kDemoGunnerPauseEndMessage = 72;
constexpr int kDemoGunnerWatchMessage = 73;

std::string DemoGunnerImageLines();
// The twin gun's three clips, into the bank the level loads.
void AddDemoTwinGunClips(animwriter::Bank& bank);
// The twin gun's kind asset with its model, the truck's definition with
// its model, the names and the scripts.
void AddDemoGunnerRecords(CommandStreamWriter& w);
// The twin gun's behaviour and trigger (instance ids 0x152, 0x153), the
// gunner's trigger (0x154) and the truck's (0x155).
void AddDemoGunnerObjects(CommandStreamWriter& w);
