#pragma once
// Type 47: a mounted-weapon kind asset: the kind's two models and the name
// hashes of its fire, alternate fire and rest animations. When its kind
// number arrives the kind's record takes the models and points back here.

#include "god/god_asset.h"
#include "god/god_ref_entry.h"

#include <cstdint>

class GodMountedWeaponDef final : public GodAsset {
public:
    static constexpr int kType = 47;
    explicit GodMountedWeaponDef(GodID assetId) : GodAsset(assetId) {}

    int Read(GodStream& stream, const GodRecordHeader& header) override;
    // The kind's record no longer points here.
    void Release() override;
    int GetType() const override { return kType; }

    std::int32_t number = -1;  // the kind, once it has arrived
    GodRefEntry model0;        // kind 1
    GodRefEntry model1;        // kind 2
    // Name hashes of the kind-3, kind-4 and kind-6 texts.
    std::uint32_t fireAnimation = 0;
    std::uint32_t altFireAnimation = 0;
    std::uint32_t restAnimation = 0;
};

// The kind callback (user2: the definition). A kind outside 0 to 6,
// negative ones included, changes nothing.
int GodMountedWeaponDefKindArrived(GodAsset* record, void* user1, void* user2);
