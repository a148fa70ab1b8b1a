/*
 * Turns a float texture coordinate into a colour by way of whole-number texel positions.
 * RwSoftwareSample prepares the raster's sizes and fold kinds, converts u and v to 1/65536 texels,
 * fetches one packed texel and unpacks it. RwSoftwareAddress serves the axes that neither a mask
 * nor a plain clamp can fold.
 */
#include "platform/rw/rw_texture_sampler.h"

#include <algorithm>

#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_texture.h"

// The size must be above zero, since it is used as a divisor.
RwInt32 RwSoftwareAddress(RwInt32 i, RwInt32 size, RwUInt32 mode) {
    if (mode != rwTEXTUREADDRESSCLAMP && mode != rwTEXTUREADDRESSMIRROR && (size & (size - 1)) == 0) {
        // The mask also wraps negative indices: with size 8, -1 gives 7.
        return i & (size - 1);  // wrapping a power-of-two size
    }
    if (mode == rwTEXTUREADDRESSCLAMP) {
        return std::clamp(i, 0, size - 1);
    }
    if (mode == rwTEXTUREADDRESSMIRROR) {
        const RwInt32 period = 2 * size;
        // The remainder of a negative number is negative in C++, hence the added period. With size
        // 4, index 5 gives m = 5 and texel 2, while -1 gives m = 7 and texel 0.
        const RwInt32 m = ((i % period) + period) % period;
        return m < size ? m : period - 1 - m;
    }
    return ((i % size) + size) % size;
}

bool RwSoftwareFilterIsLinear(RwUInt32 filter) {
    return filter == rwFILTERLINEAR || filter == rwFILTERMIPLINEAR || filter == rwFILTERLINEARMIPLINEAR;
}

bool RwSoftwareTextureUsable(const RwSoftwareTexture& texture) {
    const RwRaster* r = texture.raster;
    return r != nullptr && r->pixels != nullptr && r->width > 0 && r->height > 0;
}

// Reads the raster unchecked, so RwSoftwareTextureUsable must hold first.
RwSoftwareTexels RwSoftwarePrepareTexels(const RwSoftwareTexture& texture) {
    const RwRaster* r = texture.raster;
    auto fold = [](RwInt32 size, RwUInt32 mode) {
        if (mode == rwTEXTUREADDRESSCLAMP) return RwSoftwareFold::Clamp;
        // These tests must agree with RwSoftwareAddress, because a Mask or Clamp axis bypasses it.
        if (mode != rwTEXTUREADDRESSMIRROR && (size & (size - 1)) == 0) return RwSoftwareFold::Mask;
        return RwSoftwareFold::General;
    };
    return RwSoftwareTexels{r->pixels,
                            static_cast<std::ptrdiff_t>(r->stride),
                            r->width,
                            r->height,
                            texture.addressU,
                            texture.addressV,
                            static_cast<RwReal>(r->width) * 65536.0f,
                            static_cast<RwReal>(r->height) * 65536.0f,
                            fold(r->width, texture.addressU), fold(r->height, texture.addressV)};
}

void RwSoftwareSample(const RwSoftwareTexture& texture, RwReal u, RwReal v, RwReal rgba[4]) {
    const RwSoftwareTexels texels = RwSoftwarePrepareTexels(texture);
    const std::int64_t fu = RwSoftwareTexelFixed(u, texels.scaleU);
    const std::int64_t fv = RwSoftwareTexelFixed(v, texels.scaleV);
    const RwUInt32 texel = RwSoftwareFilterIsLinear(texture.filter) ? RwSoftwareFetchLinear(texels, fu, fv)
                                                                    : RwSoftwareFetchNearest(texels, fu, fv);
    for (int k = 0; k < 4; ++k) rgba[k] = static_cast<RwReal>((texel >> (8 * k)) & 255u) / 255.0f;
}
