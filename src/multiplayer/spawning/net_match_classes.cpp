#include "multiplayer/spawning/net_match_classes.h"

#include "levelobjects/trigger/level_object_create.h"
#include "multiplayer/pickups/net_pickup_trigger.h"
#include "multiplayer/spawning/net_level_params.h"
#include "multiplayer/spawning/net_spawn_point.h"

bool RegisterMatchLevelObjectClasses() {
    bool ok = RegisterLevelObjectClass<cNetSpawnPoint>();
    ok = RegisterLevelObjectClass<cNetLevelParams>() && ok;
    ok = RegisterLevelObjectClass<cNetPickupTrigger>() && ok;
    return ok;
}
