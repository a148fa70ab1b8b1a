#pragma once
// The database records the weapon definitions name: a weapon data asset
// (type 26) naming its model, and the number and string assets that
// particle ids and animation names arrive as.

#include "godwriter/god_writer.h"

#include <string>

namespace GodRecords {

// A weapon data record whose kind-1 entry names the model; the model's
// own records are the caller's to nest after it.
GodRecordTree WeaponData(GodID id, GodID model);

}  // namespace GodRecords
