#pragma once
// The 39 player weapon type records: view-model animations, firing,
// ammunition, projectile values, recoil and spread per stance, zoom, sounds
// and particles, filled from level data by weapon type.

#include "actors/projectiles/projectile_params.h"
#include "god/god_id.h"
#include "platform/rw/rw_types.h"

#include <cstdint>

constexpr int kPlayerWeaponDefs = 39;
constexpr int kStances = 3;  // 0 stand, 1 crouch, 2 prone

struct PlayerWeaponDef {
    // Identity, sounds, animations (animation names as FNV-1 hashes, 0 none).
    GodID weaponAssetId;
    GodID fireSoundId;
    GodID fireEndSoundId;
    std::int32_t fireSoundLoops;
    std::int32_t hasStanceAnchors;
    std::int32_t weaponBank;
    std::uint32_t idleAnim, fireAnim, reloadAnim, holsterAnim, drawAnim;
    std::uint32_t crawlAnim, crawlBackAnim, crawlStopAnim, crawlStartAnim;
    std::uint32_t toCrouchAnimB, toProneAnimB, toCrouchAnim, toStandAnim;
    std::uint32_t meleeAnim;
    std::uint32_t toProneAnim, toStandAnimB;
    std::uint32_t altModeOnAnim, altModeOffAnim;
    std::uint32_t altIdleAnim, altFireAnim, altReloadAnim;
    std::uint32_t deathAnim;
    std::int32_t reloadsSingly;
    std::uint32_t reloadStartAnim, reloadInsertAnim, reloadEndAnim;
    std::int32_t hasZoomFireAnim;
    std::uint32_t zoomFireAnim;

    // Firing, ammunition, projectile values.
    float blastParamsB[6];
    std::int32_t spareValue;
    float viewValue;
    float muzzleSpeed;
    float fireInterval;
    float gravity;
    std::uint32_t damage;
    std::int32_t clipSize;
    std::int32_t usesAmmo;
    float blastRadius;
    std::int32_t fireMode;
    std::int32_t secondFunction;
    float meleeDamage;
    float meleeRange;

    // View model and controls.
    float pitchRateScale, yawRateScale;
    float viewKick[23];
    std::int32_t shotVibrationMotor;
    std::uint8_t shotVibrationLevel, shotVibrationTime;
    float zoomSway[6];
    RwV3d viewVectorA, viewVectorB;
    float flashTwist;
    float flashScaleRange;
    float classValueA, classValueB;
    RwV3d viewOffsetA[kStances], viewOffsetB[kStances], viewOffsetC[kStances], viewOffsetD[kStances];
    float viewScale[kStances];
    RwV3d viewOffsetE[kStances], viewOffsetF[kStances];
    float viewValueStance[kStances];
    std::int32_t alwaysFlash;

    // Recoil and spread per stance, normal then zoomed.
    std::int32_t recoilFreeShots[kStances];
    float spreadMax[kStances], spreadGrowth[kStances], kickPitch[kStances], kickYaw[kStances];
    float spreadRecovery[kStances], aimJitter[kStances], spreadFloor[kStances];
    float stanceValue[kStances], crosshairScale[kStances];
    std::int32_t zoomStanceCount[kStances];
    float zoomSpreadMax[kStances], zoomSpreadGrowth[kStances], zoomKickPitch[kStances], zoomKickYaw[kStances];
    float zoomSpreadRecovery[kStances], zoomAimJitter[kStances], zoomSpreadFloor[kStances];

    // Zoom and movement.
    std::int32_t zoomFlag;
    float zoomFovTan;
    std::int32_t canZoom;
    float zoomMagnification[kStances];
    float playerZoomTime[kStances];
    float turnRate[kStances];
    RwV3d zoomOffsetA[kStances], zoomOffsetB[kStances];
    float viewModelZoomTime[kStances];
    float zoomMoveScale[kStances];
    float obstructMax, obstructMin;

    // Throwing and explosions.
    float throwSpeedAlt, throwSpeed;
    float throwRestitutionAlt, throwRestitution;
    std::uint32_t throwAnim, throwAnimA, throwAnimB;
    float throwFrictionAlt, throwFriction;
    float fuseTime;
    float blastDamage;
    float blastParams[5];
    std::int32_t throwKindA, throwKindB;
    float throwPitch;
    std::uint32_t rocketTrailParticle;
    TracerStyle tracerStyleB;
    TracerStyle tracerStyle;
    ProjectileTrail trail[2];
    std::uint32_t muzzleFlashParticle, muzzleSmokeParticle;
    // The most rounds the reserve may hold; -1 unlimited (our own attribute).
    std::int32_t maxAmmo;
};

// None for a type above 38 (and so for a negative one).
PlayerWeaponDef* GetPlayerWeaponDef(int type);
// The definition's flight and blast into a shell's projectile values: it
// falls, bounces and rolls by the definition, and bursts by its fuse and
// blast values.
void TakeShellFlight(const PlayerWeaponDef& d, ProjectileParams* p);
// Counts game starts, as the NPC table's serial does.
std::uint32_t PlayerWeaponDefsSerial();
// The shared player death-animation ids that the player trigger fills.
struct PlayerDeathAnims {
    const void* source;
    std::uint32_t ids[12];
};
PlayerDeathAnims& GetPlayerDeathAnims();

// Module hooks: the reset at game start; nothing at restart or the end.
void PlayerWeaponDefsInit();
void PlayerWeaponDefsLevelStart();
void PlayerWeaponDefsLevelEnd();
