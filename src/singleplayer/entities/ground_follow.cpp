/*
 * Moves an entity's frame under the frame of the ground it stands on, or frees it from its parent
 * when there is no ground, without moving it in the world. The parent link itself records what is
 * being ridden, so a repeated call with the same ground changes nothing.
 */
#include "singleplayer/entities/ground_follow.h"

#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_matrix.h"
#include "world/entity/frame_detach.h"

namespace SinglePlayer {

namespace {
// A parent chain longer than this is taken for a loop.
constexpr int kMaxAncestors = 256;
}  // namespace

int FrameIsAncestor(const RwFrame* a, const RwFrame* b) {
    if (!a || !b) return 0;
    const RwFrame* f = b;
    for (int i = 0; i < kMaxAncestors; ++i) {
        const RwFrame* parent = RwFrameGetParent(f);
        if (!parent || parent == f) return 0;
        if (parent == a) return 1;
        f = parent;
    }
    return 0;
}

bool FollowGround(RwFrame* entityFrame, RwFrame* groundFrame, float* heightOut) {
    if (!entityFrame) return false;
    RwFrame* parent = RwFrameGetParent(entityFrame);
    if (groundFrame) {
        // Hanging a frame under itself or one of its own descendants would close the parent chain
        // into a loop.
        if (groundFrame == parent || groundFrame == entityFrame || FrameIsAncestor(entityFrame, groundFrame))
            return false;
        // Once detached, the frame's own matrix is its world matrix, which the next step needs.
        if (parent) FrameDetachKeepWorld(entityFrame);
        RwMatrix inverse;
        RwMatrixInvert(&inverse, RwFrameGetLTM(groundFrame));
        // World times inverse ground gives the local matrix; multiplied by the ground's matrix
        // again, it yields the old world place.
        RwFrameTransform(entityFrame, &inverse, rwCOMBINEPOSTCONCAT);
        RwFrameAddChild(groundFrame, entityFrame);
    } else {
        if (!parent) return false;
        FrameDetachKeepWorld(entityFrame);
    }
    RwFrameUpdateObjects(entityFrame);
    if (heightOut) *heightOut = RwFrameGetLTM(entityFrame)->pos.y;
    return true;
}

}  // namespace SinglePlayer
