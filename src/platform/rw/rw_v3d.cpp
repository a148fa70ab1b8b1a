/*
 * Computes vector length and normalisation; out may be the same vector as in.
 */
#include "platform/rw/rw_v3d.h"

#include <cmath>

RwReal RwV3dLength(const RwV3d* a) {
    return std::sqrt(RwV3dDotProduct(a, a));
}

RwReal RwV3dNormalize(RwV3d* out, const RwV3d* in) {
    const RwReal length = RwV3dLength(in);
    // A NaN length fails this test too and gives zero.
    if (length > 0.0f) {
        RwV3dScale(out, in, 1.0f / length);
    } else {
        *out = RwV3d{0.0f, 0.0f, 0.0f};
    }
    return length;
}
