#pragma once
// Intersection queries: a line, sphere or box against the triangles of a
// world's sectors; a line or sphere against the bounding spheres of the
// atomics in a world; a line or sphere against one atomic's triangles.
// Callbacks return their object to go on, or null to end the walk.

#include <cmath>

#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_types.h"

enum RpIntersectType : RwInt32 {
    rpINTERSECTNONE = 0,
    rpINTERSECTLINE = 1,
    rpINTERSECTPOINT = 2,
    rpINTERSECTSPHERE = 3,
    rpINTERSECTBOX = 4,
    rpINTERSECTATOMIC = 5,  // the atomic's world bounding sphere, the atomic itself left out
};

union RpIntersectData {
    RwLine line;
    RwV3d point;
    RwSphere sphere;
    RwBBox box;
    RpAtomic* object;
};

struct RpIntersection {
    RpIntersectData t;
    RpIntersectType type;
};

// A triangle as the walks hand it out: its unit normal ((v1 - v0) x (v2 - v0)),
// its first vertex, its index in its sector or geometry, and its vertices.
struct RpCollisionTriangle {
    RwV3d normal;
    RwV3d point;
    RwInt32 index;
    RwV3d* vertices[3];
};

// distance: for a line the parameter of the crossing (0 start, 1 end); for a
// sphere the centre's distance to the triangle over the radius; for a box 0.
using RpIntersectionCallBackWorldTriangle = RpCollisionTriangle* (*)(RpIntersection* intersection,
                                                                     RpWorldSector* sector,
                                                                     RpCollisionTriangle* triangle, RwReal distance,
                                                                     void* data);
// distance: for a line the parameter where it enters the sphere (0 when it
// starts inside); for a sphere the centres' distance over the radii's sum.
using RpIntersectionCallBackAtomic = RpAtomic* (*)(RpIntersection* intersection, RpWorldSector* sector,
                                                   RpAtomic* atomic, RwReal distance, void* data);
using RpIntersectionCallBackGeometryTriangle = RpCollisionTriangle* (*)(RpIntersection* intersection,
                                                                        RpCollisionTriangle* triangle,
                                                                        RwReal distance, void* data);

// Every triangle of the world the primitive meets (line, sphere or box),
// sector by sector along the line or over the primitive's box, through the
// sectors' collision trees when they have them.
RpWorld* RpCollisionWorldForAllIntersections(RpWorld* world, RpIntersection* intersection,
                                             RpIntersectionCallBackWorldTriangle callBack, void* data);
// The same over one sector.
RpWorldSector* RpCollisionWorldSectorForAllIntersections(RpWorldSector* sector, RpIntersection* intersection,
                                                         RpIntersectionCallBackWorldTriangle callBack, void* data);
// Every atomic with the collision-test flag whose world bounding sphere the
// primitive (line, sphere or atomic) meets, each once.
RpWorld* RpWorldForAllAtomicIntersections(RpWorld* world, RpIntersection* intersection,
                                          RpIntersectionCallBackAtomic callBack, void* data);
// A new stamp for a walk over atomics (never 0, every new atomic's).
RwUInt32 RpIntersectionNewAtomicStamp();
// RpWorldForAllAtomicIntersections for a sphere, as a template for callers'
// own functions: fn(sector, atomic, d2, reach) with the squared distance of
// the centres and the radii's sum, returning false to end the walk. The
// atomics come in the same order, each once; excluded is left out.
template <typename Fn>
void RpWorldForEachAtomicInSphere(RpWorld* world, const RwSphere& sphere, const RpAtomic* excluded, Fn fn) {
    RwFrameSyncDirty();
    const RwUInt32 stamp = RpIntersectionNewAtomicStamp();
    const RwReal r = std::fabs(sphere.radius);
    const RwV3d& c = sphere.center;
    const RwBBox box{RwV3d{c.x + r, c.y + r, c.z + r}, RwV3d{c.x - r, c.y - r, c.z - r}};
    RpWorldForEachWorldSectorInBox(world, box, [&](RpWorldSector* sector) {
        for (RpTie* tie = sector->tieFirst; tie != nullptr;) {
            RpTie* next = tie->sectorNext;
            RpAtomic* atomic = tie->atomic;
            if (atomic->intersectionStamp != stamp) {
                atomic->intersectionStamp = stamp;
                if ((RpAtomicGetFlags(atomic) & rpATOMICCOLLISIONTEST) != 0 && atomic != excluded) {
                    const RwSphere& bound = *RpAtomicGetWorldBoundingSphere(atomic);
                    const RwReal dx = bound.center.x - c.x;
                    const RwReal dy = bound.center.y - c.y;
                    const RwReal dz = bound.center.z - c.z;
                    const RwReal reach = bound.radius + sphere.radius;
                    const RwReal d2 = dx * dx + dy * dy + dz * dz;
                    if (d2 <= reach * reach && !fn(sector, atomic, d2, reach)) {
                        return false;
                    }
                }
            }
            tie = next;
        }
        return true;
    });
}
// Every triangle of the atomic's geometry that the primitive (line or
// sphere, in world space) meets; triangles are handed out in model space,
// the distance is measured along the world-space primitive.
RpAtomic* RpAtomicForAllIntersections(RpAtomic* atomic, RpIntersection* intersection,
                                      RpIntersectionCallBackGeometryTriangle callBack, void* data);

// The collision queries' counter and their stamp on atomics.
RwUInt32 RpCollisionIncrementQueryCounter();
RwUInt32 RpCollisionGetQueryCounter();
RwUInt32 RpAtomicGetCollisionStamp(const RpAtomic* atomic);
void RpAtomicSetCollisionStamp(RpAtomic* atomic, RwUInt32 stamp);
