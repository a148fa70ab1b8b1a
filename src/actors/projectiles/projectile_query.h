#pragma once
// Private to its room: the projectiles' own flight query.
// The flight segment query the bullets use, for the projectiles that fly
// like them (shells, rockets, grenades): world geometry and the entities'
// atomics, with the bullets' near-miss notices.

#include "platform/rw/rw_types.h"

#include <cstdint>

class GameEntity;
struct RpAtomic;

struct ProjectileHit {
    float best = 1e37f;  // fraction along the segment; above 1 no hit
    RpAtomic* hitAtomic = nullptr;  // none for world geometry
    RwV3d hitPoint{0.0f, 0.0f, 0.0f};
    RwV3d hitDirection{0.0f, 0.0f, 0.0f};  // back along the segment, or the entity's normal
    RwV3d surfaceNormal{0.0f, 0.0f, 0.0f};
    std::int32_t hitBox = -1;
    std::uint32_t surface = 0xffff;  // of a world hit
};

ProjectileHit ProjectileSegmentQuery(const RwV3d& start, const RwV3d& end, std::uint32_t flags,
                                     GameEntity* shooter, std::uint32_t shooterTeam);
