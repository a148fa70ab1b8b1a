/*
 * Registers the makers of two asset record classes with the database and reports whether both were
 * accepted.
 */
#include "actors/defs/actor_records.h"

#include "actors/defs/god_mounted_weapon_def.h"
#include "actors/defs/god_pickup_def.h"
#include "god/god_asset_factory.h"

bool ActorsRegisterGodRecords() {
    bool ok = GodAssetRegisterClass<GodPickupDef>(GodPickupDef::kType);
    // The call stands before ok so that it runs even when the first one failed.
    return GodAssetRegisterClass<GodMountedWeaponDef>(GodMountedWeaponDef::kType) && ok;
}
