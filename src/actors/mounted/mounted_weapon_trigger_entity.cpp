// The mounted weapon trigger's entity: the trigger's factory, apart from the
// trigger's records, which the entity reads.

#include "actors/mounted/mounted_weapon_entity.h"
#include "actors/mounted/mounted_weapon_objects.h"

GameEntity* MountedWeaponTrigger::CreateEntity() { return MountedWeaponEntity::Create(this); }
