#pragma once
// The surface materials (types 52, 53 and 54) that fill the level's surface
// table: per surface number the impact sound index, the key of the surface
// in the particle event tables and the decal atlas cell.

#include "godwriter/god_writer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace GodRecords {

struct SurfaceMaterialDesc {
    std::int32_t surface = 0;
    std::optional<std::int32_t> soundIndex;  // none: the row keeps -1
    std::optional<std::int32_t> impactKey;   // the surface key of the impact tables
    std::optional<float> decalCell;          // arrives as a float and is truncated
};

// The material list `key` with one group of the materials, each value in
// a record of its own (numbers behind a reference, the cell direct), ids
// made from the key.
GodRecordTree SurfaceMaterials(const std::string& key, const std::vector<SurfaceMaterialDesc>& materials);

}  // namespace GodRecords
