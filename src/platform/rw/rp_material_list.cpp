/*
 * Keeps a growable array of material pointers in which each filled slot holds one reference.
 * Materials enter either one at a time through append or in bulk from a stream chunk, and both
 * paths grow the array through Reserve. Deinitialize gives back one reference per slot, so
 * whatever fills a slot must bring a reference with it. A list must be initialized before any
 * other call, since the rest trust its pointer and counts.
 */
#include "platform/rw/rp_material_list.h"

#include <cstdint>
#include <cstring>

#include "platform/rw/rp_material.h"
#include "platform/rw/rw_chunk_reader.h"
#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_stream.h"

namespace {

constexpr RwUInt32 kMaxMaterials = 0x10000;  // triangles index materials with 16 bits

// Ensures room for `space` slots in total, not `space` more. On failure the old array and counts
// are untouched, so the list stays usable.
bool Reserve(RpMaterialList* list, RwInt32 space) {
    if (space <= list->space) {
        return true;
    }
    // New array and copy rather than realloc: the list may live in a read block.
    auto* grown = static_cast<RpMaterial**>(
        RwMalloc(sizeof(RpMaterial*) * static_cast<std::size_t>(space), rwMEMHINTDUR_EVENT));
    if (grown == nullptr) {
        return false;
    }
    if (list->numMaterials > 0) {
        std::memcpy(grown, list->materials, sizeof(RpMaterial*) * static_cast<std::size_t>(list->numMaterials));
    }
    RwFree(list->materials);
    list->materials = grown;
    list->space = space;
    return true;
}

}  // namespace

void RpMaterialListInitialize(RpMaterialList* list) {
    list->materials = nullptr;
    list->numMaterials = 0;
    list->space = 0;
}

void RpMaterialListDeinitialize(RpMaterialList* list) {
    for (RwInt32 i = 0; i < list->numMaterials; ++i) {
        RpMaterialDestroy(list->materials[i]);
    }
    RwFree(list->materials);
    RpMaterialListInitialize(list);
}

// The list takes its own reference, so the caller keeps the one it had. Duplicates are not looked
// for: appending the same material twice gives two slots and two references.
RwInt32 RpMaterialListAppendMaterial(RpMaterialList* list, RpMaterial* material) {
    if (material == nullptr || static_cast<RwUInt32>(list->numMaterials) >= kMaxMaterials) {
        return -1;
    }
    // Capacity goes 0, 4, 8, 16 and so on, which keeps copying rare when many materials are
    // appended.
    if (list->numMaterials == list->space && !Reserve(list, list->space == 0 ? 4 : list->space * 2)) {
        return -1;
    }
    list->materials[list->numMaterials] = RpMaterialAddRef(material);
    return list->numMaterials++;
}

RpMaterial* RpMaterialListGetMaterial(const RpMaterialList* list, RwInt32 index) {
    return index >= 0 && index < list->numMaterials ? list->materials[index] : nullptr;
}

// Compares pointers, not contents, and gives the first match when a material is in the list more
// than once.
RwInt32 RpMaterialListFindMaterialIndex(const RpMaterialList* list, const RpMaterial* material) {
    for (RwInt32 i = 0; i < list->numMaterials; ++i) {
        if (list->materials[i] == material) {
            return i;
        }
    }
    return -1;
}

bool RpMaterialListStreamRead(RwStream* stream, RwUInt32 chunkLength, RpMaterialList* list) {
    RwChunkReader chunk(stream, chunkLength, "material list");
    RwUInt32 structLength = 0;
    if (!chunk.Enter(rwID_STRUCT, &structLength)) {
        return false;
    }
    RwChunkReader fields(stream, structLength, "material list struct");
    RwUInt32 count = 0;
    if (!fields.Read(&count, sizeof count)) {
        return false;
    }
    // The count is checked before Reserve, so a bad one cannot ask for more than 0x10000 new
    // slots.
    if (count > kMaxMaterials || !fields.Fits(count, 4)) {
        return fields.Fail("material count does not fit");
    }
    if (!Reserve(list, static_cast<RwInt32>(list->numMaterials + count))) {
        return false;
    }
    // The entry words come before the material chunks; park them in the
    // array's free slots until each is resolved, in order.
    const RwInt32 base = list->numMaterials;
    for (RwUInt32 i = 0; i < count; ++i) {
        RwInt32 entry = 0;
        if (!fields.Read(&entry, sizeof entry)) {
            return false;
        }
        // A shared index must be below the entry's own, so entry 0 has to be negative and entry 2
        // may name only 0 or 1. The second loop relies on this to find the shared slot already
        // resolved.
        if (entry >= 0 && static_cast<RwUInt32>(entry) >= i) {
            return fields.Fail("material shares an entry that is not before it");
        }
        list->materials[base + static_cast<RwInt32>(i)] =
            reinterpret_cast<RpMaterial*>(static_cast<std::intptr_t>(entry));
    }
    if (!fields.Finish()) {
        return false;
    }
    // numMaterials grows only as slots become real pointers, so after a failure midway
    // Deinitialize never touches a parked word. Words -1, -1, 0 read two chunks, A and B, and
    // leave A, B, A in the list.
    for (RwUInt32 i = 0; i < count; ++i) {
        const auto entry = static_cast<RwInt32>(
            reinterpret_cast<std::intptr_t>(list->materials[base + static_cast<RwInt32>(i)]));
        RpMaterial* material = nullptr;
        if (entry < 0) {
            RwUInt32 length = 0;
            if (!chunk.Enter(rwID_MATERIAL, &length)) {
                return false;
            }
            material = RpMaterialStreamRead(stream, length);
            if (material == nullptr) {
                return false;
            }
            // The reference that came with the newly read material moves into the slot; a shared
            // one needs its own, added below.
            list->materials[list->numMaterials++] = material;
        } else {
            // Stored indices count from this chunk's first entry, so base shifts them past
            // materials the list already held.
            material = list->materials[base + entry];
            list->materials[list->numMaterials++] = RpMaterialAddRef(material);
        }
    }
    return chunk.Finish();
}
