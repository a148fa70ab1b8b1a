/*
 * Casts a segment against the collision worlds of the loaded section slots and, on request,
 * against entity collision models, folding the results into one answer. WorldLineQuery walks the
 * slots for triangles first and then for atomics, and hands one LineHitRecord from both passes to
 * MergeLineHit, which decides whether a hit counts. Hit parameters are fractions of the segment,
 * so those from different slots and models compare directly.
 */
#include "world/collision/world_line_query.h"

#include "framework/level_sections.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_v3d_ops.h"
#include "world/collision/collision_stats.h"
#include "world/entity/game_entity.h"
#include "world/entity/rw_object_owners.h"
#include "world/collision/world_collision_query.h"

#include <cmath>

using namespace rwmath;

namespace {

constexpr float kDegenerate = 0.1f;

void FromSegmentHit(LineHitRecord* record, const SegmentHit& hit) {
    // On a miss just the hit pointer is cleared; t, point and normal keep older values, so readers
    // must check hit first.
    record->hit = hit.triangle;
    if (!hit.triangle) return;
    record->t = hit.t;
    record->point = hit.point;
    record->normal = hit.normal;
}

}  // namespace

int WorldLineQuery(const RwV3d* start, const RwV3d* end, RwV3d* outPoint, RwV3d* outNormal, std::uint32_t mask,
                   int withEntities, int twoSided) {
    ++GetCollisionStats().lineQueries;
    if (!start || !end) return 0;
    // A segment is refused when it spans less than 0.1 on each axis: a step of (0.05, 0.05, 0.05)
    // returns 0, while (0, 0.2, 0) is tested.
    if (std::fabs(start->x - end->x) < kDegenerate && std::fabs(start->y - end->y) < kDegenerate &&
        std::fabs(start->z - end->z) < kDegenerate)
        return 0;
    int answer = 0;
    float best = 1e37f;
    LineHitRecord record;
    RwLine line{*start, *end};
    SegmentHit hit;
    // When the nearest point is asked for, each world is searched for its
    // nearest hit: the first one met inside a collision leaf may lie behind
    // another (a crate's bottom found before its top).
    const int nearest = outPoint ? 1 : 0;
    for (int slot = 0; slot < kSectionSlots; ++slot) {
        RpWorld* world = SlotCollisionWorld(slot);
        if (!world) continue;
        WorldCollisionQuery(world, &line, &hit, nearest, mask, eSurfaceSkipIfAny);
        FromSegmentHit(&record, hit);
        MergeLineHit(start, &record, &answer, &best, outPoint, outNormal, twoSided);
        if (!outPoint && answer) return 1;
    }
    if (withEntities) {
        RpIntersection in{};
        in.type = rpINTERSECTLINE;
        in.t.line = line;
        for (int slot = 0; slot < kSectionSlots; ++slot) {
            RpWorld* world = SlotCollisionWorld(slot);
            if (!world) continue;
            // The record is not reset after the world pass, so its t limits entities to nearer
            // hits. A world hit that no entity replaces is merged again, which the strict
            // comparison in MergeLineHit turns into a no-op.
            RpWorldForAllAtomicIntersections(world, &in, LineAtomicCallback, &record);
            MergeLineHit(start, &record, &answer, &best, outPoint, outNormal, twoSided);
            if (!outPoint && answer) return 1;
        }
    }
    return answer;
}

void MergeLineHit(const RwV3d* start, const LineHitRecord* hit, int* outHit, float* outT, RwV3d* outPoint,
                  RwV3d* outNormal, int twoSided) {
    if (!hit || !hit->hit) return;
    // The normal points along the segment when a triangle is met from behind. From y 10 down to a
    // floor at y 0 with normal (0, 1, 0) the dot is -10 and the hit stays; from y -10 it is +10
    // and the hit is dropped.
    if (!twoSided && Dot(hit->point - *start, hit->normal) > 0.0f) return;
    if (!outPoint) {
        *outHit = 1;
        return;
    }
    if (hit->t < *outT) {
        *outPoint = hit->point;
        *outT = hit->t;
        *outHit = 1;
        if (outNormal) *outNormal = hit->normal;
    }
}

RpAtomic* LineAtomicCallback(RpIntersection* segment, RpWorldSector*, RpAtomic* atomic, RwReal, void* data) {
    auto* record = static_cast<LineHitRecord*>(data);
    if (!RpAtomicGetGeometry(atomic)) return atomic;
    GameEntity* entity = AtomicGetOwnerEntity(atomic);
    if (!entity || !entity->HasState(eEntityCollision)) return atomic;
    ModelHitRecord model;
    // Starting from the held t makes model.hit mean that a nearer triangle was found, so the
    // record's t can only shrink from atomic to atomic.
    model.t = record->t;
    if (RwFrame* frame = RpAtomicGetFrame(atomic)) {
        model.pointMatrix = *RwFrameGetLTM(frame);
    } else {
        RwMatrixSetIdentity(&model.pointMatrix);
    }
    model.normalMatrix = model.pointMatrix;
    model.normalMatrix.pos = RwV3d{0.0f, 0.0f, 0.0f};
    RpAtomicForAllIntersections(atomic, segment, LineModelTriangleCallback, &model);
    if (model.hit) {
        record->hit = atomic;
        record->t = model.t;
        record->point = model.point;
        record->normal = model.normal;
    }
    return atomic;
}

RpCollisionTriangle* LineModelTriangleCallback(RpIntersection* segment, RpCollisionTriangle* triangle,
                                               RwReal distance, void* data) {
    auto* record = static_cast<ModelHitRecord*>(data);
    if (distance >= record->t) return triangle;
    RwV3d normal;
    RwV3dTransformVector(&normal, &triangle->normal, &record->normalMatrix);
    RwV3dNormalize(&normal, &normal);
    record->hit = 1;
    record->normal = normal;
    record->t = distance;
    const RwLine& line = segment->t.line;
    RwV3d direction = line.end - line.start;
    const float length = RwV3dNormalize(&direction, &direction);
    // With start y 10, end y -10 and distance 0.25, the length is 20 and the point lies 5 along,
    // at y 5.
    if (length > 0.0f) record->point = line.start + direction * (length * distance);
    return triangle;
}

// Returning null ends the walk at the first triangle reported, which need not be the nearest;
// point and normal stay unset.
RpCollisionTriangle* FirstHitDistanceCallback(RpIntersection*, RpCollisionTriangle*, RwReal distance, void* data) {
    auto* record = static_cast<ModelHitRecord*>(data);
    if (distance < record->t) {
        record->t = distance;
        record->hit = 1;
    }
    return nullptr;
}
