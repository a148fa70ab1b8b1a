/*
 * Stores a node id and a hierarchy link in the plugin data of frames, and matches hierarchy nodes
 * to frames by id. RpHAnimPluginAttach has to run first; until then the frame functions return
 * null, false or -1. A frame owns a hierarchy when the hierarchy's parentFrame points back at it,
 * and that test decides who copies, attaches and destroys it. Reading or cloning a frame creates a
 * hierarchy whose nodes have no frames yet; the fixups registered at the end of the plugin attach
 * walk the finished frame tree and fill them in.
 */
#include "platform/rw/rp_hanim.h"

#include <new>

#include "platform/rw/rp_clump.h"
#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_stream.h"

namespace {

// The id is -1 for a frame that stands for no node. The hierarchy link may also point at one that
// another frame owns.
struct FrameData {
    RwInt32 id;
    RpHAnimHierarchy* hierarchy;
};

// Byte offset of FrameData inside a frame; negative means not registered.
RwInt32 g_offset = -1;

constexpr RwInt32 kStreamVersion = 0x100;

// Checks the offset alone, so callers test Attached() first and then use the result without a null
// check.
FrameData* Data(const RwFrame* frame) {
    return g_offset < 0 ? nullptr : RwPluginData<FrameData>(const_cast<RwFrame*>(frame), g_offset);
}

// Asks the frame registry again instead of trusting g_offset alone, so a stored offset that the
// registry no longer reports counts as not attached.
bool Attached() {
    return g_offset >= 0 && RwFrameGetPluginOffset(rpHANIMPLUGINID) == g_offset;
}

// Rounds up to a multiple of 16: 56 + 15 = 71, and clearing the low four bits gives 64. A value
// that is already a multiple stays as it is.
std::size_t AlignUp(std::size_t v) {
    return (v + 15) & ~std::size_t{15};
}

void* FrameConstruct(void* object, RwInt32 offset, RwInt32) {
    *RwPluginData<FrameData>(object, offset) = FrameData{-1, nullptr};
    return object;
}

void* FrameDestruct(void* object, RwInt32 offset, RwInt32) {
    FrameData* data = RwPluginData<FrameData>(object, offset);
    if (data->hierarchy != nullptr && data->hierarchy->parentFrame == object) {
        // The back pointer is cleared before the destroy call, so that RpHAnimHierarchyDestroy
        // doesn't reach back into the frame being torn down. A hierarchy owned elsewhere is just
        // unlinked.
        RpHAnimHierarchy* hierarchy = data->hierarchy;
        data->hierarchy = nullptr;
        hierarchy->parentFrame = nullptr;
        RpHAnimHierarchyDestroy(hierarchy);
    }
    data->hierarchy = nullptr;
    return object;
}

void* FrameCopy(void* dst, const void* src, RwInt32 offset, RwInt32) {
    const FrameData* from = RwPluginData<FrameData>(src, offset);
    FrameData* to = RwPluginData<FrameData>(dst, offset);
    to->id = from->id;
    const RpHAnimHierarchy* h = from->hierarchy;
    // Only the owner's copy gets a hierarchy of its own. A link to a hierarchy owned elsewhere is
    // not carried over, which keeps one owner per hierarchy.
    if (h != nullptr && h->parentFrame == src) {
        RwUInt32 flags[rpHANIMMAXNODES];
        RwInt32 ids[rpHANIMMAXNODES];
        for (RwInt32 i = 0; i < h->numNodes; ++i) {
            flags[i] = static_cast<RwUInt32>(h->pNodeInfo[i].flags);
            ids[i] = h->pNodeInfo[i].nodeID;
        }
        // The copy takes node ids, flags and matrices, but its node frames, parentHierarchy and
        // currentAnim start null. CloneFixup resolves the node frames against the cloned tree
        // later.
        RpHAnimHierarchy* copy = RpHAnimHierarchyCreate(h->numNodes, flags, ids, h->flags, h->maxKeyFrameSize);
        if (copy == nullptr) {
            return nullptr;
        }
        for (RwInt32 i = 0; i < h->numNodes; ++i) {
            copy->pMatrixArray[i] = h->pMatrixArray[i];
        }
        copy->parentFrame = static_cast<RwFrame*>(dst);
        to->hierarchy = copy;
    }
    return dst;
}

RwStream* FrameRead(RwStream* stream, RwInt32 length, void* object, RwInt32 offset, RwInt32) {
    RwInt32 head[3];
    if (length < 12 || RwStreamReadInt32(stream, head, sizeof head) == nullptr || head[0] != kStreamVersion) {
        RwLogError("animation hierarchy: bad header");
        return nullptr;
    }
    FrameData* data = RwPluginData<FrameData>(object, offset);
    // The id is stored before the node count is looked at, because a frame with 0 nodes is valid
    // data: it carries an id and no hierarchy.
    data->id = head[1];
    const RwInt32 numNodes = head[2];
    if (numNodes == 0) {
        return stream;
    }
    // The header takes 12 bytes, the two values after it 8, and a node 12, so 3 nodes need 20 + 36
    // = 56 bytes. The node limit also protects the fixed arrays below.
    if (numNodes < 0 || numNodes > rpHANIMMAXNODES || 20 + 12 * static_cast<RwInt64>(numNodes) > length) {
        RwLogError("animation hierarchy: %d nodes do not fit %d bytes", numNodes, length);
        return nullptr;
    }
    RwInt32 more[2];
    if (RwStreamReadInt32(stream, more, sizeof more) == nullptr) {
        return nullptr;
    }
    RwUInt32 flags[rpHANIMMAXNODES];
    RwInt32 ids[rpHANIMMAXNODES];
    for (RwInt32 i = 0; i < numNodes; ++i) {
        RwInt32 node[3];
        if (RwStreamReadInt32(stream, node, sizeof node) == nullptr) {
            return nullptr;
        }
        // The second value of a node record is ignored; Create numbers the nodes by position. Flag
        // bits other than push and pop are masked off.
        ids[i] = node[0];
        flags[i] = static_cast<RwUInt32>(node[2]) & (rpHANIMPOPPARENTMATRIX | rpHANIMPUSHPARENTMATRIX);
    }
    RpHAnimHierarchy* hierarchy = RpHAnimHierarchyCreate(numNodes, flags, ids, more[0], more[1]);
    if (hierarchy == nullptr) {
        return nullptr;
    }
    // The new hierarchy exists by now, so a failed creation leaves the old one in place. An old
    // one owned by another frame is replaced but not destroyed.
    if (data->hierarchy != nullptr && data->hierarchy->parentFrame == object) {
        RpHAnimHierarchyDestroy(data->hierarchy);
    }
    hierarchy->parentFrame = static_cast<RwFrame*>(object);
    data->hierarchy = hierarchy;
    return stream;
}

void AttachAllBelow(RwFrame* root) {
    // Pre-order over the hierarchy without recursion.
    RwFrame* f = root;
    while (f != nullptr) {
        FrameData* data = Data(f);
        if (data->hierarchy != nullptr && data->hierarchy->parentFrame == f) {
            RpHAnimHierarchyAttach(data->hierarchy);
        }
        if (f->child != nullptr) {
            f = f->child;
            continue;
        }
        // Climbs until a frame has a sibling and stops at root, so root's own siblings stay out of
        // the walk. With children A and B under root and C under A, the order is root, A, C, B.
        while (f != root && f->next == nullptr) {
            f = f->parent;
        }
        f = f == root ? nullptr : f->next;
    }
}

void CloneFixup(RwFrame*, RwFrame* clone) {
    if (Attached()) {
        AttachAllBelow(clone);
    }
}

void ClumpReadFixup(RpClump* clump) {
    if (Attached() && RpClumpGetFrame(clump) != nullptr) {
        AttachAllBelow(RpClumpGetFrame(clump));
    }
}

}  // namespace

bool RpHAnimPluginAttach() {
    // A repeated call ends here, so the fixups are not registered twice.
    if (Attached()) {
        return true;
    }
    g_offset = RwFrameRegisterPlugin(sizeof(FrameData), rpHANIMPLUGINID, FrameConstruct, FrameDestruct, FrameCopy);
    if (g_offset < 0 || RwFrameRegisterPluginStream(rpHANIMPLUGINID, FrameRead, nullptr, nullptr) < 0) {
        return false;
    }
    RwFrameSetCloneFixup(CloneFixup);
    return RpClumpRegisterReadFixup(ClumpReadFixup);
}

RpHAnimHierarchy* RpHAnimHierarchyCreate(RwInt32 numNodes, const RwUInt32* nodeFlags, const RwInt32* nodeIDs,
                                         RwInt32 flags, RwInt32 maxKeyFrameSize) {
    if (numNodes < 1 || numNodes > rpHANIMMAXNODES) {
        return nullptr;
    }
    // Header, matrices and nodes share one zeroed block, so a single RwFree releases them. The
    // header is padded to 16 bytes to place the matrices at a multiple of 16 from the start.
    const std::size_t head = AlignUp(sizeof(RpHAnimHierarchy));
    const std::size_t matrices = sizeof(RwMatrix) * static_cast<std::size_t>(numNodes);
    const std::size_t nodes = sizeof(RpHAnimNodeInfo) * static_cast<std::size_t>(numNodes);
    auto* memory = static_cast<RwUInt8*>(RwCalloc(1, head + matrices + nodes, rwMEMHINTDUR_EVENT));
    if (memory == nullptr) {
        return nullptr;
    }
    auto* h = new (memory) RpHAnimHierarchy{};
    h->flags = flags;
    h->numNodes = numNodes;
    h->maxKeyFrameSize = maxKeyFrameSize;
    h->pMatrixArray = reinterpret_cast<RwMatrix*>(memory + head);
    h->pNodeInfo = reinterpret_cast<RpHAnimNodeInfo*>(memory + head + matrices);
    for (RwInt32 i = 0; i < numNodes; ++i) {
        RwMatrixSetIdentity(&h->pMatrixArray[i]);
        h->pNodeInfo[i] = RpHAnimNodeInfo{nodeIDs != nullptr ? nodeIDs[i] : i, i,
                                          nodeFlags != nullptr ? static_cast<RwInt32>(nodeFlags[i]) : 0, nullptr};
    }
    return h;
}

bool RpHAnimHierarchyDestroy(RpHAnimHierarchy* hierarchy) {
    if (hierarchy == nullptr) {
        return false;
    }
    if (hierarchy->parentFrame != nullptr && Attached()) {
        FrameData* data = Data(hierarchy->parentFrame);
        if (data->hierarchy == hierarchy) {
            data->hierarchy = nullptr;
        }
    }
    RwFree(hierarchy);
    return true;
}

bool RpHAnimHierarchyAttach(RpHAnimHierarchy* hierarchy) {
    if (hierarchy == nullptr || hierarchy->parentFrame == nullptr || !Attached()) {
        return false;
    }
    // Old matches are cleared first, so attaching again after frames or ids changed leaves no
    // stale pointers.
    for (RwInt32 i = 0; i < hierarchy->numNodes; ++i) {
        hierarchy->pNodeInfo[i].pFrame = nullptr;
    }
    RwFrame* root = hierarchy->parentFrame;
    RwFrame* f = root;
    while (f != nullptr) {
        const RwInt32 index = RpHAnimIDGetIndex(hierarchy, Data(f)->id);
        // Frames with a negative id get index -1 and are skipped. When several frames share an id,
        // the first in pre-order wins.
        if (index >= 0 && hierarchy->pNodeInfo[index].pFrame == nullptr) {
            hierarchy->pNodeInfo[index].pFrame = f;
        }
        if (f->child != nullptr) {
            f = f->child;
            continue;
        }
        while (f != root && f->next == nullptr) {
            f = f->parent;
        }
        f = f == root ? nullptr : f->next;
    }
    return true;
}

// Forgets the node frames but keeps parentFrame, so ownership is unchanged and the hierarchy can
// be attached again.
bool RpHAnimHierarchyDetach(RpHAnimHierarchy* hierarchy) {
    if (hierarchy == nullptr) {
        return false;
    }
    for (RwInt32 i = 0; i < hierarchy->numNodes; ++i) {
        hierarchy->pNodeInfo[i].pFrame = nullptr;
    }
    return true;
}

// A linear search in which the first node with the id wins. The result indexes both pNodeInfo and
// pMatrixArray.
RwInt32 RpHAnimIDGetIndex(const RpHAnimHierarchy* hierarchy, RwInt32 id) {
    if (hierarchy == nullptr || id < 0) {
        return -1;
    }
    for (RwInt32 i = 0; i < hierarchy->numNodes; ++i) {
        if (hierarchy->pNodeInfo[i].nodeID == id) {
            return i;
        }
    }
    return -1;
}

RwFrame* RpHAnimHierarchyGetFrameForID(const RpHAnimHierarchy* hierarchy, RwInt32 id) {
    const RwInt32 index = RpHAnimIDGetIndex(hierarchy, id);
    // Null can also mean that the node exists but has not been matched to a frame yet.
    return index >= 0 ? hierarchy->pNodeInfo[index].pFrame : nullptr;
}

RpHAnimHierarchy* RpHAnimFrameGetHierarchy(const RwFrame* frame) {
    return Attached() && frame != nullptr ? Data(frame)->hierarchy : nullptr;
}

RwFrame* RpHAnimFrameSetHierarchy(RwFrame* frame, RpHAnimHierarchy* hierarchy) {
    if (!Attached() || frame == nullptr) {
        return nullptr;
    }
    Data(frame)->hierarchy = hierarchy;
    // The frame becomes owner only if the hierarchy has none; otherwise this is a plain link. The
    // hierarchy linked before is neither destroyed nor changed.
    if (hierarchy != nullptr && hierarchy->parentFrame == nullptr) {
        hierarchy->parentFrame = frame;
    }
    return frame;
}

RwInt32 RpHAnimFrameGetID(const RwFrame* frame) {
    return Attached() && frame != nullptr ? Data(frame)->id : -1;
}

RwFrame* RpHAnimFrameSetID(RwFrame* frame, RwInt32 id) {
    if (!Attached() || frame == nullptr) {
        return nullptr;
    }
    // Node frames matched earlier are not updated; RpHAnimHierarchyAttach has to run again for
    // that.
    Data(frame)->id = id;
    return frame;
}
