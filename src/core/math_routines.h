#pragma once
// The game's own vector, quaternion and matrix routines beside the engine's.
// Angles are in degrees unless the routine says radians. Plain floating
// point throughout: nothing here holds state a thread switch could disturb.

#include <cstddef>
#include <cstdint>

#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_v3d.h"

struct alignas(16) Quat {
    float x;
    float y;
    float z;
    float w;
};

// A plain 4x4 matrix: rows right, up, at, position, the fourth column
// (0, 0, 0, 1).
struct Matrix44 {
    float m[4][4];
};

float WrapAngle180(float angle);
// Normalises in place; returns the former length (a zero vector stays zero).
float Vec3Normalize(RwV3d* v);
float DistanceSquared(const RwV3d* a, const RwV3d* b);
// Signed angle in degrees between unit vectors a and b in the x-z plane.
float SignedAngleXZ(const RwV3d* a, const RwV3d* b);

void QuatNormalize(Quat* out, const Quat* in);
// Rotation by |v| radians about v; the identity for a zero vector.
void QuatFromAxisAngle(const RwV3d* v, Quat* out);
// out = a·b: the third argument is the left factor.
void QuatMultiply(Quat* out, const Quat* b, const Quat* a);
void QuatSlerp(Quat* out, const Quat* a, const Quat* b, float t);
// The rotation of a matrix's three rows as a unit quaternion, and back.
void QuatFromMatrix(Quat* out, const RwMatrix* matrix);
void MatrixFromQuat(RwMatrix* out, const Quat* q);

void RotateVectorAboutAxis(RwV3d* v, const RwV3d* axis, float radians);
void RotateMatrixAboutAxis(RwMatrix* matrix, const RwV3d* axis, float radians);
void RotateSegmentAboutZ(RwLine* segment, float degrees);
void SetSegmentLength2D(RwLine* segment, float length);

void MatrixIdentity(RwMatrix* matrix, const RwV3d* position);
void MatrixFromEuler(Matrix44* out, const RwV3d* radians, const RwV3d* position);
void MatrixLookAt(RwMatrix* matrix, const RwV3d* position, const RwV3d* direction);
void MatrixFromUpVector(RwMatrix* matrix, const RwV3d* position, const RwV3d* direction);
// At the position with the unit direction as at-axis; Z is the reference
// axis (Y when the direction is nearly parallel to Z). A zero direction
// gives the identity rotation.
void MatrixFromAtVector(RwMatrix* matrix, const RwV3d* position, const RwV3d* direction);
// The rotation looking along the direction (position untouched): the
// identity below a squared length of 0.01; reference Y, or X when
// |y| >= 0.9 of the unit direction.
void MatrixLookAlong(RwMatrix* matrix, const RwV3d* direction);
void MatrixTransposeNegatePos(RwMatrix* out, const RwMatrix* in);

RwV3d* TransformVector(RwV3d* out, const RwV3d* in, const RwMatrix* matrix);
void TransformVectors(RwV3d* out, const RwV3d* in, std::size_t count, const RwMatrix* matrix);
RwV3d* TransformPoint(RwV3d* out, const RwV3d* in, const RwMatrix* matrix);
void TransformPoints(RwV3d* out, const RwV3d* in, std::size_t count, const RwMatrix* matrix);
// Calls of TransformVector since the last reset (a per-frame statistic).
std::uint32_t TransformVectorCount();
void ResetTransformVectorCount();

// Barycentric weights of p in triangle abc, clamped to the triangle and
// rescaled to sum to 1; false with zero weights for a degenerate triangle.
bool TriangleBarycentric(const RwV3d* a, const RwV3d* b, const RwV3d* c, const RwV3d* p,
                         float out[3]);
bool PointInViewCone(const RwV3d* point, const RwMatrix* matrix, float cosH, float cosV);

// Drives speed toward covering distance: accelerate, cruise at maximum,
// decelerate to a stop at the distance. Returns the distance covered in
// timeStep; timeToGo (optional) receives the time until deceleration starts.
float TrapezoidMove(float* speed, float* timeToGo, float distance, float unused, float maximum,
                    float acceleration, float deceleration, float timeStep);
