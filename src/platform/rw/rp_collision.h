#pragma once
// Collision data and the walks over it. Each world sector may carry a
// collision tree (the collision plug-in's data): nodes with boxes, internal
// nodes pointing at two children stored later in the node array, leaves
// giving a range of entries in a triangle index map (or of triangle indices
// when there is no map). Walks: the leaves a segment passes through, front to
// back and clippable; the leaves a box meets, with an inside mark; the world
// sectors a segment passes through, front to back and clippable. And the
// primitive tests behind the intersection queries.

#include "platform/rw/rp_geometry.h"
#include "platform/rw/rw_types.h"

struct RpWorld;
struct RpWorldSector;
struct RpSector;

constexpr RwUInt32 rpCOLLISIONPLUGINID = 0x11D;
constexpr RwInt32 rpCOLLTREEMAXDEPTH = 60;

enum RpCollTreeNodeType : RwUInt16 {
    rpCOLLTREENODEINTERNAL = 0,
    rpCOLLTREENODELEAF = 1,
};

struct RpCollTreeNode {
    RwBBox box;
    RwUInt16 type;
    RwUInt16 numTriangles;  // leaves: entries in the range
    RwUInt32 index;         // leaves: first entry; internal: first of the two children
};
static_assert(sizeof(RpCollTreeNode) == 32, "collision tree nodes are 32 bytes");

struct RpCollTree {
    RwInt32 numNodes;
    RpCollTreeNode* nodes;
    RwInt32 numMapEntries;  // 0: entries are triangle indices
    RwUInt16* map;
    // Every node's box holds its triangles' vertices and its children's
    // boxes (true of built trees, checked for read ones); walks that drop
    // whole subtrees by their boxes need it.
    RwBool boxesHold = false;
};

// Registers the collision plug-in on world sectors (stream chunk 0x11D).
bool RpCollisionPluginAttach();
bool RpCollisionPluginAttached();

RpCollTree* RpCollisionWorldSectorGetCollTree(const RpWorldSector* sector);
// Builds the sector's tree from its triangles (replacing any it had).
RpWorldSector* RpCollisionWorldSectorBuildData(RpWorldSector* sector);
RpWorld* RpCollisionWorldBuildData(RpWorld* world);

// A tree over the triangles, leaves of at most leafSize, allocated through
// the engine's memory functions; RpCollTreeDestroy frees it.
RpCollTree* RpCollTreeBuild(const RwV3d* vertices, const RpTriangle* triangles, RwInt32 numTriangles,
                            RwInt32 leafSize);
void RpCollTreeDestroy(RpCollTree* tree);
// Checks a tree against the triangle count it indexes.
bool RpCollTreeValidate(const RpCollTree* tree, RwInt32 numTriangles);

inline RwInt32 RpCollTreeTriangleIndex(const RpCollTree* tree, RwUInt32 entry) {
    return tree->numMapEntries != 0 ? tree->map[entry] : static_cast<RwInt32>(entry);
}

// A walk's segment set out once for its box tests: start and delta in four
// lanes, and the axes along which it does not move.
struct RpCollisionLineLanes {
    alignas(16) RwReal start[4];
    alignas(16) RwReal delta[4];
    alignas(16) RwUInt32 still[4];
};

// Leaves along a segment, nearest first. Clip stops leaves that begin beyond t.
struct RpCollTreeLineIterator {
    const RpCollTree* tree;
    RwV3d start;
    RwV3d delta;
    RpCollisionLineLanes lanes;
    RwReal clip;
    struct Entry {
        RwUInt32 node;
        RwReal tmin;
    } stack[rpCOLLTREEMAXDEPTH + 4];
    RwInt32 depth;
    RwReal from = 0.0f;  // leaves that end before it are passed over
};
void RpCollTreeLineIteratorInit(RpCollTreeLineIterator* it, const RpCollTree* tree, const RwLine* line);
// The leaves along the part [from, to] of the segment.
void RpCollTreeLineIteratorInitRange(RpCollTreeLineIterator* it, const RpCollTree* tree, const RwLine* line,
                                     RwReal from, RwReal to);
bool RpCollTreeLineIteratorNext(RpCollTreeLineIterator* it, RwUInt32* first, RwUInt32* count);
void RpCollTreeLineIteratorClip(RpCollTreeLineIterator* it, RwReal t);

// Leaves whose boxes meet the box; inside is true when the leaf's box lies
// wholly inside it. A false return ends the walk.
using RpCollTreeBoxCallBack = bool (*)(const RpCollTree* tree, RwUInt32 first, RwUInt32 count, bool inside,
                                       void* data);
void RpCollTreeForAllBoxLeaves(const RpCollTree* tree, const RwBBox* box, RpCollTreeBoxCallBack callBack,
                               void* data);
// The same walk for callers' own functions: leaf(first, count, inside)
// returns false to end it, and skip(nodeBox), asked of each met node as it is
// reached, true to pass over the node and everything under it.
template <typename Leaf, typename Skip>
void RpCollTreeForEachBoxLeaf(const RpCollTree* tree, const RwBBox& box, Leaf leaf, Skip skip) {
    if (tree == nullptr || tree->numNodes == 0) {
        return;
    }
    const auto overlap = [](const RwBBox& a, const RwBBox& b) {
        return a.inf.x <= b.sup.x && a.sup.x >= b.inf.x && a.inf.y <= b.sup.y && a.sup.y >= b.inf.y &&
               a.inf.z <= b.sup.z && a.sup.z >= b.inf.z;
    };
    const auto within = [](const RwBBox& inner, const RwBBox& outer) {
        return inner.inf.x >= outer.inf.x && inner.sup.x <= outer.sup.x && inner.inf.y >= outer.inf.y &&
               inner.sup.y <= outer.sup.y && inner.inf.z >= outer.inf.z && inner.sup.z <= outer.sup.z;
    };
    struct Entry {
        RwUInt32 node;
        bool inside;
    } stack[rpCOLLTREEMAXDEPTH + 4];
    int depth = 0;
    stack[depth++] = Entry{0, false};
    while (depth > 0) {
        const Entry e = stack[--depth];
        const RpCollTreeNode& node = tree->nodes[e.node];
        bool inside = e.inside;
        if (!inside) {
            if (!overlap(node.box, box)) {
                continue;
            }
            inside = within(node.box, box);
        }
        if (skip(node.box)) {
            continue;
        }
        if (node.type == rpCOLLTREENODELEAF) {
            if (!leaf(node.index, static_cast<RwUInt32>(node.numTriangles), inside)) {
                return;
            }
            continue;
        }
        stack[depth++] = Entry{node.index + 1, inside};
        stack[depth++] = Entry{node.index, inside};
    }
}
// Whether the tree's boxes hold what lies under them (RpCollTree::boxesHold).
bool RpCollTreeBoxesHold(const RpCollTree* tree, const RwV3d* vertices, const RpTriangle* triangles);

// World sectors along a segment, nearest first. Clip stops sectors that
// begin beyond t.
struct RpWorldSectorLineIterator {
    const RpWorld* world;
    RwV3d start;
    RwV3d delta;
    RpCollisionLineLanes lanes;
    RwReal clip;
    struct Entry {
        const RpSector* sector;
        RwReal tmin;
        RwReal tmax;
    } stack[64];
    RwInt32 depth;
};
void RpWorldSectorLineIteratorInit(RpWorldSectorLineIterator* it, const RpWorld* world, const RwLine* line);
// The sectors along the part [from, to] of the segment.
void RpWorldSectorLineIteratorInitRange(RpWorldSectorLineIterator* it, const RpWorld* world, const RwLine* line,
                                        RwReal from, RwReal to);
RpWorldSector* RpWorldSectorLineIteratorNext(RpWorldSectorLineIterator* it);
void RpWorldSectorLineIteratorClip(RpWorldSectorLineIterator* it, RwReal t);

// The part [t0, t1] of the segment start + t * delta inside the box (grown by
// a small margin), within [tmin, tmax]; false when there is none.
bool RpCollisionLineBoxRange(const RwV3d* start, const RwV3d* delta, const RwBBox* box, RwReal tmin, RwReal tmax,
                             RwReal* t0, RwReal* t1);

// Segment against a triangle, either side: t along the segment.
bool RpCollisionLineTriangleTest(const RwLine* line, const RwV3d* v0, const RwV3d* v1, const RwV3d* v2, RwReal* t);
// Closest point of the triangle to p.
RwV3d RpCollisionClosestPointOnTriangle(const RwV3d* p, const RwV3d* v0, const RwV3d* v1, const RwV3d* v2);
// Sphere against a triangle: distance is the centre's distance to the
// triangle over the radius; normal the triangle's unit normal.
bool RpCollisionSphereTriangleTest(const RwSphere* sphere, const RwV3d* v0, const RwV3d* v1, const RwV3d* v2,
                                   RwV3d* normal, RwReal* distance);
// Box against a triangle (separating axes).
bool RpCollisionBoxTriangleTest(const RwBBox* box, const RwV3d* v0, const RwV3d* v1, const RwV3d* v2);
// Unit normal (v1 - v0) x (v2 - v0); zero for a degenerate triangle.
RwV3d RpCollisionTriangleNormal(const RwV3d* v0, const RwV3d* v1, const RwV3d* v2);
