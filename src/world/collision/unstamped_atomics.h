#pragma once
// The atomics of a world sector that no walk of the current query has
// tested yet, a few at a time: each is stamped when taken, so the sector's
// list is read afresh for every batch and a visit that moves atomics
// between sectors cannot leave the walk holding a stale link.

#include "platform/rw/rw_types.h"

struct RpAtomic;
struct RpWorldSector;

constexpr int kUnstampedAtomicBatch = 32;

// Stamps and stores in batch up to kUnstampedAtomicBatch atomics of the
// sector that take part in collision tests, are not excluded and do not
// carry stamp yet; returns how many.
int TakeUnstampedAtomics(RpWorldSector* sector, RwUInt32 stamp, const RpAtomic* excluded,
                         RpAtomic* (&batch)[kUnstampedAtomicBatch]);

// Visits each such atomic; a visit that returns false ends the walk.
template <typename Visit>
void ForEachUnstampedAtomic(RpWorldSector* sector, RwUInt32 stamp, const RpAtomic* excluded, Visit visit) {
    for (;;) {
        RpAtomic* batch[kUnstampedAtomicBatch];
        const int n = TakeUnstampedAtomics(sector, stamp, excluded, batch);
        if (n == 0) return;
        for (int i = 0; i < n; ++i) {
            if (!visit(batch[i])) return;
        }
    }
}
