/*
 * Builds, combines, inverts and classifies matrices. The rotate, scale and transform calls go
 * through Combine and from there to RwMatrixMultiply, while translation edits pos directly. The
 * flags travel with the rows and are relied on without checking: RwMatrixInvert picks its method
 * by them, so code that writes rows by hand must call RwMatrixUpdate or RwMatrixOptimize
 * afterwards. The default tolerances are a shared global.
 */
#include "platform/rw/rw_matrix.h"

#include <cmath>
#include <new>

#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_v3d.h"
#include "platform/rw/rw_v3d_ops.h"

using namespace rwmath;

namespace {

RwMatrixTolerance g_tolerance{0.01f, 0.01f, 0.01f};

constexpr RwReal kDegreesToRadians = 3.14159265358979323846f / 180.0f;

void SetIdentityRows(RwMatrix* m) {
    m->right = RwV3d{1.0f, 0.0f, 0.0f};
    m->up = RwV3d{0.0f, 1.0f, 0.0f};
    m->at = RwV3d{0.0f, 0.0f, 1.0f};
    m->pos = RwV3d{0.0f, 0.0f, 0.0f};
}

// The flags a product keeps: orthonormal times orthonormal stays orthonormal.
RwUInt32 ProductFlags(const RwMatrix* a, const RwMatrix* b) {
    // A type bit survives only if both factors carry it: 3 and 2 give 2, and anything combined
    // with 0 gives 0.
    const RwUInt32 both = a->flags & b->flags;
    return both & rwMATRIXTYPEMASK;
}

// Applies the three rows without the translation; callers that transform points add pos
// themselves.
RwV3d RowTimes(const RwV3d& row, const RwMatrix& m) {
    return m.right * row.x + m.up * row.y + m.at * row.z;
}

// Preconcat makes the new transform act on points before the existing matrix, postconcat after it.
// A combine value outside the three cases leaves the matrix unchanged.
void Combine(RwMatrix* matrix, const RwMatrix* transform, RwOpCombineType combine) {
    switch (combine) {
        case rwCOMBINEREPLACE:
            *matrix = *transform;
            break;
        case rwCOMBINEPRECONCAT:
            RwMatrixMultiply(matrix, transform, matrix);
            break;
        case rwCOMBINEPOSTCONCAT:
            RwMatrixMultiply(matrix, matrix, transform);
            break;
    }
}

bool Near(RwReal a, RwReal b, RwReal tolerance) {
    return std::fabs(a - b) <= tolerance;
}

}  // namespace

void RwMatrixSetTolerances(const RwMatrixTolerance* tolerance) {
    g_tolerance = *tolerance;
}

void RwMatrixGetTolerances(RwMatrixTolerance* out) {
    *out = g_tolerance;
}

RwMatrix* RwMatrixCreate() {
    void* memory = RwMalloc(sizeof(RwMatrix), rwMEMHINTDUR_EVENT);
    if (memory == nullptr) {
        return nullptr;
    }
    auto* matrix = new (memory) RwMatrix{};
    return RwMatrixSetIdentity(matrix);
}

bool RwMatrixDestroy(RwMatrix* matrix) {
    // RwFree ignores null, so destroying a null matrix also returns true.
    RwFree(matrix);
    return true;
}

RwMatrix* RwMatrixSetIdentity(RwMatrix* matrix) {
    SetIdentityRows(matrix);
    matrix->flags = rwMATRIXTYPEORTHONORMAL | rwMATRIXINTERNALIDENTITY;
    return matrix;
}

RwMatrix* RwMatrixCopy(RwMatrix* dst, const RwMatrix* src) {
    *dst = *src;
    return dst;
}

bool RwMatrixIsIdentity(const RwMatrix* m) {
    const RwReal t = g_tolerance.Identity;
    return Near(m->right.x, 1, t) && Near(m->right.y, 0, t) && Near(m->right.z, 0, t) &&
           Near(m->up.x, 0, t) && Near(m->up.y, 1, t) && Near(m->up.z, 0, t) && Near(m->at.x, 0, t) &&
           Near(m->at.y, 0, t) && Near(m->at.z, 1, t) && Near(m->pos.x, 0, t) && Near(m->pos.y, 0, t) &&
           Near(m->pos.z, 0, t);
}

RwMatrix* RwMatrixMultiply(RwMatrix* dst, const RwMatrix* a, const RwMatrix* b) {
    // The product is built in a local because dst may be a or b, as it is when Combine calls this;
    // writing rows straight to dst would corrupt inputs still to be read.
    RwMatrix r{};
    r.right = RowTimes(a->right, *b);
    r.up = RowTimes(a->up, *b);
    r.at = RowTimes(a->at, *b);
    // The translation of a goes through the rows of b before b's own is added: a pos of (1, 0, 0)
    // with b scaling by 2 and moving by (5, 0, 0) gives (7, 0, 0).
    r.pos = RowTimes(a->pos, *b) + b->pos;
    r.flags = ProductFlags(a, b);
    if ((a->flags & b->flags & rwMATRIXINTERNALIDENTITY) != 0) {
        r.flags |= rwMATRIXINTERNALIDENTITY;
    }
    // The pad words of dst are carried through, since assigning r whole would otherwise zero them.
    r.pad1 = dst->pad1;
    r.pad2 = dst->pad2;
    r.pad3 = dst->pad3;
    *dst = r;
    return dst;
}

RwMatrix* RwMatrixRotate(RwMatrix* matrix, const RwV3d* axis, RwReal angle, RwOpCombineType combine) {
    RwV3d k{};
    // An axis that cannot be normalized leaves the matrix as it was, even for a replace.
    if (RwV3dNormalize(&k, axis) == 0.0f) {
        return matrix;
    }
    const RwReal radians = angle * kDegreesToRadians;
    const RwReal c = std::cos(radians);
    const RwReal s = std::sin(radians);
    const RwReal t = 1.0f - c;

    // Rows are the images of the basis vectors: v' = v c + (k x v) s + k (k.v) t.
    RwMatrix r{};
    // For axis (0, 0, 1) and 90 degrees, c = 0, s = 1 and t = 1, apart from rounding, which gives
    // right = (0, 1, 0), up = (-1, 0, 0) and at = (0, 0, 1): x turns into y.
    r.right = RwV3d{c + k.x * k.x * t, k.z * s + k.x * k.y * t, -k.y * s + k.x * k.z * t};
    r.up = RwV3d{-k.z * s + k.y * k.x * t, c + k.y * k.y * t, k.x * s + k.y * k.z * t};
    r.at = RwV3d{k.y * s + k.z * k.x * t, -k.x * s + k.z * k.y * t, c + k.z * k.z * t};
    r.pos = RwV3d{0.0f, 0.0f, 0.0f};
    r.flags = rwMATRIXTYPEORTHONORMAL;
    Combine(matrix, &r, combine);
    return matrix;
}

RwMatrix* RwMatrixTranslate(RwMatrix* matrix, const RwV3d* translation, RwOpCombineType combine) {
    switch (combine) {
        case rwCOMBINEREPLACE:
            RwMatrixSetIdentity(matrix);
            matrix->pos = *translation;
            matrix->flags &= ~rwMATRIXINTERNALIDENTITY;
            break;
        case rwCOMBINEPRECONCAT:
            // Equals multiplying by a translation matrix from the left, without the full product:
            // the offset is first carried through the rows, so (1, 0, 0) with right = (2, 0, 0)
            // moves pos by (2, 0, 0). The rows do not change, so the type bits stay valid and only
            // the identity bit is cleared.
            matrix->pos = matrix->pos + RowTimes(*translation, *matrix);
            matrix->flags &= ~rwMATRIXINTERNALIDENTITY;
            break;
        case rwCOMBINEPOSTCONCAT:
            matrix->pos = matrix->pos + *translation;
            matrix->flags &= ~rwMATRIXINTERNALIDENTITY;
            break;
    }
    return matrix;
}

RwMatrix* RwMatrixScale(RwMatrix* matrix, const RwV3d* scale, RwOpCombineType combine) {
    RwMatrix s{};
    SetIdentityRows(&s);
    s.right.x = scale->x;
    s.up.y = scale->y;
    s.at.z = scale->z;
    // A scale is in general no rotation; zero flags make Combine strip the type bits from the
    // result.
    s.flags = 0;
    Combine(matrix, &s, combine);
    return matrix;
}

RwMatrix* RwMatrixTransform(RwMatrix* matrix, const RwMatrix* transform, RwOpCombineType combine) {
    Combine(matrix, transform, combine);
    return matrix;
}

RwMatrix* RwMatrixInvert(RwMatrix* dst, const RwMatrix* src) {
    // Working from a copy lets dst and src be the same matrix.
    const RwMatrix m = *src;
    RwMatrix r{};
    // The inverse of a rotation is its transpose, so no determinant is needed. This holds only
    // while the flags match the rows.
    if ((m.flags & rwMATRIXTYPEMASK) == rwMATRIXTYPEORTHONORMAL) {
        r.right = RwV3d{m.right.x, m.up.x, m.at.x};
        r.up = RwV3d{m.right.y, m.up.y, m.at.y};
        r.at = RwV3d{m.right.z, m.up.z, m.at.z};
    } else {
        // Adjugate over determinant; rows of the inverse are the cross products.
        const RwV3d c0 = Cross(m.up, m.at);
        const RwV3d c1 = Cross(m.at, m.right);
        const RwV3d c2 = Cross(m.right, m.up);
        // For a diagonal of 2, 4 and 5, c0 is (20, 0, 0) and det is 40, so the inverse starts with
        // 20 / 40 = 0.5.
        const RwReal det = Dot(m.right, c0);
        // Also catches infinite and NaN determinants. Copying m first gives dst the pad words of
        // the source before its rows and flags become the identity.
        if (det == 0.0f || !std::isfinite(det)) {
            *dst = m;
            return RwMatrixSetIdentity(dst);
        }
        const RwReal inv = 1.0f / det;
        r.right = RwV3d{c0.x * inv, c1.x * inv, c2.x * inv};
        r.up = RwV3d{c0.y * inv, c1.y * inv, c2.y * inv};
        r.at = RwV3d{c0.z * inv, c1.z * inv, c2.z * inv};
    }
    // The inverse must take pos back to the origin, so pos goes through the inverted rows and is
    // negated: a scale of 2 with pos.x = 6 gives -3.
    r.pos = RowTimes(m.pos, r) * -1.0f;
    r.flags = m.flags & (rwMATRIXTYPEMASK | rwMATRIXINTERNALIDENTITY);
    *dst = r;
    return dst;
}

RwMatrix* RwMatrixOrthoNormalize(RwMatrix* dst, const RwMatrix* src) {
    const RwMatrix m = *src;
    RwV3d at{};
    RwV3d up{};
    RwV3d right{};
    if (RwV3dNormalize(&at, &m.at) == 0.0f) {
        at = RwV3d{0.0f, 0.0f, 1.0f};
    }
    // Removes the part of up that lies along at, so at keeps its direction and up gives way. The
    // source right row is never read; it is rebuilt below from the other two.
    up = m.up - at * Dot(at, m.up);
    if (RwV3dNormalize(&up, &up) == 0.0f) {
        // Up was parallel to at: take any perpendicular.
        const RwV3d helper = std::fabs(at.y) < 0.9f ? RwV3d{0.0f, 1.0f, 0.0f} : RwV3d{1.0f, 0.0f, 0.0f};
        up = helper - at * Dot(at, helper);
        RwV3dNormalize(&up, &up);
    }
    right = Cross(up, at);
    dst->right = right;
    dst->up = up;
    dst->at = at;
    dst->pos = m.pos;
    dst->flags = (m.flags & ~(rwMATRIXTYPEMASK | rwMATRIXINTERNALIDENTITY)) | rwMATRIXTYPEORTHONORMAL;
    return dst;
}

RwMatrix* RwMatrixOptimize(RwMatrix* m, const RwMatrixTolerance* tolerance) {
    const RwMatrixTolerance& t = tolerance != nullptr ? *tolerance : g_tolerance;
    RwUInt32 type = 0;
    const bool orthogonal = Near(Dot(m->right, m->up), 0, t.Orthogonal) &&
                            Near(Dot(m->up, m->at), 0, t.Orthogonal) &&
                            Near(Dot(m->at, m->right), 0, t.Orthogonal);
    // These are squared lengths, which saves the roots: at a tolerance of 0.01 a row of length
    // 1.004 passes with 1.008, while 1.006 fails with 1.012.
    const bool normal = Near(Dot(m->right, m->right), 1, t.Normal) && Near(Dot(m->up, m->up), 1, t.Normal) &&
                        Near(Dot(m->at, m->at), 1, t.Normal);
    // A mirrored matrix is no rotation: it counts as a general one.
    const bool rightHanded = Dot(Cross(m->right, m->up), m->at) > 0.0f;
    if (orthogonal && rightHanded) {
        type |= rwMATRIXTYPEORTHOGONAL;
    }
    if (normal && rightHanded) {
        type |= rwMATRIXTYPENORMAL;
    }
    m->flags &= ~(rwMATRIXTYPEMASK | rwMATRIXINTERNALIDENTITY);
    m->flags |= type;
    // RwMatrixIsIdentity reads only the global tolerance, so the requested one is swapped in for
    // the call and the old set restored afterwards.
    const RwMatrixTolerance saved = g_tolerance;
    g_tolerance.Identity = t.Identity;
    if (RwMatrixIsIdentity(m)) {
        m->flags |= rwMATRIXINTERNALIDENTITY;
    }
    g_tolerance = saved;
    return m;
}

RwMatrix* RwMatrixUpdate(RwMatrix* matrix) {
    // With the type bits gone, RwMatrixInvert takes the general path instead of transposing.
    matrix->flags &= ~(rwMATRIXTYPEMASK | rwMATRIXINTERNALIDENTITY);
    return matrix;
}

RwV3d* RwV3dTransformPoint(RwV3d* out, const RwV3d* in, const RwMatrix* matrix) {
    *out = RowTimes(*in, *matrix) + matrix->pos;
    return out;
}

RwV3d* RwV3dTransformPoints(RwV3d* out, const RwV3d* in, RwInt32 count, const RwMatrix* matrix) {
    // Runs in ascending order, so out may equal in, but an out that starts partway into in would
    // overwrite points not yet read. A count of zero or less does nothing.
    for (RwInt32 i = 0; i < count; ++i) {
        RwV3dTransformPoint(&out[i], &in[i], matrix);
    }
    return out;
}

RwV3d* RwV3dTransformVector(RwV3d* out, const RwV3d* in, const RwMatrix* matrix) {
    *out = RowTimes(*in, *matrix);
    return out;
}

RwV3d* RwV3dTransformVectors(RwV3d* out, const RwV3d* in, RwInt32 count, const RwMatrix* matrix) {
    for (RwInt32 i = 0; i < count; ++i) {
        RwV3dTransformVector(&out[i], &in[i], matrix);
    }
    return out;
}
