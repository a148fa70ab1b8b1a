#pragma once
// Textures: a named raster with a reference count, usually held by a texture
// dictionary. Materials find their textures by name through the texture-find
// callback, which by default searches the current dictionary.

#include "platform/rw/rw_plugin_registry.h"
#include "platform/rw/rw_types.h"

struct RwRaster;
struct RwStream;
struct RwTexDictionary;

constexpr int rwTEXTUREBASENAMELENGTH = 32;

enum RwTextureFilterMode : RwUInt32 {
    rwFILTERNAFILTERMODE = 0,
    rwFILTERNEAREST = 1,
    rwFILTERLINEAR = 2,
    rwFILTERMIPNEAREST = 3,
    rwFILTERMIPLINEAR = 4,
    rwFILTERLINEARMIPNEAREST = 5,
    rwFILTERLINEARMIPLINEAR = 6,
};

enum RwTextureAddressMode : RwUInt32 {
    rwTEXTUREADDRESSNATEXTUREADDRESS = 0,
    rwTEXTUREADDRESSWRAP = 1,
    rwTEXTUREADDRESSMIRROR = 2,
    rwTEXTUREADDRESSCLAMP = 3,
};

struct RwTexture {
    RwRaster* raster;  // owned: destroyed with the texture
    RwTexDictionary* dict;
    RwTexture* dictNext;
    RwTexture* dictPrev;
    char name[rwTEXTUREBASENAMELENGTH];
    char mask[rwTEXTUREBASENAMELENGTH];
    RwUInt32 filterAddressing;  // filter in bits 0..7, address u in 8..11, v in 12..15
    RwInt32 refCount;
    RwReal mipmapK;  // the driver's mip-map K, from the dictionary or RpSkyTextureSetMipmapK
};

using RwTextureCallBackFind = RwTexture* (*)(const char* name);
using RwTextureCallBack = RwTexture* (*)(RwTexture* texture, void* data);

RwTexture* RwTextureCreate(RwRaster* raster);
// Drops one reference; the last one destroys the texture and its raster.
bool RwTextureDestroy(RwTexture* texture);
RwTexture* RwTextureAddRef(RwTexture* texture);
inline RwInt32 RwTextureGetRefCount(const RwTexture* texture) { return texture->refCount; }

// Names longer than 31 characters are cut.
RwTexture* RwTextureSetName(RwTexture* texture, const char* name);
RwTexture* RwTextureSetMaskName(RwTexture* texture, const char* mask);
inline const char* RwTextureGetName(const RwTexture* texture) { return texture->name; }
inline const char* RwTextureGetMaskName(const RwTexture* texture) { return texture->mask; }
inline RwRaster* RwTextureGetRaster(const RwTexture* texture) { return texture->raster; }
inline RwTexDictionary* RwTextureGetDictionary(const RwTexture* texture) { return texture->dict; }
RwTexture* RwTextureSetFilterMode(RwTexture* texture, RwTextureFilterMode mode);
RwTexture* RwTextureSetAddressing(RwTexture* texture, RwTextureAddressMode mode);

// The texture of that name through the find callback, with one more
// reference; null when it is nowhere (this stand-in loads no image files).
RwTexture* RwTextureRead(const char* name, const char* mask);
void RwTextureSetFindCallBack(RwTextureCallBackFind callBack);
RwTextureCallBackFind RwTextureGetFindCallBack();

// The body of a native texture chunk (type 21): its struct chunk, which
// creates the texture; then its extension chunk.
RwTexture* RwTextureStreamReadNative(RwStream* stream, RwUInt32 chunkLength);
RwTexture* RwTextureStreamReadExtension(RwStream* stream, RwTexture* texture, RwUInt32 limit = 0xFFFFFFFFu);

RwInt32 RwTextureRegisterPlugin(RwInt32 size, RwUInt32 pluginId, RwPluginObjectConstructor constructor,
                                RwPluginObjectDestructor destructor, RwPluginObjectCopy copy);
RwInt32 RwTextureRegisterPluginStream(RwUInt32 pluginId, RwPluginDataChunkReadCallBack read,
                                      RwPluginDataChunkWriteCallBack write,
                                      RwPluginDataChunkGetSizeCallBack getSize);
RwInt32 RwTextureGetPluginOffset(RwUInt32 pluginId);
RwPluginRegistry& RwTextureGetRegistry();

// The device id that native textures and dictionaries of this stand-in carry
// (0 in a file means any device).
constexpr RwUInt16 rwDEVICEID_SOFTWARE = 0x53;
