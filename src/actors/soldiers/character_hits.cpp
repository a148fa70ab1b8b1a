/*
 * Tests queries against a posed skeleton's hit boxes and works out the throw a blast gives a body.
 * SkeletonHit passes a segment or a box to the matching hit box test. FlightVelocity turns a blast
 * into a unit direction and a speed, the two values Launch takes to set an entity moving.
 */
#include "actors/soldiers/character_hits.h"

#include "world/entity/game_entity.h"

#include <cmath>

namespace CharacterHits {

[[gnu::noinline]] int SkeletonHit(const HitBoxSet& set, int kind, const void* query, float* t, HitBoxHit* out) {
    // Used when the caller wants no hit record, since *t is read from the record either way.
    HitBoxHit local;
    HitBoxHit* hit = out ? out : &local;
    const int zone = kind == 1 ? HitBoxSetIntersectSegment(set, kSkeletonBoxes, static_cast<const RwLine*>(query), hit)
                               : HitBoxSetIntersectVolume(set, kSkeletonBoxes, static_cast<const RwBBox*>(query), hit);
    if (t) *t = hit->t;
    return zone;
}

void FlightVelocity(const RwV3d& position, const RwV3d& origin, float force, RwV3d* direction, float* speed) {
    RwV3d d{position.x - origin.x, position.y - origin.y, position.z - origin.z};
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const float h = std::sqrt(d.x * d.x + d.z * d.z);
    if (h > 0.001f) {
        // Close to the blast this nears 65 degrees; at h = 0.75 * force it is 45, and at h = force
        // about 38. The height difference has no say in the angle, as d.y is overwritten below.
        const float elevation = 45.0f + (force * 0.75f - h) / force * (20.0f / 0.75f);
        const float c = std::cos(elevation * 3.14159265f / 180.0f);
        // Straight up where the tangent has no value.
        if (std::fabs(c) < 1e-6f) {
            d = RwV3d{0.0f, 1.0f, 0.0f};
        } else {
            d.y = std::tan(elevation * 3.14159265f / 180.0f) * h;
            const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            d = RwV3d{d.x / n, d.y / n, d.z / n};
        }
    } else {
        d = RwV3d{0.0f, 1.0f, 0.0f};
    }
    // Force 400 at distance 100 gives 0.04125 * 250 + 0.0075 * 300 = 12.56.
    const float k = force <= 450.0f ? 0.04125f : 0.03f;
    *direction = d;
    *speed = k * (force - 150.0f) + 0.0075f * (force - distance);
}

void Launch(GameEntity& e, const RwV3d& direction, float speed) {
    RwV3d v{direction.x * speed, direction.y * speed, direction.z * speed};
    if (RwMatrix* m = e.GetRootLTM()) {
        // Dot products with the root's axes turn world into local, which needs those axes to be
        // unit and perpendicular.
        v = RwV3d{v.x * m->right.x + v.y * m->right.y + v.z * m->right.z,
                  v.x * m->up.x + v.y * m->up.y + v.z * m->up.z, v.x * m->at.x + v.y * m->at.y + v.z * m->at.z};
    }
    e.SetVelocity(&v);
    e.m_move.m_damping = RwV3d{0.0f, 0.0f, 0.0f};
}

}  // namespace CharacterHits
