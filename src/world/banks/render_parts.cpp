/*
 * Shows, hides and finds the atomics of a clump, by position in its atomic list or by a name
 * stored in their geometry. The mask and name setters both end in AtomicSetPartVisible, which
 * keeps the render flag and the game's own mark in step. Reading the mask back looks at the render
 * flags alone.
 */
#include "world/banks/render_parts.h"

#include <strings.h>

#include "framework/atomic_flag_plugin.h"
#include "framework/rw_object_plugins.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_user_data.h"

bool AtomicIsSpecialRenderPart(const RpAtomic* atomic) {
    const RpGeometry* geometry = RpAtomicGetGeometry(atomic);
    const RpMeshHeader* meshes = geometry != nullptr ? RpGeometryGetMeshHeader(geometry) : nullptr;
    if (meshes == nullptr || meshes->numMeshes == 0 || meshes->meshes[0].material == nullptr) {
        return false;
    }
    const MaterialSurfaceData* surface = MaterialGameData(meshes->meshes[0].material);
    return surface != nullptr && surface->m_value != 0;
}

bool AtomicHasPartName(const RpAtomic* atomic, const char* name) {
    const RpGeometry* geometry = RpAtomicGetGeometry(atomic);
    if (geometry == nullptr || name == nullptr) {
        return false;
    }
    const RwInt32 count = RpGeometryGetUserDataArrayCount(geometry);
    // A geometry may carry several user-data arrays. Those of another format are passed over, and
    // element 0 of each string array is compared until one matches.
    for (RwInt32 i = 0; i < count; ++i) {
        const RpUserDataArray* array = RpGeometryGetUserDataArray(geometry, i);
        if (array->format != rpSTRINGUSERDATA) {
            continue;
        }
        const char* first = RpUserDataArrayGetString(array, 0);
        if (first != nullptr && strcasecmp(first, name) == 0) {
            return true;
        }
    }
    return false;
}

void AtomicSetPartVisible(RpAtomic* atomic, bool visible) {
    const RwUInt32 flags = RpAtomicGetFlags(atomic);
    RpAtomicSetFlags(atomic, visible ? (flags | rpATOMICRENDER) : (flags & ~static_cast<RwUInt32>(rpATOMICRENDER)));
    SetAtomicFlag(atomic, visible ? 1 : 0);
}

void ClumpSetRenderPartState(RpClump* clump, std::uint32_t mask) {
    if (clump == nullptr) {
        return;
    }
    std::uint32_t i = 0;
    for (RpAtomic* atomic = clump->atomicFirst; atomic != nullptr; atomic = atomic->clumpNext, ++i) {
        if (AtomicIsSpecialRenderPart(atomic)) {
            AtomicSetGameValue(atomic, mask);
            AtomicSetPartVisible(atomic, true);
        } else {
            // The shift wraps, so part 32 follows bit 0 together with part 0.
            AtomicSetPartVisible(atomic, ((mask >> (i % 32)) & 1u) != 0);
        }
    }
}

std::uint32_t ClumpGetRenderPartState(const RpClump* clump) {
    if (clump == nullptr) {
        return 0xFFFFFFFFu;
    }
    std::uint32_t mask = 0;
    std::uint32_t i = 0;
    for (const RpAtomic* atomic = clump->atomicFirst; atomic != nullptr; atomic = atomic->clumpNext, ++i) {
        // The result can differ from the mask that was set. With three parts, the second one
        // special, setting 0x1 reads back as 0x3. Where two parts share a bit, one visible part is
        // enough to set it.
        if ((RpAtomicGetFlags(atomic) & rpATOMICRENDER) != 0) {
            mask |= 1u << (i % 32);
        }
    }
    return mask;
}

int ClumpSetRenderPartStateByName(RpClump* clump, const char* name, int on) {
    if (clump == nullptr) {
        return 0;
    }
    int matched = 0;
    for (RpAtomic* atomic = clump->atomicFirst; atomic != nullptr; atomic = atomic->clumpNext) {
        if (AtomicHasPartName(atomic, name)) {
            // The loop runs on after a match, so parts that share a name switch together.
            AtomicSetPartVisible(atomic, on != 0);
            matched = 1;
        }
    }
    return matched;
}

RpAtomic* ClumpFindRenderPart(RpClump* clump, const char* name) {
    RpAtomic* found = nullptr;
    if (clump == nullptr) {
        return nullptr;
    }
    for (RpAtomic* atomic = clump->atomicFirst; atomic != nullptr; atomic = atomic->clumpNext) {
        if (AtomicHasPartName(atomic, name)) {
            // There is no early exit: a later match replaces an earlier one.
            found = atomic;
        }
    }
    return found;
}
