#pragma once
// World sectors and the plane-sector tree that partitions a world. A plane
// sector splits space along x, y or z; its left subtree holds what lies at
// or below leftValue, its right subtree what lies at or above rightValue (the
// two may overlap). World sectors are the leaves: triangles with 16-bit
// vertex indices and a 16-bit index into the world's material list, float
// vertices, the atomics tied to them, and plug-in data (the collision tree).

#include "platform/rw/rp_geometry.h"
#include "platform/rw/rw_plugin_registry.h"

struct RpAtomic;
struct RpTie;
struct RpWorld;
struct RwSoftwareSectorRuns;

constexpr RwInt32 rwSECTORATOMIC = -1;

// type: rwSECTORATOMIC for a world sector, else the byte offset of the split
// axis in an RwV3d (0 x, 4 y, 8 z).
struct RpSector {
    RwInt32 type;
};

struct RpPlaneSector {
    RpSector base;
    RwReal value;
    RpSector* leftSubTree;
    RpSector* rightSubTree;
    RwReal leftValue;
    RwReal rightValue;
};

struct RpWorldSector {
    RpSector base;
    RpWorld* world;
    RwInt32 index;  // in the world's sector array
    RwBBox boundingBox;       // the sector's share of space, grown to hold its triangles
    RwBBox tightBoundingBox;  // the triangles' vertices
    RwInt32 numVertices;
    RwInt32 numTriangles;
    RwV3d* vertices;
    RwRGBA* preLitLum;       // null unless the world is prelit
    RwTexCoords* texCoords;  // null unless the world is textured
    RpTriangle* triangles;   // matIndex indexes the world's material list
    RpTie* tieFirst;         // atomics in the sector
    RpTie* tieLast;
    RwInt32 numAtomics;
    // Words free for the application's own per-sector data; 0 when made.
    RwUInt32 userWords[8];
    // The renderer's boxes of runs of the triangles, made when the sector is
    // first drawn and dropped when its bounds are recomputed.
    RwSoftwareSectorRuns* renderRuns;
};

// A link between an atomic and one sector it lies in.
struct RpTie {
    RpAtomic* atomic;
    RpWorldSector* sector;
    RpTie* atomicNext;
    RpTie* sectorNext;
    RpTie* sectorPrev;
};

using RpAtomicCallBack = RpAtomic* (*)(RpAtomic* atomic, void* data);

inline RwReal RpSectorAxisValue(const RwV3d* v, RwInt32 type) {
    return type == 0 ? v->x : type == 4 ? v->y : v->z;
}

inline RpWorld* RpWorldSectorGetWorld(const RpWorldSector* sector) { return sector->world; }
inline const RwBBox* RpWorldSectorGetBBox(const RpWorldSector* sector) { return &sector->boundingBox; }
inline const RwBBox* RpWorldSectorGetTightBBox(const RpWorldSector* sector) { return &sector->tightBoundingBox; }
inline RwInt32 RpWorldSectorGetNumTriangles(const RpWorldSector* sector) { return sector->numTriangles; }
inline RwInt32 RpWorldSectorGetNumVertices(const RpWorldSector* sector) { return sector->numVertices; }
inline RwInt32 RpWorldSectorGetNumAtomics(const RpWorldSector* sector) { return sector->numAtomics; }

// The atomics in the sector, in the order they came; the callback may take
// the atomic out of the world. A null return ends the walk.
RpWorldSector* RpWorldSectorForAllAtomics(RpWorldSector* sector, RpAtomicCallBack callBack, void* data);

// An empty sector over a box, or one with room for the given counts.
RpWorldSector* RpWorldSectorCreate(RpWorld* world, const RwBBox* box, RwInt32 numVertices, RwInt32 numTriangles,
                                   RwUInt32 worldFlags);
void RpWorldSectorDestroy(RpWorldSector* sector);
// Recomputes the tight box from the vertices and grows the box around it.
void RpWorldSectorUpdateBounds(RpWorldSector* sector);

RwInt32 RpWorldSectorRegisterPlugin(RwInt32 size, RwUInt32 pluginId, RwPluginObjectConstructor constructor,
                                    RwPluginObjectDestructor destructor, RwPluginObjectCopy copy);
RwInt32 RpWorldSectorRegisterPluginStream(RwUInt32 pluginId, RwPluginDataChunkReadCallBack read,
                                          RwPluginDataChunkWriteCallBack write,
                                          RwPluginDataChunkGetSizeCallBack getSize);
RwInt32 RpWorldSectorGetPluginOffset(RwUInt32 pluginId);
RwPluginRegistry& RpWorldSectorGetRegistry();
