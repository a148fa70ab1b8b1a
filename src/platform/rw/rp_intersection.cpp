/*
 * Finds what a line, sphere, box or atomic meets: triangles of world sectors, whole atomics by
 * their bounding spheres, or triangles of one atomic's geometry. World triangle queries narrow
 * from sectors to collision tree leaves to single triangles, and the callback runs for real
 * meetings. A null from the callback ends the query; the functions still return the object they
 * were given, so callers learn the outcome through their data pointer. Atomics can be tied to
 * several sectors, and a fresh stamp per line query keeps them from being tested twice. World
 * spheres are read after dirty frames are synced.
 */
#include "platform/rw/rp_intersection.h"

#include <cmath>

#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_collision.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_v3d.h"
#include "platform/rw/rw_v3d_ops.h"

using namespace rwmath;

namespace {

// Separate counters: the query counter is handed to callers, while the intersection counter stamps
// atomics during the walks here.
RwUInt32 g_queryCounter = 0;
RwUInt32 g_intersectionCounter = 0;

RwBBox BoxOfSphere(const RwSphere& s) {
    // The absolute value keeps sup above inf for a negative radius. The corner with + r comes
    // first because sup precedes inf in the initialiser.
    const RwReal r = std::fabs(s.radius);
    return RwBBox{RwV3d{s.center.x + r, s.center.y + r, s.center.z + r},
                  RwV3d{s.center.x - r, s.center.y - r, s.center.z - r}};
}

bool ValidBox(const RwBBox& b) {
    // A flat box with equal sides passes; a box with swapped corners or a NaN coordinate fails.
    return b.inf.x <= b.sup.x && b.inf.y <= b.sup.y && b.inf.z <= b.sup.z;
}

// The triangle's vertices; its normal waits until it meets the primitive.
RpCollisionTriangle MakeTriangle(RwV3d* vertices, const RpTriangle& t, RwInt32 index) {
    RpCollisionTriangle out{};
    // The vertices are pointers into the caller's array, not copies, so the result is good for as
    // long as that array stays in place.
    out.vertices[0] = &vertices[t.vertIndex[0]];
    out.vertices[1] = &vertices[t.vertIndex[1]];
    out.vertices[2] = &vertices[t.vertIndex[2]];
    out.point = *out.vertices[0];
    out.index = index;
    return out;
}

// Tests one triangle against the primitive; true with the distance on a meet.
bool TestTriangle(const RpIntersection& in, const RpCollisionTriangle& tri, bool wholeInside, RwReal* distance) {
    switch (in.type) {
        case rpINTERSECTLINE:
            return RpCollisionLineTriangleTest(&in.t.line, tri.vertices[0], tri.vertices[1], tri.vertices[2],
                                               distance);
        case rpINTERSECTSPHERE:
            return RpCollisionSphereTriangleTest(&in.t.sphere, tri.vertices[0], tri.vertices[1], tri.vertices[2],
                                                 nullptr, distance);
        case rpINTERSECTBOX:
            *distance = 0.0f;
            // A box leaf wholly inside the query box needs no triangle test. The line and sphere
            // cases ignore the flag and test every time.
            return wholeInside ||
                   RpCollisionBoxTriangleTest(&in.t.box, tri.vertices[0], tri.vertices[1], tri.vertices[2]);
        default:
            return false;
    }
}

// Carries one sector query through the tree's callback interface. The stopped flag remembers that
// the user's callback ended the walk, since the tree walk's own result is not used.
struct SectorWalk {
    RpIntersection* intersection;
    RpWorldSector* sector;
    RpIntersectionCallBackWorldTriangle callBack;
    void* data;
    bool stopped;

    // Returns false once the callback ended the walk.
    bool Visit(RwInt32 index, bool wholeInside) {
        RpCollisionTriangle tri = MakeTriangle(sector->vertices, sector->triangles[index], index);
        RwReal distance = 0.0f;
        // A miss returns true as well, because the return value says whether to go on, not whether
        // something was hit.
        if (!TestTriangle(*intersection, tri, wholeInside, &distance)) return true;
        // The normal is worked out after the test has passed, so the many triangles that miss
        // don't pay for it.
        tri.normal = RpCollisionTriangleNormal(tri.vertices[0], tri.vertices[1], tri.vertices[2]);
        if (callBack(intersection, sector, &tri, distance, data) == nullptr) {
            stopped = true;
            return false;
        }
        return true;
    }
};

// Positions first to first + count - 1 are in the tree's own order; RpCollTreeTriangleIndex turns
// them into the sector's triangle numbers. Returning false passes the callback's stop on to the
// tree walk.
bool LeafBoxCallBack(const RpCollTree* tree, RwUInt32 first, RwUInt32 count, bool inside, void* data) {
    auto* walk = static_cast<SectorWalk*>(data);
    for (RwUInt32 i = 0; i < count; ++i) {
        if (!walk->Visit(RpCollTreeTriangleIndex(tree, first + i), inside)) {
            return false;
        }
    }
    return true;
}

// False when the callback ended the walk.
bool WalkSector(RpWorldSector* sector, RpIntersection* intersection, RpIntersectionCallBackWorldTriangle callBack,
                void* data) {
    // An empty sector counts as finished, not stopped, so the world walk goes on to the next one.
    if (sector->numTriangles <= 0 || sector->vertices == nullptr || sector->triangles == nullptr) {
        return true;
    }
    SectorWalk walk{intersection, sector, callBack, data, false};
    const RpCollTree* tree = RpCollisionWorldSectorGetCollTree(sector);
    // Without a tree every triangle of the sector is tested in index order, which is slower but
    // reports by the same test.
    if (tree == nullptr) {
        for (RwInt32 i = 0; i < sector->numTriangles; ++i) {
            if (!walk.Visit(i, false)) {
                return false;
            }
        }
        return true;
    }
    if (intersection->type == rpINTERSECTLINE) {
        RpCollTreeLineIterator it;  // set up by its Init: no need to clear its stack
        RpCollTreeLineIteratorInit(&it, tree, &intersection->t.line);
        RwUInt32 first = 0;
        RwUInt32 count = 0;
        while (RpCollTreeLineIteratorNext(&it, &first, &count)) {
            for (RwUInt32 i = 0; i < count; ++i) {
                if (!walk.Visit(RpCollTreeTriangleIndex(tree, first + i), false)) {
                    return false;
                }
            }
        }
        return true;
    }
    // The tree is searched with a box even for a sphere, so leaves in the box's corners can come
    // up without touching the sphere. For a unit sphere at the origin, (0.9, 0.9, 0.9) is in the
    // box but about 1.56 from the centre; TestTriangle drops such cases.
    const RwBBox box = intersection->type == rpINTERSECTSPHERE ? BoxOfSphere(intersection->t.sphere)
                                                               : intersection->t.box;
    RpCollTreeForAllBoxLeaves(tree, &box, LeafBoxCallBack, &walk);
    return !walk.stopped;
}

// Where the segment enters the sphere: 0 when it starts inside.
bool LineSphere(const RwLine& line, const RwSphere& sphere, RwReal* t) {
    // Solves |m + t * d| = radius for the smaller t. From (0,0,0) to (10,0,0) with a sphere of
    // radius 1 at (5,0,0): a = 100, b = -50, c = 24, disc = 2500 - 2400 = 100, so t = (50 - 10) /
    // 100 = 0.4, which is x = 4.
    const RwV3d d = line.end - line.start;
    const RwV3d m = line.start - sphere.center;
    const RwReal c = Dot(m, m) - sphere.radius * sphere.radius;
    if (c <= 0.0f) {
        *t = 0.0f;
        return true;
    }
    const RwReal a = Dot(d, d);
    const RwReal b = Dot(m, d);
    // The length test comes before the division by a. With the start outside, b >= 0 means the
    // distance to the centre can't shrink along the segment.
    if (a <= 0.0f || b >= 0.0f) {
        return false;  // no length, or moving away
    }
    const RwReal disc = b * b - a * c;
    // The infinite line passes the sphere without touching it.
    if (disc < 0.0f) {
        return false;
    }
    const RwReal enter = (-b - std::sqrt(disc)) / a;
    // The line does reach the sphere, but beyond the segment's end.
    if (enter > 1.0f) {
        return false;
    }
    *t = enter < 0.0f ? 0.0f : enter;
    return true;
}

// The atomics along a line, each once.
struct AtomicLineWalk {
    RpIntersection* intersection;
    RpIntersectionCallBackAtomic callBack;
    void* data;
    // One value for the whole line walk; an atomic already carrying it has been handled in an
    // earlier sector.
    RwUInt32 stamp;

    bool Sector(RpWorldSector* sector) {
        RpTie* tie = sector->tieFirst;
        while (tie != nullptr) {
            // Read before the callback runs, so that the callback may remove the current tie
            // without breaking the loop.
            RpTie* next = tie->sectorNext;
            RpAtomic* atomic = tie->atomic;
            if (atomic->intersectionStamp != stamp) {
                // Stamped before the flag and sphere tests, so an atomic that fails them is not
                // tested again in the next sector either.
                atomic->intersectionStamp = stamp;
                if ((RpAtomicGetFlags(atomic) & rpATOMICCOLLISIONTEST) != 0) {
                    RwReal distance = 0.0f;
                    if (LineSphere(intersection->t.line, *RpAtomicGetWorldBoundingSphere(atomic), &distance) &&
                        callBack(intersection, sector, atomic, distance, data) == nullptr) {
                        return false;
                    }
                }
            }
            tie = next;
        }
        return true;
    }
};

// Length of the longest of the three axes, used to scale a radius. The square root is taken once,
// after the squared lengths are compared.
RwReal MaxScale(const RwMatrix* m) {
    return std::sqrt(Max(Dot(m->right, m->right), Max(Dot(m->up, m->up), Dot(m->at, m->at))));
}

}  // namespace

RpWorld* RpCollisionWorldForAllIntersections(RpWorld* world, RpIntersection* intersection,
                                             RpIntersectionCallBackWorldTriangle callBack, void* data) {
    if (world == nullptr || intersection == nullptr || callBack == nullptr) {
        return world;
    }
    // Lines have their own sector iterator, so they need no box and skip the box check below.
    if (intersection->type == rpINTERSECTLINE) {
        RpWorldSectorLineIterator it;  // set up by its Init: no need to clear its stack
        RpWorldSectorLineIteratorInit(&it, world, &intersection->t.line);
        while (RpWorldSector* sector = RpWorldSectorLineIteratorNext(&it)) {
            if (!WalkSector(sector, intersection, callBack, data)) {
                break;
            }
        }
        return world;
    }
    // Other types, an atomic among them, have no triangle test here, so the query ends without
    // calling back.
    if (intersection->type != rpINTERSECTSPHERE && intersection->type != rpINTERSECTBOX) {
        return world;
    }
    const RwBBox box = intersection->type == rpINTERSECTSPHERE ? BoxOfSphere(intersection->t.sphere)
                                                               : intersection->t.box;
    if (!ValidBox(box)) {
        return world;
    }
    // The lambda below captures nothing so that it can be passed as a plain function pointer; its
    // state travels through this struct, which outlives the call because it sits on the stack
    // here.
    struct Data {
        RpIntersection* intersection;
        RpIntersectionCallBackWorldTriangle callBack;
        void* data;
    } d{intersection, callBack, data};
    RpWorldForAllWorldSectorsInBox(
        world, &box,
        [](RpWorldSector* sector, void* p) -> RpWorldSector* {
            auto* w = static_cast<Data*>(p);
            // Returning null instead of the sector tells the sector walk to stop.
            return WalkSector(sector, w->intersection, w->callBack, w->data) ? sector : nullptr;
        },
        &d);
    return world;
}

RpWorldSector* RpCollisionWorldSectorForAllIntersections(RpWorldSector* sector, RpIntersection* intersection,
                                                         RpIntersectionCallBackWorldTriangle callBack, void* data) {
    if (sector != nullptr && intersection != nullptr && callBack != nullptr) {
        // The stop result is dropped, because with a single sector there is nothing further to
        // skip.
        WalkSector(sector, intersection, callBack, data);
    }
    return sector;
}

RwUInt32 RpIntersectionNewAtomicStamp() {
    // After 0xFFFFFFFF the counter becomes 0 and is moved on to 1; a stamp of 0 would make new
    // atomics look as if they had been visited.
    if (++g_intersectionCounter == 0) {
        ++g_intersectionCounter;  // 0 is every new atomic's stamp
    }
    return g_intersectionCounter;
}

RpWorld* RpWorldForAllAtomicIntersections(RpWorld* world, RpIntersection* intersection,
                                          RpIntersectionCallBackAtomic callBack, void* data) {
    if (world == nullptr || intersection == nullptr || callBack == nullptr) {
        return world;
    }
    if (intersection->type == rpINTERSECTLINE) {
        // Frames moved since the last sync would otherwise be tested with outdated world spheres.
        RwFrameSyncDirty();
        AtomicLineWalk walk{intersection, callBack, data, RpIntersectionNewAtomicStamp()};
        RpWorldSectorLineIterator it;  // set up by its Init: no need to clear its stack
        RpWorldSectorLineIteratorInit(&it, world, &intersection->t.line);
        while (RpWorldSector* sector = RpWorldSectorLineIteratorNext(&it)) {
            if (!walk.Sector(sector)) {
                break;
            }
        }
        return world;
    }
    RwSphere sphere{};
    const RpAtomic* excluded = nullptr;
    if (intersection->type == rpINTERSECTSPHERE) {
        sphere = intersection->t.sphere;
    } else if (intersection->type == rpINTERSECTATOMIC && intersection->t.object != nullptr) {
        RwFrameSyncDirty();  // its sphere as the frames now stand (the walk's own sync then finds none dirty)
        sphere = *RpAtomicGetWorldBoundingSphere(intersection->t.object);
        // The atomic's own sphere would meet itself, so it is left out of the walk.
        excluded = intersection->t.object;
    } else {
        // A box, or an atomic query without an object, reports nothing, yet the frames are still
        // synced and the stamp still advances.
        RwFrameSyncDirty();
        RpIntersectionNewAtomicStamp();
        return world;
    }
    RpWorldForEachAtomicInSphere(world, sphere, excluded, [&](RpWorldSector* sector, RpAtomic* atomic, RwReal d2,
                                                              RwReal reach) {
        // Only a meeting atomic's distance is handed on.
        const RwReal distance = reach > 0.0f ? std::sqrt(d2) / reach : 0.0f;
        // The distance is a fraction of reach: d2 = 9 with reach = 6 gives 3 / 6 = 0.5. A reach of
        // 0 gives 0 and avoids the division.
        return callBack(intersection, sector, atomic, distance, data) != nullptr;
    });
    return world;
}

RpAtomic* RpAtomicForAllIntersections(RpAtomic* atomic, RpIntersection* intersection,
                                      RpIntersectionCallBackGeometryTriangle callBack, void* data) {
    RpGeometry* geometry = atomic != nullptr ? RpAtomicGetGeometry(atomic) : nullptr;
    if (geometry == nullptr || intersection == nullptr || callBack == nullptr || geometry->numTriangles <= 0) {
        return atomic;
    }
    if (intersection->type != rpINTERSECTLINE && intersection->type != rpINTERSECTSPHERE) {
        return atomic;
    }
    // The query is moved into model space once, which is cheaper than moving every vertex into
    // world space. An atomic without a frame uses the identity, so its model space is taken as
    // world space.
    RwMatrix toModel{};
    RwFrame* frame = RpAtomicGetFrame(atomic);
    if (frame != nullptr) {
        RwMatrixInvert(&toModel, RwFrameGetLTM(frame));
    } else {
        RwMatrixSetIdentity(&toModel);
    }
    // Works on a copy, so the caller's intersection keeps its world coordinates.
    RpIntersection local = *intersection;
    if (intersection->type == rpINTERSECTLINE) {
        RwV3dTransformPoint(&local.t.line.start, &intersection->t.line.start, &toModel);
        RwV3dTransformPoint(&local.t.line.end, &intersection->t.line.end, &toModel);
        RwReal t = 0.0f;
        // A quick rejection against the whole geometry; t is needed for the call but not used
        // afterwards.
        if (!LineSphere(local.t.line, geometry->boundingSphere, &t)) {
            return atomic;
        }
    } else {
        RwV3dTransformPoint(&local.t.sphere.center, &intersection->t.sphere.center, &toModel);
        // The radius has to shrink or grow with the space. For a model scaled evenly by 2 the
        // inverse has axes of length 0.5, so a radius of 3 becomes 1.5.
        local.t.sphere.radius = intersection->t.sphere.radius * MaxScale(&toModel);
        const RwV3d d = local.t.sphere.center - geometry->boundingSphere.center;
        const RwReal reach = local.t.sphere.radius + geometry->boundingSphere.radius;
        // Compares squares to avoid a square root. Spheres that just touch go on to the triangle
        // tests.
        if (Dot(d, d) > reach * reach) {
            return atomic;
        }
    }
    for (RwInt32 i = 0; i < geometry->numTriangles; ++i) {
        RpCollisionTriangle tri = MakeTriangle(geometry->vertices, geometry->triangles[i], i);
        RwReal distance = 0.0f;
        if (!TestTriangle(local, tri, false, &distance)) continue;
        tri.normal = RpCollisionTriangleNormal(tri.vertices[0], tri.vertices[1], tri.vertices[2]);
        // The callback gets the original world-space intersection, but the triangle's vertices,
        // point and normal are in model space, so it must transform one of them before combining
        // the two.
        if (callBack(intersection, &tri, distance, data) == nullptr) break;
    }
    return atomic;
}

// Starts a new query number and returns it; RpCollisionGetQueryCounter then repeats that number
// until the next increment.
RwUInt32 RpCollisionIncrementQueryCounter() {
    return ++g_queryCounter;
}

RwUInt32 RpCollisionGetQueryCounter() {
    return g_queryCounter;
}

RwUInt32 RpAtomicGetCollisionStamp(const RpAtomic* atomic) {
    return atomic->collisionStamp;
}

// This stamp is a different field from intersectionStamp, so callers can write it, even from a
// callback, without upsetting the once-per-atomic check of the line walk.
void RpAtomicSetCollisionStamp(RpAtomic* atomic, RwUInt32 stamp) {
    atomic->collisionStamp = stamp;
}
