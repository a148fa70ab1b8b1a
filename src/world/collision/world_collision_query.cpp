/*
 * Answers questions about the loaded collision worlds: what a segment hits, how high the ground
 * lies near a point, which entities a blast reaches, and whether a point lies in a simple shape.
 * Segment queries load g_segment first, then walk the sectors and their triangle trees, shrinking
 * the search as nearer hits turn up. CollectSegmentSectors fills the current fifo with pairs that
 * SegmentQueryCollected later takes out, so the two must run in that order. g_segment is shared,
 * so two segment walks must not overlap.
 */
#include "world/collision/world_collision_query.h"

#include "framework/level_sections.h"
#include "framework/rw_object_plugins.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_collision.h"
#include "platform/rw/rp_intersection.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_v3d_ops.h"
#include "world/collision/collision_fifo.h"
#include "world/collision/explosion_record.h"
#include "world/collision/collision_job.h"
#include "world/collision/collision_stats.h"
#include "world/collision/unstamped_atomics.h"
#include "world/entity/game_entity.h"
#include "world/entity/rw_object_owners.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

using namespace rwmath;

namespace {

// Query stamps and the segment program's registers: one query at a time, on the one vector unit.
int g_queryId = 0;

// The atomic's game flags bit that keeps it out of the collision queries.
constexpr std::uint8_t kAtomicNoQueries = 0x8;
// The kind word's class bits.
constexpr std::uint32_t kClassBits = 0x3FFFFF0;

// Points towards the side from which the vertices run counter-clockwise. A triangle without area
// yields the zero vector rather than a division by zero.
RwV3d TriangleNormal(const RwV3d& p0, const RwV3d& p1, const RwV3d& p2) {
    RwV3d n = Cross(p0 - p2, p1 - p2);
    const float len = std::sqrt(Dot(n, n));
    if (len > 0.0f) n = n * (1.0f / len);
    return n;
}

// The segment program's two registers: start and direction, w = 1.
struct SegmentRegisters {
    float start[4];
    float direction[4];
};

// The direction keeps its full length, so the t of a hit is a fraction of the segment: 0 at its
// start, 1 at its end.
SegmentRegisters LoadSegment(const RwLine* segment) {
    const RwV3d d = segment->end - segment->start;
    return SegmentRegisters{{segment->start.x, segment->start.y, segment->start.z, 1.0f}, {d.x, d.y, d.z, 1.0f}};
}

// Read by the job's callback, which takes no argument: one query at a time.
// The segment program is made resident through the job's Begin.
SegmentRegisters g_segment;

// g_segment must be loaded before WalkSectorTree runs, which reads it for the triangle tests and
// uses its own segment argument just for the tree.
void BeginSegmentProgram(const RwLine* segment) {
    g_segment = LoadSegment(segment);
    GetCollisionJob().Begin(&g_segment, CollisionJob::kBatchItems, CollisionJob::SegmentCallback);
}

// Expects an index and t that a walk accepted. The hit points into the sector's own arrays, so it
// must not outlive them.
void FillHit(SegmentHit* hit, const RwLine* segment, RpWorldSector* sector, int index, float t) {
    const RpTriangle& tri = sector->triangles[index];
    const RwV3d* v = sector->vertices;
    hit->triangle = &tri;
    hit->t = t;
    hit->point = segment->start + (segment->end - segment->start) * t;
    hit->normal = TriangleNormal(v[tri.vertIndex[0]], v[tri.vertIndex[1]], v[tri.vertIndex[2]]);
    hit->vertices = v;
    hit->surface = SectorTriangleSurface(sector, index);
    hit->sector = sector;
}

bool SectorUsable(const RpWorldSector* sector) {
    return sector->numTriangles > 0 && sector->vertices && sector->triangles &&
           RpCollisionWorldSectorGetCollTree(sector) != nullptr;
}

// The walk of one sector's collision tree along the segment. best holds the
// nearest accepted parameter so far; returns whether this call accepted one.
bool WalkSectorTree(RpWorldSector* sector, const RwLine* segment, float* best, int* bestIndex, bool nearest,
                    std::uint32_t mask, int mode, bool stopAtFirst) {
    const RpCollTree* tree = RpCollisionWorldSectorGetCollTree(sector);
    RpCollTreeLineIterator it;  // set up by its Init: no need to clear its stack
    RpCollTreeLineIteratorInit(&it, tree, segment);
    RwUInt32 first = 0, count = 0;
    bool accepted = false;
    while (RpCollTreeLineIteratorNext(&it, &first, &count)) {
        for (RwUInt32 i = 0; i < count; ++i) {
            const int index = RpCollTreeTriangleIndex(tree, first + i);
            const RpTriangle& tri = sector->triangles[index];
            const RwV3d* v = sector->vertices;
            float t = 0.0f;
            if (!SegmentTriangleProgram(g_segment.start, g_segment.direction, &v[tri.vertIndex[0]],
                                        &v[tri.vertIndex[1]], &v[tri.vertIndex[2]], &t))
                continue;
            // The surface is judged before best is lowered, so a filtered triangle does not hide
            // what lies behind it.
            if (!SurfaceFilterAccepts(SectorTriangleSurface(sector, index), mask, mode) || !(t < *best)) continue;
            *best = t;
            *bestIndex = index;
            accepted = true;
            if (nearest) {
                RpCollTreeLineIteratorClip(&it, t);
            } else {
                // Without stopAtFirst just the leaf is left: the tree walk goes on, and a later
                // leaf can still replace the hit with a smaller t.
                if (stopAtFirst) return true;
                break;  // first-hit mode leaves the leaf
            }
        }
    }
    return accepted;
}

}  // namespace

int CollisionQueryId() { return ++g_queryId; }

RpWorld* SlotCollisionWorld(int slot) {
    const SectionSlot& s = slot == kQueryLevelSlot ? GetLevelSlot() : GetSectionSlot(slot);
    return s.loaded ? s.collision : nullptr;
}

std::uint32_t MaterialSurfaceValue(const RpMaterial* material) {
    const MaterialSurfaceData* data = material ? MaterialGameData(material) : nullptr;
    return data ? data->m_value : kNoSurface;
}

std::uint32_t SectorTriangleSurface(const RpWorldSector* sector, int index) {
    if (!sector || !sector->world || index < 0 || index >= sector->numTriangles) return kNoSurface;
    return MaterialSurfaceValue(RpWorldGetMaterial(sector->world, sector->triangles[index].matIndex));
}

// The low 16 bits hold the index, with 0xFFFF for none: 0x00180005 gives 5.
int SurfaceIndexOf(std::uint32_t surface) {
    const std::uint32_t index = surface & 0xFFFFu;
    return index == 0xFFFFu ? -1 : static_cast<int>(index);
}

// Surfaces whose upper half is 0 or all ones pass every filter, and a mask of 0 lets everything
// through. With mask 0x180000, a surface of 0x00080000 passes eSurfaceSkipIfAll, since one of the
// two bits is missing, fails eSurfaceSkipIfAny and passes eSurfaceOnlyIfAny.
bool SurfaceFilterAccepts(std::uint32_t surface, std::uint32_t mask, int mode) {
    const std::uint32_t bits = surface & 0xFFFF0000u;
    if (bits == 0xFFFF0000u || bits == 0 || mask == 0) return true;
    switch (mode) {
        case eSurfaceSkipIfAll: return (bits & mask) != mask;
        case eSurfaceSkipIfAny: return (bits & mask) == 0;
        case eSurfaceOnlyIfAny: return (bits & mask) != 0;
        default: return true;
    }
}

void CollectSegmentSectors(RpWorld* world, const RwLine* segment) {
    if (!world || !segment) return;
    CollisionFifo& fifo = CurrentCollisionFifo();
    RpWorldSectorLineIterator it;  // set up by its Init: no need to clear its stack
    RpWorldSectorLineIteratorInit(&it, world, segment);
    while (RpWorldSector* sector = RpWorldSectorLineIteratorNext(&it)) {
        // Sector first, then world: SegmentQueryCollected takes them out in this order.
        fifo.Push(sector);
        fifo.Push(world);
    }
}

bool WorldCollisionQuery(RpWorld* world, const RwLine* segment, SegmentHit* hit, int nearest, std::uint32_t mask,
                         int mode) {
    ++GetCollisionStats().worldQueries;
    if (hit) hit->triangle = nullptr;
    if (!world || !segment) return false;
    BeginSegmentProgram(segment);
    float best = FLT_MAX;
    int bestIndex = -1;
    RpWorldSector* bestSector = nullptr;
    RpWorldSectorLineIterator sectors;  // set up by its Init: no need to clear its stack
    RpWorldSectorLineIteratorInit(&sectors, world, segment);
    while (RpWorldSector* sector = RpWorldSectorLineIteratorNext(&sectors)) {
        if (!SectorUsable(sector)) continue;
        int index = -1;
        // best carries over from sector to sector, so in nearest mode a later sector is accepted
        // only when its hit is closer than those before.
        if (!WalkSectorTree(sector, segment, &best, &index, nearest != 0, mask, mode, false)) continue;
        bestIndex = index;
        bestSector = sector;
        if (!nearest) break;
        RpWorldSectorLineIteratorClip(&sectors, best);
    }
    if (!bestSector) return false;
    if (hit) FillHit(hit, segment, bestSector, bestIndex, best);
    return true;
}

bool SectorSegmentQuery(RpWorld* world, RpWorldSector* sector, const RwLine* segment, SegmentHit* result,
                        int nearest, std::uint32_t mask, int mode, int* stopFlag) {
    if (result) result->triangle = nullptr;
    if (!world || !sector || !segment || !SectorUsable(sector)) return false;
    // The program's registers hold this segment (its caller made it resident).
    g_segment = LoadSegment(segment);
    MakeCollisionProgramResident(eCollisionProgramSegment);
    // result->t is read as an upper limit, so the caller must set it before the call: with 0.5
    // there, a hit at 0.7 is refused.
    float best = result ? result->t : FLT_MAX;
    int index = -1;
    if (!WalkSectorTree(sector, segment, &best, &index, nearest != 0, mask, mode, true)) return false;
    if (!nearest && stopFlag) *stopFlag = 1;
    if (result) FillHit(result, segment, sector, index, best);
    return true;
}

void SegmentQueryCollected(const RwLine* segment, SegmentAtomicCallback atomicCallback,
                           CollectedSegmentResult* result) {
    if (!segment || !result) return;
    // One new stamp serves the whole call, so an atomic tied to several of the collected sectors
    // is visited once.
    const RwUInt32 stamp = RpCollisionIncrementQueryCounter();
    const RwV3d d = segment->end - segment->start;
    const float L = Dot(d, d);
    BeginSegmentProgram(segment);
    SegmentHit local;
    local.t = FLT_MAX;
    CollisionFifo& fifo = CurrentCollisionFifo();
    const int pairs = fifo.Count() >> 1;
    for (int p = 0; p < pairs; ++p) {
        auto* sector = static_cast<RpWorldSector*>(fifo.Pop());
        // Both are popped before the null check, or the pairs after it would fall out of step.
        auto* world = static_cast<RpWorld*>(fifo.Pop());
        if (!sector || !world) continue;
        // Surfaces with either bit of 0x180000 are passed through. result->t is compared as well,
        // because the caller or the callback may already have set something nearer.
        if (SectorSegmentQuery(world, sector, segment, &local, 1, 0x180000, eSurfaceSkipIfAny, nullptr) &&
            local.t < result->t) {
            result->t = local.t;
            result->point = local.point;
            result->normal = local.normal;
            result->normalCopy = local.normal;
            result->hitEntity = 0;
            result->surface = local.surface;
        }
        if (!atomicCallback) continue;
        ForEachUnstampedAtomic(sector, stamp, nullptr, [&](RpAtomic* atomic) {
            const RwSphere& s = *RpAtomicGetWorldBoundingSphere(atomic);
            const RwV3d delta = s.center - segment->start;
            const float r2 = s.radius * s.radius;
            const float dd = Dot(delta, delta);
            float along = 0.0f;
            bool meets = false;
            if (L > 0.0f) {
                const float sp = Dot(delta, d);
                const RwV3d toEnd = s.center - segment->end;
                // This is the squared distance from the centre to the line, multiplied by L to
                // spare a division. For d (10, 0, 0), delta (5, 3, 0) and radius 4 it is 1600 -
                // (3400 - 2500) = 700, so the line meets the sphere, and sp = 50 lies within 0 to
                // 100. A centre beyond either end must also have that end within the radius.
                meets = r2 * L - (dd * L - sp * sp) >= 0.0f &&
                        ((sp >= 0.0f && sp <= L) || (sp < 0.0f && dd <= r2) || (sp > L && Dot(toEnd, toEnd) <= r2));
                along = sp / L;
            } else {
                meets = dd <= r2;  // a segment of no length meets what holds its point
            }
            if (!meets) return true;
            // A callback returning 0 ends the walk of this sector; the remaining pairs are still
            // processed.
            return atomicCallback(segment, sector, atomic, result, along) != 0;
        });
    }
}

namespace {

struct GroundHeightWalk {
    RwV3d point;
    float stepLimit;
    GroundHeightResult* result;
};

RpCollisionTriangle* GroundHeightCallback(RpIntersection* intersection, RpWorldSector* sector,
                                          RpCollisionTriangle* triangle, RwReal distance, void* data) {
    auto* walk = static_cast<GroundHeightWalk*>(data);
    const RwLine& line = intersection->t.line;
    // distance is a fraction of the probe line. For a point at y 10 the line goes from 70 to -990,
    // so 0.06 gives h = 6.4 and delta = -3.6.
    const float h = line.start.y + (line.end.y - line.start.y) * distance;
    const float delta = h - walk->point.y;
    // The stored height is relative to the point, not a world height. Surfaces more than stepLimit
    // above the point are ignored; among the others visited the highest wins.
    if (delta <= walk->stepLimit && delta > walk->result->height) {
        GroundHeightResult& r = *walk->result;
        r.height = delta;
        r.triangle = &sector->triangles[triangle->index];
        r.vertices = sector->vertices;
        r.point = RwV3d{line.start.x + (line.end.x - line.start.x) * distance, h,
                        line.start.z + (line.end.z - line.start.z) * distance};
        // Ground within stepLimit either way is near enough: null ends this world's walk, so a
        // higher surface not yet visited there is not looked for. The other slots are still
        // walked.
        if (delta > -walk->stepLimit) return nullptr;
    }
    return triangle;
}

}  // namespace

float FindGroundHeight(const RwV3d* point, GroundHeightResult* result, float stepLimit) {
    GroundHeightResult local;
    GroundHeightResult& r = result ? *result : local;
    r.triangle = nullptr;
    r.height = kNoGroundHeight;
    r.vertices = nullptr;
    if (!point) return r.height;
    GroundHeightWalk walk{*point, stepLimit, &r};
    RpIntersection in{};
    in.type = rpINTERSECTLINE;
    // The line starts 60 above the point so that floors a step up are met too; a stepLimit beyond
    // 60 finds nothing more.
    in.t.line = RwLine{{point->x, point->y + 60.0f, point->z}, {point->x, point->y - 1000.0f, point->z}};
    for (int slot = 0; slot < kSectionSlots; ++slot) {
        if (RpWorld* world = SlotCollisionWorld(slot)) RpCollisionWorldForAllIntersections(world, &in, GroundHeightCallback, &walk);
    }
    return r.height;
}

// w holds the inverse squared radii. Putting the segment into the ellipsoid's equation gives a*t*t
// + 2*b*t + k = 0, with b half the usual coefficient. Radius 2 (w 0.25) at the origin and a
// segment along x from -4 to 4 give a 16, b -8, k 3 and disc 16, so t0 is 0.25 and t1 0.75.
bool SegmentIntersect(const RwV3d* centre, const RwV3d* w, const RwLine* segment, float* outT) {
    const RwV3d p = segment->start - *centre;
    const RwV3d d = segment->end - segment->start;
    const float a = w->x * d.x * d.x + w->y * d.y * d.y + w->z * d.z * d.z;
    if (!(a > 0.0f)) return false;  // no length, or no ellipsoid
    const float b = w->x * d.x * p.x + w->y * d.y * p.y + w->z * d.z * p.z;
    const float k = w->x * p.x * p.x + w->y * p.y * p.y + w->z * p.z * p.z - 1.0f;
    const float disc = b * b - a * k;
    if (disc < 0.0f) return false;
    if (disc == 0.0f) {
        const float t = -b / a;
        if (t < 0.0f || t > 1.0f) return false;
        if (outT) *outT = t;
        return true;
    }
    const float root = std::sqrt(disc);
    const float t0 = (-b - root) / a;
    if (t0 > 1.0f) return false;
    const float t1 = (-b + root) / a;
    if (t1 < 0.0f) return false;
    // From a start inside the ellipsoid t0 is negative and the exit t1 is given, which exceeds 1
    // when the end is inside too.
    if (outT) *outT = t0 >= 0.0f ? t0 : t1;
    return true;
}

std::uint32_t EntityCollisionMask(const GameEntity* entity) {
    if (!entity) return 0;
    const std::uint64_t f = entity->m_flags;
    // The first bit found decides: with bits 36 and 39 both set the answer is 0x10000.
    if ((f >> 36) & 1) return 0x10000;
    if ((f >> 39) & 1) return 0x40000;
    if ((f >> 37) & 1) return 0x20000;
    if ((f >> 53) & 1) return 0x20000;
    return 0;
}

namespace {

// Tells the atomic's entity of the blast, once a query, when it takes part
// in collisions and the blast's classes are among those it is queried for.
void TellOfBlast(ExplosionRecord* record, RpAtomic* atomic) {
    // The flags and the owner from one look-up of the atomic's link record.
    const EntityLinkData* link = AtomicGameData(atomic);
    if (!link || (link->m_flags & kAtomicNoQueries)) return;
    GameEntity* entity = EntityFromHandleValue(link->m_owner);
    if (!entity || entity->m_queryStamp == record->queryId || !entity->HasState(eEntityCollision)) return;
    // The entity's collision class mask, as the bullets' query reads it: a
    // type word never carries the explosion class bit.
    if ((record->flags & kClassBits & entity->m_queryMask) == 0) return;
    entity->OnHitByExplosion(record);
    entity->m_queryStamp = record->queryId;
}

}  // namespace

void SphereQuerySections(ExplosionRecord* record) {
    if (!record || !record->matrix) return;
    RwSphere sphere{};
    sphere.center = record->Centre();
    // The largest radius makes a sphere around the whole ellipsoid, so the search can reach past
    // the smaller ones: radii 3, 1 and 2 search 3 all round.
    sphere.radius = std::max({record->radiusX, record->radiusY, record->radiusZ});
    record->queryId = CollisionQueryId();
    const RwV3d half{sphere.radius, sphere.radius, sphere.radius};
    for (int slot = 0; slot <= kQueryLevelSlot; ++slot) {
        RpWorld* world = SlotCollisionWorld(slot);
        if (!world) continue;
        // A world beside the blast ties none of its atomics to it; the
        // frames are brought up to date as its walk would.
        if (RpWorldSectorsPlainlyMiss(world, sphere.center, half)) {
            RwFrameSyncDirty();
            continue;
        }
        RpWorldForEachAtomicInSphere(world, sphere, nullptr, [record](RpWorldSector*, RpAtomic* atomic, RwReal, RwReal) {
            TellOfBlast(record, atomic);
            return true;
        });
    }
}

// The cylinder stands along the world's y axis. The comparisons are strict, so a point on the wall
// or the caps is outside.
bool CylinderContains(const RwV3d* point, const RwV3d* centre, float radius, float halfHeight) {
    const RwV3d d = *point - *centre;
    return d.x * d.x + d.z * d.z < radius * radius && -halfHeight < d.y && d.y < halfHeight;
}

bool FrameCylinderContains(const RwV3d* point, const RwMatrix* matrix, float radius, float halfHeight) {
    RwMatrix inverse;
    // The inverse brings the point into the matrix's frame, whose y axis is the cylinder's; a
    // scale in the matrix scales the cylinder with it.
    RwMatrixInvert(&inverse, matrix);
    RwV3d p;
    RwV3dTransformPoint(&p, point, &inverse);
    return p.x * p.x + p.z * p.z < radius * radius && -halfHeight < p.y && p.y < halfHeight;
}

bool FrameBoxContains(const RwV3d* point, const RwMatrix* matrix, float a, float b, float c) {
    RwMatrix inverse;
    RwMatrixInvert(&inverse, matrix);
    RwV3d p;
    RwV3dTransformPoint(&p, point, &inverse);
    return -a < p.x && p.x < a && -b < p.y && p.y < b && -c < p.z && p.z < c;
}

bool SphereContains(const RwV3d* point, const RwV3d* centre, float radius) {
    const RwV3d d = *point - *centre;
    // Comparing the distance itself keeps a negative radius from holding anything; its square
    // would be positive.
    return std::sqrt(Dot(d, d)) < radius;
}
