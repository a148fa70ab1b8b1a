#pragma once
// 4x3 transformation matrices in row-vector form: a point p maps to
// p.x * right + p.y * up + p.z * at + pos. The 64-byte layout is fixed:
// attribute packets copy matrices byte for byte.

#include "platform/rw/rw_types.h"

enum RwMatrixType : RwUInt32 {
    rwMATRIXTYPENORMAL = 0x00000001,
    rwMATRIXTYPEORTHOGONAL = 0x00000002,
    rwMATRIXTYPEORTHONORMAL = 0x00000003,
    rwMATRIXTYPEMASK = 0x00000003,
    rwMATRIXINTERNALIDENTITY = 0x00020000,
};

struct RwMatrix {
    RwV3d right;
    RwUInt32 flags;
    RwV3d up;
    RwUInt32 pad1;
    RwV3d at;
    RwUInt32 pad2;
    RwV3d pos;
    RwUInt32 pad3;
};
static_assert(sizeof(RwMatrix) == 64, "matrices are copied byte for byte");

// Tolerances of RwMatrixOptimize: how far a row length may be from 1, how far
// rows may be from perpendicular, and how far from the identity a matrix may be
// to count as the identity.
struct RwMatrixTolerance {
    RwReal Normal;
    RwReal Orthogonal;
    RwReal Identity;
};

void RwMatrixSetTolerances(const RwMatrixTolerance* tolerance);
void RwMatrixGetTolerances(RwMatrixTolerance* out);

RwMatrix* RwMatrixCreate();
bool RwMatrixDestroy(RwMatrix* matrix);

RwMatrix* RwMatrixSetIdentity(RwMatrix* matrix);
RwMatrix* RwMatrixCopy(RwMatrix* dst, const RwMatrix* src);
bool RwMatrixIsIdentity(const RwMatrix* matrix);

// dst = a then b (a * b); dst may be one of the inputs.
RwMatrix* RwMatrixMultiply(RwMatrix* dst, const RwMatrix* a, const RwMatrix* b);

// Angle in degrees, counter-clockwise about the axis (right-hand rule).
RwMatrix* RwMatrixRotate(RwMatrix* matrix, const RwV3d* axis, RwReal angle, RwOpCombineType combine);
RwMatrix* RwMatrixTranslate(RwMatrix* matrix, const RwV3d* translation, RwOpCombineType combine);
RwMatrix* RwMatrixScale(RwMatrix* matrix, const RwV3d* scale, RwOpCombineType combine);
RwMatrix* RwMatrixTransform(RwMatrix* matrix, const RwMatrix* transform, RwOpCombineType combine);

// Inverse of an affine matrix; a singular matrix gives the identity.
RwMatrix* RwMatrixInvert(RwMatrix* dst, const RwMatrix* src);
// Makes the rows unit length and perpendicular, keeping at's direction.
RwMatrix* RwMatrixOrthoNormalize(RwMatrix* dst, const RwMatrix* src);
// Recomputes the type flags from the rows (null tolerance: the global ones).
RwMatrix* RwMatrixOptimize(RwMatrix* matrix, const RwMatrixTolerance* tolerance);
// Marks the matrix as changed: its type flags no longer hold.
RwMatrix* RwMatrixUpdate(RwMatrix* matrix);

inline RwV3d* RwMatrixGetRight(RwMatrix* m) { return &m->right; }
inline RwV3d* RwMatrixGetUp(RwMatrix* m) { return &m->up; }
inline RwV3d* RwMatrixGetAt(RwMatrix* m) { return &m->at; }
inline RwV3d* RwMatrixGetPos(RwMatrix* m) { return &m->pos; }
inline RwUInt32 RwMatrixGetFlags(const RwMatrix* m) { return m->flags; }

// Points take the translation, vectors do not. in and out may be the same.
RwV3d* RwV3dTransformPoint(RwV3d* out, const RwV3d* in, const RwMatrix* matrix);
RwV3d* RwV3dTransformPoints(RwV3d* out, const RwV3d* in, RwInt32 count, const RwMatrix* matrix);
RwV3d* RwV3dTransformVector(RwV3d* out, const RwV3d* in, const RwMatrix* matrix);
RwV3d* RwV3dTransformVectors(RwV3d* out, const RwV3d* in, RwInt32 count, const RwMatrix* matrix);
