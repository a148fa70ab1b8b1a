/*
 * Creates, destroys, windows and fills the pixel rectangles that the renderer draws into and
 * samples from. A raster owns its pixel block only when creation allocated it; a sub-raster
 * borrows memory from its top parent, which must therefore outlive it. Destroying a raster or
 * loading an image into it first flushes the software renderer, because queued triangles hold raw
 * pixel pointers.
 */
#include "platform/rw/rw_raster.h"

#include <cstring>
#include <new>

#include "platform/rw/rw_image.h"
#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_software_renderer.h"

namespace {

constexpr RwInt32 kBytesPerPixel = 4;
constexpr RwInt32 kMaxSide = 8192;

}  // namespace

RwRaster* RwRasterCreate(RwInt32 width, RwInt32 height, RwInt32 depth, RwInt32 flags) {
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) {
        return nullptr;
    }
    void* memory = RwMalloc(sizeof(RwRaster), rwMEMHINTDUR_EVENT);
    if (memory == nullptr) {
        return nullptr;
    }
    // Value-initialising leaves pixels null, the offsets 0 and ownsPixels false, so a raster that
    // gets no pixels below is still consistent.
    auto* raster = new (memory) RwRaster{};
    raster->parent = raster;
    raster->width = width;
    raster->height = height;
    raster->depth = depth;
    // Storage is 4 bytes a pixel whatever depth says: a 640-wide raster has a stride of 2560 even
    // at depth 16.
    raster->stride = width * kBytesPerPixel;
    raster->type = flags & rwRASTERTYPEMASK;
    if ((flags & rwRASTERDONTALLOCATE) == 0 && width > 0 && height > 0) {
        raster->pixels = static_cast<RwUInt8*>(
            RwCalloc(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), kBytesPerPixel,
                     rwMEMHINTDUR_EVENT));
        if (raster->pixels == nullptr) {
            RwFree(memory);
            return nullptr;
        }
        raster->ownsPixels = true;
    }
    return raster;
}

bool RwRasterDestroy(RwRaster* raster) {
    RwSoftwareFlush();  // no queued triangle may draw into or read from it afterwards
    if (raster == nullptr) {
        return false;
    }
    if (raster->ownsPixels) {
        RwFree(raster->pixels);
    }
    raster->~RwRaster();
    RwFree(raster);
    return true;
}

RwRaster* RwRasterSubRaster(RwRaster* raster, RwRaster* parent, const RwRect* rect) {
    if (raster == nullptr || parent == nullptr || rect == nullptr || raster == parent) {
        return nullptr;
    }
    RwInt32 x0 = rect->x < 0 ? 0 : rect->x;
    RwInt32 y0 = rect->y < 0 ? 0 : rect->y;
    // The far edges come from the unclipped x and y, so an overhang is cut off, not shifted: x -10
    // and w 50 in a parent 30 wide give x0 0 and x1 40, then 30.
    RwInt32 x1 = rect->x + rect->w;
    RwInt32 y1 = rect->y + rect->h;
    x1 = x1 > parent->width ? parent->width : x1;
    y1 = y1 > parent->height ? parent->height : y1;
    if (x1 < x0) x1 = x0;
    if (y1 < y0) y1 = y0;
    if (raster->ownsPixels) {
        RwFree(raster->pixels);
        raster->ownsPixels = false;
    }
    // The parent's own parent is already the top raster, so a window of a window also points
    // straight at the top, and the offsets below add up to a position inside it.
    raster->parent = parent->parent;
    raster->width = x1 - x0;
    raster->height = y1 - y0;
    raster->stride = parent->stride;
    raster->offsetX = parent->offsetX + x0;
    raster->offsetY = parent->offsetY + y0;
    // The parent's pixel pointer already includes its own offset, so only x0 and y0 are added:
    // stride 2560, x0 16 and y0 2 move it by 5184 bytes.
    raster->pixels = parent->pixels != nullptr ? parent->pixels + y0 * parent->stride + x0 * kBytesPerPixel : nullptr;
    return raster;
}

RwRaster* RwRasterSetFromImage(RwRaster* raster, const RwImage* image) {
    RwSoftwareFlush();
    if (raster == nullptr || image == nullptr || raster->pixels == nullptr || image->pixels == nullptr) {
        return nullptr;
    }
    const RwInt32 w = raster->width < image->width ? raster->width : image->width;
    const RwInt32 h = raster->height < image->height ? raster->height : image->height;
    for (RwInt32 y = 0; y < h; ++y) {
        // Copied row by row because the strides may differ, as they do when the raster is a
        // window.
        std::memcpy(raster->pixels + y * raster->stride, image->pixels + y * image->stride,
                    static_cast<std::size_t>(w) * kBytesPerPixel);
    }
    return raster;
}

RwInt32 RwRasterGetFormat(const RwRaster* raster) {
    if (raster == nullptr) {
        return rwRASTERFORMATDEFAULT;
    }
    // Tested before depth, so a z raster created with depth 16 still reports 32-bit z.
    if (RwRasterGetType(raster) == rwRASTERTYPEZBUFFER) {
        return rwRASTERFORMAT32;
    }
    return raster->depth == 16 ? rwRASTERFORMAT1555 : rwRASTERFORMAT8888;
}
