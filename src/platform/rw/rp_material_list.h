#pragma once
// An ordered list of material references, held by geometries and worlds.

#include "platform/rw/rw_types.h"

struct RpMaterial;
struct RwStream;

struct RpMaterialList {
    RpMaterial** materials;
    RwInt32 numMaterials;
    RwInt32 space;
};

void RpMaterialListInitialize(RpMaterialList* list);
// Drops every reference and frees the array.
void RpMaterialListDeinitialize(RpMaterialList* list);
// Adds a reference; returns the material's index, or -1.
RwInt32 RpMaterialListAppendMaterial(RpMaterialList* list, RpMaterial* material);
RpMaterial* RpMaterialListGetMaterial(const RpMaterialList* list, RwInt32 index);
RwInt32 RpMaterialListFindMaterialIndex(const RpMaterialList* list, const RpMaterial* material);
// The body of a material list chunk (type 8): a struct with the count and
// one word per entry (-1: a material chunk follows; otherwise the index of an
// earlier entry to share), then the material chunks.
bool RpMaterialListStreamRead(RwStream* stream, RwUInt32 chunkLength, RpMaterialList* list);
