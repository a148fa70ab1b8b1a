/*
 * Declares access to the effect kind kept as plug-in data on materials. Until the plug-in is
 * attached, the setter returns null and the getter answers rpMATFXEFFECTNULL.
 */
#pragma once
// Material effects: the effect kind a material carries (5: UV transform).

#include "platform/rw/rw_types.h"

struct RpMaterial;

constexpr RwUInt32 rpMATFXPLUGINID = 0x120;

enum RpMatFXMaterialFlags : RwInt32 {
    rpMATFXEFFECTNULL = 0,
    rpMATFXEFFECTBUMPMAP = 1,
    rpMATFXEFFECTENVMAP = 2,
    rpMATFXEFFECTBUMPENVMAP = 3,
    rpMATFXEFFECTDUAL = 4,
    rpMATFXEFFECTUVTRANSFORM = 5,
    rpMATFXEFFECTDUALUVTRANSFORM = 6,
};

bool RpMatFXPluginAttach();
RwInt32 RpMatFXMaterialGetEffects(const RpMaterial* material);
RpMaterial* RpMatFXMaterialSetEffects(RpMaterial* material, RwInt32 effects);
