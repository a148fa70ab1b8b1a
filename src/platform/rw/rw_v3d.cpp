#include "platform/rw/rw_v3d.h"

#include <cmath>

RwReal RwV3dDotProduct(const RwV3d* a, const RwV3d* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

RwReal RwV3dLength(const RwV3d* v) { return std::sqrt(RwV3dDotProduct(v, v)); }

RwReal RwV3dNormalize(RwV3d* out, const RwV3d* in) {
    const RwReal length = RwV3dLength(in);
    if (length == 0.0f) {
        *out = RwV3d{0.0f, 0.0f, 0.0f};
        return 0.0f;
    }
    const RwReal inv = 1.0f / length;
    *out = RwV3d{in->x * inv, in->y * inv, in->z * inv};
    return length;
}
