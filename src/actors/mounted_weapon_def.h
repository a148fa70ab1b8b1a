#pragma once
// The seven mounted-weapon kind records, one per kind of mounted gun. The
// kind assets of the database fill their models and point them back at the
// asset. (Placeholder until the mounted weapons are built: only what the
// kind assets write is here.)

#include "god/god_id.h"

#include <cstdint>

class GodAsset;

constexpr int kMountedWeaponKinds = 7;

struct MountedWeaponDef {
    GodID modelId;
    GodID secondAssetId;
    GodAsset* kindAsset = nullptr;  // the loaded kind asset
    std::int32_t loaded = 0;        // 1 once the kind asset has arrived

    // The record of the kind, or none for a kind outside 0 to 6.
    static MountedWeaponDef* Get(int kind);
};
