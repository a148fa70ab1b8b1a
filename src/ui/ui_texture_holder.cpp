/*
 * Owns one raster, taken from a dictionary file, built from image pixels or handed over by the
 * caller. Both load functions complete the new texture before the old one is destroyed, so a
 * failed load leaves the holder as it was. While m_loaded is set, m_raster points into that
 * texture and is not destroyed separately.
 */
#include "ui/ui_texture_holder.h"

#include <utility>
#include <vector>

#include "core/loaded_texture.h"
#include "core/texture_dictionary_file.h"
#include "platform/rw/rw_image.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_texture.h"
#include "ui/ui_tga_image.h"

// The other holder is left with null pointers, so its destructor frees nothing.
cUiTextureHolder::cUiTextureHolder(cUiTextureHolder&& other) noexcept
    : m_raster(std::exchange(other.m_raster, nullptr)), m_loaded(std::exchange(other.m_loaded, nullptr)) {}

cUiTextureHolder& cUiTextureHolder::operator=(cUiTextureHolder&& other) noexcept {
    if (this != &other) {
        destroy();
        m_raster = std::exchange(other.m_raster, nullptr);
        m_loaded = std::exchange(other.m_loaded, nullptr);
    }
    return *this;
}

bool cUiTextureHolder::loadDictionary(const char* path) {
    RwTexture* texture = LoadTextureDictionaryFile(path);
    if (!texture) return false;
    // A texture without a raster counts as a failure and is destroyed here, as the holder has not
    // taken it yet.
    if (!RwTextureGetRaster(texture)) {
        LoadedTexture::Destroy(texture);
        return false;
    }
    destroy();
    m_loaded = texture;
    m_raster = RwTextureGetRaster(texture);
    return true;
}

bool cUiTextureHolder::loadImage(const sUiTgaImage& image) {
    if (image.width <= 0 || image.height <= 0 || !image.pixels) return false;
    // The raster keeps 32 bits a pixel: no palette, and the pixels as read.
    const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
    std::vector<RwUInt8> bytes(count * 4);
    // Reorders each pixel from alpha, red, green, blue in the integer to red, green, blue, alpha
    // in memory: 0x80FF4020 becomes FF 40 20 80.
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t p = image.pixels[i];
        bytes[i * 4 + 0] = static_cast<RwUInt8>(p >> 16);
        bytes[i * 4 + 1] = static_cast<RwUInt8>(p >> 8);
        bytes[i * 4 + 2] = static_cast<RwUInt8>(p);
        bytes[i * 4 + 3] = static_cast<RwUInt8>(p >> 24);
    }
    RwImage* temporary = RwImageCreate(image.width, image.height, 32);
    if (!temporary) return false;
    RwImageSetPixels(temporary, bytes.data());
    RwRaster* raster = RwRasterCreate(image.width, image.height, 32, rwRASTERTYPETEXTURE);
    const bool filled = raster && RwRasterSetFromImage(raster, temporary);
    RwImageDestroy(temporary);
    // The raster may exist although filling it failed; it is not yet owned by the holder.
    if (!filled) {
        if (raster) RwRasterDestroy(raster);
        return false;
    }
    adoptRaster(raster);
    return true;
}

void cUiTextureHolder::adoptRaster(RwRaster* raster) {
    // The old texture goes first, so the raster passed in must not be the one already held.
    destroy();
    m_raster = raster;
}

void cUiTextureHolder::destroy() {
    if (m_loaded)
        LoadedTexture::Destroy(m_loaded);
    else if (m_raster)
        RwRasterDestroy(m_raster);
    m_loaded = nullptr;
    m_raster = nullptr;
}
