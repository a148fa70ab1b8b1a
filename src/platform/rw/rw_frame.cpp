/*
 * Keeps trees of transforms in which a change only marks frames stale, and a world matrix is
 * multiplied out when someone reads it. Changes to a matrix or to the links end in
 * RwFrameUpdateObjects, which marks the subtree and queues its root on one global dirty list.
 * RwFrameSyncDirty later empties that list and calls the sync callbacks of the objects on those
 * trees. The code leans on two rules: below a stale frame everything is stale, and a frame that
 * gains a parent leaves the dirty list.
 */
#include "platform/rw/rw_frame.h"

#include <new>

#include "platform/rw/rw_memory.h"

namespace {

constexpr RwUInt32 kStale = 0x1;        // world matrix needs recomputing
constexpr RwUInt32 kInDirtyList = 0x2;  // root waiting for a sync

RwPluginRegistry g_registry("frame", sizeof(RwFrame));
// Head of a doubly linked list threaded through the frames themselves, so queueing a root
// allocates nothing. New roots go in at the front, which means the root queued last is synced
// first.
RwFrame* g_dirtyHead = nullptr;
RwFrameCloneFixup g_cloneFixup = nullptr;

void DirtyListRemove(RwFrame* root) {
    // The flag, not the pointers, tells membership: a root alone in the list has null in both
    // links, just like one that is not queued.
    if ((root->state & kInDirtyList) == 0) {
        return;
    }
    if (root->dirtyPrev != nullptr) {
        root->dirtyPrev->dirtyNext = root->dirtyNext;
    } else {
        g_dirtyHead = root->dirtyNext;
    }
    if (root->dirtyNext != nullptr) {
        root->dirtyNext->dirtyPrev = root->dirtyPrev;
    }
    root->dirtyNext = nullptr;
    root->dirtyPrev = nullptr;
    root->state &= ~kInDirtyList;
}

void DirtyListAdd(RwFrame* root) {
    if ((root->state & kInDirtyList) != 0) {
        return;
    }
    root->dirtyPrev = nullptr;
    root->dirtyNext = g_dirtyHead;
    if (g_dirtyHead != nullptr) {
        g_dirtyHead->dirtyPrev = root;
    }
    g_dirtyHead = root;
    root->state |= kInDirtyList;
}

// Next frame of a pre-order walk of root's hierarchy, or null at its end.
RwFrame* NextInWalk(RwFrame* frame, const RwFrame* root, bool descend) {
    if (descend && frame->child != nullptr) {
        return frame->child;
    }
    // Testing for root first keeps the walk inside the hierarchy. Root may itself sit in the
    // middle of a larger tree, and its own siblings must not be visited.
    while (frame != root && frame->next == nullptr) {
        frame = frame->parent;
    }
    return frame == root ? nullptr : frame->next;
}

void DropKeptBounds(RwFrame* frame) {
    for (RwObjectHasFrame* o = frame->objects; o != nullptr; o = o->frameNext) {
        o->object.privateFlags &= static_cast<RwUInt8>(~rwOBJECTPRIVATEWORLDBOUNDSKEPT);
    }
}

// A stale frame has only stale frames below it, so marking stops there. Its
// objects keep no bounds either: keeping them reads the world matrix, which
// brings the frame and those above it up to date.
void MarkStale(RwFrame* root) {
    RwFrame* frame = root;
    while (frame != nullptr) {
        const bool wasStale = (frame->state & kStale) != 0;
        frame->state |= kStale;
        if (!wasStale) DropKeptBounds(frame);
        frame = NextInWalk(frame, root, !wasStale);
    }
}

// Takes a frame out of its parent's child list, moving the parent's first or last pointer when the
// frame stood at that end. The three links are cleared because RwFrameGetRoot and a second Unlink
// go by parent alone to tell a root.
void Unlink(RwFrame* child) {
    RwFrame* parent = child->parent;
    if (parent == nullptr) {
        return;
    }
    if (child->prev != nullptr) {
        child->prev->next = child->next;
    } else {
        parent->child = child->next;
    }
    if (child->next != nullptr) {
        child->next->prev = child->prev;
    } else {
        parent->lastChild = child->prev;
    }
    child->parent = nullptr;
    child->next = nullptr;
    child->prev = nullptr;
}

void DestroyOne(RwFrame* frame) {
    // A queued frame has to leave the dirty list before its memory goes, or the next sync would
    // follow a dangling pointer. Nothing below queues it again: detaching an object marks no
    // frame, and each child is unlinked before it is updated.
    DirtyListRemove(frame);
    // Setting the frame to null takes the object off the head of this list, so the loop moves on
    // by itself.
    while (frame->objects != nullptr) {
        RwObjectHasFrameSetFrame(frame->objects, nullptr);
    }
    while (frame->child != nullptr) {
        RwFrame* child = frame->child;
        // Unlinking comes before the update so that the child is its own root by then and is
        // queued itself. The other way round, the dying frame or a root above it would be queued.
        Unlink(child);
        RwFrameUpdateObjects(child);
    }
    RwFrame* parent = frame->parent;
    Unlink(frame);
    (void)parent;
    g_registry.Destruct(frame);
    frame->~RwFrame();
    RwFree(frame);
}

// Copies the modelling matrix and the plug-in data only. The copy starts as a lone stale frame, so
// its world matrix is worked out on first read and the source's is not needed.
RwFrame* CloneOne(RwFrame* source) {
    RwFrame* clone = RwFrameCreate();
    if (clone == nullptr) {
        return nullptr;
    }
    clone->modelling = source->modelling;
    if (!g_registry.Copy(clone, source)) {
        RwFrameDestroy(clone);
        return nullptr;
    }
    return clone;
}

}  // namespace

RwPluginRegistry& RwFrameGetRegistry() {
    return g_registry;
}

RwFrame* RwFrameCreate() {
    void* memory = RwMalloc(g_registry.ObjectSize(), rwMEMHINTDUR_EVENT);
    if (memory == nullptr) {
        return nullptr;
    }
    // The allocation has the registry's object size, while this initialises just the RwFrame part,
    // setting its links to null. Construct then deals with the plug-in data, and if it fails the
    // memory is given back here.
    auto* frame = new (memory) RwFrame{};
    RwMatrixSetIdentity(&frame->modelling);
    RwMatrixSetIdentity(&frame->ltm);
    // Starting stale makes the first read compute the world matrix from whatever the modelling
    // matrix holds by then.
    frame->state = kStale;
    if (!g_registry.Construct(frame)) {
        frame->~RwFrame();
        RwFree(memory);
        return nullptr;
    }
    return frame;
}

bool RwFrameDestroy(RwFrame* frame) {
    if (frame == nullptr) {
        return false;
    }
    DestroyOne(frame);
    return true;
}

bool RwFrameDestroyHierarchy(RwFrame* frame) {
    if (frame == nullptr) {
        return false;
    }
    // Children first, so every frame is a leaf when it goes.
    while (frame->child != nullptr) {
        // Going down first children always ends at a leaf, and DestroyOne unlinks it from its
        // parent, so each pass shortens the tree. Destroying a parent first would instead turn its
        // children into roots that live on.
        RwFrame* leaf = frame->child;
        while (leaf->child != nullptr) {
            leaf = leaf->child;
        }
        DestroyOne(leaf);
    }
    DestroyOne(frame);
    return true;
}

// Climbs from frame towards the top, so the cost is the depth and not the size of the tree. A
// frame counts as being in its own hierarchy, which is how RwFrameAddChild refuses to make a frame
// its own child.
bool RwFrameIsInHierarchy(const RwFrame* root, const RwFrame* frame) {
    for (const RwFrame* f = frame; f != nullptr; f = f->parent) {
        if (f == root) {
            return true;
        }
    }
    return false;
}

RwFrame* RwFrameAddChild(RwFrame* parent, RwFrame* child) {
    if (parent == nullptr || child == nullptr || RwFrameIsInHierarchy(child, parent)) {
        return nullptr;
    }
    Unlink(child);
    // The child may have been queued as a root. From now on its objects are reached through the
    // new root, which RwFrameUpdateObjects queues below.
    DirtyListRemove(child);
    child->parent = parent;
    child->prev = parent->lastChild;
    child->next = nullptr;
    if (parent->lastChild != nullptr) {
        parent->lastChild->next = child;
    } else {
        parent->child = child;
    }
    parent->lastChild = child;
    RwFrameUpdateObjects(child);
    return parent;
}

RwFrame* RwFrameRemoveChild(RwFrame* child) {
    if (child == nullptr) {
        return nullptr;
    }
    // After unlinking, the child is a root, so the update queues the child and not its former
    // tree. A frame without a parent is still marked and queued.
    Unlink(child);
    RwFrameUpdateObjects(child);
    return child;
}

RwFrame* RwFrameGetParent(const RwFrame* frame) {
    return frame->parent;
}

RwFrame* RwFrameGetRoot(RwFrame* frame) {
    while (frame->parent != nullptr) {
        frame = frame->parent;
    }
    return frame;
}

RwFrame* RwFrameGetChild(const RwFrame* frame) {
    return frame->child;
}

RwFrame* RwFrameGetNext(const RwFrame* frame) {
    return frame->next;
}

RwFrame* RwFrameForAllChildren(RwFrame* frame, RwFrameCallBack callBack, void* data) {
    RwFrame* child = frame->child;
    while (child != nullptr) {
        // Read before the callback, since detaching the child clears its next link. The sibling
        // saved here must stay alive and linked during the call.
        RwFrame* next = child->next;
        if (callBack(child, data) == nullptr) {
            break;
        }
        child = next;
    }
    return frame;
}

RwFrame* RwFrameForAllObjects(RwFrame* frame, RwObjectCallBack callBack, void* data) {
    RwObjectHasFrame* object = frame->objects;
    while (object != nullptr) {
        RwObjectHasFrame* next = object->frameNext;
        if (callBack(&object->object, data) == nullptr) {
            break;
        }
        object = next;
    }
    return frame;
}

RwInt32 RwFrameCountObjects(const RwFrame* frame) {
    RwInt32 count = 0;
    for (const RwObjectHasFrame* o = frame->objects; o != nullptr; o = o->frameNext) {
        ++count;
    }
    return count;
}

RwInt32 RwFrameCount(const RwFrame* frame) {
    RwInt32 count = 0;
    // The cast only suits NextInWalk's signature; the count writes nothing to the frames.
    auto* root = const_cast<RwFrame*>(frame);
    for (RwFrame* f = root; f != nullptr; f = NextInWalk(f, root, true)) {
        ++count;
    }
    return count;
}

RwMatrix* RwFrameGetMatrix(RwFrame* frame) {
    return &frame->modelling;
}

// Each pass climbs to the highest stale frame of the unbroken stale run above, computes that one
// and clears its flag. With A above B above C, all stale, reading C takes three passes: A, B, then
// C. Siblings off this path stay stale.
const RwMatrix* RwFrameReadLTM(RwFrame* frame) {
    while ((frame->state & kStale) != 0) {
        RwFrame* top = frame;
        while (top->parent != nullptr && (top->parent->state & kStale) != 0) {
            top = top->parent;
        }
        if (top->parent != nullptr) {
            // The parent is either clean here or absent, so its world matrix can be used as it
            // stands. Working from the top down also keeps the rule that nothing clean lies below
            // a stale frame.
            RwMatrixMultiply(&top->ltm, &top->modelling, &top->parent->ltm);
        } else {
            top->ltm = top->modelling;
        }
        top->state &= ~kStale;
    }
    return &frame->ltm;
}

RwMatrix* RwFrameGetLTM(RwFrame* frame) {
    RwFrameReadLTM(frame);
    // Only objects directly on this frame are touched. Values written through the returned pointer
    // do not mark frames below, and they are overwritten when this frame goes stale and is read
    // again.
    DropKeptBounds(frame);
    return &frame->ltm;
}

RwFrame* RwFrameUpdateObjects(RwFrame* frame) {
    MarkStale(frame);
    // The root is queued even if the frame was stale already: a sync does not clear the stale flag
    // unless something reads the matrix, so an old flag does not mean that a sync is still due.
    DirtyListAdd(RwFrameGetRoot(frame));
    return frame;
}

// Edits the modelling matrix, then marks the hierarchy. The setters below follow the same two
// steps, and the world matrix is not touched until it is read.
RwFrame* RwFrameTransform(RwFrame* frame, const RwMatrix* matrix, RwOpCombineType combine) {
    RwMatrixTransform(&frame->modelling, matrix, combine);
    return RwFrameUpdateObjects(frame);
}

RwFrame* RwFrameTranslate(RwFrame* frame, const RwV3d* translation, RwOpCombineType combine) {
    RwMatrixTranslate(&frame->modelling, translation, combine);
    return RwFrameUpdateObjects(frame);
}

RwFrame* RwFrameRotate(RwFrame* frame, const RwV3d* axis, RwReal angle, RwOpCombineType combine) {
    RwMatrixRotate(&frame->modelling, axis, angle, combine);
    return RwFrameUpdateObjects(frame);
}

RwFrame* RwFrameScale(RwFrame* frame, const RwV3d* scale, RwOpCombineType combine) {
    RwMatrixScale(&frame->modelling, scale, combine);
    return RwFrameUpdateObjects(frame);
}

RwFrame* RwFrameSetIdentity(RwFrame* frame) {
    RwMatrixSetIdentity(&frame->modelling);
    return RwFrameUpdateObjects(frame);
}

RwFrame* RwFrameOrthoNormalize(RwFrame* frame) {
    RwMatrixOrthoNormalize(&frame->modelling, &frame->modelling);
    return RwFrameUpdateObjects(frame);
}

RwFrame* RwFrameCloneHierarchy(RwFrame* root) {
    RwFrame* cloneRoot = CloneOne(root);
    if (cloneRoot == nullptr) {
        return nullptr;
    }
    // Walk the source in pre-order, keeping the clone's walk in step.
    RwFrame* source = root;
    RwFrame* clone = cloneRoot;
    while (true) {
        if (source->child != nullptr) {
            RwFrame* copy = CloneOne(source->child);
            if (copy == nullptr) {
                // Each copy is linked as soon as it is made, and CloneOne releases a copy that it
                // could not finish, so destroying from cloneRoot frees everything made so far.
                RwFrameDestroyHierarchy(cloneRoot);
                return nullptr;
            }
            RwFrameAddChild(clone, copy);
            source = source->child;
            clone = copy;
            continue;
        }
        // Both pointers climb together, so clone remains the counterpart of source. In R with A
        // and B, and C below A, the climb goes from C to A, and B is then added under the parent
        // of A's copy.
        while (source != root && source->next == nullptr) {
            source = source->parent;
            clone = clone->parent;
        }
        if (source == root) {
            break;
        }
        RwFrame* copy = CloneOne(source->next);
        if (copy == nullptr) {
            RwFrameDestroyHierarchy(cloneRoot);
            return nullptr;
        }
        RwFrameAddChild(clone->parent, copy);
        source = source->next;
        clone = copy;
    }
    // Runs once, after the whole tree is linked, so the hook can look up any frame with
    // RwFrameFindCorresponding.
    if (g_cloneFixup != nullptr) {
        g_cloneFixup(root, cloneRoot);
    }
    return cloneRoot;
}

// Walks both trees in the same pre-order and returns the clone's frame at the step where the
// source walk meets frame. The result is null if frame is not under source or if either walk ends
// first.
RwFrame* RwFrameFindCorresponding(RwFrame* source, RwFrame* clone, const RwFrame* frame) {
    RwFrame* s = source;
    RwFrame* c = clone;
    while (s != nullptr && c != nullptr) {
        if (s == frame) {
            return c;
        }
        s = NextInWalk(s, source, true);
        c = NextInWalk(c, clone, true);
    }
    return nullptr;
}

void RwFrameSyncDirty() {
    while (g_dirtyHead != nullptr) {
        RwFrame* root = g_dirtyHead;
        // Taken off the list before its objects are called, so a sync that moves a frame of this
        // tree can queue the root again. The outer loop then handles it in the same call.
        DirtyListRemove(root);
        // Only roots are queued, so the whole tree is visited, including frames that did not move.
        // No matrix is computed here; that happens when a callback reads one.
        for (RwFrame* f = root; f != nullptr; f = NextInWalk(f, root, true)) {
            RwObjectHasFrame* object = f->objects;
            while (object != nullptr) {
                RwObjectHasFrame* next = object->frameNext;
                if (object->sync != nullptr) {
                    object->sync(object);
                }
                object = next;
            }
        }
    }
}

RwInt32 RwFrameRegisterPlugin(RwInt32 size, RwUInt32 pluginId, RwPluginObjectConstructor constructor,
                              RwPluginObjectDestructor destructor, RwPluginObjectCopy copy) {
    return g_registry.Register(size, pluginId, constructor, destructor, copy);
}

RwInt32 RwFrameRegisterPluginStream(RwUInt32 pluginId, RwPluginDataChunkReadCallBack read,
                                    RwPluginDataChunkWriteCallBack write,
                                    RwPluginDataChunkGetSizeCallBack getSize) {
    return g_registry.RegisterStream(pluginId, read, write, getSize);
}

RwInt32 RwFrameGetPluginOffset(RwUInt32 pluginId) {
    return g_registry.GetOffset(pluginId);
}

void RwFrameSetCloneFixup(RwFrameCloneFixup fixup) {
    g_cloneFixup = fixup;
}

void RwObjectHasFrameSetFrame(RwObjectHasFrame* object, RwFrame* frame) {
    auto* old = static_cast<RwFrame*>(object->object.parent);
    // Attaching to the same frame again changes nothing: the object keeps its place in the list
    // and no frame is marked.
    if (old == frame) {
        return;
    }
    if (old != nullptr) {
        if (object->framePrev != nullptr) {
            object->framePrev->frameNext = object->frameNext;
        } else {
            old->objects = object->frameNext;
        }
        if (object->frameNext != nullptr) {
            object->frameNext->framePrev = object->framePrev;
        }
    }
    object->frameNext = nullptr;
    object->framePrev = nullptr;
    object->object.parent = frame;
    // Cleared here as well because MarkStale skips the objects of a frame that is already stale,
    // and with a null frame nothing is marked at all.
    object->object.privateFlags &= static_cast<RwUInt8>(~rwOBJECTPRIVATEWORLDBOUNDSKEPT);
    if (frame != nullptr) {
        // Append, so objects stand in the order they were attached.
        RwObjectHasFrame* tail = frame->objects;
        if (tail == nullptr) {
            frame->objects = object;
        } else {
            while (tail->frameNext != nullptr) {
                tail = tail->frameNext;
            }
            tail->frameNext = object;
            object->framePrev = tail;
        }
        // Queues the root so that the next sync calls the newly attached object even though the
        // frame itself has not moved.
        RwFrameUpdateObjects(frame);
    }
}
