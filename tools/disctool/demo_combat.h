#pragma once
// The demo level's fight: a soldier of the other side that its trigger's
// script brings in where the pad script turns the player, whose gun drops
// as it dies, and a sentry beyond it that the player's grenade alerts; the
// pickup the player's own rifle drops as when a third weapon is taken; and
// the player's grenade, a thrown weapon whose clip lets it go.

#include "animwriter/anim_bank_writer.h"
#include "cmdstream/command_stream_writer.h"

#include <cstdint>
#include <string>

// Where the two soldiers stand on the floor: the target where the pad
// script's turn leaves the player's view, the sentry beyond it, off the
// step and the ramp.
constexpr float kDemoTargetAt[3] = {340.0f, 0.0f, 320.0f};
constexpr float kDemoSentryAt[3] = {180.0f, 0.0f, 330.0f};
constexpr const char* kDemoTargetName = "Target";
constexpr const char* kDemoSentryName = "Sentry";
constexpr std::int32_t kDemoTargetHitPoints = 60;
// What the target's gun drops as: pickup 4 (weapon 11), with its rounds.
constexpr std::uint32_t kDemoTargetDropType = 4;
constexpr std::uint32_t kDemoTargetDropRounds = 20;
// Seconds into the level the soldiers come.
constexpr float kDemoCombatDelay = 3.0f;
// The pickup of the player's rifle (weapon 2).
constexpr int kDemoPlayerRiflePickupType = 7;
// The player's grenade (weapon 19): its clip winds up and lets go at this
// tick (of 120 a second), and ends.
constexpr int kDemoPlayerGrenade = 19;
// Its weapon asset: a view model with the level, no weapon bank.
constexpr const char* kDemoPlayerGrenadeAssetKey = "Demo+Weapons+PlayerGrenade";
constexpr const char* kDemoGrenadeThrowClip = "DEMO_GRENADE_THROW";
constexpr float kDemoGrenadeThrowSeconds = 0.5f;
constexpr int kDemoGrenadeReleaseTick = 30;

// The level script image's native and message lines the fight's scripts
// call, after the pickups' (native 23, messages 15 and 16).
std::string DemoCombatImageLines();
// The scripts, the pickup asset and the grenade's asset and clip name, into
// the database command stream.
void AddDemoCombatRecords(CommandStreamWriter& w);
// The two soldier triggers, the pickup selector and the grenade's
// definition (instance ids 0xA3 to 0xA6).
void AddDemoCombatObjects(CommandStreamWriter& w);
// The player's grenade definition, before the player trigger: the trigger
// asks for the weapon assets of the definitions already there.
void AddDemoGrenadeObject(CommandStreamWriter& w);
// The grenade's throw clip, added to the demo's animation bank.
void AddDemoGrenadeClips(animwriter::Bank& bank);
