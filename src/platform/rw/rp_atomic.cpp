/*
 * Creates, copies, changes and destroys atomics, the objects that join a geometry to a frame and
 * are drawn through a render callback. Each is allocated with room for plug-in data, whose size
 * and callbacks g_registry keeps. An atomic in a world is tied to sectors by where it lies, so the
 * setters that change its extent or take its frame away renew those ties. Its world sphere is
 * worked out on demand and kept under a private flag, which the code clears when the model sphere
 * may change.
 */
#include "platform/rw/rp_atomic.h"

#include <cmath>
#include <new>

#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_software_renderer.h"
#include "platform/rw/rw_v3d.h"
#include "platform/rw/rw_v3d_ops.h"
#include "platform/rw/rx_pipeline.h"

using namespace rwmath;

namespace {

RwPluginRegistry g_registry("atomic", sizeof(RpAtomic));

void AtomicSync(RwObjectHasFrame* object) {
    // The cast relies on the frame part standing first in RpAtomic. Allocate installs this
    // function as the object's sync callback.
    auto* atomic = reinterpret_cast<RpAtomic*>(object);
    if (atomic->world != nullptr) {
        RpWorldRetieAtomic(atomic);
    }
}

RpAtomic* Allocate() {
    // The registry's size is used, not sizeof(RpAtomic), so that plug-in data fits behind the
    // struct.
    void* memory = RwMalloc(g_registry.ObjectSize(), rwMEMHINTDUR_EVENT);
    if (memory == nullptr) {
        return nullptr;
    }
    // This sets up the RpAtomic part only; the plug-in part is left to Construct in
    // RpAtomicCreate.
    auto* atomic = new (memory) RpAtomic{};
    atomic->object.object.type = rpATOMIC;
    atomic->object.object.flags = rpATOMICCOLLISIONTEST | rpATOMICRENDER;
    atomic->object.sync = AtomicSync;
    atomic->renderCallBack = RpAtomicDefaultRenderCallBack;
    return atomic;
}

// The largest scale of the matrix's rows: what a radius grows by.
RwReal MaxScale(const RwMatrix* m) {
    const RwReal r = Dot(m->right, m->right);
    const RwReal u = Dot(m->up, m->up);
    const RwReal a = Dot(m->at, m->at);
    // Comparing squares first needs a single root: rows of length 1, 2 and 3 give 1, 4 and 9, and
    // the result is 3.
    return std::sqrt(Max(r, Max(u, a)));
}

// The world sphere is made again at the next ask.
void DropWorldSphere(RpAtomic* atomic) {
    atomic->object.object.privateFlags &= static_cast<RwUInt8>(~rwOBJECTPRIVATEWORLDBOUNDSKEPT);
}

}  // namespace

RwPluginRegistry& RpAtomicGetRegistry() {
    return g_registry;
}

RpAtomic* RpAtomicCreate() {
    RpAtomic* atomic = Allocate();
    if (atomic != nullptr && !g_registry.Construct(atomic)) {
        // Freeing the memory is enough here, as the new atomic holds no geometry, frame, world or
        // clump yet.
        RwFree(atomic);
        return nullptr;
    }
    return atomic;
}

bool RpAtomicDestroy(RpAtomic* atomic) {
    if (atomic == nullptr) {
        return false;
    }
    // The plug-ins see the atomic whole, still in its world and clump.
    g_registry.Destruct(atomic);
    // World and clump let go of the atomic while its frame and geometry are still in place.
    if (atomic->world != nullptr) {
        RpWorldRemoveAtomic(atomic->world, atomic);
    }
    if (atomic->clump != nullptr) {
        RpClumpRemoveAtomic(atomic->clump, atomic);
    }
    // Only detaches the atomic; the frame itself is not destroyed here.
    RwObjectHasFrameSetFrame(&atomic->object, nullptr);
    if (atomic->geometry != nullptr) {
        // Gives back the reference taken by RpAtomicSetGeometry or RpAtomicClone.
        RpGeometryDestroy(atomic->geometry);
    }
    // The object was built by placement new in RwMalloc memory, so its destructor is called by
    // hand and delete must not be used.
    atomic->~RpAtomic();
    RwFree(atomic);
    return true;
}

// The clone shares the geometry and pipeline of the source but is given no frame, world or clump;
// the caller has to attach those.
RpAtomic* RpAtomicClone(RpAtomic* source) {
    RpAtomic* atomic = RpAtomicCreate();
    if (atomic == nullptr) {
        return nullptr;
    }
    atomic->object.object.flags = source->object.object.flags;
    if (source->geometry != nullptr) {
        atomic->geometry = RpGeometryAddRef(source->geometry);
    }
    // Copied from the atomic and not from the geometry, since RpAtomicSetBoundingSphere may have
    // made the two differ.
    atomic->boundingSphere = source->boundingSphere;
    atomic->renderCallBack = source->renderCallBack;
    atomic->pipeline = source->pipeline;
    if (!g_registry.Copy(atomic, source)) {
        // A full destroy, because the clone already holds a reference to the geometry.
        RpAtomicDestroy(atomic);
        return nullptr;
    }
    return atomic;
}

RpAtomic* RpAtomicSetFrame(RpAtomic* atomic, RwFrame* frame) {
    RwObjectHasFrameSetFrame(&atomic->object, frame);
    // An atomic without a frame has no frame left to sync it, so its ties are renewed here.
    if (frame == nullptr && atomic->world != nullptr) {
        RpWorldRetieAtomic(atomic);
    }
    return atomic;
}

RpAtomic* RpAtomicSetGeometry(RpAtomic* atomic, RpGeometry* geometry, RwUInt32) {
    if (geometry != nullptr) {
        // The new reference is taken before the old one is dropped. Setting the geometry the
        // atomic already has, held only by it, goes from one reference to two and back to one; the
        // other order would free it first.
        RpGeometryAddRef(geometry);
        atomic->boundingSphere = geometry->boundingSphere;
        DropWorldSphere(atomic);
    }
    if (atomic->geometry != nullptr) {
        RpGeometryDestroy(atomic->geometry);
    }
    // A null geometry leaves the bounding sphere as it was.
    atomic->geometry = geometry;
    if (atomic->world != nullptr) {
        RpWorldRetieAtomic(atomic);
    }
    return atomic;
}

RpAtomic* RpAtomicSetFlags(RpAtomic* atomic, RwUInt32 flags) {
    // Replaces the whole flag byte: passing rpATOMICRENDER alone turns the collision test off.
    // Bits above the low eight are lost.
    atomic->object.object.flags = static_cast<RwUInt8>(flags);
    return atomic;
}

RwSphere* RpAtomicGetBoundingSphere(RpAtomic* atomic) {
    // It may be written through the pointer.
    DropWorldSphere(atomic);
    // The world sphere is dropped at this call, not at the write, so ask for the pointer anew
    // before each change. Ties are not renewed here, unlike in RpAtomicSetBoundingSphere.
    return &atomic->boundingSphere;
}

RpAtomic* RpAtomicSetBoundingSphere(RpAtomic* atomic, const RwSphere* sphere) {
    atomic->boundingSphere = *sphere;
    // Dropped before the ties are renewed, so that a world sphere asked for meanwhile comes from
    // the new model sphere.
    DropWorldSphere(atomic);
    if (atomic->world != nullptr) {
        RpWorldRetieAtomic(atomic);
    }
    return atomic;
}

const RwSphere* RpAtomicMakeWorldBoundingSphere(RpAtomic* atomic) {
    RwFrame* frame = RpAtomicGetFrame(atomic);
    if (frame == nullptr) {
        // Without a frame model space is world space. The copy is made at each call and the flag
        // is not set.
        atomic->worldBoundingSphere = atomic->boundingSphere;
    } else if ((atomic->object.object.privateFlags & rwOBJECTPRIVATEWORLDBOUNDSKEPT) == 0) {
        // Kept until the frame's world matrix or the model sphere may change.
        const RwMatrix* ltm = RwFrameReadLTM(frame);
        RwV3dTransformPoint(&atomic->worldBoundingSphere.center, &atomic->boundingSphere.center, ltm);
        // The largest scale keeps the sphere around the model under uneven scaling: radius 5 with
        // scales 1, 2 and 3 becomes 15.
        atomic->worldBoundingSphere.radius = atomic->boundingSphere.radius * MaxScale(ltm);
        atomic->object.object.privateFlags |= rwOBJECTPRIVATEWORLDBOUNDSKEPT;
    }
    return &atomic->worldBoundingSphere;
}

RpAtomic* RpAtomicSetRenderCallBack(RpAtomic* atomic, RpAtomicCallBackRender callBack) {
    // Null brings back the default, so the stored callback is not null and RpAtomicRender can call
    // it unchecked.
    atomic->renderCallBack = callBack != nullptr ? callBack : RpAtomicDefaultRenderCallBack;
    return atomic;
}

RpAtomicCallBackRender RpAtomicGetRenderCallBack(const RpAtomic* atomic) {
    return atomic->renderCallBack;
}

RpAtomic* RpAtomicRender(RpAtomic* atomic) {
    return atomic->renderCallBack(atomic);
}

RpAtomic* RpAtomicDefaultRenderCallBack(RpAtomic* atomic) {
    return RxAtomicRenderThroughPipeline(atomic);
}

RpAtomic* RpAtomicSetPipeline(RpAtomic* atomic, RxPipeline* pipeline) {
    // Only the pointer is stored; RpAtomicDestroy does not free the pipeline.
    atomic->pipeline = pipeline;
    return atomic;
}

RxPipeline* RpAtomicGetPipeline(const RpAtomic* atomic) {
    return atomic->pipeline;
}

RpAtomic* RpAtomicForAllWorldSectors(RpAtomic* atomic, RpWorldSectorCallBack callBack, void* data) {
    return RpWorldAtomicForAllTies(atomic, callBack, data);
}

RwInt32 RpAtomicRegisterPlugin(RwInt32 size, RwUInt32 pluginId, RwPluginObjectConstructor constructor,
                               RwPluginObjectDestructor destructor, RwPluginObjectCopy copy) {
    // An atomic's memory is sized once, in Allocate, so a plug-in has to be registered before the
    // atomics that are to carry its data are created.
    return g_registry.Register(size, pluginId, constructor, destructor, copy);
}

RwInt32 RpAtomicRegisterPluginStream(RwUInt32 pluginId, RwPluginDataChunkReadCallBack read,
                                     RwPluginDataChunkWriteCallBack write,
                                     RwPluginDataChunkGetSizeCallBack getSize) {
    return g_registry.RegisterStream(pluginId, read, write, getSize);
}

RwInt32 RpAtomicGetPluginOffset(RwUInt32 pluginId) {
    return g_registry.GetOffset(pluginId);
}
