#pragma once
// Types 19 to 23: records without a body. Nothing requests or creates them.

#include "god/god_asset.h"

class GodEmpty final : public GodAsset {
public:
    GodEmpty(GodID assetId, int typeCode) : GodAsset(assetId), type(typeCode) {}

    // 19 and 20 answer their code; 21 to 23 the base's 0.
    int GetType() const override { return type <= 20 ? type : 0; }

    int type;
};
