/*
 * Stores one integer per material, its effect kind, as plug-in data in the material's own block.
 * Attaching registers the record and its stream reader with the material registry; the accessors
 * then reach the value through the offset saved in g_offset.
 */
#include "platform/rw/rp_mat_fx.h"

#include "platform/rw/rp_material.h"
#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_stream.h"

namespace {

RwInt32 g_offset = -1;

// The sign test keeps the initial -1 from counting as attached; the lookup confirms that the
// material registry still reports the saved offset.
bool Attached() {
    return g_offset >= 0 && RpMaterialGetPluginOffset(rpMATFXPLUGINID) == g_offset;
}

void* Construct(void* object, RwInt32 offset, RwInt32) {
    *RwPluginData<RwInt32>(object, offset) = rpMATFXEFFECTNULL;
    return object;
}

void* Copy(void* dst, const void* src, RwInt32 offset, RwInt32) {
    *RwPluginData<RwInt32>(dst, offset) = *RwPluginData<RwInt32>(src, offset);
    return dst;
}

RwStream* Read(RwStream* stream, RwInt32 length, void* object, RwInt32 offset, RwInt32) {
    RwInt32 effects = 0;
    // A payload longer than four bytes is accepted, but only its first integer is read.
    if (length < 4 || RwStreamReadInt32(stream, &effects, 4) == nullptr) {
        RwLogError("material effects: payload cut short");
        return nullptr;
    }
    *RwPluginData<RwInt32>(object, offset) = effects;
    return stream;
}

}  // namespace

bool RpMatFXPluginAttach() {
    if (Attached()) {
        return true;
    }
    g_offset = RpMaterialRegisterPlugin(sizeof(RwInt32), rpMATFXPLUGINID, Construct, nullptr, Copy);
    return g_offset >= 0 && RpMaterialRegisterPluginStream(rpMATFXPLUGINID, Read, nullptr, nullptr) >= 0;
}

RwInt32 RpMatFXMaterialGetEffects(const RpMaterial* material) {
    // An unattached plug-in or a null material reads as no effect.
    return Attached() && material != nullptr ? *RwPluginData<RwInt32>(material, g_offset) : rpMATFXEFFECTNULL;
}

RpMaterial* RpMatFXMaterialSetEffects(RpMaterial* material, RwInt32 effects) {
    if (!Attached()) {
        return nullptr;
    }
    *RwPluginData<RwInt32>(material, g_offset) = effects;
    return material;
}
