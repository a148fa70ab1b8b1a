#pragma once
// Type 58: a model's own record. It may carry the model's UV-animation
// dictionary, and it asks for the model's texture dictionary (or, for a
// model without one, its geometry DFF straight away), so that the
// dictionary is in before the clump that uses it is read.

#include "god/god_asset.h"
#include "god/god_ref_entry.h"

struct RtDict;

class GodModelRecord final : public GodAsset {
public:
    static constexpr int kType = 58;
    explicit GodModelRecord(GodID assetId) : GodAsset(assetId) {}

    int Read(GodStream& stream, const GodRecordHeader& header) override;
    // Destroys the UV-animation dictionary.
    void Release() override;
    int GetType() const override { return kType; }

    RtDict* uvAnimDictionary = nullptr;
    GodRefEntry texDictionaryEntry;  // both given by the model
    GodRefEntry geometryEntry;
};

GodModelRecord* GodAsModelRecord(GodAsset* record);
