/*
 * Unlinks frames from their hierarchy, with detached children keeping their world placement, and
 * destroys a frame only if no objects are attached.
 */
#include "world/entity/frame_detach.h"

#include "platform/rw/rw_frame.h"

void FrameDetachKeepWorld(RwFrame* child) {
    if (RwFrameGetParent(child) == nullptr) {
        return;
    }
    // The world matrix is copied before unlinking, because afterwards the child's own matrix alone
    // decides where it stands.
    const RwMatrix world = *RwFrameGetLTM(child);
    *RwFrameGetMatrix(child) = world;
    RwFrameRemoveChild(child);
}

void FrameDetachChildrenKeepWorld(RwFrame* frame) {
    RwFrameForAllChildren(
        frame,
        [](RwFrame* child, void*) {
            FrameDetachKeepWorld(child);
            return child;
        },
        nullptr);
}

bool FrameHasObjects(const RwFrame* frame) {
    return RwFrameCountObjects(frame) > 0;
}

void FrameDetachFromHierarchy(RwFrame* frame) {
    FrameDetachChildrenKeepWorld(frame);
    if (RwFrameGetParent(frame) != nullptr) {
        RwFrameRemoveChild(frame);
    }
}

bool FrameDestroyUnlessUsed(RwFrame* frame) {
    if (FrameHasObjects(frame)) {
        return false;
    }
    RwFrameDestroy(frame);
    return true;
}
