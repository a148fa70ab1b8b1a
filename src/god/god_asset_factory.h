#pragma once
// The record types 1 to 59: their console record sizes, which choose the
// size-class pool, and the factory that makes an empty record of a type.

#include "god/god_asset.h"
#include "god/god_id.h"

#include <cstddef>

constexpr int kGodAssetTypeCount = 60;  // codes 0 (the base) to 59

// The record's size as the pools count it (type 0 and codes outside the
// table: the base's 16).
int GodAssetTypeSize(int type);
int GodAssetLargestSize();
// The bytes our record object of the type needs; the size-class pools are
// made wide enough for every type they may hold.
std::size_t GodAssetStorageSize(int type);

// An empty record of the type, neither registered nor read; none for a
// code outside 1 to 59 or when every size class that fits is full.
GodAsset* GodAssetCreate(GodID id, int type);
