/*
 * Attaches two pointers through the plug-in registries: a skin on each geometry, which the
 * geometry owns, and an animation hierarchy on each atomic, which is only linked. Skins are made
 * as one memory block, either from a caller's arrays or by the stream reader, which checks sizes
 * and bone indices before storing the result. When a clump is cloned, a fix-up moves the copied
 * hierarchy links over to the clone's own hierarchies. RpSkinPluginAttach must succeed first;
 * until then the getters return null and the setters refuse.
 */
#include "platform/rw/rp_skin.h"

#include <cstring>
#include <new>

#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_stream.h"

namespace {

RwInt32 g_geometryOffset = -1;
RwInt32 g_atomicOffset = -1;

// Compares the saved offsets with what the registries report now, so an offset they no longer give
// counts as not attached and is never used to reach into an object.
bool Attached() {
    return g_geometryOffset >= 0 && RpGeometryGetPluginOffset(rpSKINPLUGINID) == g_geometryOffset &&
           g_atomicOffset >= 0 && RpAtomicGetPluginOffset(rpSKINPLUGINID) == g_atomicOffset;
}

// Serves both plug-ins, as each one's data is a single pointer.
void* PointerConstruct(void* object, RwInt32 offset, RwInt32) {
    *RwPluginData<void*>(object, offset) = nullptr;
    return object;
}

void* GeometryDestruct(void* object, RwInt32 offset, RwInt32) {
    RpSkin*& skin = *RwPluginData<RpSkin*>(object, offset);
    RpSkinDestroy(skin);
    skin = nullptr;
    return object;
}

// Only the link is cleared, since the atomic does not own the hierarchy.
void* AtomicDestruct(void* object, RwInt32 offset, RwInt32) {
    *RwPluginData<void*>(object, offset) = nullptr;
    return object;
}

// Copies the link as it is, so a cloned atomic points at the source's hierarchy until CloneFixup
// corrects it.
void* AtomicCopy(void* dst, const void* src, RwInt32 offset, RwInt32) {
    *RwPluginData<void*>(dst, offset) = *RwPluginData<void*>(src, offset);
    return dst;
}

RwStream* GeometryRead(RwStream* stream, RwInt32 length, void* object, RwInt32 offset, RwInt32) {
    auto* geometry = static_cast<RpGeometry*>(object);
    RwInt32 head[2];
    if (length < 8 || RwStreamReadInt32(stream, head, sizeof head) == nullptr) {
        RwLogError("skin: header cut short");
        return nullptr;
    }
    const RwInt32 numBones = head[0];
    const RwInt32 numVertices = head[1];
    // Each vertex takes 20 bytes (4 of indices, 16 of weights) and each bone a 64-byte matrix: 100
    // vertices and 20 bones need 8 + 2000 + 1280 = 3288. The 64-bit sum keeps large header values
    // from wrapping past the length check.
    const RwInt64 bytes = 8 + 20ll * numVertices + 64ll * numBones;
    if (numBones < 1 || numBones > rpSKINMAXBONES || numVertices != geometry->numVertices || bytes > length) {
        RwLogError("skin: %d bones for %d vertices (geometry has %d) in %d bytes", numBones, numVertices,
                   geometry->numVertices, length);
        return nullptr;
    }
    RpSkin* skin = RpSkinCreate(numVertices, numBones, nullptr, nullptr, nullptr);
    if (skin == nullptr) {
        return nullptr;
    }
    const auto v = static_cast<RwUInt32>(numVertices);
    const auto b = static_cast<RwUInt32>(numBones);
    // The stream holds indices, weights, then matrices, while the memory block has the matrices
    // first, so each array is read through its own pointer.
    if (RwStreamReadUInt32(stream, skin->vertexBoneIndices, 4 * v) == nullptr ||
        RwStreamReadReal(stream, skin->vertexBoneWeights, 16 * v) == nullptr ||
        RwStreamRead(stream, skin->skinToBoneMatrices, 64 * b) != 64 * b) {
        RwLogError("skin: arrays cut short");
        RpSkinDestroy(skin);
        return nullptr;
    }
    // All four indices are checked, even where a weight is 0. The word 0x03020100 names bones 0,
    // 1, 2 and 3, and is refused when the skin has only 3 bones.
    for (RwUInt32 i = 0; i < v; ++i) {
        const RwUInt32 packed = skin->vertexBoneIndices[i];
        for (int k = 0; k < 4; ++k) {
            if (((packed >> (8 * k)) & 0xFFu) >= b) {
                RwLogError("skin: vertex %u names bone %u of %d", i, (packed >> (8 * k)) & 0xFFu, numBones);
                RpSkinDestroy(skin);
                return nullptr;
            }
        }
    }
    // The slot changes only after every check has passed, so a failed read leaves the geometry's
    // earlier skin in place.
    RpSkin*& slot = *RwPluginData<RpSkin*>(object, offset);
    RpSkinDestroy(slot);
    slot = skin;
    return stream;
}

// A cloned atomic follows its clone clump's hierarchy: the one owned by the
// frame that stands where the source's hierarchy owner stands.
void CloneFixup(RpClump* source, RpClump* clone) {
    if (!Attached()) {
        return;
    }
    RpAtomic* a = source->atomicFirst;
    RpAtomic* b = clone->atomicFirst;
    // Pairs atomics by position, which relies on both clumps listing them in the same order.
    for (; a != nullptr && b != nullptr; a = a->clumpNext, b = b->clumpNext) {
        RpHAnimHierarchy* h = RpSkinAtomicGetHAnimHierarchy(a);
        RpHAnimHierarchy* mapped = nullptr;
        if (h != nullptr && h->parentFrame != nullptr && RpClumpGetFrame(source) != nullptr &&
            RpClumpGetFrame(clone) != nullptr) {
            RwFrame* frame = RwFrameFindCorresponding(RpClumpGetFrame(source), RpClumpGetFrame(clone), h->parentFrame);
            // With no corresponding frame the clone keeps sharing the source's hierarchy. If the
            // hierarchy has no parent frame, or either clump has no frame, the link becomes null
            // instead.
            mapped = frame != nullptr ? RpHAnimFrameGetHierarchy(frame) : h;
        }
        RpSkinAtomicSetHAnimHierarchy(b, mapped);
    }
}

}  // namespace

bool RpSkinPluginAttach() {
    if (Attached()) {
        return true;
    }
    // No copy callback is given: a copied pointer would leave two geometries owning, and later
    // freeing, one skin.
    g_geometryOffset =
        RpGeometryRegisterPlugin(sizeof(RpSkin*), rpSKINPLUGINID, PointerConstruct, GeometryDestruct, nullptr);
    g_atomicOffset = RpAtomicRegisterPlugin(sizeof(RpHAnimHierarchy*), rpSKINPLUGINID, PointerConstruct,
                                            AtomicDestruct, AtomicCopy);
    if (g_geometryOffset < 0 || g_atomicOffset < 0 ||
        RpGeometryRegisterPluginStream(rpSKINPLUGINID, GeometryRead, nullptr, nullptr) < 0) {
        return false;
    }
    return RpClumpRegisterCloneFixup(CloneFixup);
}

// Puts the struct and its three arrays in one zeroed block, so a single free releases everything
// and arrays not supplied are already zero.
RpSkin* RpSkinCreate(RwInt32 numVertices, RwInt32 numBones, const RwReal* weights, const RwUInt32* indices,
                     const RwMatrix* skinToBone) {
    if (numVertices < 0 || numVertices > rpGEOMETRYMAXVERTICES || numBones < 1 || numBones > rpSKINMAXBONES) {
        return nullptr;
    }
    const auto v = static_cast<std::size_t>(numVertices);
    const auto b = static_cast<std::size_t>(numBones);
    // Rounds the struct size up to a multiple of 16, so 20 becomes 32 and 32 stays, which starts
    // the matrices at a 16-byte offset.
    const std::size_t head = (sizeof(RpSkin) + 15) & ~std::size_t{15};
    // With a 32-byte head, 20 bones and 100 vertices, the matrices start at 32, the indices at
    // 1312 and the weights at 1712, and the block ends at 3312.
    const std::size_t bytes = head + 64 * b + 4 * v + 16 * v;
    auto* memory = static_cast<RwUInt8*>(RwCalloc(1, bytes, rwMEMHINTDUR_EVENT));
    if (memory == nullptr) {
        return nullptr;
    }
    auto* skin = new (memory) RpSkin{};
    skin->numBones = numBones;
    skin->numVertices = numVertices;
    skin->skinToBoneMatrices = reinterpret_cast<RwMatrix*>(memory + head);
    skin->vertexBoneIndices = reinterpret_cast<RwUInt32*>(memory + head + 64 * b);
    skin->vertexBoneWeights = reinterpret_cast<RwReal*>(memory + head + 64 * b + 4 * v);
    for (std::size_t i = 0; i < b; ++i) {
        if (skinToBone != nullptr) {
            skin->skinToBoneMatrices[i] = skinToBone[i];
        } else {
            RwMatrixSetIdentity(&skin->skinToBoneMatrices[i]);
        }
    }
    if (indices != nullptr && v != 0) {
        std::memcpy(skin->vertexBoneIndices, indices, 4 * v);
    }
    if (weights != nullptr && v != 0) {
        std::memcpy(skin->vertexBoneWeights, weights, 16 * v);
    }
    return skin;
}

// The arrays lie inside the same block, so pointers obtained from the skin's getters end with it.
bool RpSkinDestroy(RpSkin* skin) {
    if (skin == nullptr) {
        return false;
    }
    RwFree(skin);
    return true;
}

RpGeometry* RpSkinGeometrySetSkin(RpGeometry* geometry, RpSkin* skin) {
    if (!Attached()) {
        // Ownership has not passed on this path, so the caller still has to destroy the skin.
        return nullptr;
    }
    RpSkin*& slot = *RwPluginData<RpSkin*>(geometry, g_geometryOffset);
    // Setting the skin already held must not free it. Passing null destroys the current skin and
    // leaves the geometry without one.
    if (slot != skin) {
        RpSkinDestroy(slot);
    }
    slot = skin;
    return geometry;
}

RpSkin* RpSkinGeometryGetSkin(const RpGeometry* geometry) {
    return Attached() && geometry != nullptr ? *RwPluginData<RpSkin*>(geometry, g_geometryOffset) : nullptr;
}

// Stores a bare link, so the hierarchy must outlive its use through the atomic, or the link be set
// to null first.
RpAtomic* RpSkinAtomicSetHAnimHierarchy(RpAtomic* atomic, RpHAnimHierarchy* hierarchy) {
    if (!Attached()) {
        return nullptr;
    }
    *RwPluginData<RpHAnimHierarchy*>(atomic, g_atomicOffset) = hierarchy;
    return atomic;
}

RpHAnimHierarchy* RpSkinAtomicGetHAnimHierarchy(const RpAtomic* atomic) {
    return Attached() && atomic != nullptr ? *RwPluginData<RpHAnimHierarchy*>(atomic, g_atomicOffset) : nullptr;
}
