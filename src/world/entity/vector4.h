#pragma once
// The 4-vector operations of the hit boxes and zones (x, y, z, w).

#include "platform/rw/rw_matrix.h"

struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

// w of a.
Vector4 Vector4Cross(const Vector4& a, const Vector4& b);
// xyz scaled, w kept.
Vector4 Vector4Scale(const Vector4& a, float s);
// w = 1.
Vector4 Vector4Sub(const Vector4& a, const Vector4& b);
Vector4 Vector4Add(const Vector4& a, const Vector4& b);
Vector4 Vector4FromVec3(const RwV3d& v);
Vector4 Vector4Make(float x, float y, float z, float w);
float Vector4Dot3(const Vector4& a, const Vector4& b);
// xyz over its length (a zero vector stays zero), w kept.
Vector4 Vector4Normalize(const Vector4& a);
// The matrix's rows (right, up, at, position) scaled by v's components and summed.
Vector4 Vector4Transform(const RwMatrix& m, const Vector4& v);
// The inverse of a rotation-and-translation matrix.
RwMatrix MatrixInverseAffine(const RwMatrix& m);
// The world box of the eight corners of box moved by m.
RwBBox BoxCorners(const RwBBox& box, const RwMatrix& m);
