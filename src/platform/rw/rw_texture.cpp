/*
 * Creates, names, finds and reads reference-counted textures. RwTextureStreamReadNative checks a
 * native texture's sizes before it allocates, then builds a raster and wraps it in a texture; the
 * dictionary reader calls it and afterwards RwTextureStreamReadExtension for the plugin data.
 * Lookups by name go through g_find, which by default searches the current dictionary.
 * RwTextureCreate, RwTextureAddRef and RwTextureRead each give the caller a reference that
 * RwTextureDestroy takes back.
 */
#include "platform/rw/rw_texture.h"

#include <cmath>
#include <cstring>
#include <new>

#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_stream.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "platform/rw/rw_text.h"

namespace {

RwPluginRegistry g_registry("texture", sizeof(RwTexture));

// Adds no reference to what it finds; RwTextureRead does that for whatever callback is set.
RwTexture* FindInCurrent(const char* name) {
    RwTexDictionary* current = RwTexDictionaryGetCurrent();
    return current != nullptr ? RwTexDictionaryFindNamedTexture(current, name) : nullptr;
}

RwTextureCallBackFind g_find = FindInCurrent;

void CopyName(char* dst, const char* src) {
    RwTextCopy(dst, rwTEXTUREBASENAMELENGTH, src);
}

// Fixed part of a native texture's struct chunk, before the pixels.
struct NativeHeader {
    RwUInt32 deviceId;
    RwUInt32 filterAddressing;
    char name[32];
    char mask[32];
    RwUInt16 width;
    RwUInt16 height;
    RwUInt8 depth;
    RwUInt8 mipCount;
    RwUInt8 rasterType;
    RwUInt8 reserved;
    RwUInt32 pixelBytes;
};
// The header is read straight from the stream into this struct, so its layout must match the file
// byte for byte: 4 + 4 + 32 + 32 + 2 + 2 + 1 + 1 + 1 + 1 + 4 = 84.
static_assert(sizeof(NativeHeader) == 84, "native texture header is 84 bytes");

}  // namespace

RwPluginRegistry& RwTextureGetRegistry() {
    return g_registry;
}

// The first reference belongs to the caller. The texture takes over the raster only on success;
// when null comes back, the caller still has to destroy it.
RwTexture* RwTextureCreate(RwRaster* raster) {
    void* memory = RwMalloc(g_registry.ObjectSize(), rwMEMHINTDUR_EVENT);
    if (memory == nullptr) {
        return nullptr;
    }
    auto* texture = new (memory) RwTexture{};
    texture->raster = raster;
    texture->refCount = 1;
    // Linear filter with wrap on both axes: 2 | 1 << 8 | 1 << 12 = 0x1102.
    texture->filterAddressing = rwFILTERLINEAR | (rwTEXTUREADDRESSWRAP << 8) | (rwTEXTUREADDRESSWRAP << 12);
    if (!g_registry.Construct(texture)) {
        RwFree(memory);
        return nullptr;
    }
    return texture;
}

bool RwTextureDestroy(RwTexture* texture) {
    if (texture == nullptr) {
        return false;
    }
    // With two references the count falls to 1 and nothing is freed; true means the reference was
    // dropped, not that the texture is gone.
    if (--texture->refCount > 0) {
        return true;
    }
    // Unlinked while its neighbours can still be reached through it, so the dictionary keeps no
    // pointer to freed memory.
    if (texture->dict != nullptr) {
        RwTexDictionaryRemoveTexture(texture);
    }
    g_registry.Destruct(texture);
    RwRasterDestroy(texture->raster);
    texture->~RwTexture();
    RwFree(texture);
    return true;
}

RwTexture* RwTextureAddRef(RwTexture* texture) {
    ++texture->refCount;
    return texture;
}

RwTexture* RwTextureSetName(RwTexture* texture, const char* name) {
    CopyName(texture->name, name);
    return texture;
}

RwTexture* RwTextureSetMaskName(RwTexture* texture, const char* mask) {
    CopyName(texture->mask, mask);
    return texture;
}

RwTexture* RwTextureSetFilterMode(RwTexture* texture, RwTextureFilterMode mode) {
    // Replaces bits 0..7 and keeps the addressing bits.
    texture->filterAddressing = (texture->filterAddressing & ~0xFFu) | mode;
    return texture;
}

RwTexture* RwTextureSetAddressing(RwTexture* texture, RwTextureAddressMode mode) {
    // Sets u and v to the same mode and keeps the filter: clamp turns 0x1102 into 0x3302.
    texture->filterAddressing = (texture->filterAddressing & ~0xFF00u) | (mode << 8) | (mode << 12);
    return texture;
}

// The mask plays no part in the lookup. The caller releases the result with RwTextureDestroy.
RwTexture* RwTextureRead(const char* name, const char* mask) {
    (void)mask;
    if (name == nullptr || name[0] == '\0') {
        return nullptr;
    }
    RwTexture* texture = g_find != nullptr ? g_find(name) : nullptr;
    if (texture == nullptr) {
        RwLogError("texture \"%s\" not found", name);
        return nullptr;
    }
    return RwTextureAddRef(texture);
}

void RwTextureSetFindCallBack(RwTextureCallBackFind callBack) {
    // Null brings back the default search, so g_find always holds a callback.
    g_find = callBack != nullptr ? callBack : FindInCurrent;
}

RwTextureCallBackFind RwTextureGetFindCallBack() {
    return g_find;
}

// Reads the struct chunk only and leaves the stream at its end. Returns a texture with one
// reference, or null with everything allocated here released again.
RwTexture* RwTextureStreamReadNative(RwStream* stream, RwUInt32 chunkLength) {
    RwChunkHeaderInfo header{};
    // The nested chunk header takes 12 bytes of the texture chunk. Testing chunkLength first keeps
    // chunkLength - 12 from wrapping.
    if (chunkLength < 12 || !RwStreamReadChunkHeaderInfo(stream, &header) || header.type != rwID_STRUCT ||
        header.length > chunkLength - 12) {
        RwLogError("native texture: struct chunk missing or larger than its texture chunk");
        return nullptr;
    }
    NativeHeader fixed{};
    if (header.length < sizeof fixed || RwStreamRead(stream, &fixed, sizeof fixed) != sizeof fixed) {
        RwLogError("native texture: struct chunk of %u bytes too short", header.length);
        return nullptr;
    }
    if (fixed.deviceId != 0 && fixed.deviceId != rwDEVICEID_SOFTWARE) {
        RwLogError("native texture: device id %u is not this device's", fixed.deviceId);
        return nullptr;
    }
    // Four bytes a pixel whatever depth says: 64x32 needs 8192. The 64-bit product matters because
    // 65535x65535 would overflow 32 bits.
    const RwUInt64 expected = RwUInt64{fixed.width} * fixed.height * 4u;
    if (fixed.pixelBytes != expected || fixed.pixelBytes > header.length - sizeof fixed) {
        RwLogError("native texture: %u pixel bytes for %ux%u in a %u-byte chunk", fixed.pixelBytes, fixed.width,
                   fixed.height, header.length);
        return nullptr;
    }
    // Asked before the raster is allocated, so a false size cannot cost memory when the stream's
    // length is known.
    if (!RwStreamHolds(stream, fixed.pixelBytes)) {
        RwLogError("native texture: %u pixel bytes run past the end of the stream", fixed.pixelBytes);
        return nullptr;
    }
    RwRaster* raster = RwRasterCreate(fixed.width, fixed.height, fixed.depth, rwRASTERTYPETEXTURE);
    if (raster == nullptr) {
        return nullptr;
    }
    // Rows are packed in the file and in the raster alike.
    if (fixed.pixelBytes != 0 && RwStreamRead(stream, raster->pixels, fixed.pixelBytes) != fixed.pixelBytes) {
        RwLogError("native texture: pixels cut short");
        RwRasterDestroy(raster);
        return nullptr;
    }
    // From here on the texture owns the raster, so later failures destroy only the texture.
    RwTexture* texture = RwTextureCreate(raster);
    if (texture == nullptr) {
        RwRasterDestroy(raster);
        return nullptr;
    }
    // The file's names may fill all 32 bytes; the terminator must be in place before they are
    // copied as strings.
    fixed.name[31] = '\0';
    fixed.mask[31] = '\0';
    RwTextureSetName(texture, fixed.name);
    RwTextureSetMaskName(texture, fixed.mask);
    texture->filterAddressing = fixed.filterAddressing;
    // Cannot wrap, since the checks above fit the header and pixels into the chunk. A length of
    // 8280 with 8192 pixel bytes leaves 4, just enough for K.
    RwUInt32 rest = header.length - static_cast<RwUInt32>(sizeof fixed) - fixed.pixelBytes;
    // An optional mip-map K follows the pixels.
    if (rest >= sizeof(RwReal)) {
        RwReal k = 0.0f;
        if (RwStreamRead(stream, &k, sizeof k) != sizeof k) {
            RwLogError("native texture: mip-map K cut short");
            RwTextureDestroy(texture);
            return nullptr;
        }
        rest -= static_cast<RwUInt32>(sizeof k);
        // An infinity or NaN does not fail the read; mipmapK keeps the value it got at creation.
        if (std::isfinite(k)) {
            texture->mipmapK = k;
        } else {
            RwLogError("native texture \"%s\": mip-map K is not a number, left at its default", texture->name);
        }
    }
    if (RwStreamSkip(stream, rest) == nullptr) {
        RwTextureDestroy(texture);
        return nullptr;
    }
    return texture;
}

// limit caps the bytes the extension may use; the dictionary reader passes what is left of the
// texture chunk. On failure the texture is not destroyed here and stays with its owner.
RwTexture* RwTextureStreamReadExtension(RwStream* stream, RwTexture* texture, RwUInt32 limit) {
    return g_registry.ReadExtension(stream, texture, limit) ? texture : nullptr;
}

RwInt32 RwTextureRegisterPlugin(RwInt32 size, RwUInt32 pluginId, RwPluginObjectConstructor constructor,
                                RwPluginObjectDestructor destructor, RwPluginObjectCopy copy) {
    return g_registry.Register(size, pluginId, constructor, destructor, copy);
}

RwInt32 RwTextureRegisterPluginStream(RwUInt32 pluginId, RwPluginDataChunkReadCallBack read,
                                      RwPluginDataChunkWriteCallBack write,
                                      RwPluginDataChunkGetSizeCallBack getSize) {
    return g_registry.RegisterStream(pluginId, read, write, getSize);
}

RwInt32 RwTextureGetPluginOffset(RwUInt32 pluginId) {
    return g_registry.GetOffset(pluginId);
}
