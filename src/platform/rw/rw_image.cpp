/*
 * Allocates image headers and pixel buffers through the engine's memory layer, and uses ownsPixels
 * to decide whether a buffer is freed when it is replaced or the image destroyed. A new image has
 * no pixels until they are allocated or lent to it. The image path is one static buffer shared by
 * all callers.
 */
#include "platform/rw/rw_image.h"

#include <cstring>
#include <new>

#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_text.h"

namespace {
char g_imagePath[256] = "";
}

RwImage* RwImageCreate(RwInt32 width, RwInt32 height, RwInt32 depth) {
    if (width < 0 || height < 0 || width > 8192 || height > 8192) {
        return nullptr;
    }
    void* memory = RwMalloc(sizeof(RwImage), rwMEMHINTDUR_EVENT);
    if (memory == nullptr) {
        return nullptr;
    }
    auto* image = new (memory) RwImage{};
    image->width = width;
    image->height = height;
    image->depth = depth;
    image->stride = width * 4;
    return image;
}

bool RwImageDestroy(RwImage* image) {
    if (image == nullptr) {
        return false;
    }
    if (image->ownsPixels) {
        RwFree(image->pixels);
    }
    RwFree(image);
    return true;
}

RwImage* RwImageAllocatePixels(RwImage* image) {
    if (image->ownsPixels) {
        RwFree(image->pixels);
    }
    // The extra element keeps the request above zero bytes: a 0 by 5 image asks for one 4-byte
    // pixel, so null can only mean failure.
    image->pixels = static_cast<RwUInt8*>(
        RwCalloc(static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height) + 1, 4,
                 rwMEMHINTDUR_EVENT));
    image->ownsPixels = image->pixels != nullptr;
    return image->pixels != nullptr ? image : nullptr;
}

RwImage* RwImageSetPixels(RwImage* image, RwUInt8* pixels) {
    if (image->ownsPixels) {
        RwFree(image->pixels);
    }
    image->pixels = pixels;
    image->ownsPixels = false;
    return image;
}

void RwImageSetPath(const char* path) {
    RwTextCopy(g_imagePath, sizeof g_imagePath, path);
}

const char* RwImageGetPath() {
    return g_imagePath;
}
