/*
 * Registers six weapon behaviour classes as level objects and reports whether every one was
 * accepted.
 */
#include "actors/weapon_definition_classes.h"

#include "actors/cantitank_behavior.h"
#include "actors/cexplosive_behavior.h"
#include "actors/cgrenade_behavior.h"
#include "actors/cnpc_weapon_behavior.h"
#include "actors/ctank_behavior.h"
#include "actors/cweapon_behavior.h"
#include "levelobjects/level_object_create.h"

bool RegisterWeaponDefinitionClasses() {
    bool ok = RegisterLevelObjectClass<CNPCWeaponBehavior>();
    // The call stands to the left of &&, so one failure stops no later registration, yet ok stays
    // false.
    ok = RegisterLevelObjectClass<CWeaponBehavior>() && ok;
    ok = RegisterLevelObjectClass<CExplosiveBehavior>() && ok;
    ok = RegisterLevelObjectClass<CTankBehavior>() && ok;
    ok = RegisterLevelObjectClass<CAntiTankBehavior>() && ok;
    ok = RegisterLevelObjectClass<CGrenadeBehavior>() && ok;
    return ok;
}
