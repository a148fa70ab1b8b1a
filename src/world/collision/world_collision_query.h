#pragma once
// The stateless collision queries over the level's collision worlds: a
// segment against one world's triangles, a segment against everything
// gathered along a bullet's path, the ground below a point, a sphere that
// notifies every entity it touches, a segment against an ellipsoid, and the
// small containment tests of the proximity triggers.
//
// The worlds are the collision worlds of the section slots: the four
// streamed slots in slot order, each only while loaded, and for the queries
// that say so the level slot's after them.

#include "platform/rw/rw_types.h"

#include <cstdint>

class GameEntity;
struct ExplosionRecord;
struct RpAtomic;
struct RpMaterial;
struct RpTriangle;
struct RpWorld;
struct RpWorldSector;
struct RwFrame;
struct RwMatrix;

// How a segment query treats a triangle's collision mask bits (the high 16
// bits of its surface value) against the query's mask. Bits that are all
// ones or all zero, and a mask of 0, always let the triangle through.
enum SurfaceFilterMode : int {
    eSurfaceSkipIfAll = 0,   // skipped when it has every bit of the mask
    eSurfaceSkipIfAny = 1,   // skipped when it has any bit of the mask
    eSurfaceOnlyIfAny = 2,   // skipped unless it has a bit of the mask
};

constexpr float kNoHitParameter = 1e37f;
constexpr float kNoGroundHeight = -100000.0f;
constexpr float kNoStepHeight = -1000000.0f;
constexpr std::uint32_t kNoSurface = 0xFFFF;
// Slot index of the level slot in the loops over slots.
constexpr int kQueryLevelSlot = 4;

struct SegmentHit {
    const RpTriangle* triangle = nullptr;  // none: no hit
    float t = 0.0f;
    RwV3d point{0.0f, 0.0f, 0.0f};
    RwV3d normal{0.0f, 0.0f, 0.0f};
    const RwV3d* vertices = nullptr;
    std::uint32_t surface = kNoSurface;
    RpWorldSector* sector = nullptr;
};

// The head of the bullet trace's record that the collected query keeps up
// to date with the nearest world hit.
struct CollectedSegmentResult {
    float t = kNoHitParameter;
    std::uint32_t hitEntity = 0;
    RwV3d point{0.0f, 0.0f, 0.0f};
    RwV3d normal{0.0f, 0.0f, 0.0f};
    RwV3d normalCopy{0.0f, 0.0f, 0.0f};
    std::uint32_t surface = kNoSurface;
};


struct GroundHeightResult {
    const RpTriangle* triangle = nullptr;
    float height = kNoGroundHeight;
    RwV3d point{0.0f, 0.0f, 0.0f};
    const RwV3d* vertices = nullptr;
};

// The next query id (the counter is never reset).
int CollisionQueryId();

// The collision world of slot 0 to 3 or of the level slot (kQueryLevelSlot)
// while it is loaded, else none.
RpWorld* SlotCollisionWorld(int slot);

// A material's surface value (none for a material without one).
std::uint32_t MaterialSurfaceValue(const RpMaterial* material);
// The surface value of triangle index of the sector.
std::uint32_t SectorTriangleSurface(const RpWorldSector* sector, int index);
// The surface index of a value: its low 16 bits, -1 for none.
int SurfaceIndexOf(std::uint32_t surface);
bool SurfaceFilterAccepts(std::uint32_t surface, std::uint32_t mask, int mode);

// Pushes every world sector along the segment, and then the world, into
// the current candidate list.
void CollectSegmentSectors(RpWorld* world, const RwLine* segment);

// The segment against the triangles of one world. Nearest mode keeps the
// nearest hit; otherwise the walk ends after the first sector with a hit.
bool WorldCollisionQuery(RpWorld* world, const RwLine* segment, SegmentHit* hit, int nearest, std::uint32_t mask,
                         int mode);
// The same over one sector, starting from the parameter already in result;
// the segment program must be resident. In first-hit mode the first hit ends
// the call and sets *stopFlag.
bool SectorSegmentQuery(RpWorld* world, RpWorldSector* sector, const RwLine* segment, SegmentHit* result,
                        int nearest, std::uint32_t mask, int mode, int* stopFlag);

// Called for every atomic the segment meets, with the parameter where it
// meets the atomic's sphere; 0 ends the atomics of that sector.
using SegmentAtomicCallback = int (*)(const RwLine* segment, RpWorldSector* sector, RpAtomic* atomic,
                                      CollectedSegmentResult* result, float t);
// The segment against every (sector, world) pair in the candidate list, and
// against the collision atomics of those sectors.
void SegmentQueryCollected(const RwLine* segment, SegmentAtomicCallback atomicCallback,
                           CollectedSegmentResult* result);

// The ground below the point (from 60 above to 1000 below) no more than
// stepLimit above it: the height difference, or kNoGroundHeight.
float FindGroundHeight(const RwV3d* point, GroundHeightResult* result, float stepLimit);

// The segment against the ellipsoid sum w_i (x_i - c_i)^2 = 1: the entry
// parameter in [0, 1], or the exit one when the start is inside.
bool SegmentIntersect(const RwV3d* centre, const RwV3d* inverseSquaredRadii, const RwLine* segment, float* outT);

// The collision mask bits whose triangles the entity's moves pass through.
std::uint32_t EntityCollisionMask(const GameEntity* entity);

// Every entity of the record's classes (its flags' bits 4 to 25, against
// the entity's collision class mask) whose
// atomics the sphere around the record's centre (the largest radius)
// touches, each once, gets OnHitByExplosion with the record. Nothing
// without a matrix.
void SphereQuerySections(ExplosionRecord* record);

// Strict containment tests.
bool CylinderContains(const RwV3d* point, const RwV3d* centre, float radius, float halfHeight);
bool FrameCylinderContains(const RwV3d* point, const RwMatrix* matrix, float radius, float halfHeight);
bool FrameBoxContains(const RwV3d* point, const RwMatrix* matrix, float a, float b, float c);
bool SphereContains(const RwV3d* point, const RwV3d* centre, float radius);
