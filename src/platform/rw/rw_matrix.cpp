#include "platform/rw/rw_matrix.h"

#include <cmath>
#include <numbers>

namespace {

RwV3d Cross(const RwV3d& a, const RwV3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The image of v under the rotation rows of m (row vector times matrix).
RwV3d Rotate(const RwV3d& v, const RwMatrix& m) {
    return {v.x * m.right.x + v.y * m.up.x + v.z * m.at.x,
            v.x * m.right.y + v.y * m.up.y + v.z * m.at.y,
            v.x * m.right.z + v.y * m.up.z + v.z * m.at.z};
}

RwV3d Add(const RwV3d& a, const RwV3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// a then b: every row of a taken through b.
RwMatrix Concat(const RwMatrix& a, const RwMatrix& b) {
    RwMatrix r{};
    r.right = Rotate(a.right, b);
    r.up = Rotate(a.up, b);
    r.at = Rotate(a.at, b);
    r.pos = Add(Rotate(a.pos, b), b.pos);
    return r;
}

bool Near(RwReal a, RwReal b) { return std::fabs(a - b) < 0.001f; }

}  // namespace

RwMatrix* RwMatrixRotate(RwMatrix* matrix, const RwV3d* axis, RwReal angle,
                         RwOpCombineType combineOp) {
    RwV3d k{};
    if (RwV3dNormalize(&k, axis) == 0.0f) k = RwV3d{0.0f, 0.0f, 1.0f};
    const RwReal radians = angle * std::numbers::pi_v<float> / 180.0f;
    const RwReal c = std::cos(radians);
    const RwReal s = std::sin(radians);
    const RwReal t = 1.0f - c;

    RwMatrix rot{};
    rot.right = {t * k.x * k.x + c, t * k.x * k.y + s * k.z, t * k.x * k.z - s * k.y};
    rot.up = {t * k.x * k.y - s * k.z, t * k.y * k.y + c, t * k.y * k.z + s * k.x};
    rot.at = {t * k.x * k.z + s * k.y, t * k.y * k.z - s * k.x, t * k.z * k.z + c};
    rot.flags = rwMATRIXTYPEORTHONORMAL;

    const std::uint32_t keep = matrix->flags;
    switch (combineOp) {
        case rwCOMBINEREPLACE:
            *matrix = rot;
            return matrix;
        case rwCOMBINEPRECONCAT:
            *matrix = Concat(rot, *matrix);
            break;
        case rwCOMBINEPOSTCONCAT:
            *matrix = Concat(*matrix, rot);
            break;
    }
    matrix->flags = keep & ~rwMATRIXINTERNALIDENTITY;
    return matrix;
}

RwMatrix* RwMatrixUpdate(RwMatrix* matrix) {
    matrix->flags &= ~(rwMATRIXTYPEMASK | rwMATRIXINTERNALIDENTITY);
    return matrix;
}

RwMatrix* RwMatrixOptimize(RwMatrix* matrix, const void* /*tolerance*/) {
    const RwMatrix& m = *matrix;
    const bool unit = Near(RwV3dDotProduct(&m.right, &m.right), 1.0f) &&
                      Near(RwV3dDotProduct(&m.up, &m.up), 1.0f) &&
                      Near(RwV3dDotProduct(&m.at, &m.at), 1.0f);
    const bool orthogonal = Near(RwV3dDotProduct(&m.right, &m.up), 0.0f) &&
                            Near(RwV3dDotProduct(&m.up, &m.at), 0.0f) &&
                            Near(RwV3dDotProduct(&m.at, &m.right), 0.0f);
    const RwV3d handed = Cross(m.right, m.up);
    const bool rightHanded = RwV3dDotProduct(&handed, &m.at) > 0.0f;
    std::uint32_t flags = matrix->flags & ~(rwMATRIXTYPEMASK | rwMATRIXINTERNALIDENTITY);
    if (orthogonal && rightHanded) {
        flags |= unit ? rwMATRIXTYPEORTHONORMAL : rwMATRIXTYPEORTHOGONAL;
    } else {
        flags |= rwMATRIXTYPENORMAL;
    }
    if (unit && orthogonal && Near(m.right.x, 1.0f) && Near(m.up.y, 1.0f) && Near(m.at.z, 1.0f) &&
        Near(m.pos.x, 0.0f) && Near(m.pos.y, 0.0f) && Near(m.pos.z, 0.0f)) {
        flags |= rwMATRIXINTERNALIDENTITY;
    }
    matrix->flags = flags;
    return matrix;
}
