#pragma once
// The thrown grenade (kinds 2, 5 and 6): a visible model on a ballistic
// arc that bounces, rolls, warns the characters near where it will come to
// rest and explodes when its fuse runs out. Kind 5 sticks where it first
// strikes; kind 6, once at rest, keeps probing around it and goes off after
// repeated contact with a vehicle.

#include "actors/projectiles/projectile.h"
#include "actors/projectiles/shell_projectiles.h"
#include "world/entity/entity_handle.h"

#include <cstdint>

struct ProjectileHit;
struct RwFrame;

class GrenadeProjectile final : public Projectile {
public:
    static constexpr int kAlertSlots = 32;

    void Init(std::uint32_t flags, GameEntity* shooter, const ProjectileParams* params,
              const TracerStyle* style) override;
    int OnRelease() override;
    void SetLaunchMatrix(const RwMatrix* matrix) override;
    int Update(float dt) override;
    void PostMove(float dt) override;
    float GetGravity() override { return params ? params->gravity : 0.0f; }
    void SpawnExplosionEffect(const RwMatrix* matrix) override;
    int IsExplosive() override { return 1; }
    float GetDamage() override { return params ? params->damage : 0.0f; }
    float GetBlastRadius() override { return params ? params->blastRadius : 0.0f; }
    // Comes unstuck from an entity's frame.
    void OnNearbyExplosion() override;
    int GetProjectileClass() const override { return eProjectileGrenade; }

    const RwV3d* GetRestPoint() const { return &restPoint; }
    // Asked by the manager when the kind-6 pool fills: vanish soon.
    void RequestDetonation() { detonationRequested = 1; }
    std::int32_t GetThrowerWeaponType() const { return throwerWeaponType; }
    // The game time it was made at; unlike spawnTime, no fuse moves it.
    float LaunchTime() const { return launchTime; }
    // Counts up with every grenade made: two made in one frame into the same
    // entry still differ.
    std::uint32_t Serial() const { return serial; }
    RwFrame* ModelFrame() const;

    enum StickMode : std::int32_t { eStickNone = -1, eStickFrame = 1, eStickNearBone = 2, eStickBone = 3 };

    std::int32_t grenadeKind = 2;
    std::int32_t throwerWeaponType = -1;
    std::uint32_t moving = 1;
    RwV3d spinAxis{0.0f, 0.0f, 0.0f};
    float spinSpeed = 20.0f;
    std::uint32_t resting = 0;
    HeavyBody body;
    std::int32_t impacts = 0;
    std::uint32_t slowBounceSoundPlayed = 0;
    EntityHandle alerted[kAlertSlots] = {};
    std::uint32_t exploded = 0;
    std::uint32_t stuck = 0;
    RwV3d restPoint{0.0f, 0.0f, 0.0f};
    std::int32_t stickMode = eStickNone;
    std::int32_t stickBone = -1;
    RwV3d stickOffset{0.0f, 0.0f, 0.0f};
    std::int32_t alertCount = 0;
    std::int32_t settleImpacts = 0;
    std::uint32_t detonationRequested = 0;
    RwMatrix savedMatrix{};
    EntityHandle stuckTo = 0;
    EntityHandle lastToucher = 0;
    float launchTime = 0.0f;
    std::uint32_t serial = 0;

private:
    void Unstick();
    // Sets the fuse to run out at this update.
    void GoOffNow();
    // Follows the entity it sticks to; may set the fuse off.
    void FollowStuck();
    void StickTo(GameEntity* entity, const RwV3d& hitPoint);
    void Alert();
    void PostToAlerted(const char* message);
    void GoOff(const RwMatrix& m, GameEntity* shooter);
    void SetModelMatrix(const RwMatrix& m);

    // The phases of a step of flight. Fly moves it toward to and, when the
    // way is cut, leaves in best the part of the step before the hit and
    // returns true.
    bool Fly(float dt, bool still, GameEntity* shooterEntity, RwMatrix& m, RwV3d& to, float& best);
    // Kind 5: sticks where it strikes.
    void StickAtHit(const ProjectileHit& hit, RwMatrix& m, RwV3d& to);
    // The entity struck: sticks to it, shortens the fuse against a vehicle
    // and tells it of the contact; true when it is a character.
    bool Touch(GameEntity* e, const ProjectileHit& hit, bool still, GameEntity* shooterEntity);
    void NoticeContact(GameEntity* e, const ProjectileHit& hit, GameEntity* shooterEntity);
    // Backs off the surface, reflects the velocity, sounds, settles and
    // starts the spin; travelled is the way flown before the hit.
    void Bounce(const ProjectileHit& hit, float travelled, bool characterHit, GameEntity* shooterEntity,
                const RwMatrix& m, float dt, RwV3d& to);
    void SpinFromHit(const RwV3d& hitDirection, const RwMatrix& m, float dt);
};
