#pragma once
// Rasters: pixel rectangles for cameras (colour), z-buffers and textures.
// Colour rasters hold RGBA bytes whatever depth they were created with; z
// rasters hold one float per pixel. A sub-raster is a window onto a parent's
// pixels.

#include "platform/rw/rw_types.h"

struct RwImage;

enum RwRasterType : RwInt32 {
    rwRASTERTYPENORMAL = 0x00,
    rwRASTERTYPEZBUFFER = 0x01,
    rwRASTERTYPECAMERA = 0x02,
    rwRASTERTYPETEXTURE = 0x04,
    rwRASTERTYPECAMERATEXTURE = 0x05,
    rwRASTERTYPEMASK = 0x07,
    rwRASTERDONTALLOCATE = 0x80,
};

struct RwRaster {
    RwRaster* parent;  // the raster whose pixels a sub-raster shows; itself otherwise
    RwUInt8* pixels;   // first pixel of this raster's rectangle
    RwInt32 width;
    RwInt32 height;
    RwInt32 depth;
    RwInt32 stride;  // bytes from one row to the next
    RwInt32 offsetX;  // position inside the top parent
    RwInt32 offsetY;
    RwInt32 type;
    bool ownsPixels;
};

// flags: a raster type, optionally with rwRASTERDONTALLOCATE (no pixels until
// it becomes a sub-raster).
RwRaster* RwRasterCreate(RwInt32 width, RwInt32 height, RwInt32 depth, RwInt32 flags);
bool RwRasterDestroy(RwRaster* raster);
// Makes raster a window of rect (clipped) onto parent's pixels.
RwRaster* RwRasterSubRaster(RwRaster* raster, RwRaster* parent, const RwRect* rect);

inline RwInt32 RwRasterGetWidth(const RwRaster* r) { return r->width; }
inline RwInt32 RwRasterGetHeight(const RwRaster* r) { return r->height; }
inline RwInt32 RwRasterGetDepth(const RwRaster* r) { return r->depth; }
inline RwInt32 RwRasterGetStride(const RwRaster* r) { return r->stride; }
inline RwInt32 RwRasterGetType(const RwRaster* r) { return r->type & rwRASTERTYPEMASK; }
inline RwRaster* RwRasterGetParent(const RwRaster* r) { return r->parent; }
inline RwUInt8* RwRasterGetPixels(const RwRaster* r) { return r->pixels; }

// Pixel formats as the console driver names them (the format field's
// nibble 8..11): rasters of 32 bits are 8888, of 16 bits 1555, z rasters
// 32-bit z; the formats with alpha are 1555 (1) and 8888 (5).
enum RwRasterFormat : RwInt32 {
    rwRASTERFORMATDEFAULT = 0x0000,
    rwRASTERFORMAT1555 = 0x0100,
    rwRASTERFORMAT565 = 0x0200,
    rwRASTERFORMAT4444 = 0x0300,
    rwRASTERFORMATLUM8 = 0x0400,
    rwRASTERFORMAT8888 = 0x0500,
    rwRASTERFORMAT888 = 0x0600,
    rwRASTERFORMAT16 = 0x0700,
    rwRASTERFORMAT24 = 0x0800,
    rwRASTERFORMAT32 = 0x0900,
    rwRASTERFORMAT555 = 0x0a00,
    rwRASTERFORMATPIXELFORMATMASK = 0x0f00,
};
RwInt32 RwRasterGetFormat(const RwRaster* raster);

// Copies the image's pixels into the raster (clipped to the smaller size).
RwRaster* RwRasterSetFromImage(RwRaster* raster, const RwImage* image);
