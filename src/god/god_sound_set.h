#pragma once
// Type 40: fifteen sound alias ids (a vehicle's sounds), each named by an
// alias reference.

#include "god/god_asset.h"

constexpr int kGodSoundSetSlots = 15;

class GodSoundSet final : public GodAsset {
public:
    static constexpr int kType = 40;
    // Allocates the (empty) block of ids.
    explicit GodSoundSet(GodID assetId);

    int Read(GodStream& stream, const GodRecordHeader& header) override;
    void Release() override;
    int GetType() const override { return kType; }

    // The slot of an entry's kind, or -1 for kinds 0 and above 15.
    static int SlotOfKind(unsigned kind);

    GodID* aliases = nullptr;  // kGodSoundSetSlots ids, or none without memory
};
