/*
 * Puts the six weapon definition classes into the level-object registry; each call stands left of
 * the &&, so a class that fails to register doesn't stop the later ones, and the result is true
 * only when all six succeed.
 */
#include "actors/defs/weapon_definition_classes.h"

#include "actors/defs/cantitank_behavior.h"
#include "actors/defs/cexplosive_behavior.h"
#include "actors/defs/cgrenade_behavior.h"
#include "actors/defs/cnpc_weapon_behavior.h"
#include "actors/defs/ctank_behavior.h"
#include "actors/defs/cweapon_behavior.h"
#include "levelobjects/trigger/level_object_create.h"

bool RegisterWeaponDefinitionClasses() {
    bool ok = RegisterLevelObjectClass<CNPCWeaponBehavior>();
    ok = RegisterLevelObjectClass<CWeaponBehavior>() && ok;
    ok = RegisterLevelObjectClass<CExplosiveBehavior>() && ok;
    ok = RegisterLevelObjectClass<CTankBehavior>() && ok;
    ok = RegisterLevelObjectClass<CAntiTankBehavior>() && ok;
    ok = RegisterLevelObjectClass<CGrenadeBehavior>() && ok;
    return ok;
}
