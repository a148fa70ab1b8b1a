#pragma once
// What a spawner hands the projectile manager: the parameters a projectile
// reads while it flies (the spawner owns them and keeps them alive), the
// tracer look and the spawn flags.

#include "platform/rw/rw_types.h"

#include <cstdint>

struct RpClump;

constexpr int kProjectileKinds = 9;

// Collision-class bits of the spawn flags (bits 0-2 hold the side).
enum ShotClassBit : std::uint32_t {
    kShotSideMask = 0x7,
    kShotClassBullet = 0x200,
    kShotClassGrenade = 0x400,
    kShotClassExplosion = 0x800,
    kShotClassHeavy = 0x1000,
    kShotClassMask = 0x3fffff0,
};

struct ProjectileTrail {
    std::uint32_t enabled = 0;
    std::uint32_t particle = 0;  // particle definition id
    std::int32_t repeat = 0;
    float delay = 0.0f;  // frames between re-spawns
    float value = 0.0f;  // the spawner's spacing
    std::uint32_t attach = 0;  // attach point: index 0-99 or a tag
};

// One record for every spawner: the arc-fire tail is always there (zero in
// weapon definitions), so no class reads past a shorter block.
struct ProjectileParams {
    std::int32_t kind = 0;  // 0..8, picks the pool and the class
    float damage = 0.0f;
    ProjectileTrail trails[2];
    RpClump* model = nullptr;  // the flying model of grenades and shells
    std::uint32_t applyGravity = 0;
    float gravity = 0.0f;  // per frame, negative downward
    float restitution = 0.0f;
    float friction = 0.0f;
    float blastRadius = 0.0f;
    float fuseTime = 0.0f;  // frames
    float blastDamage = 0.0f;
    float explosionValues[11] = {};
    // The arc-fire tail.
    std::uint32_t explosive = 0;
    float gravityChange = 0.0f;
    float gravityDelay = 0.0f;  // frames
    std::uint32_t gravityChangeEnabled = 0;
    float lifetime = 0.0f;  // seconds
    float flightTime = 0.0f;  // frames, an estimate
    float whistleDistance = 0.0f;
    float whistleDelay = 0.0f;
    RwV3d target{0.0f, 0.0f, 0.0f};
};

// Seven words, owned by the spawner or a level object.
struct TracerStyle {
    std::uint32_t colour = 0x80fff0c8;  // 0xAARRGGBB
    std::uint32_t colour2 = 0;          // 0: the same as colour
    float widthScale = 1.0f;
    float heightScale = 1.0f;
    float lengthMin = 5.0f;
    float lengthRange = 0.0f;
    float fadeDistance = 0.0f;  // 0: no fade
};
static_assert(sizeof(TracerStyle) == 28, "a tracer style is seven words");

// The built-in style, used when a spawn names none.
const TracerStyle& DefaultTracerStyle();
