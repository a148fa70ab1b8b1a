#pragma once
// Frames: the transformation hierarchy. Each frame has a modelling matrix
// (relative to its parent) and a world matrix (LTM) that is kept in step with
// the parent chain: any change marks the frame and everything below it stale,
// and the world matrix is recomputed when it is asked for. Objects hanging on
// a frame (atomics, lights, cameras) are re-synchronised by RwFrameSyncDirty.

#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_object.h"
#include "platform/rw/rw_plugin_registry.h"

struct RwFrame {
    RwObject object;
    RwMatrix modelling;
    RwMatrix ltm;
    RwFrame* parent;
    RwFrame* child;  // first child; children stand in the order they were added
    RwFrame* lastChild;
    RwFrame* next;  // next sibling
    RwFrame* prev;
    RwObjectHasFrame* objects;  // attached atomics, lights and cameras
    RwUInt32 state;
    RwFrame* dirtyNext;  // root frames waiting for RwFrameSyncDirty
    RwFrame* dirtyPrev;
};

using RwFrameCallBack = RwFrame* (*)(RwFrame* frame, void* data);

RwFrame* RwFrameCreate();
// Destroys one frame: its children are detached (they become roots with their
// modelling matrices) and its objects are left without a frame.
bool RwFrameDestroy(RwFrame* frame);
// Destroys the frame and every frame below it.
bool RwFrameDestroyHierarchy(RwFrame* frame);

// Appends child to parent's children (taking it from its old parent first).
// Refused (null) when parent lies in child's own hierarchy.
RwFrame* RwFrameAddChild(RwFrame* parent, RwFrame* child);
RwFrame* RwFrameRemoveChild(RwFrame* child);
RwFrame* RwFrameGetParent(const RwFrame* frame);
RwFrame* RwFrameGetRoot(RwFrame* frame);
RwFrame* RwFrameGetChild(const RwFrame* frame);
RwFrame* RwFrameGetNext(const RwFrame* frame);
bool RwFrameIsInHierarchy(const RwFrame* root, const RwFrame* frame);

// Direct children in order; the callback may detach the child it is given.
// A null return ends the walk.
RwFrame* RwFrameForAllChildren(RwFrame* frame, RwFrameCallBack callBack, void* data);
RwFrame* RwFrameForAllObjects(RwFrame* frame, RwObjectCallBack callBack, void* data);
RwInt32 RwFrameCountObjects(const RwFrame* frame);
// Frames in the hierarchy from frame down, frame included.
RwInt32 RwFrameCount(const RwFrame* frame);

// The modelling matrix; after changing it in place call RwFrameUpdateObjects.
RwMatrix* RwFrameGetMatrix(RwFrame* frame);
// The world matrix, brought up to date. It may be written through the
// pointer, so the frame's objects drop the world bounds they keep.
RwMatrix* RwFrameGetLTM(RwFrame* frame);
// The same for reading only: the objects' kept bounds stand.
const RwMatrix* RwFrameReadLTM(RwFrame* frame);
// Marks the frame and its hierarchy below it as moved.
RwFrame* RwFrameUpdateObjects(RwFrame* frame);

RwFrame* RwFrameTransform(RwFrame* frame, const RwMatrix* matrix, RwOpCombineType combine);
RwFrame* RwFrameTranslate(RwFrame* frame, const RwV3d* translation, RwOpCombineType combine);
RwFrame* RwFrameRotate(RwFrame* frame, const RwV3d* axis, RwReal angle, RwOpCombineType combine);
RwFrame* RwFrameScale(RwFrame* frame, const RwV3d* scale, RwOpCombineType combine);
RwFrame* RwFrameSetIdentity(RwFrame* frame);
RwFrame* RwFrameOrthoNormalize(RwFrame* frame);

// Copies a hierarchy: matrices and plug-in data, no objects.
RwFrame* RwFrameCloneHierarchy(RwFrame* root);
// The frame of clone that stands where frame stands in source (same shape).
RwFrame* RwFrameFindCorresponding(RwFrame* source, RwFrame* clone, const RwFrame* frame);

// Brings every moved hierarchy's world matrices up to date and lets the
// objects on those frames follow (atomics re-tie to world sectors).
void RwFrameSyncDirty();

RwInt32 RwFrameRegisterPlugin(RwInt32 size, RwUInt32 pluginId, RwPluginObjectConstructor constructor,
                              RwPluginObjectDestructor destructor, RwPluginObjectCopy copy);
RwInt32 RwFrameRegisterPluginStream(RwUInt32 pluginId, RwPluginDataChunkReadCallBack read,
                                    RwPluginDataChunkWriteCallBack write, RwPluginDataChunkGetSizeCallBack getSize);
RwInt32 RwFrameGetPluginOffset(RwUInt32 pluginId);
RwPluginRegistry& RwFrameGetRegistry();

// Hook run on each cloned hierarchy (animation hierarchies re-bind to it).
using RwFrameCloneFixup = void (*)(RwFrame* source, RwFrame* clone);
void RwFrameSetCloneFixup(RwFrameCloneFixup fixup);

// Links an object into a frame's object list (null: no frame).
void RwObjectHasFrameSetFrame(RwObjectHasFrame* object, RwFrame* frame);
inline RwFrame* RwObjectHasFrameGetFrame(const RwObjectHasFrame* object) {
    return static_cast<RwFrame*>(object->object.parent);
}
