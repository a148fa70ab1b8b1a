#pragma once
// Texel look-up for the software renderer: a texture raster read at (u, v)
// by a filter mode and the two address modes. Mip-mapped modes read the base
// level (the rasters of this stand-in hold no smaller levels): the nearest
// ones point-sample it, the linear ones filter it bilinearly.

#include "platform/rw/rw_types.h"

struct RwRaster;

struct RwSoftwareTexture {
    const RwRaster* raster;  // null: untextured
    RwUInt32 filter;         // RwTextureFilterMode 0..6
    RwUInt32 addressU;       // RwTextureAddressMode
    RwUInt32 addressV;
};

// True when the filter mode reads the texture bilinearly (2, 4 and 6).
bool RwSoftwareFilterIsLinear(RwUInt32 filter);
// True when the raster has pixels to sample.
bool RwSoftwareTextureUsable(const RwSoftwareTexture& texture);
// Writes the texel colour at (u, v) as four channels 0..1 into rgba.
void RwSoftwareSample(const RwSoftwareTexture& texture, RwReal u, RwReal v, RwReal rgba[4]);
