#pragma once
// The seven mounted-weapon kind records, one per kind of mounted gun. The
// kind assets of the database fill their models and point them back at the
// asset; a level's mounted-weapon behaviours fill the tuning. The records
// live for the whole program: a level that writes no field keeps the last
// level's value.

#include "actors/projectiles/projectile_params.h"
#include "god/god_id.h"
#include "platform/rw/rw_v3d.h"

#include <cstdint>

class GodAsset;

constexpr int kMountedWeaponKinds = 7;

struct MountedWeaponDef {
    GodID modelId;
    GodID secondAssetId;
    float viewWindow = 0.0f;       // tangent of half the first-person view angle
    float projectileSpeed = 0.0f;  // muzzle speed
    float shotInterval = 0.0f;     // frames between shots
    std::int32_t damage = 0;
    float attr7Value = 0.0f;
    float recoilYawRange = 0.0f;
    float recoilPitchRange = 0.0f;
    RwV3d muzzleOffset{0.0f, 0.0f, 0.0f};  // in the "weapon" part's frame
    float shakeAmount = 0.0f;
    float zoomShakeAmount = 0.0f;
    std::int32_t reloadAmmo = 0;
    GodID attachSound;
    GodID detachSound;
    std::int32_t hasFireSound = 0;
    std::int32_t fireSoundLoops = 0;
    GodID fireSound;
    GodID fireStopSound;
    RwV3d viewOffset{0.0f, 0.0f, 0.0f};
    RwV3d viewRotation{0.0f, 0.0f, 0.0f};  // degrees about x, y, z
    RwV3d zoomViewOffset{0.0f, 0.0f, 0.0f};
    RwV3d zoomViewRotation{0.0f, 0.0f, 0.0f};
    std::int32_t canZoom = 0;
    float zoomTime = 0.0f;    // frames
    float zoomFactor = 0.0f;  // not above 0 counts as 1
    float pitchLimit = 0.0f;  // half arcs in degrees
    float yawLimit = 0.0f;    // 180 or 360: no limit
    float turnRate = 0.0f;
    float zoomTurnRate = 0.0f;
    float spread = 0.0f;  // degrees about each of two axes
    float boundsSize = 0.0f;
    GodAsset* kindAsset = nullptr;  // the loaded kind asset
    TracerStyle projectileHitSettings;  // handed to every shot as it is
    float burstLengthA = 0.0f, burstLengthB = 0.0f;
    float pauseLengthA = 0.0f, pauseLengthB = 0.0f;
    std::int32_t loaded = 0;  // 1 once the kind asset has arrived

    // The record of the kind, or none for a kind outside 0 to 6.
    static MountedWeaponDef* Get(int kind);
};
