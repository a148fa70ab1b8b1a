#pragma once
// Materials: colour, surface lighting and an optional texture, shared by
// geometries and worlds through reference counts. Plug-ins may hang records
// on materials and stream them inside the material's extension chunk.

#include "platform/rw/rw_plugin_registry.h"
#include "platform/rw/rw_types.h"

struct RpUVAnim;
struct RwStream;
struct RwTexture;

// The UV animation a material plays (UV transform effect): its animation,
// the time reached and the texture-coordinate transform of the last update
// (u' = m0 u + m1 v + m2, v' = m3 u + m4 v + m5).
struct RpMaterialUVAnimState {
    RpUVAnim* anim;  // holds one reference
    RwReal time;     // seconds
    RwReal transform[6];
    bool applied;
};

struct RwSurfaceProperties {
    RwReal ambient;
    RwReal specular;
    RwReal diffuse;
};

struct RpMaterial {
    RwTexture* texture;  // holds one reference
    RwRGBA color;
    RwSurfaceProperties surfaceProps;
    RwInt32 refCount;
    void* pipeline;
    RpMaterialUVAnimState uvAnim;
};

using RpMaterialCallBack = RpMaterial* (*)(RpMaterial* material, void* data);

RpMaterial* RpMaterialCreate();
// Drops one reference; the last one destroys the material.
bool RpMaterialDestroy(RpMaterial* material);
RpMaterial* RpMaterialAddRef(RpMaterial* material);
inline RwInt32 RpMaterialGetRefCount(const RpMaterial* material) { return material->refCount; }
// A new material with the same settings, texture reference and plug-in data.
RpMaterial* RpMaterialClone(const RpMaterial* material);

RpMaterial* RpMaterialSetTexture(RpMaterial* material, RwTexture* texture);
inline RwTexture* RpMaterialGetTexture(const RpMaterial* material) { return material->texture; }
RpMaterial* RpMaterialSetColor(RpMaterial* material, const RwRGBA* color);
inline const RwRGBA* RpMaterialGetColor(const RpMaterial* material) { return &material->color; }
RpMaterial* RpMaterialSetSurfaceProperties(RpMaterial* material, const RwSurfaceProperties* properties);

// The body of a material chunk (type 7), bounded by its length. Textures are
// looked up by name through the texture-find callback.
RpMaterial* RpMaterialStreamRead(RwStream* stream, RwUInt32 chunkLength);

RwInt32 RpMaterialRegisterPlugin(RwInt32 size, RwUInt32 pluginId, RwPluginObjectConstructor constructor,
                                 RwPluginObjectDestructor destructor, RwPluginObjectCopy copy);
RwInt32 RpMaterialRegisterPluginStream(RwUInt32 pluginId, RwPluginDataChunkReadCallBack read,
                                       RwPluginDataChunkWriteCallBack write,
                                       RwPluginDataChunkGetSizeCallBack getSize);
RwInt32 RpMaterialGetPluginOffset(RwUInt32 pluginId);
RwPluginRegistry& RpMaterialGetRegistry();
