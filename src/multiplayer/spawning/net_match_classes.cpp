/*
 * Registers the seven level-object classes of a match one after another and reports whether all of
 * them were accepted.
 */
#include "multiplayer/spawning/net_match_classes.h"

#include "levelobjects/trigger/level_object_create.h"
#include "multiplayer/pickups/net_pickup_trigger.h"
#include "multiplayer/avatars/net_player_trigger.h"
#include "multiplayer/avatars/net_soldier_trigger.h"
#include "multiplayer/avatars/net_static_cam_trigger.h"
#include "multiplayer/avatars/net_trigger_view_control.h"
#include "multiplayer/spawning/net_level_params.h"
#include "multiplayer/spawning/net_spawn_point.h"

bool RegisterMatchLevelObjectClasses() {
    bool ok = RegisterLevelObjectClass<cNetSpawnPoint>();
    // The call stands before "&& ok" so that an earlier failure does not skip it: the remaining
    // classes are still registered, and one failure keeps the result false.
    ok = RegisterLevelObjectClass<cNetLevelParams>() && ok;
    ok = RegisterLevelObjectClass<cNetPickupTrigger>() && ok;
    ok = RegisterLevelObjectClass<cNetPlayerTrigger>() && ok;
    ok = RegisterLevelObjectClass<cNetSoldierTrigger>() && ok;
    ok = RegisterLevelObjectClass<cNetStaticCamTrigger>() && ok;
    ok = RegisterLevelObjectClass<cNetTriggerViewControl>() && ok;
    return ok;
}
