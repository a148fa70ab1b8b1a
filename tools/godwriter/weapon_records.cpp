/*
 * Builds a weapon data record with a single kind-1 entry naming its model.
 */
#include "godwriter/weapon_records.h"

#include "godwriter/god_records.h"

namespace GodRecords {

GodRecordTree WeaponData(GodID id, GodID model) { return GodRecordTree(id, GodBodies::Refs({{1, model}})); }

}  // namespace GodRecords
