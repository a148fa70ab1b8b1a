#pragma once
// Quaternions for rotations: from and to the rotation part of a matrix.

#include "platform/rw/rw_matrix.h"

struct RtQuat {
    RwV3d imag;
    RwReal real;
};

// The rotation of the matrix (its rows taken as orthonormal).
RtQuat* RtQuatConvertFromMatrix(RtQuat* quat, const RwMatrix* matrix);
// A unit quaternion into the matrix's rotation rows; the position is kept.
RwMatrix* RtQuatUnitConvertToMatrix(const RtQuat* quat, RwMatrix* matrix);
RtQuat* RtQuatNormalize(RtQuat* out, const RtQuat* in);
// Shortest-way spherical interpolation of unit quaternions.
RtQuat* RtQuatSlerp(RtQuat* out, const RtQuat* a, const RtQuat* b, RwReal t);
