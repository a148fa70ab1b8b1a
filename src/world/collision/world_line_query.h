#pragma once
// What a segment hits first over the loaded level: the triangles of the
// collision worlds of the four streamed section slots and, on request, the
// collision models of entities.

#include "platform/rw/rp_intersection.h"
#include "platform/rw/rw_matrix.h"

#include <cstdint>

// The record a query folds each slot's hit into.
struct LineHitRecord {
    const void* hit = nullptr;  // non-null while a hit is held
    float t = 1e37f;
    RwV3d point{0.0f, 0.0f, 0.0f};
    RwV3d normal{0.0f, 0.0f, 0.0f};
};

// A walk over one atomic's triangles: the nearest met so far, in world space.
struct ModelHitRecord {
    int hit = 0;
    float t = 1e37f;
    RwV3d normal{0.0f, 0.0f, 0.0f};
    RwV3d point{0.0f, 0.0f, 0.0f};
    RwMatrix pointMatrix{};
    RwMatrix normalMatrix{};
};

// 1 when something was hit; outPoint (optional) gets the nearest hit point,
// outNormal (optional, only with outPoint) its normal. mask skips world
// triangles with any of its bits; twoSided 0 passes through triangles
// seen from behind.
int WorldLineQuery(const RwV3d* start, const RwV3d* end, RwV3d* outPoint, RwV3d* outNormal, std::uint32_t mask,
                   int withEntities, int twoSided);

// Folds one hit into the answer (hit flag and best parameter).
void MergeLineHit(const RwV3d* start, const LineHitRecord* hit, int* outHit, float* outT, RwV3d* outPoint,
                  RwV3d* outNormal, int twoSided);

// The entity pass: the data is a LineHitRecord.
RpAtomic* LineAtomicCallback(RpIntersection* segment, RpWorldSector* sector, RpAtomic* atomic, RwReal distance,
                             void* record);
// The data is a ModelHitRecord.
RpCollisionTriangle* LineModelTriangleCallback(RpIntersection* segment, RpCollisionTriangle* triangle,
                                               RwReal distance, void* record);
// Keeps the nearest parameter in a ModelHitRecord and ends the walk.
RpCollisionTriangle* FirstHitDistanceCallback(RpIntersection* segment, RpCollisionTriangle* triangle,
                                              RwReal distance, void* record);
