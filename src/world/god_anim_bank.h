#pragma once
// Type 15: an animation bank parsed on the heap and offered to a free
// animation bank slot.

#include "god/god_asset.h"
#include "world/anim_bank.h"

class GodAnimBank final : public GodAsset {
public:
    static constexpr int kType = 15;
    explicit GodAnimBank(GodID assetId) : GodAsset(assetId) {}

    int Read(GodStream& stream, const GodRecordHeader& header) override;
    int GetType() const override { return kType; }

    AnimBank* bank = nullptr;
};
