#pragma once
// Small model operations shared by the entity classes: animation hierarchy
// and frame lookups, collapsing a clump's frame tree, bounding spheres,
// collision flags, moving atomics between clumps, emptiness tests, and the
// normal of a triangle.

#include <cstdint>

#include "platform/rw/rw_types.h"

struct RpAtomic;
struct RpClump;
struct RpHAnimHierarchy;
struct RpWorld;
struct RwMatrix;
struct RwFrame;
struct RwTexDictionary;

// The first frame below (not the frame itself), depth first in child order,
// whose animation node id is the id; null when none.
RwFrame* FrameFindByHAnimID(RwFrame* frame, RwInt32 id);
// The first hierarchy of a depth-first walk from the root frame (root first).
RpHAnimHierarchy* ClumpGetAnimHierarchy(RpClump* clump);
// The matrix of the clump's hierarchy node of the animation id as last
// posed; false without a hierarchy, such a node or node matrices.
bool ClumpNodeMatrix(RpClump* clump, RwInt32 id, RwMatrix* out);
// Leaves a root frame carrying the rigid atomics and, below it, one identity
// frame carrying the hierarchy and the skinned atomics.
void ClumpCollapseFrames(RpClump* clump);
RpAtomic* ClumpFirstAtomic(RpClump* clump);
// The merged world spheres of the atomics, with the centre taken into the
// first atomic's frame space; radius -1 and centre 0 for no atomics.
void ClumpGetBoundingSphere(RpClump* clump, RwSphere* sphere);
void ClumpSetAtomicBoundingSpheres(RpClump* clump, const RwV3d* centre, RwReal radius);
void ClumpSetCollisionFlags(RpClump* clump, std::uint8_t flags);
void ClumpDetachFrame(RpClump* clump);
// Each atomic of the source goes onto the target's frame of its frame's node
// id; the source's frame tree is destroyed.
void ClumpMoveAtomicsToFrames(RpClump* target, RpClump* source);
// 1 when the world is none or holds no atomic, clump or light.
int WorldIsEmpty(RpWorld* world);
// 1 when no texture of the dictionary has more than one reference.
int TexDictionaryIsUnshared(RwTexDictionary* dict);
// n = (P0 - P2) x (P1 - P2), normalised when it has length; returns the length
// before (twice the area), 0 for a degenerate triangle (n stays zero).
RwReal TriangleNormal(const std::uint16_t* triangle, const RwV3d* vertices, RwV3d* normal);
RwReal TriangleNormalFromPoints(const RwV3d* p0, const RwV3d* p1, const RwV3d* p2, RwV3d* normal);
