#pragma once
// The move collision of entities. After an entity moved, its collision
// volume (an axis-aligned ellipsoid about its frame's position plus its
// centre offset) is pushed out of the level's triangles and out of other
// entities' collision models, its ground and wall contacts are found, and
// the ground below it is probed. The candidates come from the collision
// worlds of the loaded section slots: the world sectors near the volume
// (gathered into the candidate list), their triangles and the collision
// atomics tied to them.
//
// MoveEllipsoid moves ordinary entities, SweepEntityAgainstWorld characters
// (with the closest-point batch and a ground snap), MoveEllipsoidRiding the
// animated background entities (which may carry riders), MovePlayerEllipsoid
// the player. Characters' movers may carry a ContactRecord that the AI reads.
// Moves must not interleave: they share the candidate list, the batch job and
// the triangle lists.

#include "platform/rw/rp_intersection.h"
#include "platform/rw/rw_matrix.h"
#include "world/entity/entity_handle.h"

#include <cstdint>

class GameEntity;
struct RpWorld;
struct RpWorldSector;
struct RwFrame;

enum ContactDirection : int { eContactFront = 0, eContactLeft = 1, eContactRight = 2, eContactBack = 3 };
constexpr int kWallSlotsFar = 4;  // far slots follow the four near ones
constexpr float kContactEmptyDistance = 1e37f;

struct WallContactSlot {
    std::int32_t hit;
    float distance;  // squared; kContactEmptyDistance when empty
    RwV3d centre;    // the mover's
    RwV3d normal;
    RwV3d closest;
    RwV3d vertices[3];
};
static_assert(sizeof(WallContactSlot) == 80, "wall slots are 80 bytes");

struct EntityContactSlot {
    std::int32_t hit;
    float distance;       // squared; kContactEmptyDistance when empty
    RwV3d atomicCentre;   // the other entity's atomic's bounding-sphere centre
    RwV3d queryCentre;
    EntityHandle other;
};
static_assert(sizeof(EntityContactSlot) == 36, "entity slots are 36 bytes");

// A mover's record of its wall and entity contacts, for the AI.
struct ContactRecord {
    RwV3d nearRadii{0.0f, 0.0f, 0.0f};  // the radii with 5 more on x and z
    RwV3d nearInverse{0.0f, 0.0f, 0.0f};
    RwV3d farRadii{0.0f, 0.0f, 0.0f};   // with 40 more (sweeps only)
    RwV3d farInverse{0.0f, 0.0f, 0.0f};
    RwV3d forward{0.0f, 0.0f, 1.0f};    // the mover's at and right axes, level
    RwV3d right{1.0f, 0.0f, 0.0f};
    RwV3d finalCentre{0.0f, 0.0f, 0.0f};
    // Front, left, right, back near; then the same far.
    WallContactSlot walls[8] = {};
    // Front, left, right, back.
    EntityContactSlot entities[4] = {};
};

void ContactRecordClearHits(ContactRecord* record);
// Every slot: hit 0, distance empty.
void ContactRecordReset(ContactRecord* record);

// What a vertical probe found above and below its reference height.
struct GroundProbe {
    float reference = 0.0f;
    float above = 1e37f;  // the lowest hit above
    int aboveSurface = -1;
    bool foundAbove = false;
    float below = -1e37f;  // the highest hit below
    int belowSurface = -1;
    bool foundBelow = false;
};

// One move's state, handed to the callbacks as their data.
struct MoveContext {
    // The query sphere; first, so that an entity's IntersectRay given this
    // intersection finds the context (MoveContextOfSphere).
    RpIntersection sphere{};
    RpWorld* world = nullptr;  // of the pair being handled
    GameEntity* mover = nullptr;
    GameEntity* touched = nullptr;
    RpAtomic* touchedAtomic = nullptr;
    RwFrame* frame = nullptr;  // the mover's
    RwMatrix touchedMatrix{};
    RwMatrix touchedInverse{};
    float lastDistanceSquared = 0.0f;
    RwV3d lastClosest{0.0f, 0.0f, 0.0f};
    RwV3d inverseSquaredRadii{0.0f, 0.0f, 0.0f};
    float lastEllipsoidDistance = 0.0f;
    float stepHeight = 0.0f;
    float pushOutRadius = 0.0f;
    int* stepFlag = nullptr;
    GameEntity* standingOn = nullptr;
    RpAtomic* standingOnAtomic = nullptr;
    int entityContact = 0;
    int anyContact = 0;
    int groundContact = 0;
    int wallContact = 0;
    const RwV3d* centreOffset = nullptr;
    int queryId = 0;
    std::uint32_t collisionMask = 0;
    int surfaceIndex = -1;
    ContactRecord* record = nullptr;
    int recording = 0;  // gather contact triangles instead of resolving them
    float bestGroundDistance = 1e37f;
    RwV3d cameraCentre{0.0f, 0.0f, 0.0f};
    GroundProbe probe;
    // The query sphere as the batch job reads it: centre and radius.
    float jobSphere[4] = {};
    // The player's move: where its resolve step writes the ground height.
    float* heightOut = nullptr;
    float heightBias = 0.0f;
    float resolveRadius = 0.0f;
    int groundSurface = -1;  // the surface index of the ground it found
    // An ellipsoid move whose world triangles act only on a contact (no
    // contact record, no shadow list): the walk passes over those plainly
    // beyond the ellipsoid's reach (EllipsoidReach) from its centre.
    int skipsFarTriangles = 0;
    RwV3d ellipsoidReach{0.0f, 0.0f, 0.0f};
};

// The moves' shortcuts (on by default): the ellipsoid moves pass over world
// triangles plainly beyond their reach, and the ground probes end their walks
// where nothing left can change what they find. Off, every walk goes through
// all that its boxes and lines meet, as a check that both find the same.
void SetMoveCollisionShortcuts(bool on);
bool MoveCollisionShortcuts();

// The move context whose query sphere this is.
MoveContext* MoveContextOfSphere(RpIntersection* sphere);

void MoveEllipsoid(GameEntity* entity, RwFrame* frame, const RwV3d* centreOffset, int* stepFlag, const RwV3d* radii,
                   float* groundHeight, int* groundFound, int* contact, float stepHeight, int* ground, int* wall,
                   ContactRecord* contactRecord);
void MoveEllipsoidRiding(GameEntity* entity, RwFrame* frame, const RwV3d* centreOffset, int* stepFlag,
                         const RwV3d* radii, float* groundHeight, int* groundFound, int* contact, float stepHeight,
                         int* ground, ContactRecord* contactRecord);
void SweepEntityAgainstWorld(GameEntity* entity, RwFrame* frame, const RwV3d* centreOffset, int* stepFlag,
                             const RwV3d* radii, float* groundHeight, int* groundFound, int* contact,
                             float stepHeight, int* ground, int* wall, ContactRecord* contactRecord, int settle);
// baseHeight: the height of the capsule's foot; extraHeight lengthens it;
// heightBias lowers (negative) or raises the lower probe.
void MovePlayerEllipsoid(GameEntity* entity, RwFrame* frame, const RwV3d* centreOffset, const RwV3d* radii,
                         float baseHeight, float extraHeight, float heightBias, float* groundHeight, int* groundFlag,
                         int* contactFlag, int* standingFlag, int* doneFlag);

// The entity-against-entity pass of one entity (state bit 17): only counted,
// the pass itself does nothing.
void EntityAgainstEntityPass(GameEntity* entity);

// The callbacks of the walks.
RpAtomic* EntityAtomicCallback(RpIntersection* intersection, RpWorldSector* sector, RpAtomic* atomic,
                               RwReal distance, void* context);
RpAtomic* EntityAtomicCallbackRiding(RpIntersection* intersection, RpWorldSector* sector, RpAtomic* atomic,
                                     RwReal distance, void* context);
RpCollisionTriangle* EllipsoidTriangleCallback(RpIntersection* intersection, RpWorldSector* sector,
                                               RpCollisionTriangle* triangle, RwReal distance, void* context);
RpCollisionTriangle* EllipsoidTriangleCallbackRiding(RpIntersection* intersection, RpWorldSector* sector,
                                                     RpCollisionTriangle* triangle, RwReal distance, void* context);
RpCollisionTriangle* SweepTriangleCallback(RpIntersection* intersection, RpWorldSector* sector,
                                           RpCollisionTriangle* triangle, RwReal distance, void* context);
RpCollisionTriangle* RecordContactTriangle(RpIntersection* intersection, RpWorldSector* sector,
                                           RpCollisionTriangle* triangle, RwReal distance, void* context);
// The data is a GroundProbe.
RpCollisionTriangle* GroundProbeCallback(RpIntersection* intersection, RpWorldSector* sector,
                                         RpCollisionTriangle* triangle, RwReal distance, void* probe);
// Triangles of another entity's collision model (in its model space).
RpCollisionTriangle* ModelTriangleCallback(RpIntersection* intersection, RpCollisionTriangle* triangle,
                                           RwReal distance, void* context);
RpCollisionTriangle* ModelSweepTriangleCallback(RpIntersection* intersection, RpCollisionTriangle* triangle,
                                                RwReal distance, void* context);

// The supporting steps.
void CollectSphereSectors(RpWorld* world, const RwSphere* sphere);
void SphereQueryCollected(RpIntersection* intersection, RpIntersectionCallBackAtomic atomicCallback,
                          RpIntersectionCallBackWorldTriangle triangleCallback, MoveContext* context);
void GatherShadowTriangles(const RwSphere* sphere, MoveContext* context);
void ResolveContactTriangles(MoveContext* context, const RwSphere* sphere, float* heightOut, float radius);
void ApplyClosestPointPushOut(MoveContext* context, RwV3d* centre, float radius);
// type 0 the near slots, 1 the far ones, 2 both; returns 400 for an obstacle
// too small to count, else the squared distance.
float ClassifyWallContact(int type, const RwV3d* centre, ContactRecord* record, const RwV3d* closest,
                          const RwV3d* const vertices[3], const RwV3d* normal);
void ClassifyEntityContact(GameEntity* other, const RwV3d* atomicCentre, const RwV3d* queryCentre,
                           ContactRecord* record);
