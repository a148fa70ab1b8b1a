/*
 * Turns the pose of a hierarchy's interpolator into node matrices and, where the hierarchy's flags
 * ask for it, frame matrices. The scheme first fills one local matrix per node, then a single pass
 * in node order multiplies each by its parent's result. That order matters, because a parent's
 * matrix must be finished before its children use it. The scratch arrays are shared by all calls,
 * so two updates must not overlap.
 */
#include "world/animation/anim_hierarchy_apply.h"

#include "platform/rw/rp_hanim.h"
#include "platform/rw/rw_frame.h"
#include "world/animation/anim_interpolator.h"
#include "world/animation/anim_scheme.h"

namespace {

// The walk's scratch: one update at a time, on the main thread.
RwMatrix g_locals[rpHANIMMAXNODES];
const RwMatrix* g_stack[rpHANIMMAXNODES];

}  // namespace

void AnimHierarchyApply(RpHAnimHierarchy* h, int mode, float scale) {
    if (!h || h->numNodes < 1 || h->numNodes > rpHANIMMAXNODES) return;
    auto* ip = static_cast<AnimInterpolator*>(RpHAnimHierarchyGetInterpolator(h));
    if (!ip || !ip->pose) return;
    const int n = h->numNodes;
    // The scheme is skipped for a root-only interpolator, so these identities are then what the
    // walk uses.
    for (int i = 0; i < n; ++i) RwMatrixSetIdentity(&g_locals[i]);
    if (!ip->rootOnly && ip->scheme && ip->scheme->apply)
        ip->scheme->apply(ip, g_locals, n, mode == eAnimApplyMirrorNodes ? 1 : 0);

    RwMatrix s;
    RwMatrixSetIdentity(&s);
    s.right.x = mode == eAnimApplyMirrorScale ? -scale : scale;
    s.up.y = scale;
    s.at.z = scale;
    // The scale comes first in the product, and the nodes below inherit it through the parent
    // chain.
    RwMatrixMultiply(&g_locals[0], &s, &g_locals[0]);

    const bool localSpace = (h->flags & rpHANIMHIERARCHYLOCALSPACEMATRICES) != 0;
    RwMatrix identity;
    RwMatrixSetIdentity(&identity);
    RwMatrix parentWorld = identity;
    if (h->parentFrame) parentWorld = *RwFrameGetLTM(h->parentFrame);
    const RwMatrix* parent = localSpace ? &identity : &parentWorld;
    int depth = 0;
    for (int i = 0; i < n; ++i) {
        RwMatrix* node = &h->pMatrixArray[i];
        RwMatrixMultiply(node, &g_locals[i], parent);
        // Push alone saves the current parent and makes this node the parent; pop alone returns to
        // the saved one. Neither flag makes the node the parent without saving, and both together
        // leave the parent unchanged. With flags none, push, pop, pop, node 2 hangs from node 1,
        // and node 3 from node 0 again.
        const int flags = h->pNodeInfo[i].flags & (rpHANIMPOPPARENTMATRIX | rpHANIMPUSHPARENTMATRIX);
        if (flags == rpHANIMPOPPARENTMATRIX) {
            // A pop with nothing pushed goes back to the first parent.
            parent = depth > 0 ? g_stack[--depth] : (localSpace ? &identity : &parentWorld);
        } else if (flags == rpHANIMPUSHPARENTMATRIX) {
            if (depth < rpHANIMMAXNODES) g_stack[depth++] = parent;
            parent = node;
        } else if (flags == 0) {
            parent = node;
        }
        RwFrame* frame = h->pNodeInfo[i].pFrame;
        if (!frame) continue;
        if (h->flags & rpHANIMHIERARCHYUPDATELTMS) {
            // Frames derive their world matrix from their modelling matrix:
            // give the frame the modelling matrix that puts it at the node.
            RwMatrix world = *node;
            // Local space nodes leave out the parent frame, so it is added here to get a true
            // world matrix.
            if (localSpace) RwMatrixMultiply(&world, node, &parentWorld);
            RwMatrix modelling = world;
            if (RwFrame* above = RwFrameGetParent(frame)) {
                RwMatrix inverse;
                // A frame's world matrix is its modelling matrix times its parent's, so
                // multiplying by the parent's inverse gives back the modelling part.
                RwMatrixInvert(&inverse, RwFrameGetLTM(above));
                RwMatrixMultiply(&modelling, &world, &inverse);
            }
            *RwFrameGetMatrix(frame) = modelling;
            RwFrameUpdateObjects(frame);
        } else if (h->flags & rpHANIMHIERARCHYUPDATEMODELLINGMATRICES) {
            *RwFrameGetMatrix(frame) = g_locals[i];
            RwFrameUpdateObjects(frame);
        }
    }
}
