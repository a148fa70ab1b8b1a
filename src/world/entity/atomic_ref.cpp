/*
 * Keeps an atomic's tracking link and, when the last link goes, tears the atomic down. Set moves
 * the link between the game data of the old and new atomic, while Release, also run by the
 * destructor, does the destroying.
 */
#include "world/entity/atomic_ref.h"

#include "framework/rw_object_plugins.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_frame.h"
#include "world/entity/frame_detach.h"
#include "world/entity/rw_object_owners.h"

AtomicRef::~AtomicRef() {
    Release();
}

void AtomicRef::Set(RpAtomic* atomic) {
    Retarget(atomic, AtomicGameData(Get()), AtomicGameData(atomic));
}

void AtomicRef::SetOwner(const GameEntity* entity) {
    RpAtomic* atomic = Get();
    if (atomic == nullptr) {
        return;
    }
    AtomicSetOwner(atomic, entity);
    if (RwFrame* frame = RpAtomicGetFrame(atomic)) {
        FrameSetOwner(frame, entity);
    }
}

bool AtomicRef::Release() {
    RpAtomic* atomic = Get();
    // The link is dropped by this test itself, so it must run once per release.
    if (atomic == nullptr || !UnlinkWasLast(AtomicGameData(atomic))) {
        return true;
    }
    if (RwFrame* frame = RpAtomicGetFrame(atomic)) {
        FrameDetachFromHierarchy(frame);
        // Cleared first, so the atomic no longer uses the frame when it is tested for destruction.
        RpAtomicSetFrame(atomic, nullptr);
        FrameDestroyUnlessUsed(frame);
    }
    if (RpClump* clump = RpAtomicGetClump(atomic)) {
        RpClumpRemoveAtomic(clump, atomic);
    }
    if (RpWorld* world = RpAtomicGetWorld(atomic)) {
        RpWorldRemoveAtomic(world, atomic);
    }
    RpAtomicDestroy(atomic);
    return true;
}
