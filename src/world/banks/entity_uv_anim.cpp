/*
 * Adds seconds to the UV animations of a clump's materials by walking from clump to atomics to
 * materials, with the time passed down by pointer.
 */
#include "world/banks/entity_uv_anim.h"

#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_mat_fx.h"
#include "platform/rw/rp_uv_anim.h"

RpMaterial* UVAnimMaterialUpdate(RpMaterial* material, void* data) {
    if (material && RpMatFXMaterialGetEffects(material) == rpMATFXEFFECTUVTRANSFORM) {
        // The time is added first, so the transform applied is that of the new time.
        RpMaterialUVAnimAddAnimTime(material, *static_cast<const float*>(data));
        RpMaterialUVAnimApplyUpdate(material);
    }
    return material;
}

RpAtomic* UVAnimAtomicUpdate(RpAtomic* atomic, void* data) {
    if (RpGeometry* geometry = RpAtomicGetGeometry(atomic)) RpGeometryForAllMaterials(geometry, UVAnimMaterialUpdate, data);
    return atomic;
}

void UVAnimClumpUpdate(RpClump* clump, float seconds) {
    if (clump) RpClumpForAllAtomics(clump, UVAnimAtomicUpdate, &seconds);
}
