#pragma once
// The model and definition records (types 3 to 8, 26, 39, 43, 47, 48 and
// 58) until they are built: they answer their type code, read nothing and
// stay loaded. (Placeholder.)

#include "god/god_asset.h"

class GodModelPlaceholder final : public GodAsset {
public:
    GodModelPlaceholder(GodID assetId, int typeCode) : GodAsset(assetId), type(typeCode) {}

    int GetType() const override { return type; }

    int type;
};
