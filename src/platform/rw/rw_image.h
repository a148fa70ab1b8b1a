#pragma once
// Images: RGBA pixel arrays in memory, the source of texture rasters; and the
// image path that image and texture loads search.

#include "platform/rw/rw_types.h"

struct RwImage {
    RwInt32 width;
    RwInt32 height;
    RwInt32 depth;   // as asked for; pixels are always RGBA bytes
    RwInt32 stride;  // bytes per row
    RwUInt8* pixels;
    bool ownsPixels;
};

RwImage* RwImageCreate(RwInt32 width, RwInt32 height, RwInt32 depth);
bool RwImageDestroy(RwImage* image);
RwImage* RwImageAllocatePixels(RwImage* image);
// Lends the image caller-owned pixels (width * height RGBA bytes).
RwImage* RwImageSetPixels(RwImage* image, RwUInt8* pixels);
inline RwUInt8* RwImageGetPixels(const RwImage* image) { return image->pixels; }

// Semicolon-separated folders; copied (at most 255 characters kept).
void RwImageSetPath(const char* path);
const char* RwImageGetPath();
