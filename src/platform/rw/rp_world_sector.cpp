/*
 * Builds, walks, bounds and frees the leaf sectors of a world. Each sector is one block holding
 * the struct and its plug-in data, plus separate arrays for vertices and triangles; a registry
 * shared by the whole file gives the block's size and sets up and tears down the plug-in part.
 * After filling a sector's arrays, a caller runs RpWorldSectorUpdateBounds so that the boxes match
 * the vertices.
 */
#include "platform/rw/rp_world_sector.h"

#include <cmath>
#include <new>

#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_software_renderer.h"

namespace {

RwPluginRegistry g_registry("world sector", sizeof(RpWorldSector));

template <typename T>
T* AllocArray(RwInt32 count) {
    // Asks for at least one element, so a null result means failure and not an empty request.
    return static_cast<T*>(RwCalloc(count > 0 ? static_cast<std::size_t>(count) : 1, sizeof(T), rwMEMHINTDUR_EVENT));
}

}  // namespace

RwPluginRegistry& RpWorldSectorGetRegistry() {
    return g_registry;
}

RpWorldSector* RpWorldSectorForAllAtomics(RpWorldSector* sector, RpAtomicCallBack callBack, void* data) {
    RwFrameSyncDirty();
    RpTie* tie = sector->tieFirst;
    while (tie != nullptr) {
        // The next tie is read before the callback runs, because the callback may take this atomic
        // out of the world and its tie with it.
        RpTie* next = tie->sectorNext;
        if (callBack(tie->atomic, data) == nullptr) {
            break;
        }
        tie = next;
    }
    return sector;
}

RpWorldSector* RpWorldSectorCreate(RpWorld* world, const RwBBox* box, RwInt32 numVertices, RwInt32 numTriangles,
                                   RwUInt32 worldFlags) {
    if (numVertices < 0 || numVertices > rpGEOMETRYMAXVERTICES || numTriangles < 0) {
        return nullptr;
    }
    void* memory = RwMalloc(g_registry.ObjectSize(), rwMEMHINTDUR_EVENT);
    if (memory == nullptr) {
        return nullptr;
    }
    // Value-initialising nulls every pointer. The failure path below relies on this, since it
    // hands all four arrays to RwFree whether or not they were allocated.
    auto* sector = new (memory) RpWorldSector{};
    sector->base.type = rwSECTORATOMIC;
    sector->world = world;
    sector->boundingBox = *box;
    // Until the bounds are updated, the tight box equals the full box, and it stays so for a
    // sector without vertices.
    sector->tightBoundingBox = *box;
    sector->numVertices = numVertices;
    sector->numTriangles = numTriangles;
    bool ok = true;
    if (numVertices > 0) {
        sector->vertices = AllocArray<RwV3d>(numVertices);
        ok = ok && sector->vertices != nullptr;
        if ((worldFlags & rpGEOMETRYPRELIT) != 0) {
            sector->preLitLum = AllocArray<RwRGBA>(numVertices);
            ok = ok && sector->preLitLum != nullptr;
        }
        if ((worldFlags & rpGEOMETRYTEXTURED) != 0) {
            sector->texCoords = AllocArray<RwTexCoords>(numVertices);
            ok = ok && sector->texCoords != nullptr;
        }
    }
    if (numTriangles > 0) {
        sector->triangles = AllocArray<RpTriangle>(numTriangles);
        ok = ok && sector->triangles != nullptr;
    }
    // Plug-in construction is tried only once all arrays exist, so a failed allocation leaves no
    // plug-in data to destruct.
    if (!ok || !g_registry.Construct(sector)) {
        RwFree(sector->vertices);
        RwFree(sector->preLitLum);
        RwFree(sector->texCoords);
        RwFree(sector->triangles);
        RwFree(memory);
        return nullptr;
    }
    return sector;
}

void RpWorldSectorDestroy(RpWorldSector* sector) {
    if (sector == nullptr) {
        return;
    }
    // The loop ends only because removing an atomic unlinks its tie from this sector. It runs
    // first, while the sector is still whole.
    while (sector->tieFirst != nullptr) {
        RpWorldRemoveAtomic(sector->world, sector->tieFirst->atomic);
    }
    // Plug-in destructors run before the arrays are freed, so they can still read the triangles
    // and vertices.
    g_registry.Destruct(sector);
    RwSoftwareSectorRunsFree(sector);
    RwFree(sector->vertices);
    RwFree(sector->preLitLum);
    RwFree(sector->texCoords);
    RwFree(sector->triangles);
    sector->~RpWorldSector();
    RwFree(sector);
}

void RpWorldSectorUpdateBounds(RpWorldSector* sector) {
    // Dropped even when there are no vertices, as the runs were made for the earlier bounds.
    RwSoftwareSectorRunsFree(sector);
    if (sector->numVertices <= 0) {
        return;
    }
    RwBBox tight{sector->vertices[0], sector->vertices[0]};
    for (RwInt32 i = 1; i < sector->numVertices; ++i) {
        const RwV3d& p = sector->vertices[i];
        tight.inf = RwV3d{std::fmin(tight.inf.x, p.x), std::fmin(tight.inf.y, p.y), std::fmin(tight.inf.z, p.z)};
        tight.sup = RwV3d{std::fmax(tight.sup.x, p.x), std::fmax(tight.sup.y, p.y), std::fmax(tight.sup.z, p.z)};
    }
    sector->tightBoundingBox = tight;
    // The tight box is replaced but this one only grows: with x from 0 to 10 and vertices from 2
    // to 12, tight becomes 2 to 12 and this box 0 to 12.
    RwBBox& box = sector->boundingBox;
    box.inf = RwV3d{std::fmin(box.inf.x, tight.inf.x), std::fmin(box.inf.y, tight.inf.y),
                    std::fmin(box.inf.z, tight.inf.z)};
    box.sup = RwV3d{std::fmax(box.sup.x, tight.sup.x), std::fmax(box.sup.y, tight.sup.y),
                    std::fmax(box.sup.z, tight.sup.z)};
}

RwInt32 RpWorldSectorRegisterPlugin(RwInt32 size, RwUInt32 pluginId, RwPluginObjectConstructor constructor,
                                    RwPluginObjectDestructor destructor, RwPluginObjectCopy copy) {
    return g_registry.Register(size, pluginId, constructor, destructor, copy);
}

RwInt32 RpWorldSectorRegisterPluginStream(RwUInt32 pluginId, RwPluginDataChunkReadCallBack read,
                                          RwPluginDataChunkWriteCallBack write,
                                          RwPluginDataChunkGetSizeCallBack getSize) {
    return g_registry.RegisterStream(pluginId, read, write, getSize);
}

RwInt32 RpWorldSectorGetPluginOffset(RwUInt32 pluginId) {
    return g_registry.GetOffset(pluginId);
}
