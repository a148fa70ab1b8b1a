#pragma once
// The demo level's player: a player trigger on the middle section's crate
// with a rifle loadout, a small body, a low safe fall height (so that the
// drop off the crate hurts), a jump that stays below it and a hop along a
// spline path as the game starts; and the pad script that walks it off the
// crate, crouches, goes prone, stands up and jumps.

#include "cmdstream/command_stream_writer.h"

#include <cstdint>
#include <string>
#include <vector>

// Where the player starts: the eye above the crate's middle.
constexpr float kDemoPlayerStart[3] = {530.0f, 60.0f + 100.0f, 130.0f};
constexpr float kDemoPlayerEye = 100.0f;
constexpr int kDemoPlayerRifleType = 2;
constexpr float kDemoSafeFall = 30.0f;
constexpr float kDemoLethalFall = 300.0f;
// The start's ride: from where the player stands, a hop up and down to
// this end on the crate (frame positions, at the eye).
constexpr float kDemoRideEnd[3] = {530.0f, 160.0f, 140.0f};
constexpr const char* kDemoRideName = "Demo+Splines+PlayerRide";

// Frames of the pad script's steps, after its start frame (scripts/play
// starts it at frame 100 of the level: after the front end's demo page, at
// kDemoPadStart + kDemoPageFrames of the script).
constexpr std::uint32_t kDemoPadStart = 100;
constexpr std::uint32_t kDemoPadWalkFrom = 40;
constexpr std::uint32_t kDemoPadWalkTo = 70;
constexpr std::uint32_t kDemoPadCrouch = 100;
constexpr std::uint32_t kDemoPadProne = 110;
constexpr std::uint32_t kDemoPadRise = 130;
constexpr std::uint32_t kDemoPadStand = 140;
constexpr std::uint32_t kDemoPadZoom = 150;
constexpr std::uint32_t kDemoPadZoomEnd = 160;
constexpr std::uint32_t kDemoPadJump = 170;
// Then it turns right toward the soldiers, fires a burst at the fight's
// soldier and reloads; turns a little more, walks up to the fallen
// soldier's gun and takes it, turns on along the wall, takes out a grenade
// and throws it toward the sentry.
constexpr std::uint32_t kDemoPadTurn = 220;
constexpr std::uint32_t kDemoPadTurnEnd = 290;
constexpr std::uint32_t kDemoPadFire = 300;
constexpr std::uint32_t kDemoPadFireEnd = 340;
constexpr std::uint32_t kDemoPadReload = 360;
constexpr std::uint32_t kDemoPadTurnOn = 365;
constexpr std::uint32_t kDemoPadTurnOnEnd = 377;
constexpr std::uint32_t kDemoPadWalkOn = 380;
constexpr std::uint32_t kDemoPadWalkOnEnd = 525;
constexpr std::uint32_t kDemoPadTake = 530;
constexpr std::uint32_t kDemoPadTurnBack = 535;
constexpr std::uint32_t kDemoPadTurnBackEnd = 605;
constexpr std::uint32_t kDemoPadGrenade = 560;
constexpr std::uint32_t kDemoPadThrow = 610;
constexpr std::uint32_t kDemoPadThrowEnd = 630;
// Then, once the grenade has gone off, it walks on along the wall to the
// mounted gun, takes it, turns it to the right, fires a burst and leaves it.
constexpr std::uint32_t kDemoPadGunWalk = 775;
constexpr std::uint32_t kDemoPadGunWalkEnd = 825;
constexpr std::uint32_t kDemoPadGunTake = 830;
constexpr std::uint32_t kDemoPadGunTurn = 840;
constexpr std::uint32_t kDemoPadGunTurnEnd = 865;
constexpr std::uint32_t kDemoPadGunFire = 875;
constexpr std::uint32_t kDemoPadGunFireEnd = 905;
constexpr std::uint32_t kDemoPadGunLeave = 915;
// Last, off the gun: with the soldier's gun in its hands again, turn left
// toward the wall and fire a short burst into it (its marks are the decals
// the log counts).
constexpr std::uint32_t kDemoPadWallTurn = 930;
constexpr std::uint32_t kDemoPadWallTurnEnd = 1040;
constexpr std::uint32_t kDemoPadWallFire = 1050;
constexpr std::uint32_t kDemoPadWallFireEnd = 1080;
// Then it turns round toward the truck, walks into its enter-exit volume
// and gets in; it drives the truck forward out of the volume, backs it
// into the volume again and gets out.
constexpr std::uint32_t kDemoPadTruckTurn = 1100;
constexpr std::uint32_t kDemoPadTruckTurnEnd = 1249;
constexpr std::uint32_t kDemoPadTruckWalk = 1275;  // round the mounted gun, over a box
constexpr std::uint32_t kDemoPadTruckWalkEnd = 1480;
constexpr std::uint32_t kDemoPadTruckTurnOn = 1485;
constexpr std::uint32_t kDemoPadTruckTurnOnEnd = 1553;
constexpr std::uint32_t kDemoPadTruckWalkOn = 1560;  // along the near edge up to the truck's tail
constexpr std::uint32_t kDemoPadTruckWalkOnEnd = 1760;
constexpr std::uint32_t kDemoPadTruckBoard = 1770;
constexpr std::uint32_t kDemoPadTruckForward = 1800;
constexpr std::uint32_t kDemoPadTruckForwardEnd = 1815;
constexpr std::uint32_t kDemoPadTruckBack = 1835;
constexpr std::uint32_t kDemoPadTruckBackEnd = 1850;
constexpr std::uint32_t kDemoPadTruckLeave = 1900;

// The records the player trigger asks for, into the database command stream.
void AddDemoPlayerRecords(CommandStreamWriter& w);
// The player trigger and the spline path of its ride, into the level's
// command stream.
void AddDemoPlayerObjects(CommandStreamWriter& w);
// A player trigger of the demo's build standing at a place of its own
// (the eye's), with a loadout of its own (attribute 5's words) and no ride.
void AddDemoPlayerTriggerAt(CommandStreamWriter& w, const float (&at)[3], const std::vector<std::int32_t>& loadout);
// The level's part of the pad script.
std::string DemoPadScript(std::uint32_t start = kDemoPadStart);
// Writes the whole demo script, the front end's demo page first and then the
// level's steps, to the file; false with a message on standard error.
bool WriteDemoPadScript(const std::string& path);
