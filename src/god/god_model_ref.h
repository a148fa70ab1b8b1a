#pragma once
// Type 8: a reference to a model. The definitions name their models through
// these, so that a weapon wanted only for its collision (state 1) asks for
// the reduced model instead of the whole one.

#include "god/god_asset.h"
#include "god/god_ref_entry.h"

class GodModelRef final : public GodAsset {
public:
    static constexpr int kType = 8;
    explicit GodModelRef(GodID assetId) : GodAsset(assetId) {}

    int Read(GodStream& stream, const GodRecordHeader& header) override;
    int GetType() const override { return kType; }

    GodRefEntry entry;
};

// The model id a reference record names; (0, 0) when the record is not a
// loaded model reference.
GodID GodModelRefTarget(GodID refId);
