/*
 * Ties each record type number to the class that the asset factory makes for it, and reports
 * whether all registrations succeeded.
 */
#include "world/banks/model_records.h"

#include "god/god_asset_factory.h"
#include "world/banks/god_character_def.h"
#include "world/banks/god_clump.h"
#include "world/banks/god_dff_clump.h"
#include "world/banks/god_model_record.h"
#include "world/banks/god_tex_dictionary.h"
#include "world/banks/god_vehicle_def.h"
#include "world/banks/god_weapon_def.h"

bool ModelRegisterGodRecords() {
    bool ok = GodAssetRegisterClass<GodClump>(GodClump::kType);
    // The call stands to the left of && so that it runs even after an earlier failure; the other
    // way round, one failure would skip the rest.
    ok = GodAssetRegisterClass<GodCharacterDef>(GodCharacterDef::kType) && ok;
    ok = GodAssetRegisterClass<GodWeaponDef>(GodWeaponDef::kType) && ok;
    ok = GodAssetRegisterClass<GodDffClump>(GodDffClump::kType) && ok;
    ok = GodAssetRegisterClass<GodTexDictionary>(GodTexDictionary::kType) && ok;
    ok = GodAssetRegisterClass<GodVehicleDef>(GodVehicleDef::kType) && ok;
    ok = GodAssetRegisterClass<GodModelRecord>(GodModelRecord::kType) && ok;
    return ok;
}
