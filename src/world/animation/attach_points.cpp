/*
 * Finds a model's attach point by tag and works out its matrix. The point supplies a node number
 * and an offset; the node number selects a base matrix from the root frame or the hierarchy, and a
 * base in local space is first carried on by the root's matrix. Every failure goes through one
 * helper that leaves the caller an identity matrix.
 */
#include "world/animation/attach_points.h"

#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rp_skin.h"
#include "platform/rw/rw_frame.h"
#include "world/banks/model_ext_plugin.h"
#include "world/banks/model_helpers.h"

namespace {

// Returning null ends RpClumpForAllAtomics early, as one skinned atomic is enough to settle the
// answer.
RpAtomic* FindSkin(RpAtomic* atomic, void* data) {
    if (RpSkinGeometryGetSkin(RpAtomicGetGeometry(atomic))) {
        *static_cast<bool*>(data) = true;
        return nullptr;
    }
    return atomic;
}

bool ClumpIsSkinned(RpClump* clump) {
    bool skinned = false;
    RpClumpForAllAtomics(clump, FindSkin, &skinned);
    return skinned;
}

// Accepts a null out, since a missing output is itself one of the failures sent here.
bool Fail(RwMatrix* out) {
    if (out) RwMatrixSetIdentity(out);
    return false;
}

}  // namespace

const AttachPoint* AttachPointFind(const RpClump* clump, std::uint32_t tag) {
    const ModelExtData* d = ClumpModelExtData(clump);
    if (!d || !d->attachPoints) return nullptr;
    for (std::uint32_t i = 0; i < d->attachPoints->count; ++i)
        if (d->attachPoints->entries[i].tag == tag) return &d->attachPoints->entries[i];
    return nullptr;
}

bool AttachPointGetMatrixEx(RpClump* clump, RpHAnimHierarchy* hierarchy, RwMatrix* out, std::uint32_t tag,
                            int useModelling) {
    const AttachPoint* point = AttachPointFind(clump, tag);
    RwFrame* root = clump ? RpClumpGetFrame(clump) : nullptr;
    if (!point || !out || !root) return Fail(out);
    RwMatrix base;
    // Node 0 stands for the root and needs no hierarchy. Otherwise, with 30 nodes, 1 to 29 are
    // accepted and 30 fails.
    if (point->node != 0) {
        // The node must be one of this hierarchy's.
        if (!hierarchy || point->node >= static_cast<std::uint32_t>(hierarchy->numNodes)) return Fail(out);
        const int node = static_cast<int>(point->node);
        if (ClumpIsSkinned(clump)) {
            base = hierarchy->pMatrixArray[node];
        } else {
            RwFrame* frame = hierarchy->pNodeInfo[node].pFrame;
            if (!frame) return Fail(out);
            base = *RwFrameGetLTM(frame);
        }
        if (hierarchy->flags & rpHANIMHIERARCHYLOCALSPACEMATRICES) {
            // A non-zero useModelling takes the root frame's own matrix, leaving out its parent
            // frames. It matters only in this local-space case; the other paths ignore it.
            const RwMatrix* space = useModelling ? RwFrameGetMatrix(root) : RwFrameGetLTM(root);
            RwMatrixMultiply(&base, &base, space);
        }
    } else {
        base = *RwFrameGetLTM(root);
    }
    // RenderWare applies the left matrix first, so the offset is taken in the base's space;
    // swapping the two would change the result.
    RwMatrixMultiply(out, &point->offset, &base);
    return true;
}

bool AttachPointGetMatrix(RpClump* clump, RwMatrix* out, std::uint32_t tag, int useModelling) {
    return AttachPointGetMatrixEx(clump, clump ? ClumpGetAnimHierarchy(clump) : nullptr, out, tag, useModelling);
}
