/*
 * Registers the makers of five animation record classes under their type numbers and reports
 * whether every registration succeeded.
 */
#include "world/animation/anim_records.h"

#include "god/god_asset_factory.h"
#include "world/animation/god_anim_bank.h"
#include "world/animation/god_hit_death_map.h"
#include "world/animation/god_performance_map.h"
#include "world/animation/god_scene_map.h"
#include "world/animation/god_transition_map.h"

bool AnimRegisterGodRecords() {
    bool ok = GodAssetRegisterClass<GodAnimBank>(GodAnimBank::kType);
    // The call stands left of && so that it still runs after an earlier one has failed.
    ok = GodAssetRegisterClass<GodPerformanceMap>(16) && ok;
    ok = GodAssetRegisterClass<GodHitDeathMap>(18) && ok;
    ok = GodAssetRegisterClass<GodSceneMap>(24) && ok;
    ok = GodAssetRegisterClass<GodTransitionMap>(41) && ok;
    return ok;
}
