/*
 * Gives a clump's animation hierarchy the interpolator that holds its pose and ties the clump's
 * atomics to that hierarchy. When no hierarchy is passed in, the clump's own one is found, its old
 * interpolator is freed and a heap one takes its place before the atomics are skinned. A hierarchy
 * passed in is used as it is, so clumps can share one pose.
 */
#include "world/animation/anim_clump_hierarchy.h"

#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rp_skin.h"
#include "platform/rw/rw_frame.h"
#include "world/animation/anim_interpolator.h"
#include "world/animation/anim_keys.h"
#include "world/banks/model_ext_plugin.h"
#include "world/banks/model_helpers.h"

namespace {

RpAtomic* FirstSkin(RpAtomic* atomic, void* data) {
    // Returning null ends the walk over the atomics, so the first skin found is the one kept.
    if (RpSkin* skin = RpSkinGeometryGetSkin(RpAtomicGetGeometry(atomic))) {
        *static_cast<RpSkin**>(data) = skin;
        return nullptr;
    }
    return atomic;
}

RpAtomic* SkinTo(RpAtomic* atomic, void* data) {
    RpSkinAtomicSetHAnimHierarchy(atomic, static_cast<RpHAnimHierarchy*>(data));
    return atomic;
}

}  // namespace

void AnimReleaseHierarchyInterpolator(RpHAnimHierarchy* hierarchy) {
    if (!hierarchy) return;
    AnimInterpolatorFree(static_cast<AnimInterpolator*>(RpHAnimHierarchyGetInterpolator(hierarchy)));
    // Clearing the pointer makes a second release harmless, since freeing null does nothing.
    RpHAnimHierarchySetInterpolator(hierarchy, nullptr);
}

void AnimBindClumpHierarchy(RpClump* clump, RpHAnimHierarchy* hierarchy) {
    if (!clump) return;
    if (!hierarchy) {
        hierarchy = ClumpGetAnimHierarchy(clump);
        if (!hierarchy) return;
        AnimReleaseHierarchyInterpolator(hierarchy);
        AnimInterpolator* ip = AnimInterpolatorCreate(true, 0);
        if (ip) {
            ip->ApplyScheme(kGameAnimSchemeId);
            ip->pose->defaultTranslations = ClumpGetDefaultTranslations(clump);
            ip->pose->defaultTranslationCount = ClumpGetDefaultTranslationCount(clump);
            RpHAnimHierarchySetInterpolator(hierarchy, ip);
        }
        RpSkin* skin = nullptr;
        RpClumpForAllAtomics(clump, FirstSkin, &skin);
        if (skin) {
            const bool localSpace = (hierarchy->flags & rpHANIMHIERARCHYLOCALSPACEMATRICES) != 0;
            RwFrame* root = RpClumpGetFrame(clump);
            const int n = hierarchy->numNodes < RpSkinGetNumBones(skin) ? hierarchy->numNodes : RpSkinGetNumBones(skin);
            for (int i = 0; i < n; ++i) {
                RwMatrix& m = hierarchy->pMatrixArray[i];
                // The skin stores matrices from skin space to bone space, so the inverse is the
                // bone's place in the bind pose. World space hierarchies also need the clump's own
                // placement on top.
                RwMatrixInvert(&m, &RpSkinGetSkinToBoneMatrices(skin)[i]);
                if (!localSpace && root) RwMatrixMultiply(&m, &m, RwFrameGetLTM(root));
            }
        }
    }
    RpClumpForAllAtomics(clump, SkinTo, hierarchy);
}
