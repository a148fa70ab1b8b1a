/*
 * Does the vector and matrix arithmetic for boxes, with vectors as rows multiplied from the left
 * of the matrix. The w component decides whether the matrix's position counts: 1 for points, 0 for
 * directions. Cross, scale and normalize carry w through from their first operand, while add and
 * subtract set it to 1.
 */
#include "world/entity/vector4.h"

#include <algorithm>
#include <cmath>

Vector4 Vector4Cross(const Vector4& a, const Vector4& b) {
    return Vector4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, a.w};
}

Vector4 Vector4Scale(const Vector4& a, float s) { return Vector4{a.x * s, a.y * s, a.z * s, a.w}; }

// The difference of two points also gets w = 1, so Vector4Transform would add the position to it;
// set w to 0 first to turn it as a direction.
Vector4 Vector4Sub(const Vector4& a, const Vector4& b) { return Vector4{a.x - b.x, a.y - b.y, a.z - b.z, 1.0f}; }

Vector4 Vector4Add(const Vector4& a, const Vector4& b) { return Vector4{a.x + b.x, a.y + b.y, a.z + b.z, 1.0f}; }

Vector4 Vector4FromVec3(const RwV3d& v) { return Vector4{v.x, v.y, v.z, 1.0f}; }

Vector4 Vector4Make(float x, float y, float z, float w) { return Vector4{x, y, z, w}; }

float Vector4Dot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vector4 Vector4Normalize(const Vector4& a) {
    const float len = std::sqrt(Vector4Dot3(a, a));
    // Written as a negated test so that a NaN length also ends here, and the division never sees
    // 0.
    if (!(len > 0.0f)) return Vector4{0.0f, 0.0f, 0.0f, a.w};
    return Vector4{a.x / len, a.y / len, a.z / len, a.w};
}

Vector4 Vector4Transform(const RwMatrix& m, const Vector4& v) {
    return Vector4{v.x * m.right.x + v.y * m.up.x + v.z * m.at.x + v.w * m.pos.x,
                   v.x * m.right.y + v.y * m.up.y + v.z * m.at.y + v.w * m.pos.y,
                   v.x * m.right.z + v.y * m.up.z + v.z * m.at.z + v.w * m.pos.z, v.w};
}

// Example: axes scaled by 2 and position (4, 0, 0) give det 8 and inv 0.125, so right.x is 4 x
// 0.125 = 0.5 and pos.x is -(4 x 0.5) = -2.
RwMatrix MatrixInverseAffine(const RwMatrix& m) {
    // For a rotation the inverse is the transpose; the adjugate over the
    // determinant also undoes a scale.
    const RwV3d& a = m.right;
    const RwV3d& b = m.up;
    const RwV3d& c = m.at;
    const float det = a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x);
    RwMatrix out{};
    out.flags = 0;
    // A flattened matrix has no inverse, so the caller gets the identity and no error. A very
    // small scale counts as flat too: 1e-7 on each axis gives a det of about 1e-21.
    if (std::fabs(det) < 1e-20f) {
        RwMatrixSetIdentity(&out);
        return out;
    }
    const float inv = 1.0f / det;
    out.right = RwV3d{(b.y * c.z - b.z * c.y) * inv, (a.z * c.y - a.y * c.z) * inv, (a.y * b.z - a.z * b.y) * inv};
    out.up = RwV3d{(b.z * c.x - b.x * c.z) * inv, (a.x * c.z - a.z * c.x) * inv, (a.z * b.x - a.x * b.z) * inv};
    out.at = RwV3d{(b.x * c.y - b.y * c.x) * inv, (a.y * c.x - a.x * c.y) * inv, (a.x * b.y - a.y * b.x) * inv};
    const RwV3d& p = m.pos;
    // The position is turned by the inverse axes and negated, so out.right, out.up and out.at must
    // be filled in first.
    out.pos = RwV3d{-(p.x * out.right.x + p.y * out.up.x + p.z * out.at.x),
                    -(p.x * out.right.y + p.y * out.up.y + p.z * out.at.y),
                    -(p.x * out.right.z + p.y * out.up.z + p.z * out.at.z)};
    return out;
}

RwBBox BoxCorners(const RwBBox& box, const RwMatrix& m) {
    RwBBox out{};
    for (int i = 0; i < 8; ++i) {
        // The three bits of i choose the upper or lower bound per axis: i = 5 (binary 101) takes
        // sup.x, inf.y and sup.z. All eight are needed because after a rotation any corner may be
        // the outermost.
        const Vector4 corner{(i & 1) ? box.sup.x : box.inf.x, (i & 2) ? box.sup.y : box.inf.y,
                             (i & 4) ? box.sup.z : box.inf.z, 1.0f};
        const Vector4 p = Vector4Transform(m, corner);
        // The first corner seeds both bounds; starting from the zeroed box would wrongly include
        // the origin.
        if (i == 0) {
            out.inf = out.sup = RwV3d{p.x, p.y, p.z};
            continue;
        }
        out.inf = RwV3d{std::min(out.inf.x, p.x), std::min(out.inf.y, p.y), std::min(out.inf.z, p.z)};
        out.sup = RwV3d{std::max(out.sup.x, p.x), std::max(out.sup.y, p.y), std::max(out.sup.z, p.z)};
    }
    return out;
}
