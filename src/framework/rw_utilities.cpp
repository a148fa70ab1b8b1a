/*
 * Small helpers on clumps, worlds and angles. The clump functions walk the clump's own linked list
 * of atomics (atomicFirst, then clumpNext), so a clump without atomics is left as it is or gives
 * null; the clump pointer itself must not be null.
 */
#include "framework/rw_utilities.h"

#include <cmath>

#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_skin.h"
#include "platform/rw/rp_world.h"

namespace {

// Changes just the given bits and writes the others back as they were, so visibility and collision
// testing can be switched independently.
void SetFlag(RpClump* clump, RwUInt32 flag, int on) {
    for (RpAtomic* atomic = clump->atomicFirst; atomic != nullptr; atomic = atomic->clumpNext) {
        const RwUInt32 flags = RpAtomicGetFlags(atomic);
        RpAtomicSetFlags(atomic, on != 0 ? (flags | flag) : (flags & ~flag));
    }
}

}  // namespace

void ClumpSetVisible(RpClump* clump, int on) {
    SetFlag(clump, rpATOMICRENDER, on);
}

void ClumpSetCollisionTest(RpClump* clump, int on) {
    SetFlag(clump, rpATOMICCOLLISIONTEST, on);
}

RpAtomic* ClumpHasSkin(RpClump* clump) {
    for (RpAtomic* atomic = clump->atomicFirst; atomic != nullptr; atomic = atomic->clumpNext) {
        if (RpSkinGeometryGetSkin(RpAtomicGetGeometry(atomic)) != nullptr) {
            return atomic;
        }
    }
    return nullptr;
}

RpWorld* CreateEmptyWorld() {
    const RwBBox box{RwV3d{500000.0f, 500000.0f, 500000.0f}, RwV3d{-500000.0f, -500000.0f, -500000.0f}};
    return RpWorldCreate(&box);
}

float AngleDifferenceDeg(float a, float b) {
    float d = b - a;
    // An infinite or NaN difference would come out of fmod as NaN.
    if (!std::isfinite(d)) {
        return 0.0f;
    }
    // Whole turns first, so huge angles do not loop for long.
    d = std::fmod(d, 360.0f);
    // fmod keeps the sign of d: from 350 to 10 gives -340, which becomes 20 here.
    while (d < 0.0f) {
        d += 360.0f;
    }
    // A tiny negative d plus 360 can round to exactly 360.0f, which has to become 0.
    while (d >= 360.0f) {
        d -= 360.0f;
    }
    // 340 becomes -20, and exactly 180 becomes -180.
    if (d >= 180.0f) {
        d -= 360.0f;
    }
    return d;
}
