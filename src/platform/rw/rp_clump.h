#pragma once
// Clumps: a frame hierarchy with the atomics, lights and cameras that hang on
// it; the unit a model is loaded, cloned and placed in a world as.

#include "platform/rw/rw_object.h"
#include "platform/rw/rw_plugin_registry.h"

struct RpAtomic;
struct RpLight;
struct RpWorld;
struct RwCamera;
struct RwFrame;
struct RwStream;

struct RpClump {
    RwObject object;  // object.parent is the root frame
    RpAtomic* atomicFirst;
    RpAtomic* atomicLast;
    RpLight* lightFirst;
    RpLight* lightLast;
    RwCamera* cameraFirst;
    RwCamera* cameraLast;
    RpWorld* world;
    RpClump* worldNext;
    RpClump* worldPrev;
};

using RpClumpCallBack = RpClump* (*)(RpClump* clump, void* data);
using RpAtomicCallBack = RpAtomic* (*)(RpAtomic* atomic, void* data);
using RpLightCallBack = RpLight* (*)(RpLight* light, void* data);
using RwCameraCallBack = RwCamera* (*)(RwCamera* camera, void* data);

RpClump* RpClumpCreate();
// Takes the clump out of its world, then destroys its atomics, lights and
// cameras and its whole frame hierarchy.
bool RpClumpDestroy(RpClump* clump);
// A deep copy: the frame hierarchy, atomics (sharing geometry) and lights,
// with plug-in data copied by the copy callbacks; not in any world.
RpClump* RpClumpClone(RpClump* clump);

RpClump* RpClumpSetFrame(RpClump* clump, RwFrame* frame);
inline RwFrame* RpClumpGetFrame(const RpClump* clump) { return static_cast<RwFrame*>(clump->object.parent); }
inline RpWorld* RpClumpGetWorld(const RpClump* clump) { return clump->world; }

// Adding takes an object from any clump it was in; in a world clump it also
// joins the world. Removing leaves the object in its world.
RpClump* RpClumpAddAtomic(RpClump* clump, RpAtomic* atomic);
RpClump* RpClumpRemoveAtomic(RpClump* clump, RpAtomic* atomic);
RpClump* RpClumpAddLight(RpClump* clump, RpLight* light);
RpClump* RpClumpRemoveLight(RpClump* clump, RpLight* light);
RpClump* RpClumpAddCamera(RpClump* clump, RwCamera* camera);
RpClump* RpClumpRemoveCamera(RpClump* clump, RwCamera* camera);

// In the order the objects were added; the callback may remove the object it
// is given from the clump. A null return ends the walk.
RpClump* RpClumpForAllAtomics(RpClump* clump, RpAtomicCallBack callBack, void* data);
RpClump* RpClumpForAllLights(RpClump* clump, RpLightCallBack callBack, void* data);
RpClump* RpClumpForAllCameras(RpClump* clump, RwCameraCallBack callBack, void* data);
RwInt32 RpClumpGetNumAtomics(const RpClump* clump);
RwInt32 RpClumpGetNumLights(const RpClump* clump);

// Draws every atomic whose render flag is set.
RpClump* RpClumpRender(RpClump* clump);

// The body of a clump chunk (type 16): frame list, geometry list, atomics,
// lights and the clump's extension, every count bounded by the chunk.
// The length is the chunk header's, when the caller has it.
RpClump* RpClumpStreamRead(RwStream* stream, RwUInt32 chunkLength = 0xFFFFFFFFu);

// Hooks run after a clone, for plug-ins whose data refers to other objects
// of the clump (at most eight).
using RpClumpCloneFixup = void (*)(RpClump* source, RpClump* clone);
bool RpClumpRegisterCloneFixup(RpClumpCloneFixup fixup);
// Hooks run after a read, before the clump is handed out.
using RpClumpReadFixup = void (*)(RpClump* clump);
bool RpClumpRegisterReadFixup(RpClumpReadFixup fixup);

RwInt32 RpClumpRegisterPlugin(RwInt32 size, RwUInt32 pluginId, RwPluginObjectConstructor constructor,
                              RwPluginObjectDestructor destructor, RwPluginObjectCopy copy);
RwInt32 RpClumpRegisterPluginStream(RwUInt32 pluginId, RwPluginDataChunkReadCallBack read,
                                    RwPluginDataChunkWriteCallBack write, RwPluginDataChunkGetSizeCallBack getSize);
RwInt32 RpClumpGetPluginOffset(RwUInt32 pluginId);
RwPluginRegistry& RpClumpGetRegistry();
