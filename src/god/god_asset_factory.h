#pragma once
// The record types 1 to 59: their console record sizes, which choose the
// size-class pool, and the factory that makes an empty record of a type.

#include "god/god_asset.h"
#include "god/god_id.h"

#include <cstddef>
#include <new>

constexpr int kGodAssetTypeCount = 60;  // codes 0 (the base) to 59

// The record's size as the pools count it (type 0 and codes outside the
// table: the base's 16).
int GodAssetTypeSize(int type);
int GodAssetLargestSize();
// The bytes our record object of the type needs; the size-class pools are
// made wide enough for every type they may hold.
std::size_t GodAssetStorageSize(int type);

// An empty record of the type, neither registered nor read; none for a
// code outside 1 to 59, for a type whose maker is not registered, or when
// every size class that fits is full.
GodAsset* GodAssetCreate(GodID id, int type);

// Record types whose classes live in the areas the data is handed to (the
// script files, the animation banks and maps, the models and definitions)
// are made by the maker that area registers at start-up. Registration is
// refused (with a log line) while the pools exist, since they are made wide
// enough only for the makers known then; registering the same maker again
// is harmless.
using GodAssetMaker = GodAsset* (*)(void* memory, GodID id, int type);
bool GodAssetRegisterType(int type, GodAssetMaker make, std::size_t storageSize);
// Forgets a registered maker (tests).
void GodAssetUnregisterType(int type);

// The maker of a record class built from (id) or from (id, type).
template <typename T>
bool GodAssetRegisterClass(int type) {
    GodAssetMaker make = [](void* memory, GodID id, int code) -> GodAsset* {
        if constexpr (requires { T(id, code); })
            return new (memory) T(id, code);
        else
            return new (memory) T(id);
    };
    return GodAssetRegisterType(type, make, sizeof(T));
}
