/*
 * Shares a light among the references linked in its game-data record; the last LightRef to let go
 * takes the light off its frame, clump and world and destroys it.
 */
#include "world/light_ref.h"

#include "framework/rw_object_plugins.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_light.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_frame.h"
#include "world/frame_detach.h"
#include "world/rw_object_owners.h"

LightRef::~LightRef() {
    Release();
}

void LightRef::Set(RpLight* light) {
    Retarget(light, LightGameData(Get()), LightGameData(light));
}

bool LightRef::Release() {
    RpLight* light = Get();
    if (light == nullptr) {
        return true;
    }
    LightLinkData* record = LightGameData(light);
    record->UnlinkRef(this);
    if (record->FirstRef() != nullptr) {
        return true;
    }
    if (RwFrame* frame = RpLightGetFrame(light)) {
        // Children are detached with their world placement kept, as the frame may be destroyed
        // below.
        FrameDetachChildrenKeepWorld(frame);
        if (RwFrameGetParent(frame) != nullptr) {
            RwFrameRemoveChild(frame);
        }
        RpLightSetFrame(light, nullptr);
        // Another object may still hang on the frame, which then outlives the light.
        if (!FrameHasObjects(frame)) {
            RwFrameDestroy(frame);
        }
    }
    if (RpClump* clump = RpLightGetClump(light)) {
        RpClumpRemoveLight(clump, light);
    }
    if (RpWorld* world = RpLightGetWorld(light)) {
        RpWorldRemoveLight(world, light);
    }
    RpLightDestroy(light);
    return true;
}
