#pragma once
// Type 2: a NUL-terminated text ("god_string").

#include "god/god_asset.h"

class GodString final : public GodAsset {
public:
    static constexpr int kType = 2;
    explicit GodString(GodID assetId) : GodAsset(assetId) {}

    int Read(GodStream& stream, const GodRecordHeader& header) override;
    void Release() override;
    int GetType() const override { return kType; }
    // The text, or none before it arrived.
    char* GetText() const { return text; }

    char* text = nullptr;
};

GodString* GodAsString(GodAsset* record);
