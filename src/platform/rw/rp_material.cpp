/*
 * Builds, shares, copies and streams in reference-counted materials, each in one block with its
 * plug-in records. A material starts with one reference, and RpMaterialDestroy gives one back,
 * tearing the object down only at the last. Cloning and stream reading fill in a material from
 * RpMaterialCreate and drop it through RpMaterialDestroy on failure, which also releases whatever
 * texture it has picked up by then. Plug-ins have to register before the first material is
 * created, since the registry sets the block size.
 */
#include "platform/rw/rp_material.h"

#include <new>

#include "platform/rw/rw_chunk_reader.h"
#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_stream.h"
#include "platform/rw/rp_uv_anim.h"
#include "platform/rw/rw_texture.h"

namespace {

RwPluginRegistry g_registry("material", sizeof(RpMaterial));

// Fixed part of a material's struct chunk.
struct MaterialStruct {
    RwUInt32 flags;
    RwRGBA color;
    RwUInt32 reserved;
    RwUInt32 textured;
    RwReal ambient;
    RwReal specular;
    RwReal diffuse;
};
static_assert(sizeof(MaterialStruct) == 28, "material struct is 28 bytes");

// Gives the built-in fields their defaults: opaque white, all surface factors 1, and no texture or
// animation. Plug-in records are not constructed yet; RpMaterialCreate does that next.
RpMaterial* Allocate() {
    void* memory = RwMalloc(g_registry.ObjectSize(), rwMEMHINTDUR_EVENT);
    if (memory == nullptr) {
        return nullptr;
    }
    auto* material = new (memory) RpMaterial{};
    material->color = RwRGBA{255, 255, 255, 255};
    material->surfaceProps = RwSurfaceProperties{1.0f, 1.0f, 1.0f};
    material->refCount = 1;
    return material;
}

// The texture chunk: struct {filter and addressing}, name and mask strings,
// extension. Returns false on a malformed chunk; a texture that cannot be
// found leaves the material without one.
bool ReadTexture(RwStream* stream, RwUInt32 length, RpMaterial* material) {
    RwChunkReader chunk(stream, length, "material texture");
    RwUInt32 filterAddressing = 0;
    char name[32];
    char mask[32];
    if (!chunk.ReadStruct(&filterAddressing, sizeof filterAddressing) || !chunk.ReadString(name, sizeof name) ||
        !chunk.ReadString(mask, sizeof mask)) {
        return false;
    }
    RwTexture* texture = RwTextureRead(name, mask);
    // The texture is not yet owned by the material here, so a failure has to release it on the
    // spot.
    if (!chunk.SkipExtension()) {
        if (texture != nullptr) {
            RwTextureDestroy(texture);
        }
        return false;
    }
    // The reference from RwTextureRead passes straight to the material; going through
    // RpMaterialSetTexture would add a second one. If Finish then fails, the caller destroys the
    // material and the texture reference goes with it.
    material->texture = texture;
    return chunk.Finish();
}

}  // namespace

RwPluginRegistry& RpMaterialGetRegistry() {
    return g_registry;
}

RpMaterial* RpMaterialCreate() {
    RpMaterial* material = Allocate();
    if (material != nullptr && !g_registry.Construct(material)) {
        RwFree(material);
        return nullptr;
    }
    return material;
}

bool RpMaterialDestroy(RpMaterial* material) {
    if (material == nullptr) {
        return false;
    }
    // With two holders the count goes from 2 to 1 and the material lives on; the next call reaches
    // 0 and destroys it. True is returned in both cases, so it does not tell whether the object is
    // gone.
    if (--material->refCount > 0) {
        return true;
    }
    g_registry.Destruct(material);
    if (material->texture != nullptr) {
        RwTextureDestroy(material->texture);
    }
    RpUVAnimDestroy(material->uvAnim.anim);
    material->~RpMaterial();
    RwFree(material);
    return true;
}

RpMaterial* RpMaterialAddRef(RpMaterial* material) {
    ++material->refCount;
    return material;
}

RpMaterial* RpMaterialClone(const RpMaterial* source) {
    RpMaterial* material = RpMaterialCreate();
    if (material == nullptr) {
        return nullptr;
    }
    material->color = source->color;
    material->surfaceProps = source->surfaceProps;
    material->pipeline = source->pipeline;
    // The setter takes a reference of the clone's own, so source and clone can be destroyed in
    // either order.
    RpMaterialSetTexture(material, source->texture);
    RpMaterialUVAnimSet(material, source->uvAnim.anim);
    // Written after the animation is set, so that the source's time is the value that stays.
    material->uvAnim.time = source->uvAnim.time;
    if (!g_registry.Copy(material, source)) {
        RpMaterialDestroy(material);
        return nullptr;
    }
    return material;
}

RpMaterial* RpMaterialSetTexture(RpMaterial* material, RwTexture* texture) {
    // The new reference is taken before the old one is dropped. Setting the texture a material
    // already holds, with a count of 1, goes to 2 and back to 1; the other order would reach 0 and
    // destroy it before it is stored again.
    if (texture != nullptr) {
        RwTextureAddRef(texture);
    }
    if (material->texture != nullptr) {
        RwTextureDestroy(material->texture);
    }
    material->texture = texture;
    return material;
}

RpMaterial* RpMaterialSetColor(RpMaterial* material, const RwRGBA* color) {
    material->color = *color;
    return material;
}

RpMaterial* RpMaterialSetSurfaceProperties(RpMaterial* material, const RwSurfaceProperties* properties) {
    material->surfaceProps = *properties;
    return material;
}

RpMaterial* RpMaterialStreamRead(RwStream* stream, RwUInt32 chunkLength) {
    RwChunkReader chunk(stream, chunkLength, "material");
    MaterialStruct fixed{};
    if (!chunk.ReadStruct(&fixed, sizeof fixed)) {
        return nullptr;
    }
    RpMaterial* material = RpMaterialCreate();
    if (material == nullptr) {
        return nullptr;
    }
    material->color = fixed.color;
    material->surfaceProps = RwSurfaceProperties{fixed.ambient, fixed.specular, fixed.diffuse};
    // A texture chunk is expected only when this field is nonzero; once announced, a missing or
    // malformed one fails the whole material.
    if (fixed.textured != 0) {
        RwUInt32 textureLength = 0;
        if (!chunk.Enter(rwID_TEXTURE, &textureLength) || !ReadTexture(stream, textureLength, material)) {
            RpMaterialDestroy(material);
            return nullptr;
        }
    }
    // The extension is read last, so plug-in readers are given a material whose colour, surface
    // and texture are already in place.
    if (!chunk.ReadExtension(g_registry, material) || !chunk.Finish()) {
        RpMaterialDestroy(material);
        return nullptr;
    }
    return material;
}

RwInt32 RpMaterialRegisterPlugin(RwInt32 size, RwUInt32 pluginId, RwPluginObjectConstructor constructor,
                                 RwPluginObjectDestructor destructor, RwPluginObjectCopy copy) {
    return g_registry.Register(size, pluginId, constructor, destructor, copy);
}

RwInt32 RpMaterialRegisterPluginStream(RwUInt32 pluginId, RwPluginDataChunkReadCallBack read,
                                       RwPluginDataChunkWriteCallBack write,
                                       RwPluginDataChunkGetSizeCallBack getSize) {
    return g_registry.RegisterStream(pluginId, read, write, getSize);
}

RwInt32 RpMaterialGetPluginOffset(RwUInt32 pluginId) {
    return g_registry.GetOffset(pluginId);
}
