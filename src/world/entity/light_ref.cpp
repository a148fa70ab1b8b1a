/*
 * Drops references to a light through the light's link data, and takes the light down with its
 * frame when the last one goes. Set hands the link data of the old and new lights to Retarget, and
 * the destructor ends in Release.
 */
#include "world/entity/light_ref.h"

#include "framework/rw_object_plugins.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_light.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_frame.h"
#include "world/entity/frame_detach.h"
#include "world/entity/rw_object_owners.h"

LightRef::~LightRef() {
    Release();
}

void LightRef::Set(RpLight* light) {
    Retarget(light, LightGameData(Get()), LightGameData(light));
}

bool LightRef::Release() {
    RpLight* light = Get();
    if (light == nullptr || !UnlinkWasLast(LightGameData(light))) {
        return true;
    }
    // The light must leave its frame, clump and world before RpLightDestroy, or they would keep
    // pointers to freed memory. The frame comes last in its own step, once the light no longer
    // uses it.
    if (RwFrame* frame = RpLightGetFrame(light)) {
        FrameDetachFromHierarchy(frame);
        RpLightSetFrame(light, nullptr);
        FrameDestroyUnlessUsed(frame);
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
