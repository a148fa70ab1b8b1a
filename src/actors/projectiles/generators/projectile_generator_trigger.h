#pragma once
// The level object that configures a projectile generator: its type and
// side, what it aims at, its firing stages and bursts, its sounds and muzzle
// effects, the projectiles it fires and the entities it is mounted on. The
// level script makes the generator from it and hears its messages through
// the trigger's AI object.

#include "actors/projectiles/projectile_params.h"
#include "god/god_id.h"
#include "levelobjects/trigger/trigger.h"

#include <cstdint>

class ProjectileGenerator;

class ProjectileGeneratorTrigger : public Trigger {
public:
    static constexpr const char* kClassName = "ProjectileGeneratorTrigger";
    static constexpr std::uint32_t kConsoleSize = 640;
    static constexpr int kType = 19;
    static constexpr int kEffects = 3;
    static constexpr int kStages = 3;
    static constexpr int kExplosionValues = 11;
    // The projectile models of attribute 22 (type 2 is stored as type 1).
    static constexpr const char* kTankShellModel = "GameWeapons+Weapons+Tank+ProjectileMesh";
    static constexpr const char* kAntiTankModel = "ZEB_EnemyWeaponProjectiles+PanzerFaustBullet";
    static constexpr const char* kArtilleryModel = "GameWeapons+Weapons+Artillery+ProjectileMesh";

    ProjectileGeneratorTrigger();

    void HandleAttributes(const AttributePacket& packet) override;
    int GetTriggerType() const override { return kType; }

    // The particle definition of a muzzle effect slot or a trail, from the
    // number asset its attribute named (0 while that is not loaded).
    std::uint32_t EffectParticle(int slot) const;
    std::uint32_t TrailParticle(int trail) const;
    // The projectile model's clump, none without a model or while it is
    // not loaded.
    RpClump* ProjectileModel() const;
    // Pause frames of a hit: the low and high 16 bits of m_hitPauseRange.
    int HitPauseMin() const { return static_cast<int>(m_hitPauseRange & 0xFFFF); }
    int HitPauseMax() const { return static_cast<int>(m_hitPauseRange >> 16); }

    std::int32_t m_side = 0;
    std::int32_t m_generatorType = 0;
    GodID m_parentAsset;
    std::int32_t m_attachIndex = 0;
    GodID m_turretAsset;
    std::int32_t m_useTurretFrame = 1;
    GodID m_gunnerAsset;
    std::int32_t m_hitPauseEnabled = 0;
    // Frames, minimum in the low 16 bits and maximum in the high ones.
    std::uint32_t m_hitPauseRange = 0;
    std::int32_t m_targetMode = 1;
    GodID m_namedPoint;
    float m_pointRadius = 0.0f;
    GodID m_pathAsset;
    float m_pathSpeed = 0.0f;
    std::int32_t m_clipSize = 0;
    float m_reloadTime = 0.0f;
    float m_shotInterval = 0.0f;
    std::int32_t m_endSoundEnabled = 0;
    GodID m_loopAlias;
    GodID m_endAlias;
    std::int32_t m_loopSoundChoice = 0;
    // 0 none, 1 a shell (or the anti-tank projectile), 3 a grenade or
    // artillery shell.
    std::int32_t m_modelType = 0;
    GodID m_modelAsset;
    float m_damage = 0.0f;
    float m_muzzleSpeed = 0.0f;
    std::int32_t m_shotMarking = 100;
    std::int32_t m_effectsEnabled = 0;
    std::int32_t m_effectFollow[kEffects] = {1, 1, 1};
    GodID m_effectParticleAsset[kEffects];
    // Slots 2 and 3 (slot 1 has no switch of its own).
    std::int32_t m_effectEnabled[2] = {0, 0};
    ProjectileTrail m_trails[2];
    GodID m_trailParticleAsset[2];
    std::int32_t m_burstMin = 0, m_burstMax = 0;
    float m_burstPauseMin = 0.0f, m_burstPauseMax = 0.0f;
    float m_walkStepMin = 0.0f, m_walkStepMax = 0.0f;
    float m_walkTurn = 0.0f;
    float m_spreadYaw = 0.0f, m_spreadPitch = 0.0f;
    // Cosines of the half angles.
    float m_coneHorizontal = 0.0f, m_coneVertical = 0.0f;
    std::int32_t m_explosive = 0;
    float m_blastRadius = 0.0f;
    float m_fuseTime = 0.0f;
    // In the order of the projectile's explosion block.
    float m_explosionValues[kExplosionValues] = {};
    float m_stageRadius[kStages] = {};
    std::int32_t m_stageShotsMin[kStages] = {};
    std::int32_t m_stageShotsMax[kStages] = {};
    std::int32_t m_lineOfSightCheck = 0;
    float m_turnRate = 0.15f;
    float m_turretSettleTime = 300.0f;
    std::int32_t m_highArc = 1;
    // Kept as level data gives it, sign inverted (so it falls for a
    // positive attribute).
    float m_gravity = 1.0f;
    std::int32_t m_gravityChangeEnabled = 0;
    float m_gravityChange = 0.0f;
    float m_gravityDelay = 0.0f;
    float m_lifetime = 15.0f;
    float m_whistleDistance = 0.0f;
    TracerStyle m_tracerStyle;
    std::int32_t m_spare = 0;
    // The generator made from this trigger, or none.
    ProjectileGenerator* m_generator = nullptr;
};

// Registers the trigger class; false when its name was taken with less room.
bool RegisterProjectileGeneratorClasses();
