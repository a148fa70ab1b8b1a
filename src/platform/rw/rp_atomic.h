#pragma once
// Atomics: a geometry placed by a frame, the drawable and collidable unit.
// An atomic may belong to a clump and to a world; in a world it is tied to
// every world sector its bounding sphere overlaps.

#include "platform/rw/rw_object.h"
#include "platform/rw/rw_plugin_registry.h"

struct RpAtomic;
struct RpClump;
struct RpGeometry;
struct RpTie;
struct RpWorld;
struct RpWorldSector;
struct RwFrame;
struct RxPipeline;

enum RpAtomicFlag : RwUInt8 {
    rpATOMICCOLLISIONTEST = 0x01,
    rpATOMICRENDER = 0x04,
};

using RpAtomicCallBackRender = RpAtomic* (*)(RpAtomic* atomic);
using RpAtomicCallBack = RpAtomic* (*)(RpAtomic* atomic, void* data);
using RpWorldSectorCallBack = RpWorldSector* (*)(RpWorldSector* sector, void* data);

struct RpAtomic {
    RwObjectHasFrame object;  // object.flags holds the RpAtomicFlag bits
    RpGeometry* geometry;     // holds one reference
    RwSphere boundingSphere;  // model space
    RwSphere worldBoundingSphere;  // made by RpAtomicGetWorldBoundingSphere, kept while it holds
    RpClump* clump;
    RpAtomic* clumpNext;
    RpAtomic* clumpPrev;
    RpWorld* world;
    RpAtomic* worldNext;
    RpAtomic* worldPrev;
    RpTie* ties;  // the world sectors it is in
    RpAtomicCallBackRender renderCallBack;
    RxPipeline* pipeline;
    RwUInt32 collisionStamp;    // the collision queries' own per-atomic mark
    RwUInt32 intersectionStamp; // used by the engine's intersection walks
    RwUInt32 renderFrame;       // the render frame the atomic was last seen in (0: never)
};

RpAtomic* RpAtomicCreate();
// Takes the atomic out of its world, clump and frame and destroys it.
bool RpAtomicDestroy(RpAtomic* atomic);
// A copy sharing the geometry, without frame, clump or world.
RpAtomic* RpAtomicClone(RpAtomic* atomic);

RpAtomic* RpAtomicSetFrame(RpAtomic* atomic, RwFrame* frame);
inline RwFrame* RpAtomicGetFrame(const RpAtomic* atomic) { return static_cast<RwFrame*>(atomic->object.object.parent); }
// Holds a reference to the geometry and takes its bounding sphere.
RpAtomic* RpAtomicSetGeometry(RpAtomic* atomic, RpGeometry* geometry, RwUInt32 flags);
inline RpGeometry* RpAtomicGetGeometry(const RpAtomic* atomic) { return atomic->geometry; }
RpAtomic* RpAtomicSetFlags(RpAtomic* atomic, RwUInt32 flags);
inline RwUInt32 RpAtomicGetFlags(const RpAtomic* atomic) { return atomic->object.object.flags; }
inline RpClump* RpAtomicGetClump(const RpAtomic* atomic) { return atomic->clump; }
inline RpWorld* RpAtomicGetWorld(const RpAtomic* atomic) { return atomic->world; }

// Model-space sphere (set by the geometry or explicitly; written through the
// pointer too), and the same in world space through the frame's world
// matrix, kept until either may have changed.
RwSphere* RpAtomicGetBoundingSphere(RpAtomic* atomic);
RpAtomic* RpAtomicSetBoundingSphere(RpAtomic* atomic, const RwSphere* sphere);
// Makes the world sphere anew (RpAtomicGetWorldBoundingSphere's slow side).
const RwSphere* RpAtomicMakeWorldBoundingSphere(RpAtomic* atomic);
inline const RwSphere* RpAtomicGetWorldBoundingSphere(RpAtomic* atomic) {
    if (atomic->object.object.parent != nullptr &&
        (atomic->object.object.privateFlags & rwOBJECTPRIVATEWORLDBOUNDSKEPT) != 0) {
        return &atomic->worldBoundingSphere;
    }
    return RpAtomicMakeWorldBoundingSphere(atomic);
}

inline RwUInt32 RpAtomicGetRenderFrame(const RpAtomic* atomic) { return atomic->renderFrame; }
inline void RpAtomicSetRenderFrame(RpAtomic* atomic, RwUInt32 frame) { atomic->renderFrame = frame; }

RpAtomic* RpAtomicSetRenderCallBack(RpAtomic* atomic, RpAtomicCallBackRender callBack);
RpAtomicCallBackRender RpAtomicGetRenderCallBack(const RpAtomic* atomic);
// Draws through the render callback (default: the software renderer).
RpAtomic* RpAtomicRender(RpAtomic* atomic);
RpAtomic* RpAtomicDefaultRenderCallBack(RpAtomic* atomic);
RpAtomic* RpAtomicSetPipeline(RpAtomic* atomic, RxPipeline* pipeline);
RxPipeline* RpAtomicGetPipeline(const RpAtomic* atomic);

RpAtomic* RpAtomicForAllWorldSectors(RpAtomic* atomic, RpWorldSectorCallBack callBack, void* data);

RwInt32 RpAtomicRegisterPlugin(RwInt32 size, RwUInt32 pluginId, RwPluginObjectConstructor constructor,
                               RwPluginObjectDestructor destructor, RwPluginObjectCopy copy);
RwInt32 RpAtomicRegisterPluginStream(RwUInt32 pluginId, RwPluginDataChunkReadCallBack read,
                                     RwPluginDataChunkWriteCallBack write,
                                     RwPluginDataChunkGetSizeCallBack getSize);
RwInt32 RpAtomicGetPluginOffset(RwUInt32 pluginId);
RwPluginRegistry& RpAtomicGetRegistry();
