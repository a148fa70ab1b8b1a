#pragma once
// The demo level's weapons, for the demos that fire them: an NPC rifle
// (definition 0) and an NPC grenade (definition 5) with their weapon data
// and models, a player rifle (weapon type 2), and the tracer mesh the
// projectiles draw (particle meshes game data).

#include "cmdstream/command_stream_writer.h"

constexpr int kDemoNPCRifle = 0;
constexpr int kDemoNPCGrenade = 5;
constexpr int kDemoPlayerRifle = 2;
constexpr const char* kDemoNPCRifleDataKey = "Demo+Weapons+Rifle+Data";
constexpr const char* kDemoNPCGrenadeDataKey = "Demo+Weapons+Grenade+Data";
constexpr const char* kDemoPlayerRifleKey = "Demo+Weapons+PlayerRifle";

// The definition objects, into the level's command stream.
void AddDemoWeaponObjects(CommandStreamWriter& w);
// The weapon data records with their models, and the tracer mesh, into the
// database command stream.
void AddDemoWeaponRecords(CommandStreamWriter& w);
