/*
 * Registers two record classes with the asset factory.
 */
#include "actors/actor_records.h"

#include "actors/god_mounted_weapon_def.h"
#include "actors/god_pickup_def.h"
#include "god/god_asset_factory.h"

bool ActorsRegisterGodRecords() {
    bool ok = GodAssetRegisterClass<GodPickupDef>(GodPickupDef::kType);
    // The call stands before ok, so a failed first registration does not skip the second.
    return GodAssetRegisterClass<GodMountedWeaponDef>(GodMountedWeaponDef::kType) && ok;
}
