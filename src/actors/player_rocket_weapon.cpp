/*
 * Fires a rocket from the weapon's launch point towards the spot the player is looking at. A shot
 * passes the base class's BeginShot gate, works out launch matrix and velocity, spends a round,
 * and only then spawns the projectile and its smoke trail. Camera shake, fire animation and
 * ammunition display follow once the shot is under way.
 */
#include "actors/player_rocket_weapon.h"

#include "actors/player_entity.h"
#include "actors/projectile_kinds.h"
#include "actors/projectile_manager.h"
#include "actors/shell_projectiles.h"
#include "render/particle_systems.h"

#include <cmath>

namespace {

// Gives a vector of length speed pointing from one point to the other. Coinciding points give a
// zero vector, not a division by zero.
RwV3d TowardScaled(const RwV3d& from, const RwV3d& to, float speed) {
    RwV3d d{to.x - from.x, to.y - from.y, to.z - from.z};
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (len > 0.0f) d = RwV3d{d.x / len * speed, d.y / len * speed, d.z / len * speed};
    return d;
}

}  // namespace

void PlayerRocketWeapon::Init(PlayerEntity* player, RpClump* body, int type, int inLoadout) {
    PlayerWeapon::Init(player, body, type, inLoadout);
    weaponClass = eClassRocket;
}

int PlayerRocketWeapon::Fire() {
    if (!BeginShot(true)) return 0;
    const PlayerWeaponDef& d = *def;
    fireMode = d.fireMode;
    RwMatrix launch, aim;
    FireMatrix(&launch);
    // The offset is measured along the launch matrix's own axes. Only pos changes in these three
    // lines, so their order does not matter.
    launch.pos.x += launch.right.x * d.viewVectorA.x + launch.up.x * d.viewVectorA.y + launch.at.x * d.viewVectorA.z;
    launch.pos.y += launch.right.y * d.viewVectorA.x + launch.up.y * d.viewVectorA.y + launch.at.y * d.viewVectorA.z;
    launch.pos.z += launch.right.z * d.viewVectorA.x + launch.up.z * d.viewVectorA.y + launch.at.z * d.viewVectorA.z;
    ViewMatrix(&aim);
    // Launch point and eye differ, so the rocket is steered to a point 1000 units ahead of the
    // eye. With the eye at the origin looking along z and the launch at x = 10, the direction is
    // (-10, 0, 1000).
    const RwV3d target{aim.pos.x + 1000.0f * aim.at.x, aim.pos.y + 1000.0f * aim.at.y, aim.pos.z + 1000.0f * aim.at.z};
    if (d.usesAmmo) rounds -= 1;
    const RwV3d velocity = TowardScaled(launch.pos, target, d.muzzleSpeed);
    FillBlastParams(&shellParams, 4);
    Projectile* rocket = ProjectileManager::Spawn(kShotClassHeavy | TeamBit(), owner, &launch, &velocity,
                                                  owner ? owner->GetShotUserValue() : 0, &shellParams, nullptr);
    // The trail starts at the launch point, unturned, and goes with the
    // rocket.
    RwMatrix trailAt;
    RwMatrixSetIdentity(&trailAt);
    trailAt.pos = launch.pos;
    ParticleSystem* trail = rocket ? SpawnEffect(d.rocketTrailParticle, trailAt) : nullptr;
    // The class test must come before the cast, as only the anti-tank projectile is known to have
    // trailSystem.
    if (rocket && rocket->GetProjectileClass() == eProjectileAntiTank)
        ParticleHandle::Set(&static_cast<AntiTankProjectile*>(rocket)->trailSystem, trail);
    // The trail's emitter flies with the rocket.
    if (trail) {
        const float emitterVelocity[3] = {10.0f * velocity.x, 10.0f * velocity.y, 10.0f * velocity.z};
        SetSystemEmitterVelocity(&trail->sprite, emitterVelocity);
    }
    if (owner) owner->ShakeCamera(6.0f, 8.0f, 5.0f);
    // The rest and animation flags change only if the animation really started.
    if (PlayAnim(d.fireAnim, kAnimBlend)) {
        atRest = 0;
        fireAnimActive = 1;
    }
    ShowAmmo();
    return 1;
}
