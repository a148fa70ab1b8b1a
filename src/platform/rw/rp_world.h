#pragma once
// Worlds: a bounding box, a plane-sector tree over world sectors, a material
// list, and the clumps, atomics, lights and cameras placed in it. An atomic in
// a world is tied to every world sector its bounding sphere overlaps, and is
// re-tied when its frame moves (at RwFrameSyncDirty).

#include <cmath>

#include "platform/rw/rp_material_list.h"
#include "platform/rw/rp_world_sector.h"
#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_object.h"
#include "platform/rw/rw_plugin_registry.h"

struct RpClump;
struct RpLight;
struct RwCamera;
struct RwStream;

enum RpWorldFlag : RwUInt32 {
    rpWORLDTRISTRIP = 0x01,
    rpWORLDPOSITIONS = 0x02,
    rpWORLDTEXTURED = 0x04,
    rpWORLDPRELIT = 0x08,
    rpWORLDNORMALS = 0x10,
    rpWORLDLIGHT = 0x20,
    rpWORLDMODULATEMATERIALCOLOR = 0x40,
};

struct RpWorld {
    RwObject object;
    RwUInt32 flags;
    RwBBox boundingBox;
    RpSector* rootSector;
    RwInt32 numWorldSectors;
    RpWorldSector** sectors;  // in tree order, left before right
    RwInt32 numPlaneSectors;
    RpPlaneSector* planeSectors;
    RpMaterialList matList;
    RwInt32 numTriangles;
    RwInt32 numVertices;
    RpClump* clumpFirst;
    RpClump* clumpLast;
    RpAtomic* atomicFirst;  // every atomic in the world, tied or not
    RpAtomic* atomicLast;
    RwInt32 numAtomics;
    RpLight* lightFirst;
    RpLight* lightLast;
    RwCamera* cameraFirst;
    RwCamera* cameraLast;
    RwInt32 renderOrder;  // an RpWorldRenderOrder
    // The box around all its sectors' boxes, for a read world
    // (sectorsBoxKnown): a walk can pass over a world its query misses.
    RwBBox sectorsBox;
    RwBool sectorsBoxKnown;
    // For a read world of few sectors, each of whose boxes lies on its side
    // of every plane above it (up to leftValue on the left, from rightValue
    // on the right): the planes then drop no sector a box meets, so a box
    // walk may scan the sectors in tree order instead.
    RwBool sectorsScannedForBoxes;
};

// The order RwCameraForAllSectorsInFrustum hands sectors out in: by the
// distance of their boxes' centres from the camera (front to back or back to
// front); 0 is the tree's order.
enum RpWorldRenderOrder : RwInt32 {
    rpWORLDRENDERNARENDERORDER = 0,
    rpWORLDRENDERFRONT2BACK = 1,
    rpWORLDRENDERBACK2FRONT = 2,
};
inline RpWorld* RpWorldSetRenderOrder(RpWorld* world, RwInt32 order) {
    world->renderOrder = order;
    return world;
}
inline RwInt32 RpWorldGetRenderOrder(const RpWorld* world) { return world->renderOrder; }

using RpWorldCallBack = RpWorld* (*)(RpWorld* world, void* data);
using RpClumpCallBack = RpClump* (*)(RpClump* clump, void* data);
using RpLightCallBack = RpLight* (*)(RpLight* light, void* data);
using RpWorldSectorCallBack = RpWorldSector* (*)(RpWorldSector* sector, void* data);
using RpMaterialCallBack = RpMaterial* (*)(RpMaterial* material, void* data);

// A world of one empty sector over the box.
RpWorld* RpWorldCreate(const RwBBox* boundingBox);
// Takes every clump, atomic, light and camera out (they survive), then
// destroys the sectors, the material list and the world.
bool RpWorldDestroy(RpWorld* world);

// The body of a world chunk (type 11), bounded by the length when given.
// With a block every allocation of the read comes from it.
RpWorld* RpWorldStreamRead(RwStream* stream, RwMemoryBlock* block = nullptr, RwUInt32 chunkLength = 0xFFFFFFFFu);

// A world clump brings its atomics, lights and cameras with it.
RpWorld* RpWorldAddClump(RpWorld* world, RpClump* clump);
RpWorld* RpWorldRemoveClump(RpWorld* world, RpClump* clump);
RpWorld* RpWorldAddAtomic(RpWorld* world, RpAtomic* atomic);
RpWorld* RpWorldRemoveAtomic(RpWorld* world, RpAtomic* atomic);
RpWorld* RpWorldAddLight(RpWorld* world, RpLight* light);
RpWorld* RpWorldRemoveLight(RpWorld* world, RpLight* light);
RpWorld* RpWorldAddCamera(RpWorld* world, RwCamera* camera);
RpWorld* RpWorldRemoveCamera(RpWorld* world, RwCamera* camera);

// The callbacks may take the object they are given out of the world.
RpWorld* RpWorldForAllClumps(RpWorld* world, RpClumpCallBack callBack, void* data);
RpWorld* RpWorldForAllLights(RpWorld* world, RpLightCallBack callBack, void* data);
RpWorld* RpWorldForAllWorldSectors(RpWorld* world, RpWorldSectorCallBack callBack, void* data);
RpWorld* RpWorldForAllMaterials(RpWorld* world, RpMaterialCallBack callBack, void* data);
// Sectors whose box overlaps the given one, found through the tree.
// Whether a read world's sectors all lie plainly beyond the box of the half
// sizes about the centre along an axis (by more than a rounding's margin),
// so that no walk of that box, or of a line inside it, meets any of them.
inline bool RpWorldSectorsPlainlyMiss(const RpWorld* world, const RwV3d& centre, const RwV3d& half) {
    if (world == nullptr || !world->sectorsBoxKnown) {
        return false;
    }
    const RwBBox& u = world->sectorsBox;
    const auto beyond = [](RwReal c, RwReal h, RwReal low, RwReal high) {
        const RwReal margin = 1e-2f + 1e-5f * (std::fabs(c) + std::fabs(h) + std::fabs(low) + std::fabs(high));
        return c + std::fabs(h) + margin < low || c - std::fabs(h) - margin > high;
    };
    return beyond(centre.x, half.x, u.inf.x, u.sup.x) || beyond(centre.z, half.z, u.inf.z, u.sup.z) ||
           beyond(centre.y, half.y, u.inf.y, u.sup.y);
}
RpWorld* RpWorldForAllWorldSectorsInBox(RpWorld* world, const RwBBox* box, RpWorldSectorCallBack callBack,
                                        void* data);
// The same walk for callers' own functions: fn(sector) returns false to end
// it. Every world sector whose subtree's bounds the box can meet, then the
// sector's own box test, the left side of each plane first.
template <typename Fn>
void RpWorldForEachWorldSectorInBox(RpWorld* world, const RwBBox& box, Fn fn) {
    if (world->sectorsScannedForBoxes) {
        for (RwInt32 i = 0; i < world->numWorldSectors; ++i) {
            RpWorldSector* leaf = world->sectors[i];
            const RwBBox& b = leaf->boundingBox;
            if (b.inf.x <= box.sup.x && b.sup.x >= box.inf.x && b.inf.y <= box.sup.y && b.sup.y >= box.inf.y &&
                b.inf.z <= box.sup.z && b.sup.z >= box.inf.z && !fn(leaf)) {
                return;
            }
        }
        return;
    }
    constexpr int kStack = 128;
    const RpSector* stack[kStack];
    int depth = 0;
    stack[depth++] = world->rootSector;
    while (depth > 0) {
        const RpSector* sector = stack[--depth];
        if (sector == nullptr) {
            continue;
        }
        if (sector->type == rwSECTORATOMIC) {
            auto* leaf = const_cast<RpWorldSector*>(reinterpret_cast<const RpWorldSector*>(sector));
            const RwBBox& b = leaf->boundingBox;
            if (b.inf.x <= box.sup.x && b.sup.x >= box.inf.x && b.inf.y <= box.sup.y && b.sup.y >= box.inf.y &&
                b.inf.z <= box.sup.z && b.sup.z >= box.inf.z && !fn(leaf)) {
                return;
            }
            continue;
        }
        const auto* plane = reinterpret_cast<const RpPlaneSector*>(sector);
        const RwReal lo = RpSectorAxisValue(&box.inf, plane->base.type);
        const RwReal hi = RpSectorAxisValue(&box.sup, plane->base.type);
        // Right pushed first so the left side is visited first.
        if (hi >= plane->rightValue && depth < kStack) {
            stack[depth++] = plane->rightSubTree;
        }
        if (lo <= plane->leftValue && depth < kStack) {
            stack[depth++] = plane->leftSubTree;
        }
    }
}

inline const RwBBox* RpWorldGetBBox(const RpWorld* world) { return &world->boundingBox; }
inline RwUInt32 RpWorldGetFlags(const RpWorld* world) { return world->flags; }
inline RwInt32 RpWorldGetNumWorldSectors(const RpWorld* world) { return world->numWorldSectors; }
inline RwInt32 RpWorldGetNumMaterials(const RpWorld* world) { return world->matList.numMaterials; }
RpMaterial* RpWorldGetMaterial(const RpWorld* world, RwInt32 index);
RwInt32 RpWorldGetNumClumps(const RpWorld* world);
RwInt32 RpWorldGetNumLights(const RpWorld* world);
inline RwInt32 RpWorldGetNumAtomics(const RpWorld* world) { return world->numAtomics; }

// Draws every sector in the current camera's view with the software renderer.
RpWorld* RpWorldRender(RpWorld* world);
RpWorldSector* RpWorldSectorRender(RpWorldSector* sector);
// The sectors whose boxes meet the camera's view, for a camera in a world.
RwCamera* RwCameraForAllSectorsInFrustum(RwCamera* camera, RpWorldSectorCallBack callBack, void* data);

// Ties of an atomic after its frame, sphere or geometry changed.
void RpWorldRetieAtomic(RpAtomic* atomic);
RpAtomic* RpWorldAtomicForAllTies(RpAtomic* atomic, RpWorldSectorCallBack callBack, void* data);
// Gives the tie blocks back to the heap (engine shut-down; no world may hold atomics).
void RpWorldReleaseTieMemory();

RwInt32 RpWorldRegisterPlugin(RwInt32 size, RwUInt32 pluginId, RwPluginObjectConstructor constructor,
                              RwPluginObjectDestructor destructor, RwPluginObjectCopy copy);
RwInt32 RpWorldRegisterPluginStream(RwUInt32 pluginId, RwPluginDataChunkReadCallBack read,
                                    RwPluginDataChunkWriteCallBack write, RwPluginDataChunkGetSizeCallBack getSize);
RwInt32 RpWorldGetPluginOffset(RwUInt32 pluginId);
RwPluginRegistry& RpWorldGetRegistry();

// Builds an empty world object with room for its tree, for the reader.
RpWorld* RpWorldAllocate(const RwBBox* boundingBox, RwInt32 numWorldSectors, RwUInt32 flags);
