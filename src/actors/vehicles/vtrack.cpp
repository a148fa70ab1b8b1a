/*
 * Looks the tread animation up by name in the level's UV dictionary and builds it only when it is
 * missing, so later calls get the same entry.
 */
#include "actors/vehicles/vtrack.h"

#include "framework/level_sections.h"
#include "platform/rw/rp_uv_anim.h"
#include "platform/rw/rt_dict.h"

namespace VTrack {

RpUVAnim* Init() {
    RtDict* dict = LevelUvAnimDictionary();
    if (!dict) return nullptr;
    if (void* found = RtDictFindNamedEntry(dict, kName)) return static_cast<RpUVAnim*>(found);
    RpUVAnim* anim = RpUVAnimCreate(kName, 2, 1.0f);
    if (!anim) return nullptr;
    for (int i = 0; i < 2; ++i) {
        RpUVAnimKeyFrame& k = anim->frames[i];
        k = RpUVAnimKeyFrame{};
        k.time = static_cast<float>(i);
        k.scaleU = k.scaleV = 1.0f;
        k.offsetV = i == 0 ? 0.0f : -1.0f;
    }
    // The dictionary takes its own reference; ours goes.
    void* added = RtDictAddEntry(dict, anim);
    // Runs after a failed add too, so the animation is not leaked.
    RpUVAnimDestroy(anim);
    return added ? static_cast<RpUVAnim*>(added) : nullptr;
}

}  // namespace VTrack
