#pragma once
// Three-component vector operations.

#include "platform/rw/rw_types.h"

inline RwV3d RwV3dMake(RwReal x, RwReal y, RwReal z) {
    return RwV3d{x, y, z};
}

inline void RwV3dAdd(RwV3d* out, const RwV3d* a, const RwV3d* b) {
    *out = RwV3d{a->x + b->x, a->y + b->y, a->z + b->z};
}

inline void RwV3dSub(RwV3d* out, const RwV3d* a, const RwV3d* b) {
    *out = RwV3d{a->x - b->x, a->y - b->y, a->z - b->z};
}

inline void RwV3dScale(RwV3d* out, const RwV3d* a, RwReal s) {
    *out = RwV3d{a->x * s, a->y * s, a->z * s};
}

// out = a + b * s
inline void RwV3dIncrementScaled(RwV3d* out, const RwV3d* b, RwReal s) {
    out->x += b->x * s;
    out->y += b->y * s;
    out->z += b->z * s;
}

inline RwReal RwV3dDotProduct(const RwV3d* a, const RwV3d* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

inline void RwV3dCrossProduct(RwV3d* out, const RwV3d* a, const RwV3d* b) {
    const RwV3d r{a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
    *out = r;
}

inline void RwV3dNegate(RwV3d* out, const RwV3d* a) {
    *out = RwV3d{-a->x, -a->y, -a->z};
}

RwReal RwV3dLength(const RwV3d* a);

// Normalises in into out and returns the length before; a zero vector stays
// zero and gives 0.
RwReal RwV3dNormalize(RwV3d* out, const RwV3d* in);
