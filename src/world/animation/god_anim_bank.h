#pragma once
// Type 15: an animation bank parsed on the heap and offered to a free
// animation bank slot. A slot that takes it owns it; otherwise the record
// keeps it and frees it when released.

#include "god/god_asset.h"
#include "world/animation/anim_bank.h"

class GodAnimBank final : public GodAsset {
public:
    static constexpr int kType = 15;
    explicit GodAnimBank(GodID assetId) : GodAsset(assetId) {}

    int Read(GodStream& stream, const GodRecordHeader& header) override;
    void Release() override;
    int GetType() const override { return kType; }

    AnimBank* bank = nullptr;
    bool heldBySlot = false;
};
