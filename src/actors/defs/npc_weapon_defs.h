#pragma once
// The 128 NPC weapon definitions: what every weapon a computer-controlled
// character can hold does, filled from level data by index. The index
// itself classifies the weapon (group type, animation and hold class).

#include "actors/projectiles/projectile_params.h"
#include "god/god_id.h"
#include "platform/rw/rw_types.h"

#include <cstdint>

constexpr int kNPCWeaponDefs = 128;
// The group type of a thrown grenade.
constexpr int kNPCWeaponGroupGrenade = 8;

// Distance bands of the burst adjustments.
enum NPCWeaponBand : int { eBandLong = 0, eBandMedium = 1, eBandShort = 2 };

struct NPCWeaponDef {
    ProjectileTrail trail[2];
    std::uint32_t muzzleFlashParticle = 0;
    std::int32_t hasMuzzleFlash = 0;
    std::int32_t inUse = 0;
    GodID weaponDataId;
    GodID spareAssetId;
    GodID projectileModelId;
    GodID fireSoundId;
    GodID fireEndSoundId;
    std::int32_t fireSoundLoops = 0;
    std::int32_t firesProjectileModel = 0;
    std::int32_t holderValue = 0;
    float projectileSpeed = 0.0f;
    std::int32_t clipSize = 0;
    std::int32_t spareValue = 0;
    RwV3d muzzleOffset{0.0f, 0.0f, 0.0f};
    ProjectileParams projectile;
    float shotInterval = 0.0f;
    float burstPauseMin = 0.0f, burstPauseMax = 0.0f;
    std::int32_t automatic = 0;
    std::int32_t boltAction = 0;
    std::int32_t shotsMin = 0, shotsMax = 0;
    std::int32_t burstsMin = 0, burstsMax = 0;
    std::int32_t shotsAdjust[3] = {};   // by band: long, medium, short
    std::int32_t burstsAdjust[3] = {};
    float pauseAdjust[3] = {};
    float aimSettleTime = 0.0f;
    float aimRiseRate = 0.0f;
    float aimFallRate = 0.0f;
    float minMediumRange = 0.0f;
    float minLongRange = 0.0f;
    float tooCloseRange = 0.0f;
    float standMeleeRange = 0.0f, lungeMeleeRange = 0.0f, runMeleeRange = 0.0f;
    float damage = 0.0f, secondDamage = 0.0f;

    // Requests the weapon data (type 26) and, for a modelled projectile,
    // its model (type 3).
    void RequestAssets() const;
    void SetInUse() { inUse = 1; }
};

// None outside 0..127.
NPCWeaponDef* GetNPCWeaponDef(int index);
// The lowest index holding the weapon data id; -1 for none and for (0,0)
// and (-1,-1).
int FindNPCWeaponDefById(GodID id);
// By index: group type (8 a grenade), animation class and hold class;
// -1 (no weapon) gives -1, 1, 0 and any other outside value -1, 0, 0.
int GetNPCWeaponGroupType(int index);
int GetNPCWeaponAnimClass(int index);
int GetNPCWeaponHoldClass(int index);
// Counts game starts: an asset that completes after the next reset
// carries an older one and writes nothing.
std::uint32_t NPCWeaponDefsSerial();

// Module hooks: reset at game start; nothing at restart; out of use at the end.
void NPCWeaponDefsInit();
void NPCWeaponDefsLevelStart();
void NPCWeaponDefsLevelEnd();
