#pragma once
// The collision code's vector-unit programs as plain functions with the
// programs' contracts, and the record of which one is resident. A query
// makes its program resident before it runs it; another code path that
// loads a program of its own (the bounds hook) leaves none resident, so the
// next query loads its own again.

#include "platform/rw/rw_types.h"

enum CollisionProgramId : int {
    eCollisionProgramNone = -1,
    eCollisionProgramClosestPoints = 0,  // A: closest points of a batch of triangles to a sphere
    eCollisionProgramSegment = 1,        // B: a segment against one triangle
    eCollisionProgramZonePlanes = 4,     // D: a point against a zone's planes
};

// The resident program (none at start).
int ResidentCollisionProgram();
// Loads the program unless it is resident already.
void MakeCollisionProgramResident(int program);
// Another program took the unit: none is resident.
void ForgetResidentCollisionProgram();
// How many programs were loaded since the program started.
int CollisionProgramUploads();

// One item of a batch: three vertices and the triangle's normal, each a
// quadword whose fourth word is not read.
struct CollisionBatchItem {
    float v0[4];
    float v1[4];
    float v2[4];
    float normal[4];
};
static_assert(sizeof(CollisionBatchItem) == 64, "a batch item is four quadwords");

// One answer of program A: the closest point and the triangle's normal.
struct CollisionBatchResult {
    float closest[4];
    float normal[4];
};
static_assert(sizeof(CollisionBatchResult) == 32, "a result is two quadwords");

// Program A: for each item whose closest point to the sphere's centre lies
// within the sphere (centre x, y, z, radius w), one result. Returns the
// number of results written (at most count).
int ClosestPointsProgram(const float sphere[4], const CollisionBatchItem* items, int count,
                         CollisionBatchResult* results);

// Program B: the segment start + t * direction, t in [0, 1], against one
// triangle, from either side. True with t when it crosses.
bool SegmentTriangleProgram(const float start[4], const float direction[4], const RwV3d* v0, const RwV3d* v1,
                            const RwV3d* v2, float* t);

// Program D: how many of the planes (normal x, y, z, distance d; n . p <= d
// is inside) have the point inside.
int ZonePlanesProgram(const float point[4], const float* planes, int count);
