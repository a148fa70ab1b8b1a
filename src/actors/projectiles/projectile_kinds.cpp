/*
 * Gives the drop projectile its parameters and its own gravity, which starts to change once a
 * delay has run out.
 */
#include "actors/projectiles/projectile_kinds.h"

void DropProjectile::Init(std::uint32_t spawnFlags, GameEntity* shooterEntity, const ProjectileParams* p,
                          const TracerStyle* style) {
    Projectile::Init(spawnFlags, shooterEntity, p, style);
    if (!p) return;
    gravity = p->gravity;
    gravityChangeEnabled = p->gravityChangeEnabled;
    gravityChange = p->gravityChange;
    gravityDelay = p->gravityDelay;
    damage = p->damage;
    blastRadius = p->blastRadius;
    explosive = p->explosive;
    // Seconds to frames: 8 seconds become 480.
    lifetime = p->lifetime * 60.0f;
}

void DropProjectile::PostMove(float dt) {
    // Until the delay is used up, or when no change is enabled, gravity stays constant.
    if (!gravityChangeEnabled || gravityDelay > 0.0f) {
        gravityDelay -= dt;
        velocity.y += gravity * dt;
        return;
    }
    gravity -= gravityChange * dt;
    const float s = gravity * dt;
    if (velocity.y > -s) velocity.y += s;
}
