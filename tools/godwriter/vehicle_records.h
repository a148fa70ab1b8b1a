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
    // Particle definition ids spawned at a gun's fire point with each shot
    // (0 none): kinds 9, 13, 15, 17 and 10, 14, 16, 18.
    std::uint32_t muzzleParticle[4] = {};
    std::uint32_t smokeParticle[4] = {};
};

GodRecordTree VehicleDefRecords(const VehicleDefDesc& desc);

// A tank's definition: the main gun (weapon 0) fires one shell a clip at
// kTankShellSpeed and reloads in kTankShellReload seconds; the coaxial and
// hull guns (1 and 2) fire clips of kTankGunClip bullets.
constexpr float kTankShellSpeed = 80.0f;
constexpr float kTankShellReload = 3.0f;
constexpr float kTankBulletSpeed = 120.0f;
constexpr float kTankGunReload = 2.0f;
constexpr std::int32_t kTankGunClip = 30;
VehicleDefDesc TankDefDesc(const std::string& key, GodID model, const std::string& name);
