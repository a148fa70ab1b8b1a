/*
 * Fills a projectile settings record for a grenade and spawns it at a given place. The record
 * comes from a static ring, because Spawn is handed its address and the settings must outlast the
 * call. The ring position moves on with each drop, even when the spawn yields no grenade.
 */
#include "actors/projectiles/dropped_grenades.h"

#include "actors/projectiles/projectile_manager.h"
#include "actors/projectiles/projectile_params.h"
#include "god/god_database.h"
#include "god/god_weapon_data.h"
#include "platform/rw/rw_matrix.h"
#include "world/banks/god_clump.h"

#include <algorithm>

namespace {

constexpr int kGrenadeKind = 2;
constexpr std::uint32_t kStickGrenadeFlags = 1026;
constexpr std::uint32_t kFragFlags = 1025;

// File-scope: a fixed ring of throw records shared by every dropped grenade while it flies.
ProjectileParams g_records[kDroppedGrenadeRecords];
int g_next = 0;

RpClump* ModelOf(const char* asset) {
    GodAsset* data = GodAssetFindByName(asset);
    // The type is checked before the cast; an asset that is not found or is of another kind gives
    // no model.
    if (!data || data->GetType() != GodWeaponData::kType) return nullptr;
    return GetClumpOfRef(static_cast<GodWeaponData*>(data)->model);
}

}  // namespace

Projectile* DropGrenadeAtLocation(int type, const RwV3d& at, float strength, float fuseFrames) {
    const bool stick = type == 2;
    ProjectileParams& p = g_records[g_next];
    g_next = (g_next + 1) % kDroppedGrenadeRecords;
    // Clears what an earlier drop left in this slot, so fields not set below have their defaults.
    p = ProjectileParams{};
    p.kind = kGrenadeKind;
    p.damage = strength;
    p.model = ModelOf(stick ? "GameWeapons+Weapons+Stielhandgrenate" : "GameWeapons+Weapons+Mark2Frag");
    p.applyGravity = 1;
    p.gravity = -1.0f;
    p.restitution = 0.15f;
    p.friction = 0.5f;
    p.blastRadius = 200.0f;
    // Already in frames, so a caller wanting 3 seconds at 60 frames a second passes 180.
    p.fuseTime = fuseFrames;
    p.blastDamage = strength;
    // The first two values repeat the blast radius and the next two the strength; the order is
    // that of the explosion block.
    const float values[11] = {200.0f, 200.0f, strength, strength, 50.0f, 10.0f, 3.0f, 10.0f, 1.0f, 2.0f, 10.0f};
    std::copy(values, values + 11, p.explosionValues);
    RwMatrix launch;
    RwMatrixSetIdentity(&launch);
    launch.pos = at;
    const RwV3d still{0.0f, 0.0f, 0.0f};
    return ProjectileManager::Spawn(stick ? kStickGrenadeFlags : kFragFlags, nullptr, &launch, &still, 0, &p, nullptr);
}
