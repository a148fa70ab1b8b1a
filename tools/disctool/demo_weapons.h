#pragma once
// The demo level's weapons, for the demos that fire them: an NPC rifle
// (definition 0) and an NPC grenade (definition 5) with their weapon data
// and models, a player rifle (weapon type 2) and the soldiers' rifle in the
// player's hands (type 11), and the tracer mesh the
// projectiles draw (particle meshes game data).

#include "animwriter/anim_bank_writer.h"
#include "bankwriter/model_writer.h"
#include "cmdstream/command_stream_writer.h"
#include "cmdstream/level_object_writer.h"
#include "godwriter/god_writer.h"

#include <cstdint>
#include <string>

constexpr int kDemoNPCRifle = 0;
constexpr int kDemoNPCGrenade = 5;
constexpr int kDemoPlayerRifle = 2;
// The soldiers' rifle as the player carries it once taken from a fallen
// soldier (pickup 4).
constexpr int kDemoPlayerTakenRifle = 11;
constexpr const char* kDemoNPCRifleDataKey = "Demo+Weapons+Rifle+Data";
constexpr const char* kDemoNPCGrenadeDataKey = "Demo+Weapons+Grenade+Data";
constexpr const char* kDemoPlayerRifleKey = "Demo+Weapons+PlayerRifle";
// The player rifle's view-model clips: an idle, and a short crouch that
// reports its end (event 1) so that the idle comes back.
constexpr const char* kDemoRifleIdleClip = "DEMO_RIFLE_IDLE";
constexpr const char* kDemoRifleCrouchClip = "DEMO_RIFLE_CROUCH";
constexpr float kDemoRifleCrouchSeconds = 0.1f;

// The weapon asset of a player weapon whose view model comes in a weapon
// bank: its model (kind 1, whose collision part the level data gives) and
// the bank's number (kind 4), with their records nested.
GodRecordTree BankedWeaponAsset(const char* key, const bankwriter::ModelDesc& model, int bank);

// The definition objects, into the level's command stream.
void AddDemoWeaponObjects(CommandStreamWriter& w);
// The soldiers' automatic rifle as a definition object of that index,
// naming that weapon data, with that clip.
LevelObjectWriter DemoNPCRifleObject(const CmdId16& instance, std::int32_t index, const char* dataKey, std::uint32_t clip);
// The soldiers' rifle in the player's hands as a player weapon definition
// of that type, with that damage.
LevelObjectWriter SoldiersRifleInHandsObject(const CmdId16& instance, std::int32_t type, std::uint32_t damage);
// A weapon data record with a box model of the half size (with a 'FIRE'
// point at its front face when muzzle is set), the model nested.
GodRecordTree WeaponWithModel(const char* dataKey, const std::string& modelKey, float half, bool muzzle = false);
// The weapon data records with their models, and the tracer mesh, into the
// database command stream.
void AddDemoWeaponRecords(CommandStreamWriter& w);
// The player rifle's view-model clips, added to the demo's animation bank.
void AddDemoPlayerRifleClips(animwriter::Bank& bank);
