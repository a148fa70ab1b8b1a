/*
 * Creates, clones, reads, draws and destroys clumps: a root frame with lists of atomics, lights
 * and cameras threaded through the members' own clumpNext and clumpPrev. A read collects frames
 * and geometries in a ReadState first, because the atomics and lights after them in the stream
 * name them by index. A clone likewise copies the frame tree first, then finds the copied frame
 * for each part. Plug-in data is handled through g_registry, and the hooks in the two fixup tables
 * run last, when the clump is complete.
 */
#include "platform/rw/rp_clump.h"

#include <new>

#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_light.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_chunk_reader.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_stream.h"

namespace {

// RpClumpCreate takes its allocation size from this registry and not from sizeof, so that the
// plug-ins' data has room behind the clump.
RwPluginRegistry g_registry("clump", sizeof(RpClump));

constexpr int kMaxFixups = 8;
// Both tables are filled from the front by RegisterFixup and no slot is emptied again, so the
// first null slot ends the part in use.
RpClumpCloneFixup g_cloneFixups[kMaxFixups] = {};
RpClumpReadFixup g_readFixups[kMaxFixups] = {};

// These limits apply on top of the check that the records fit the chunk, so a damaged count cannot
// ask for a huge array.
constexpr RwUInt32 kMaxFrames = 4096;
constexpr RwUInt32 kMaxGeometries = 4096;

// Intrusive list helpers over the clump's three object lists.
template <typename T>
void Append(T*& first, T*& last, T* object) {
    // The object must not be in a list at this point, because its old links are overwritten. Its
    // clump field is left to AddMember.
    object->clumpPrev = last;
    object->clumpNext = nullptr;
    if (last != nullptr) {
        last->clumpNext = object;
    } else {
        first = object;
    }
    last = object;
}

// The list given must be the one that holds the object, since first or last is rewritten when the
// object stands at an end. The links and the clump field are cleared, so a walk has to fetch
// clumpNext before it lets a member be removed.
template <typename T>
void Remove(T*& first, T*& last, T* object) {
    if (object->clumpPrev != nullptr) {
        object->clumpPrev->clumpNext = object->clumpNext;
    } else {
        first = object->clumpNext;
    }
    if (object->clumpNext != nullptr) {
        object->clumpNext->clumpPrev = object->clumpPrev;
    } else {
        last = object->clumpPrev;
    }
    object->clumpNext = nullptr;
    object->clumpPrev = nullptr;
    object->clump = nullptr;
}

// Filled directly from the stream, so the field order and sizes are those of the stored data: four
// vectors of 12 bytes and two 4-byte fields make 56. The parent is an index into the same list, or
// -1 for the root.
struct FrameRecord {
    RwV3d right;
    RwV3d up;
    RwV3d at;
    RwV3d pos;
    RwInt32 parent;
    RwUInt32 flags;
};
static_assert(sizeof(FrameRecord) == 56, "frame records are 56 bytes");

// Read in one piece by ReadAtomic. Both indexes count within the lists of the same clump, as kept
// in ReadState.
struct AtomicStruct {
    RwUInt32 frameIndex;
    RwUInt32 geometryIndex;
    RwUInt32 flags;
    RwUInt32 unused;
};

// Everything a clump read holds while it runs, released on every path.
struct ReadState {
    // The array is not cleared when allocated; only the first numFrames entries may be read.
    RwFrame** frames = nullptr;
    RwUInt32 numFrames = 0;
    RpGeometry** geometries = nullptr;
    RwUInt32 numGeometries = 0;
    // Set once the clump has taken the root frame. From then on the frames belong to the clump and
    // the destructor leaves them alone.
    RpClump* clump = nullptr;

    ~ReadState() {
        // Geometries are held by their atomics; drop the list's references.
        for (RwUInt32 i = 0; i < numGeometries; ++i) {
            RpGeometryDestroy(geometries[i]);
        }
        RwFree(geometries);
        // Each later frame is hung under an earlier one as soon as it is recorded, so destroying
        // frame 0 releases them all. With a clump set this would destroy the hierarchy a second
        // time, or pull it from under a clump already handed out.
        if (clump == nullptr && frames != nullptr && numFrames > 0 && frames[0] != nullptr) {
            RwFrameDestroyHierarchy(frames[0]);
        }
        RwFree(frames);
    }
};

// Reads one struct holding all the frame records, then one extension per frame in the same order.
// On failure the frames made so far stay in the state, whose destructor releases them.
bool ReadFrameList(RwStream* stream, RwUInt32 length, ReadState& state) {
    RwChunkReader chunk(stream, length, "frame list");
    RwUInt32 structLength = 0;
    if (!chunk.Enter(rwID_STRUCT, &structLength)) {
        return false;
    }
    RwChunkReader fields(stream, structLength, "frame list struct");
    RwUInt32 count = 0;
    if (!fields.Read(&count, sizeof count)) {
        return false;
    }
    if (count == 0 || count > kMaxFrames || !fields.Fits(count, sizeof(FrameRecord))) {
        return fields.Fail("frame count does not fit");
    }
    state.frames = RwMallocArray<RwFrame*>(count);
    if (state.frames == nullptr) {
        return false;
    }
    for (RwUInt32 i = 0; i < count; ++i) {
        FrameRecord record{};
        if (!fields.Read(&record, sizeof record)) {
            return false;
        }
        // A parent has to be an earlier frame, which rules out cycles and a second root, and means
        // the parent exists when the child is attached. Parents -1, 0, 1 pass; with -1, 2, 0 frame
        // 1 is refused because 2 is not below 1.
        const bool rootOk = i == 0 ? record.parent == -1 : record.parent >= 0 && static_cast<RwUInt32>(record.parent) < i;
        if (!rootOk) {
            return fields.Fail("frame parent must come before it, and only frame 0 is a root");
        }
        RwFrame* frame = RwFrameCreate();
        if (frame == nullptr) {
            return false;
        }
        RwMatrix* m = RwFrameGetMatrix(frame);
        m->right = record.right;
        m->up = record.up;
        m->at = record.at;
        m->pos = record.pos;
        // The axes and position were written directly into the matrix, so its flags have to be
        // worked out again from the new contents.
        RwMatrixOptimize(m, nullptr);
        state.frames[i] = frame;
        // Counted before the extensions are read, so that a later failure still finds the frame in
        // the state.
        state.numFrames = i + 1;
        if (i > 0) {
            RwFrameAddChild(state.frames[record.parent], frame);
        }
    }
    if (!fields.Finish()) {
        return false;
    }
    for (RwUInt32 i = 0; i < count; ++i) {
        if (!chunk.ReadExtension(RwFrameGetRegistry(), state.frames[i])) {
            return false;
        }
    }
    return chunk.Finish();
}

// Leaves one reference per geometry in the state. The atomics take their own, and the state's are
// dropped when the read ends, so a geometry that no atomic uses goes away then.
bool ReadGeometryList(RwStream* stream, RwUInt32 length, ReadState& state) {
    RwChunkReader chunk(stream, length, "geometry list");
    RwUInt32 count = 0;
    if (!chunk.ReadStruct(&count, sizeof count)) {
        return false;
    }
    if (count > kMaxGeometries || !chunk.Fits(count, 12)) {
        return chunk.Fail("geometry count does not fit");
    }
    state.geometries = RwMallocArray<RpGeometry*>(count);
    if (state.geometries == nullptr) {
        return false;
    }
    for (RwUInt32 i = 0; i < count; ++i) {
        RwUInt32 geometryLength = 0;
        if (!chunk.Enter(rwID_GEOMETRY, &geometryLength)) {
            return false;
        }
        RpGeometry* geometry = RpGeometryStreamRead(stream, geometryLength);
        if (geometry == nullptr) {
            return false;
        }
        // numGeometries grows only after a successful read, so the destructor never touches an
        // entry that was not filled.
        state.geometries[state.numGeometries++] = geometry;
    }
    return chunk.Finish();
}

bool ReadAtomic(RwStream* stream, RwUInt32 length, ReadState& state) {
    RwChunkReader chunk(stream, length, "atomic");
    AtomicStruct fixed{};
    if (!chunk.ReadStruct(&fixed, sizeof fixed)) {
        return false;
    }
    // Tested before the atomic is created, so a bad index leaves nothing to undo.
    if (fixed.frameIndex >= state.numFrames || fixed.geometryIndex >= state.numGeometries) {
        return chunk.Fail("frame or geometry index out of range");
    }
    RpAtomic* atomic = RpAtomicCreate();
    if (atomic == nullptr) {
        return false;
    }
    RpAtomicSetGeometry(atomic, state.geometries[fixed.geometryIndex], 0);
    RpAtomicSetFrame(atomic, state.frames[fixed.frameIndex]);
    RpAtomicSetFlags(atomic, fixed.flags);
    // The atomic joins the clump before its extension is read: if that fails, ReadClump destroys
    // the clump and the atomic with it. Plug-ins reading their data also find the geometry, frame
    // and clump already set.
    RpClumpAddAtomic(state.clump, atomic);
    return chunk.ReadExtension(RpAtomicGetRegistry(), atomic) && chunk.Finish();
}

// A light's frame index lies in a struct of the clump chunk itself, ahead of the light chunk,
// which is why the clump's own reader is passed in.
bool ReadLight(RwStream* stream, RwChunkReader& clumpChunk, ReadState& state) {
    RwInt32 frameIndex = 0;
    if (!clumpChunk.ReadStruct(&frameIndex, sizeof frameIndex)) {
        return false;
    }
    if (frameIndex < 0 || static_cast<RwUInt32>(frameIndex) >= state.numFrames) {
        return clumpChunk.Fail("light frame index out of range");
    }
    RwUInt32 length = 0;
    if (!clumpChunk.Enter(rwID_LIGHT, &length)) {
        return false;
    }
    RpLight* light = RpLightStreamRead(stream, length);
    if (light == nullptr) {
        return false;
    }
    RpLightSetFrame(light, state.frames[frameIndex]);
    RpClumpAddLight(state.clump, light);
    return true;
}

// Order matters throughout: the counts, the frame list, the geometry list, then the atomics,
// lights and cameras that refer to them, and the clump's extension last. Any failure returns null
// with everything released, either by the ReadState or by RpClumpDestroy.
RpClump* ReadClump(RwStream* stream, RwUInt32 chunkLength) {
    RwChunkReader chunk(stream, chunkLength, "clump");
    RwUInt32 counts[3] = {};
    if (!chunk.ReadStruct(counts, sizeof counts)) {
        return nullptr;
    }
    ReadState state;
    RwUInt32 length = 0;
    if (!chunk.Enter(rwID_FRAMELIST, &length) || !ReadFrameList(stream, length, state)) {
        return nullptr;
    }
    if (!chunk.Enter(rwID_GEOMETRYLIST, &length) || !ReadGeometryList(stream, length, state)) {
        return nullptr;
    }
    // The counts came first in the stream but are tested here, against what the two lists have
    // left of the chunk.
    if (!chunk.Fits(counts[0], 12) || !chunk.Fits(counts[1], 24) || !chunk.Fits(counts[2], 24)) {
        chunk.Fail("object counts do not fit");
        return nullptr;
    }
    RpClump* clump = RpClumpCreate();
    if (clump == nullptr) {
        return nullptr;
    }
    RpClumpSetFrame(clump, state.frames[0]);
    state.clump = clump;
    bool ok = true;
    for (RwUInt32 i = 0; ok && i < counts[0]; ++i) {
        ok = chunk.Enter(rwID_ATOMIC, &length) && ReadAtomic(stream, length, state);
    }
    for (RwUInt32 i = 0; ok && i < counts[1]; ++i) {
        ok = ReadLight(stream, chunk, state);
    }
    // Cameras in clumps are not used by the game: their chunks are passed over.
    for (RwUInt32 i = 0; ok && i < counts[2]; ++i) {
        RwInt32 frameIndex = 0;
        ok = chunk.ReadStruct(&frameIndex, sizeof frameIndex) && chunk.Enter(rwID_CAMERA, &length) &&
             chunk.Skip(length);
    }
    ok = ok && chunk.ReadExtension(g_registry, clump) && chunk.Finish();
    if (!ok) {
        // The clump takes its members and frames with it; the ReadState then only drops its
        // geometry references and its arrays.
        RpClumpDestroy(clump);
        return nullptr;
    }
    for (RpClumpReadFixup fixup : g_readFixups) {
        if (fixup != nullptr) {
            fixup(clump);
        }
    }
    return clump;
}

}  // namespace

RwPluginRegistry& RpClumpGetRegistry() {
    return g_registry;
}

// The clump starts zeroed, so it has no frame, members or world. If a plug-in constructor fails,
// the memory is released and null is returned.
RpClump* RpClumpCreate() {
    void* memory = RwMalloc(g_registry.ObjectSize(), rwMEMHINTDUR_EVENT);
    if (memory == nullptr) {
        return nullptr;
    }
    auto* clump = new (memory) RpClump{};
    clump->object.type = rpCLUMP;
    if (!g_registry.Construct(clump)) {
        RwFree(memory);
        return nullptr;
    }
    return clump;
}

bool RpClumpDestroy(RpClump* clump) {
    if (clump == nullptr) {
        return false;
    }
    // Plug-in destructors run first, while the members and frames they may refer to still exist.
    g_registry.Destruct(clump);
    if (clump->world != nullptr) {
        RpWorldRemoveClump(clump->world, clump);
    }
    // Each loop destroys the head of its list until none is left, so it relies on the destroy call
    // to unlink the member from the clump. The members go before the frames they hang on.
    while (clump->atomicFirst != nullptr) {
        RpAtomicDestroy(clump->atomicFirst);
    }
    while (clump->lightFirst != nullptr) {
        RpLightDestroy(clump->lightFirst);
    }
    while (clump->cameraFirst != nullptr) {
        RwCameraDestroy(clump->cameraFirst);
    }
    if (RwFrame* frame = RpClumpGetFrame(clump)) {
        RwFrameDestroyHierarchy(frame);
    }
    clump->~RpClump();
    RwFree(clump);
    return true;
}

// Cameras are not copied. A failure at any point destroys the half-built clone, including its
// copied frames, and returns null; the source is only read.
RpClump* RpClumpClone(RpClump* source) {
    RpClump* clump = RpClumpCreate();
    if (clump == nullptr) {
        return nullptr;
    }
    RwFrame* sourceRoot = RpClumpGetFrame(source);
    RwFrame* cloneRoot = nullptr;
    if (sourceRoot != nullptr) {
        cloneRoot = RwFrameCloneHierarchy(sourceRoot);
        if (cloneRoot == nullptr) {
            RpClumpDestroy(clump);
            return nullptr;
        }
        RpClumpSetFrame(clump, cloneRoot);
    }
    // Gives the frame in the clone that stands where the given one stands in the source. If the
    // source has no root frame, the copies get no frame either.
    auto frameFor = [&](RwFrame* frame) -> RwFrame* {
        if (frame == nullptr || sourceRoot == nullptr) {
            return nullptr;
        }
        // A part hung on a frame outside the clump's hierarchy keeps that frame.
        RwFrame* mapped = RwFrameFindCorresponding(sourceRoot, cloneRoot, frame);
        return mapped != nullptr ? mapped : frame;
    };
    for (RpAtomic* a = source->atomicFirst; a != nullptr; a = a->clumpNext) {
        RpAtomic* copy = RpAtomicClone(a);
        if (copy == nullptr) {
            RpClumpDestroy(clump);
            return nullptr;
        }
        RpAtomicSetFrame(copy, frameFor(RpAtomicGetFrame(a)));
        // The new clump is in no world yet, so adding a part here does not put it in one.
        RpClumpAddAtomic(clump, copy);
    }
    for (RpLight* l = source->lightFirst; l != nullptr; l = l->clumpNext) {
        RpLight* copy = RpLightClone(l);
        if (copy == nullptr) {
            RpClumpDestroy(clump);
            return nullptr;
        }
        RpLightSetFrame(copy, frameFor(RpLightGetFrame(l)));
        RpClumpAddLight(clump, copy);
    }
    // Plug-in data is copied after the parts are in place, and the fixups follow, so that they can
    // redirect pointers from the source's parts to the clone's.
    if (!g_registry.Copy(clump, source)) {
        RpClumpDestroy(clump);
        return nullptr;
    }
    for (RpClumpCloneFixup fixup : g_cloneFixups) {
        if (fixup != nullptr) {
            fixup(source, clump);
        }
    }
    return clump;
}

RpClump* RpClumpSetFrame(RpClump* clump, RwFrame* frame) {
    clump->object.parent = frame;
    return clump;
}

namespace {

// Moves an atomic, light or camera into the clump's list of its kind (out of
// any other clump), and into the clump's world when the clump is in one.
template <typename T>
RpClump* AddMember(RpClump* clump, T* member, T* RpClump::*first, T* RpClump::*last, RpWorld* (*addToWorld)(RpWorld*, T*)) {
    // Adding a member again to its own clump changes nothing, not even its place in the list.
    if (member->clump == clump) return clump;
    if (member->clump != nullptr) {
        RpClump* old = member->clump;
        Remove(old->*first, old->*last, member);
    }
    Append(clump->*first, clump->*last, member);
    member->clump = clump;
    // A member that is already in a world stays in that one, even when it differs from the
    // clump's.
    if (clump->world != nullptr && member->world == nullptr) addToWorld(clump->world, member);
    return clump;
}

template <typename T>
RpClump* RemoveMember(RpClump* clump, T* member, T* RpClump::*first, T* RpClump::*last) {
    // Without this test Remove could rewrite the ends of this clump's list for a member of
    // another. The member keeps its frame and its world.
    if (member->clump != clump) return nullptr;
    Remove(clump->*first, clump->*last, member);
    return clump;
}

}  // namespace

RpClump* RpClumpAddAtomic(RpClump* clump, RpAtomic* atomic) {
    return AddMember(clump, atomic, &RpClump::atomicFirst, &RpClump::atomicLast, RpWorldAddAtomic);
}

RpClump* RpClumpRemoveAtomic(RpClump* clump, RpAtomic* atomic) {
    return RemoveMember(clump, atomic, &RpClump::atomicFirst, &RpClump::atomicLast);
}

RpClump* RpClumpAddLight(RpClump* clump, RpLight* light) {
    return AddMember(clump, light, &RpClump::lightFirst, &RpClump::lightLast, RpWorldAddLight);
}

RpClump* RpClumpRemoveLight(RpClump* clump, RpLight* light) {
    return RemoveMember(clump, light, &RpClump::lightFirst, &RpClump::lightLast);
}

RpClump* RpClumpAddCamera(RpClump* clump, RwCamera* camera) {
    return AddMember(clump, camera, &RpClump::cameraFirst, &RpClump::cameraLast, RpWorldAddCamera);
}

RpClump* RpClumpRemoveCamera(RpClump* clump, RwCamera* camera) {
    return RemoveMember(clump, camera, &RpClump::cameraFirst, &RpClump::cameraLast);
}

namespace {

// Calls back for each member of a clump list; a callback may remove the
// member it is given; one that answers none ends the walk.
template <typename T, typename CallBack>
RpClump* ForAllMembers(RpClump* clump, T* first, CallBack callBack, void* data) {
    for (T* m = first; m != nullptr;) {
        // Fetched before the call because removing m clears its links. The callback must not
        // remove the following member, which is already held here.
        T* next = m->clumpNext;
        if (callBack(m, data) == nullptr) break;
        m = next;
    }
    return clump;
}

}  // namespace

RpClump* RpClumpForAllAtomics(RpClump* clump, RpAtomicCallBack callBack, void* data) {
    return ForAllMembers(clump, clump->atomicFirst, callBack, data);
}

RpClump* RpClumpForAllLights(RpClump* clump, RpLightCallBack callBack, void* data) {
    return ForAllMembers(clump, clump->lightFirst, callBack, data);
}

RpClump* RpClumpForAllCameras(RpClump* clump, RwCameraCallBack callBack, void* data) {
    return ForAllMembers(clump, clump->cameraFirst, callBack, data);
}

// Counted by walking the list, so the cost grows with the number of atomics.
RwInt32 RpClumpGetNumAtomics(const RpClump* clump) {
    RwInt32 count = 0;
    for (const RpAtomic* a = clump->atomicFirst; a != nullptr; a = a->clumpNext) {
        ++count;
    }
    return count;
}

RwInt32 RpClumpGetNumLights(const RpClump* clump) {
    RwInt32 count = 0;
    for (const RpLight* l = clump->lightFirst; l != nullptr; l = l->clumpNext) {
        ++count;
    }
    return count;
}

RpClump* RpClumpRender(RpClump* clump) {
    // The link is followed after the draw, so a render callback must not take its atomic out of
    // the clump.
    for (RpAtomic* a = clump->atomicFirst; a != nullptr; a = a->clumpNext) {
        if ((RpAtomicGetFlags(a) & rpATOMICRENDER) != 0) {
            RpAtomicRender(a);
        }
    }
    return clump;
}

RpClump* RpClumpStreamRead(RwStream* stream, RwUInt32 chunkLength) {
    return ReadClump(stream, chunkLength);
}

namespace {

// Adds a fixup to a fixed table once; false when the table is full.
template <typename Fixup, std::size_t N>
bool RegisterFixup(Fixup (&table)[N], Fixup fixup) {
    for (Fixup& slot : table) {
        // A hook that is already registered counts as success and takes no second slot, so
        // repeated registration does not run it twice.
        if (slot == fixup) return true;
        if (slot == nullptr) {
            slot = fixup;
            return true;
        }
    }
    return false;
}

}  // namespace

bool RpClumpRegisterCloneFixup(RpClumpCloneFixup fixup) { return RegisterFixup(g_cloneFixups, fixup); }

bool RpClumpRegisterReadFixup(RpClumpReadFixup fixup) { return RegisterFixup(g_readFixups, fixup); }

RwInt32 RpClumpRegisterPlugin(RwInt32 size, RwUInt32 pluginId, RwPluginObjectConstructor constructor,
                              RwPluginObjectDestructor destructor, RwPluginObjectCopy copy) {
    return g_registry.Register(size, pluginId, constructor, destructor, copy);
}

RwInt32 RpClumpRegisterPluginStream(RwUInt32 pluginId, RwPluginDataChunkReadCallBack read,
                                    RwPluginDataChunkWriteCallBack write,
                                    RwPluginDataChunkGetSizeCallBack getSize) {
    return g_registry.RegisterStream(pluginId, read, write, getSize);
}

RwInt32 RpClumpGetPluginOffset(RwUInt32 pluginId) {
    return g_registry.GetOffset(pluginId);
}
