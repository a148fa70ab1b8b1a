#pragma once
// The vehicle definition (type 39) as level records: its entries by kind
// and the values, references and name text it names, each in a record of
// its own after it (ids made from the key). The model's own records are
// the caller's to nest.

#include "godwriter/god_records.h"

#include <cstdint>
#include <string>

struct VehicleDefDesc {
    std::string key;
    GodID model;
    std::string name;          // kind 5; empty: no name entry
    std::int32_t nationality = 0;  // kind 27
    std::int32_t dataWord = 0;     // kind 28 (through a deferred reference)
    GodID soundSet;            // kind 6; none: no entry
    GodID shellModels[4];      // kinds 7, 11, 12, 30
    float projectileSpeed[4] = {};  // kinds 2, 3, 4, 8
    float reloadSeconds[4] = {};    // kinds 19 to 22
    std::int32_t clipSize[4] = {};  // kinds 23 to 26
};

GodRecordTree VehicleDefRecords(const VehicleDefDesc& desc);
