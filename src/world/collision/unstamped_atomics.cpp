/*
 * Hands out a sector's untested collision atomics in batches, marking them with the query's stamp.
 */
#include "world/collision/unstamped_atomics.h"

#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_intersection.h"
#include "platform/rw/rp_world_sector.h"

int TakeUnstampedAtomics(RpWorldSector* sector, RwUInt32 stamp, const RpAtomic* excluded,
                         RpAtomic* (&batch)[kUnstampedAtomicBatch]) {
    int n = 0;
    for (RpTie* tie = sector->tieFirst; tie && n < kUnstampedAtomicBatch; tie = tie->sectorNext) {
        RpAtomic* atomic = tie->atomic;
        if (RpAtomicGetCollisionStamp(atomic) == stamp) continue;
        if ((RpAtomicGetFlags(atomic) & rpATOMICCOLLISIONTEST) == 0 || atomic == excluded) continue;
        // Stamped on taking, so an atomic tied to several sectors is handed out once per stamp.
        RpAtomicSetCollisionStamp(atomic, stamp);
        batch[n++] = atomic;
    }
    return n;
}
