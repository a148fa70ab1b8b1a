/*
 * Converts rotations between matrices and quaternions and blends them. Both conversions use the
 * same sign convention, so a rotation survives the trip there and back. Conversion from a matrix
 * and blending both finish in RtQuatNormalize, which takes out rounding error.
 */
#include "platform/rw/rt_quat.h"

#include <cmath>

#include "platform/rw/rw_v3d.h"
#include "platform/rw/rw_v3d_ops.h"

using namespace rwmath;

RtQuat* RtQuatConvertFromMatrix(RtQuat* q, const RwMatrix* m) {
    // Rows are the images of the axes, so element (i, j) is row i, column j.
    const RwReal m00 = m->right.x, m01 = m->right.y, m02 = m->right.z;
    const RwReal m10 = m->up.x, m11 = m->up.y, m12 = m->up.z;
    const RwReal m20 = m->at.x, m21 = m->at.y, m22 = m->at.z;
    const RwReal trace = m00 + m11 + m22;
    // In each branch s is four times the component found from the diagonal, and the others are
    // divided by it, so the branch is chosen to keep s well away from zero. Identity has trace 3,
    // giving s = 4, real 1 and imag 0.
    if (trace > 0.0f) {
        const RwReal s = std::sqrt(trace + 1.0f) * 2.0f;
        q->real = 0.25f * s;
        q->imag = RwV3d{(m12 - m21) / s, (m20 - m02) / s, (m01 - m10) / s};
    } else if (m00 > m11 && m00 > m22) {
        // A half turn about x has the diagonal 1, -1, -1: s is 4, imag.x is 1 and real is 0.
        const RwReal s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q->real = (m12 - m21) / s;
        q->imag = RwV3d{0.25f * s, (m10 + m01) / s, (m20 + m02) / s};
    } else if (m11 > m22) {
        const RwReal s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q->real = (m20 - m02) / s;
        q->imag = RwV3d{(m10 + m01) / s, 0.25f * s, (m21 + m12) / s};
    } else {
        const RwReal s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q->real = (m01 - m10) / s;
        q->imag = RwV3d{(m20 + m02) / s, (m21 + m12) / s, 0.25f * s};
    }
    return RtQuatNormalize(q, q);
}

RwMatrix* RtQuatUnitConvertToMatrix(const RtQuat* q, RwMatrix* m) {
    const RwReal x = q->imag.x, y = q->imag.y, z = q->imag.z, w = q->real;
    m->right = RwV3d{1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)};
    m->up = RwV3d{2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)};
    m->at = RwV3d{2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)};
    // The identity mark must go, as the new rows may be any rotation; flags outside the type bits
    // are kept.
    m->flags = (m->flags & ~(rwMATRIXTYPEMASK | rwMATRIXINTERNALIDENTITY)) | rwMATRIXTYPEORTHONORMAL;
    return m;
}

RtQuat* RtQuatNormalize(RtQuat* out, const RtQuat* in) {
    // The length is taken before anything is written, so out and in may be the same quaternion.
    const RwReal n = std::sqrt(Dot(in->imag, in->imag) + in->real * in->real);
    if (n > 0.0f) {
        out->imag = in->imag * (1.0f / n);
        out->real = in->real / n;
    } else {
        out->imag = RwV3d{0, 0, 0};
        out->real = 1.0f;
    }
    return out;
}

RtQuat* RtQuatSlerp(RtQuat* out, const RtQuat* a, const RtQuat* b, RwReal t) {
    RtQuat to = *b;
    RwReal cosine = Dot(a->imag, b->imag) + a->real * b->real;
    // A quaternion and its negative are the same rotation, so flipping one end picks the shorter
    // arc.
    if (cosine < 0.0f) {
        cosine = -cosine;
        to.imag = to.imag * -1.0f;
        to.real = -to.real;
    }
    RwReal wa = 1.0f - t;
    RwReal wb = t;
    // Below about 1.8 degrees between the quaternions the sine nears zero, so the plain linear
    // weights stand. This also keeps a cosine rounded above 1 away from acos.
    if (cosine < 0.9995f) {
        const RwReal angle = std::acos(cosine);
        const RwReal s = std::sin(angle);
        wa = std::sin((1.0f - t) * angle) / s;
        wb = std::sin(t * angle) / s;
    }
    RtQuat r{a->imag * wa + to.imag * wb, a->real * wa + to.real * wb};
    return RtQuatNormalize(out, &r);
}
