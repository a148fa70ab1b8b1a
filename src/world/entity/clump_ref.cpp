/*
 * Tracks a clump and, on the final or a forced release, destroys it together with the parts that
 * share its owner. SetOwner stamps the handles that Release later compares, so ownership set there
 * decides which atomics, lights and frames go down with the clump. Parts with another owner are
 * unhooked before the clump is destroyed.
 */
#include "world/entity/clump_ref.h"

#include "framework/rw_object_plugins.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_light.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_frame.h"
#include "world/animation/anim_clump_hierarchy.h"
#include "world/banks/model_helpers.h"
#include "world/entity/entity_handle.h"
#include "world/entity/frame_detach.h"
#include "world/entity/rw_object_owners.h"

ClumpRef::~ClumpRef() {
    Release(false);
}

void ClumpRef::Set(RpClump* clump) {
    Retarget(clump, ClumpGameData(Get()), ClumpGameData(clump));
}

void ClumpRef::SetOwner(const GameEntity* entity) {
    RpClump* clump = Get();
    if (clump == nullptr) {
        return;
    }
    // Goes one level deep only: grandchildren of the frame keep the owner they had.
    auto markFrameAndChildren = [entity](RwFrame* frame) {
        for (RwFrame* child = RwFrameGetChild(frame); child != nullptr; child = RwFrameGetNext(child)) {
            FrameSetOwner(child, entity);
        }
        FrameSetOwner(frame, entity);
    };
    for (RpAtomic* atomic = clump->atomicFirst; atomic != nullptr; atomic = atomic->clumpNext) {
        AtomicSetOwner(atomic, entity);
        if (RwFrame* frame = RpAtomicGetFrame(atomic)) {
            markFrameAndChildren(frame);
        }
    }
    for (RpLight* light = clump->lightFirst; light != nullptr; light = light->clumpNext) {
        LightSetOwner(light, entity);
    }
    if (RwFrame* root = RpClumpGetFrame(clump)) {
        markFrameAndChildren(root);
    }
    ClumpSetOwner(clump, entity);
}

bool ClumpRef::Release(bool force) {
    RpClump* clump = Get();
    // The unlink stands before the force test, so a forced release also drops this reference
    // before destroying the clump for the remaining holders.
    if (clump == nullptr || (!UnlinkWasLast(ClumpGameData(clump)) && !force)) {
        return true;
    }
    GameEntity* owner = ClumpGetOwnerEntity(clump);
    RpAtomic* atomic = clump->atomicFirst;
    while (atomic != nullptr) {
        // The next link is read first because removing the atomic from the clump changes the list
        // being walked.
        RpAtomic* next = atomic->clumpNext;
        // An atomic of the clump's owner leaves its world but stays in the clump, to be destroyed
        // with it; a foreign one does the opposite.
        if (AtomicGetOwnerEntity(atomic) == owner) {
            if (RpWorld* world = RpAtomicGetWorld(atomic)) {
                RpWorldRemoveAtomic(world, atomic);
            }
        } else {
            RpClumpRemoveAtomic(clump, atomic);
        }
        atomic = next;
    }
    RpLight* light = clump->lightFirst;
    while (light != nullptr) {
        RpLight* next = light->clumpNext;
        const LightLinkData* lightRecord = LightGameData(light);
        // A light without game data counts as having no owner, so it stays with the clump only if
        // the clump has none either.
        GameEntity* lightOwner = lightRecord != nullptr ? EntityFromHandleValue(lightRecord->m_owner) : nullptr;
        if (lightOwner == owner) {
            if (RpWorld* world = RpLightGetWorld(light)) {
                RpWorldRemoveLight(world, light);
            }
        } else {
            RpClumpRemoveLight(clump, light);
        }
        light = next;
    }
    if (RwFrame* root = RpClumpGetFrame(clump)) {
        RwFrame* child = RwFrameGetChild(root);
        // Foreign children must be off the root before the clump is destroyed, since that takes
        // the frame hierarchy with it.
        while (child != nullptr) {
            RwFrame* next = RwFrameGetNext(child);
            if (FrameGetOwnerEntity(child) != owner) {
                FrameDetachKeepWorld(child);
            }
            child = next;
        }
        if (RwFrameGetParent(root) != nullptr) {
            RwFrameRemoveChild(root);
        }
    }
    if (RpWorld* world = RpClumpGetWorld(clump)) {
        RpWorldRemoveClump(world, clump);
    }
    // The interpolator bound to the clone's hierarchy goes with it.
    AnimReleaseHierarchyInterpolator(ClumpGetAnimHierarchy(clump));
    // Comes last, as the steps above still read the clump's lists, root frame and animation
    // hierarchy.
    RpClumpDestroy(clump);
    return true;
}
