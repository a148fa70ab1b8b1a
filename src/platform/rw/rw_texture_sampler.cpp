#include "platform/rw/rw_texture_sampler.h"

#include <algorithm>
#include <cmath>

#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_texture.h"

namespace {

RwInt32 Address(RwInt32 i, RwInt32 size, RwUInt32 mode) {
    if (mode != rwTEXTUREADDRESSCLAMP && mode != rwTEXTUREADDRESSMIRROR && (size & (size - 1)) == 0) {
        return i & (size - 1);  // wrapping a power-of-two size
    }
    if (mode == rwTEXTUREADDRESSCLAMP) {
        return std::clamp(i, 0, size - 1);
    }
    if (mode == rwTEXTUREADDRESSMIRROR) {
        const RwInt32 period = 2 * size;
        const RwInt32 m = ((i % period) + period) % period;
        return m < size ? m : period - 1 - m;
    }
    return ((i % size) + size) % size;
}

// Texel index of a coordinate, kept inside a range that the address modes
// can fold without overflow.
RwInt32 Cell(RwReal t) {
    const RwReal f = std::floor(t);
    if (!(f > -1.0e9f)) return -1000000000;
    if (!(f < 1.0e9f)) return 1000000000;
    return static_cast<RwInt32>(f);
}

const RwUInt8* Texel(const RwRaster* r, RwInt32 x, RwInt32 y) {
    return r->pixels + static_cast<std::ptrdiff_t>(y) * r->stride + static_cast<std::ptrdiff_t>(x) * 4;
}

}  // namespace

bool RwSoftwareFilterIsLinear(RwUInt32 filter) {
    return filter == rwFILTERLINEAR || filter == rwFILTERMIPLINEAR || filter == rwFILTERLINEARMIPLINEAR;
}

bool RwSoftwareTextureUsable(const RwSoftwareTexture& texture) {
    const RwRaster* r = texture.raster;
    return r != nullptr && r->pixels != nullptr && r->width > 0 && r->height > 0;
}

void RwSoftwareSample(const RwSoftwareTexture& texture, RwReal u, RwReal v, RwReal rgba[4]) {
    const RwRaster* r = texture.raster;
    const RwReal su = u * static_cast<RwReal>(r->width);
    const RwReal sv = v * static_cast<RwReal>(r->height);
    if (!RwSoftwareFilterIsLinear(texture.filter)) {
        const RwUInt8* t = Texel(r, Address(Cell(su), r->width, texture.addressU),
                                 Address(Cell(sv), r->height, texture.addressV));
        for (int k = 0; k < 4; ++k) rgba[k] = t[k] / 255.0f;
        return;
    }
    // Bilinear between the four texel centres around the point.
    const RwReal fu = su - 0.5f;
    const RwReal fv = sv - 0.5f;
    const RwInt32 iu = Cell(fu);
    const RwInt32 iv = Cell(fv);
    const RwReal wu = std::isfinite(fu) ? fu - std::floor(fu) : 0.0f;
    const RwReal wv = std::isfinite(fv) ? fv - std::floor(fv) : 0.0f;
    const RwInt32 x0 = Address(iu, r->width, texture.addressU);
    const RwInt32 x1 = Address(iu + 1, r->width, texture.addressU);
    const RwInt32 y0 = Address(iv, r->height, texture.addressV);
    const RwInt32 y1 = Address(iv + 1, r->height, texture.addressV);
    const RwUInt8* t00 = Texel(r, x0, y0);
    const RwUInt8* t10 = Texel(r, x1, y0);
    const RwUInt8* t01 = Texel(r, x0, y1);
    const RwUInt8* t11 = Texel(r, x1, y1);
    for (int k = 0; k < 4; ++k) {
        const RwReal top = t00[k] + (t10[k] - t00[k]) * wu;
        const RwReal bottom = t01[k] + (t11[k] - t01[k]) * wu;
        rgba[k] = (top + (bottom - top) * wv) / 255.0f;
    }
}
