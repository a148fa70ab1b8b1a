/*
 * Lets go of a tracked frame by unlinking first; only the last unlink goes on to touch the
 * hierarchy, and destruction of the reference takes the same path.
 */
#include "world/entity/frame_ref.h"

#include "framework/rw_object_plugins.h"
#include "platform/rw/rw_frame.h"
#include "world/entity/frame_detach.h"
#include "world/entity/rw_object_owners.h"

FrameRef::~FrameRef() {
    Release();
}

void FrameRef::Set(RwFrame* frame) {
    Retarget(frame, FrameGameData(Get()), FrameGameData(frame));
}

void FrameRef::SetOwner(const GameEntity* entity) {
    if (RwFrame* frame = Get()) {
        FrameSetOwner(frame, entity);
    }
}

bool FrameRef::Release() {
    RwFrame* frame = Get();
    if (frame == nullptr || !UnlinkWasLast(FrameGameData(frame))) {
        // Also the answer while other references still track the frame.
        return true;
    }
    FrameDetachFromHierarchy(frame);
    return FrameDestroyUnlessUsed(frame);
}
