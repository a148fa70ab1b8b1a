/*
 * Keeps worlds, the sectors they own, and the clumps, atomics, lights and cameras placed in them,
 * which they only link. Each kind of placed object hangs on its own doubly linked list through the
 * world links inside the object, so the add and remove functions need no allocation for it. An
 * atomic is also joined to the sectors its bounding sphere reaches by tie records from one shared
 * free list; each record sits on the atomic's list and on the sector's list at once. Adding or
 * re-tying builds the ties, removing takes them down, and destruction empties the lists before the
 * sectors go. The remaining functions walk the lists or sectors, in a camera's case by distance if
 * asked.
 */
#include "platform/rw/rp_world.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_light.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_free_list.h"
#include "platform/rw/rw_software_renderer.h"
#include "platform/rw/rw_v3d.h"
#include "platform/rw/rw_v3d_ops.h"

using namespace rwmath;

namespace {

// Plug-in data lies in the same block as the world, after sizeof(RpWorld) bytes. RpWorldAllocate
// sizes the block by the registry at that moment, so plug-ins have to be registered before the
// first world is made.
RwPluginRegistry g_registry("world", sizeof(RpWorld));

// One pool serves the atomics of all worlds; being a function-local static, it is built on first
// use.
RwFreeList& Ties() {
    static RwFreeList ties(sizeof(RpTie), 256);
    return ties;
}

// Adds up, axis by axis, the square of how far the point lies outside the box; inside an axis's
// range that axis gives 0. With a range of 0 to 10, a coordinate of 13 gives 3 * 3 = 9 and a
// coordinate of 4 gives 0.
RwReal SquaredDistanceToBox(const RwV3d& p, const RwBBox& box) {
    auto axis = [](RwReal v, RwReal lo, RwReal hi) {
        const RwReal d = v < lo ? lo - v : v > hi ? v - hi : 0.0f;
        return d * d;
    };
    return axis(p.x, box.inf.x, box.sup.x) + axis(p.y, box.inf.y, box.sup.y) + axis(p.z, box.inf.z, box.sup.z);
}

// Walks the atomic's own list and cuts each tie out of its sector's list, where neighbours on both
// sides may belong to other atomics. A tie without a neighbour on one side was that end of the
// list, so the sector's first or last pointer moves instead.
void Untie(RpAtomic* atomic) {
    RpTie* tie = atomic->ties;
    while (tie != nullptr) {
        // Read before the tie is freed, since its memory goes back to the pool below.
        RpTie* next = tie->atomicNext;
        RpWorldSector* sector = tie->sector;
        if (tie->sectorPrev != nullptr) {
            tie->sectorPrev->sectorNext = tie->sectorNext;
        } else {
            sector->tieFirst = tie->sectorNext;
        }
        if (tie->sectorNext != nullptr) {
            tie->sectorNext->sectorPrev = tie->sectorPrev;
        } else {
            sector->tieLast = tie->sectorPrev;
        }
        --sector->numAtomics;
        Ties().Free(tie);
        tie = next;
    }
    atomic->ties = nullptr;
}

// Expects an atomic without ties: the new list is written from atomic->ties onward, so older ties
// would drop off the atomic while still hanging in their sectors. Untie therefore comes first when
// an atomic is tied again.
void Tie(RpWorld* world, RpAtomic* atomic) {
    const RwSphere sphere = *RpAtomicGetWorldBoundingSphere(atomic);
    // A negative radius would turn the box inside out, so it counts as a point.
    const RwReal r = sphere.radius < 0.0f ? 0.0f : sphere.radius;
    const RwBBox box{RwV3d{sphere.center.x + r, sphere.center.y + r, sphere.center.z + r},
                     RwV3d{sphere.center.x - r, sphere.center.y - r, sphere.center.z - r}};
    // Points at the link to fill next, first atomic->ties and then the last tie's atomicNext, so
    // ties are appended in walk order without a special case for the first.
    RpTie** tail = &atomic->ties;
    RpWorldForEachWorldSectorInBox(world, box, [&](RpWorldSector* sector) {
        // The walk compares boxes only, and a sphere's box reaches further at the corners than the
        // sphere. With radius 5 and a sector corner 4 away on each of two axes, the boxes overlap,
        // but 16 + 16 = 32 is more than 25, so no tie is made.
        if (SquaredDistanceToBox(sphere.center, sector->boundingBox) > r * r) {
            return true;
        }
        auto* tie = static_cast<RpTie*>(Ties().Alloc());
        if (tie == nullptr) {
            // Ends the walk when the pool has no memory; the atomic stays in the world with the
            // ties made so far.
            return false;
        }
        *tie = RpTie{atomic, sector, nullptr, nullptr, sector->tieLast};
        if (sector->tieLast != nullptr) {
            sector->tieLast->sectorNext = tie;
        } else {
            sector->tieFirst = tie;
        }
        sector->tieLast = tie;
        ++sector->numAtomics;
        *tail = tie;
        tail = &tie->atomicNext;
        return true;
    });
}

// Appends at the tail, so lists keep the order of insertion. It leaves object->world for the
// caller to set, while UnlinkWorld does clear it.
template <typename T>
void LinkWorld(T*& first, T*& last, T* object) {
    object->worldPrev = last;
    object->worldNext = nullptr;
    if (last != nullptr) {
        last->worldNext = object;
    } else {
        first = object;
    }
    last = object;
}

template <typename T>
void UnlinkWorld(T*& first, T*& last, T* object) {
    if (object->worldPrev != nullptr) {
        object->worldPrev->worldNext = object->worldNext;
    } else {
        first = object->worldNext;
    }
    if (object->worldNext != nullptr) {
        object->worldNext->worldPrev = object->worldPrev;
    } else {
        last = object->worldPrev;
    }
    // Cleared links and a null world mark the object as free, which is what the add functions test
    // before they place it.
    object->worldNext = nullptr;
    object->worldPrev = nullptr;
    object->world = nullptr;
}

}  // namespace

RwPluginRegistry& RpWorldGetRegistry() {
    return g_registry;
}

RpWorld* RpWorldAllocate(const RwBBox* boundingBox, RwInt32 numWorldSectors, RwUInt32 flags) {
    // The upper limit is 65536 sectors.
    if (numWorldSectors < 1 || numWorldSectors > 0x10000) {
        return nullptr;
    }
    void* memory = RwMalloc(g_registry.ObjectSize(), rwMEMHINTDUR_EVENT);
    if (memory == nullptr) {
        return nullptr;
    }
    // Value initialisation zeroes the counts and list heads. In particular numWorldSectors stays 0
    // until sectors are really stored, so RpWorldDestroy can be used on a half-built world.
    auto* world = new (memory) RpWorld{};
    world->object.type = rpWORLD;
    world->flags = flags;
    world->boundingBox = *boundingBox;
    RpMaterialListInitialize(&world->matList);
    world->sectors = static_cast<RpWorldSector**>(
        RwCalloc(static_cast<std::size_t>(numWorldSectors), sizeof(RpWorldSector*), rwMEMHINTDUR_EVENT));
    // A binary tree with n leaves has n - 1 inner nodes: 5 world sectors need 4 planes. A world of
    // one sector has no planes and its planeSectors stays null.
    world->numPlaneSectors = numWorldSectors - 1;
    if (numWorldSectors > 1) {
        world->planeSectors = static_cast<RpPlaneSector*>(RwCalloc(static_cast<std::size_t>(numWorldSectors - 1),
                                                                   sizeof(RpPlaneSector), rwMEMHINTDUR_EVENT));
    }
    // Plug-in constructors run last, and only when both arrays are there.
    if (world->sectors == nullptr || (numWorldSectors > 1 && world->planeSectors == nullptr) ||
        !g_registry.Construct(world)) {
        RwFree(world->sectors);
        RwFree(world->planeSectors);
        RwFree(memory);
        return nullptr;
    }
    return world;
}

RpWorld* RpWorldCreate(const RwBBox* boundingBox) {
    RpWorld* world = RpWorldAllocate(boundingBox, 1, rpWORLDPOSITIONS);
    if (world == nullptr) {
        return nullptr;
    }
    RpWorldSector* sector = RpWorldSectorCreate(world, boundingBox, 0, 0, world->flags);
    if (sector == nullptr) {
        // No sector is counted yet, so this frees just the world and its arrays.
        RpWorldDestroy(world);
        return nullptr;
    }
    world->sectors[0] = sector;
    world->numWorldSectors = 1;
    // With a single sector the root of the tree is the leaf itself.
    world->rootSector = &sector->base;
    return world;
}

bool RpWorldDestroy(RpWorld* world) {
    if (world == nullptr) {
        return false;
    }
    // Plug-in destructors run first, while the world still has its objects and sectors.
    g_registry.Destruct(world);
    // Each removal unlinks the head, so the loop ends. Clumps go first and take along their
    // members in this world; the loops below then meet only objects that were added by themselves
    // or whose clump is not here.
    while (world->clumpFirst != nullptr) {
        RpWorldRemoveClump(world, world->clumpFirst);
    }
    while (world->atomicFirst != nullptr) {
        RpWorldRemoveAtomic(world, world->atomicFirst);
    }
    while (world->lightFirst != nullptr) {
        RpWorldRemoveLight(world, world->lightFirst);
    }
    while (world->cameraFirst != nullptr) {
        RpWorldRemoveCamera(world, world->cameraFirst);
    }
    // Comes after the atomics are out, because Untie writes to the sectors' tie lists and
    // counters.
    for (RwInt32 i = 0; i < world->numWorldSectors; ++i) {
        RpWorldSectorDestroy(world->sectors[i]);
    }
    RwFree(world->sectors);
    RwFree(world->planeSectors);
    RpMaterialListDeinitialize(&world->matList);
    world->~RpWorld();
    RwFree(world);
    return true;
}

RpWorld* RpWorldAddClump(RpWorld* world, RpClump* clump) {
    if (clump->world == world) {
        return world;
    }
    if (clump->world != nullptr) {
        RpWorldRemoveClump(clump->world, clump);
    }
    LinkWorld(world->clumpFirst, world->clumpLast, clump);
    clump->world = world;
    for (RpAtomic* a = clump->atomicFirst; a != nullptr; a = a->clumpNext) {
        // Members that already stand in a world, this one or another, stay where they are; only
        // free ones are brought in.
        if (a->world == nullptr) {
            RpWorldAddAtomic(world, a);
        }
    }
    for (RpLight* l = clump->lightFirst; l != nullptr; l = l->clumpNext) {
        if (l->world == nullptr) {
            RpWorldAddLight(world, l);
        }
    }
    for (RwCamera* c = clump->cameraFirst; c != nullptr; c = c->clumpNext) {
        if (c->world == nullptr) {
            RpWorldAddCamera(world, c);
        }
    }
    return world;
}

RpWorld* RpWorldRemoveClump(RpWorld* world, RpClump* clump) {
    // Nothing is touched and null is returned when the clump is not in this world. The other
    // remove functions answer the same way.
    if (clump->world != world) {
        return nullptr;
    }
    for (RpAtomic* a = clump->atomicFirst; a != nullptr; a = a->clumpNext) {
        // A member may have been moved to another world by itself, so only those in this world are
        // taken out.
        if (a->world == world) {
            RpWorldRemoveAtomic(world, a);
        }
    }
    for (RpLight* l = clump->lightFirst; l != nullptr; l = l->clumpNext) {
        if (l->world == world) {
            RpWorldRemoveLight(world, l);
        }
    }
    for (RwCamera* c = clump->cameraFirst; c != nullptr; c = c->clumpNext) {
        if (c->world == world) {
            RpWorldRemoveCamera(world, c);
        }
    }
    UnlinkWorld(world->clumpFirst, world->clumpLast, clump);
    return world;
}

RpWorld* RpWorldAddAtomic(RpWorld* world, RpAtomic* atomic) {
    if (atomic->world == world) {
        return world;
    }
    if (atomic->world != nullptr) {
        // An object is in one world at a time, since it has a single pair of world links; the old
        // world must let go before the new one links it.
        RpWorldRemoveAtomic(atomic->world, atomic);
    }
    LinkWorld(world->atomicFirst, world->atomicLast, atomic);
    atomic->world = world;
    ++world->numAtomics;
    Tie(world, atomic);
    return world;
}

RpWorld* RpWorldRemoveAtomic(RpWorld* world, RpAtomic* atomic) {
    if (atomic->world != world) {
        return nullptr;
    }
    // Sectors must lose their ties before the atomic leaves, or they would go on listing it.
    Untie(atomic);
    UnlinkWorld(world->atomicFirst, world->atomicLast, atomic);
    --world->numAtomics;
    return world;
}

RpWorld* RpWorldAddLight(RpWorld* world, RpLight* light) {
    if (light->world == world) {
        return world;
    }
    if (light->world != nullptr) {
        RpWorldRemoveLight(light->world, light);
    }
    LinkWorld(world->lightFirst, world->lightLast, light);
    light->world = world;
    return world;
}

RpWorld* RpWorldRemoveLight(RpWorld* world, RpLight* light) {
    if (light->world != world) {
        return nullptr;
    }
    UnlinkWorld(world->lightFirst, world->lightLast, light);
    return world;
}

RpWorld* RpWorldAddCamera(RpWorld* world, RwCamera* camera) {
    if (camera->world == world) {
        return world;
    }
    if (camera->world != nullptr) {
        RpWorldRemoveCamera(camera->world, camera);
    }
    LinkWorld(world->cameraFirst, world->cameraLast, camera);
    camera->world = world;
    return world;
}

RpWorld* RpWorldRemoveCamera(RpWorld* world, RwCamera* camera) {
    if (camera->world != world) {
        return nullptr;
    }
    UnlinkWorld(world->cameraFirst, world->cameraLast, camera);
    return world;
}

RpWorld* RpWorldForAllClumps(RpWorld* world, RpClumpCallBack callBack, void* data) {
    RpClump* clump = world->clumpFirst;
    while (clump != nullptr) {
        // Saved first because the callback may remove this clump, which clears its worldNext. The
        // following clump has to stay in the list, as the walk goes on from it.
        RpClump* next = clump->worldNext;
        if (callBack(clump, data) == nullptr) {
            break;
        }
        clump = next;
    }
    return world;
}

RpWorld* RpWorldForAllLights(RpWorld* world, RpLightCallBack callBack, void* data) {
    RpLight* light = world->lightFirst;
    while (light != nullptr) {
        RpLight* next = light->worldNext;
        if (callBack(light, data) == nullptr) {
            break;
        }
        light = next;
    }
    return world;
}

RpWorld* RpWorldForAllWorldSectors(RpWorld* world, RpWorldSectorCallBack callBack, void* data) {
    for (RwInt32 i = 0; i < world->numWorldSectors; ++i) {
        if (callBack(world->sectors[i], data) == nullptr) {
            break;
        }
    }
    return world;
}

RpWorld* RpWorldForAllMaterials(RpWorld* world, RpMaterialCallBack callBack, void* data) {
    for (RwInt32 i = 0; i < world->matList.numMaterials; ++i) {
        if (callBack(world->matList.materials[i], data) == nullptr) {
            break;
        }
    }
    return world;
}

RpWorld* RpWorldForAllWorldSectorsInBox(RpWorld* world, const RwBBox* box, RpWorldSectorCallBack callBack,
                                        void* data) {
    // Turns the callback's null, which asks to stop, into the false that the template walk
    // understands.
    RpWorldForEachWorldSectorInBox(world, *box, [&](RpWorldSector* sector) { return callBack(sector, data) != nullptr; });
    return world;
}

RpMaterial* RpWorldGetMaterial(const RpWorld* world, RwInt32 index) {
    return RpMaterialListGetMaterial(&world->matList, index);
}

RwInt32 RpWorldGetNumClumps(const RpWorld* world) {
    // Counted by walking the list, so the cost grows with the number of clumps; for atomics the
    // world keeps a running count.
    RwInt32 count = 0;
    for (const RpClump* c = world->clumpFirst; c != nullptr; c = c->worldNext) {
        ++count;
    }
    return count;
}

RwInt32 RpWorldGetNumLights(const RpWorld* world) {
    RwInt32 count = 0;
    for (const RpLight* l = world->lightFirst; l != nullptr; l = l->worldNext) {
        ++count;
    }
    return count;
}

RpWorld* RpWorldRender(RpWorld* world) {
    // Draws for the camera that is current, whether or not it was added to this world, and draws
    // nothing without one.
    RwCamera* camera = RwCameraGetCurrentCamera();
    if (camera == nullptr) {
        return world;
    }
    for (RwInt32 i = 0; i < world->numWorldSectors; ++i) {
        RpWorldSector* sector = world->sectors[i];
        const RwBBox& b = sector->boundingBox;
        // The sphere round the box has half the diagonal as its radius: a box of 6 by 8 by 0 has
        // half sizes 3, 4 and 0, hence radius 5. It is wider than the box, so a sector just
        // outside the view may still be drawn.
        const RwV3d half = (b.sup - b.inf) * 0.5f;
        const RwSphere bound{(b.sup + b.inf) * 0.5f, std::sqrt(Dot(half, half))};
        if (RwCameraFrustumTestSphere(camera, &bound) != rwSPHEREOUTSIDE) {
            RpWorldSectorRender(sector);
        }
    }
    return world;
}

RpWorldSector* RpWorldSectorRender(RpWorldSector* sector) {
    RwSoftwareRenderWorldSector(sector);
    return sector;
}

namespace {

// Sectors in view, for a walk in distance order; one walk at a time uses it,
// a nested walk or a world of more sectors goes in tree order.
struct SectorDistance {
    RwReal distance;
    RwInt32 index;
};
constexpr RwInt32 kSortedSectors = 4096;
// Filled for at most kSortedSectors sectors; worlds beyond that never reach the sorting branch.
SectorDistance g_sorted[kSortedSectors];
bool g_sortedInUse = false;

RwSphere SectorBound(const RpWorldSector* sector) {
    const RwBBox& b = sector->boundingBox;
    const RwV3d half = (b.sup - b.inf) * 0.5f;
    return RwSphere{(b.sup + b.inf) * 0.5f, std::sqrt(Dot(half, half))};
}

}  // namespace

RwCamera* RwCameraForAllSectorsInFrustum(RwCamera* camera, RpWorldSectorCallBack callBack, void* data) {
    RpWorld* world = camera->world;
    if (world == nullptr) {
        return camera;
    }
    // Brings moved frames up to date before the camera is tested against the sectors.
    RwFrameSyncDirty();
    const RwInt32 order = world->renderOrder;
    if ((order == rpWORLDRENDERFRONT2BACK || order == rpWORLDRENDERBACK2FRONT) && !g_sortedInUse &&
        world->numWorldSectors <= kSortedSectors) {
        // Held through the callbacks, so a walk started inside one finds the table taken and uses
        // the loop at the end instead of overwriting these entries.
        g_sortedInUse = true;
        RwInt32 count = 0;
        for (RwInt32 i = 0; i < world->numWorldSectors; ++i) {
            const RwSphere bound = SectorBound(world->sectors[i]);
            if (RwCameraFrustumTestSphere(camera, &bound) != rwSPHEREOUTSIDE) {
                const RwV3d c = RwCameraWorldToCameraSpace(camera, &bound.center);
                // The squared length of the centre in camera space sorts the same way as the
                // length, without a square root.
                g_sorted[count++] = SectorDistance{Dot(c, c), i};
            }
        }
        const bool backToFront = order == rpWORLDRENDERBACK2FRONT;
        // Equal distances keep the sectors' order; a plain sort with the index
        // as the tie-break needs no buffer, where a stable sort takes one a frame.
        std::sort(g_sorted, g_sorted + count, [backToFront](const SectorDistance& a, const SectorDistance& b) {
            // For sectors 0, 1 and 2 at 9, 4 and 9, front to back gives 1, 0, 2 and back to front
            // gives 0, 2, 1: the tied pair keeps its order both ways.
            if (a.distance != b.distance) return backToFront ? a.distance > b.distance : a.distance < b.distance;
            return a.index < b.index;
        });
        for (RwInt32 k = 0; k < count; ++k) {
            if (callBack(world->sectors[g_sorted[k].index], data) == nullptr) {
                break;
            }
        }
        g_sortedInUse = false;
        return camera;
    }
    for (RwInt32 i = 0; i < world->numWorldSectors; ++i) {
        RpWorldSector* sector = world->sectors[i];
        const RwSphere bound = SectorBound(sector);
        if (RwCameraFrustumTestSphere(camera, &bound) != rwSPHEREOUTSIDE && callBack(sector, data) == nullptr) {
            break;
        }
    }
    return camera;
}

// Drops the old ties and builds new ones from the present sphere, which also moves the atomic to
// the end of the tie list in each sector it still touches. Outside a world there is nothing to
// tie.
void RpWorldRetieAtomic(RpAtomic* atomic) {
    if (atomic->world == nullptr) {
        return;
    }
    Untie(atomic);
    Tie(atomic->world, atomic);
}

RpAtomic* RpWorldAtomicForAllTies(RpAtomic* atomic, RpWorldSectorCallBack callBack, void* data) {
    // Moved atomics are tied again here, so the walk sees the sectors they are in now.
    RwFrameSyncDirty();
    // The next tie is read after the callback returns, so the callback must not remove or re-tie
    // this atomic, which would free the tie being stood on.
    for (RpTie* tie = atomic->ties; tie != nullptr; tie = tie->atomicNext) {
        if (callBack(tie->sector, data) == nullptr) {
            break;
        }
    }
    return atomic;
}

void RpWorldReleaseTieMemory() {
    // While any tie is in use the call does nothing, since atomics and sectors still point into
    // the pool's blocks.
    if (Ties().EntriesInUse() == 0) {
        Ties().Purge();
    }
}

RwInt32 RpWorldRegisterPlugin(RwInt32 size, RwUInt32 pluginId, RwPluginObjectConstructor constructor,
                              RwPluginObjectDestructor destructor, RwPluginObjectCopy copy) {
    return g_registry.Register(size, pluginId, constructor, destructor, copy);
}

RwInt32 RpWorldRegisterPluginStream(RwUInt32 pluginId, RwPluginDataChunkReadCallBack read,
                                    RwPluginDataChunkWriteCallBack write,
                                    RwPluginDataChunkGetSizeCallBack getSize) {
    return g_registry.RegisterStream(pluginId, read, write, getSize);
}

RwInt32 RpWorldGetPluginOffset(RwUInt32 pluginId) {
    return g_registry.GetOffset(pluginId);
}
