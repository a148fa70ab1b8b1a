#pragma once
// What a blast hands every entity it reaches. The sphere query that
// delivers it reads its centre (the matrix's position plus the offset), its
// radii and its class bit, and stamps its query id; the reactions read the
// shooter, the source, the damage and the parameters.

#include "platform/rw/rw_types.h"
#include "world/entity/entity_handle.h"

#include <cstdint>

class ShotSource;
struct RwMatrix;

// The class bit of explosion records.
constexpr std::uint32_t kExplosionClassBit = 0x800;

struct ExplosionRecord {
    std::uint32_t flags = kExplosionClassBit;  // the class bit, plus the side (1, 2, else 4)
    EntityHandle shooterHandle = 0;            // 0 for none
    const ShotSource* projectile = nullptr;    // none when no projectile blasts
    const RwMatrix* matrix = nullptr;          // the centre is its position
    float radiusX = 0.0f, radiusY = 0.0f, radiusZ = 0.0f;
    RwV3d offset{0.0f, 0.0f, 0.0f};  // added to the centre
    std::int32_t queryId = 0;        // written by the sphere query
    float damage = 0.0f;
    const void* params = nullptr;  // the caller's parameter block, or none

    // The centre the query and the reactions use (the origin without a matrix).
    RwV3d Centre() const;
};
