/*
 * Vector, quaternion, matrix and angle arithmetic, plus one time step of a move that speeds up,
 * cruises and brakes. Matrices keep their basis in the rows right, up and at, so a vector v
 * becomes right * v.x + up * v.y + at * v.z. Angles are in radians except in WrapAngle180,
 * SignedAngleXZ and RotateSegmentAboutZ, which use degrees. Builders that take a direction cross
 * it with a reference axis and switch axes when the two are nearly parallel. The count kept by
 * TransformVector is the only state that changes between calls.
 */
#include "core/math_routines.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kRadToDeg = 57.295776f;

// A count across every caller of the free transform routine, for tests.
std::uint32_t g_transformVectorCount = 0;

RwV3d Sub(const RwV3d& a, const RwV3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
RwV3d Add(const RwV3d& a, const RwV3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
RwV3d Scale(const RwV3d& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(const RwV3d& a, const RwV3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
RwV3d Cross(const RwV3d& a, const RwV3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
RwV3d Normalised(RwV3d v) {
    Vec3Normalize(&v);
    return v;
}

// Speed and distance over one phase of a trapezoid profile.
struct TrapezoidPhase {
    // A time of 0 makes the phase a jump to the target speed.
    float time;
    float distance;  // 0: derived from the mean of the start and target speeds
    float target;
};

// Spends up to *timeLeft of one phase; returns the distance covered.
float TrapezoidMoveStep(float* speed, float* timeLeft, const TrapezoidPhase& phase) {
    if (*timeLeft <= 0.0f) return 0.0f;
    // Strictly less, so a phase of time 0 ends here and the division by phase.time below never
    // sees 0.
    if (phase.time < *timeLeft) {
        const float covered =
            phase.distance != 0.0f ? phase.distance : (*speed + phase.target) * 0.5f * phase.time;
        *speed = phase.target;
        *timeLeft -= phase.time;
        return covered;
    }
    const float newSpeed = *speed + (phase.target - *speed) * (*timeLeft / phase.time);
    // Speed changes evenly within a phase, so the distance is the mean speed times the time: from
    // 0 to 1 in 1 second covers 0.5.
    const float covered = (*speed + newSpeed) * 0.5f * *timeLeft;
    *speed = newSpeed;
    *timeLeft = 0.0f;
    return covered;
}

// Time to change speed by dv at rate; a rate of 0 changes it at once.
float TimeAtRate(float dv, float rate) { return rate == 0.0f ? 0.0f : dv / rate; }

}  // namespace

// fmod leaves less than one full turn either way, so a single correction is enough: 270 becomes
// -90. Both 180 and -180 stay as they are.
float WrapAngle180(float angle) {
    float a = std::fmod(angle, 360.0f);
    if (a > 180.0f) {
        a -= 360.0f;
    } else if (a < -180.0f) {
        a += 360.0f;
    }
    return a;
}

// Returns the length from before the change; 0 tells the caller that there was no direction and
// the vector is zero.
float Vec3Normalize(RwV3d* v) {
    const float length = std::sqrt(Dot(*v, *v));
    if (length == 0.0f) {
        *v = RwV3d{0.0f, 0.0f, 0.0f};
        return 0.0f;
    }
    *v = Scale(*v, 1.0f / length);
    return length;
}

float DistanceSquared(const RwV3d* a, const RwV3d* b) {
    const RwV3d d = Sub(*a, *b);
    return Dot(d, d);
}

// Both vectors need unit length in the XZ plane, since their dot product is used directly as the
// cosine; y is ignored. From (0, 0, 1) to (1, 0, 0) the angle is 90, and the other way round -90.
float SignedAngleXZ(const RwV3d* a, const RwV3d* b) {
    // Rounding could push the product outside the domain of acos. With this limit, equal
    // directions give about 0.26 degrees, not 0.
    const float d = std::clamp(a->x * b->x + a->z * b->z, -0.99999f, 0.99999f);
    const float angle = std::acos(d) * kRadToDeg;
    return (a->z * b->x - b->z * a->x < 0.0f) ? -angle : angle;
}

void QuatNormalize(Quat* out, const Quat* in) {
    const float length = std::sqrt(in->x * in->x + in->y * in->y + in->z * in->z + in->w * in->w);
    // A zero quaternion cannot be scaled to unit length and is passed on unchanged.
    if (length == 0.0f) {
        *out = *in;
        return;
    }
    const float inv = 1.0f / length;
    *out = Quat{in->x * inv, in->y * inv, in->z * inv, in->w * inv};
}

// The vector's direction is the axis and its length the angle in radians: (0, 0, 1.5708) gives
// about (0, 0, 0.7071, 0.7071), a quarter turn about z.
void QuatFromAxisAngle(const RwV3d* v, Quat* out) {
    const float length = std::sqrt(Dot(*v, *v));
    if (length == 0.0f) {
        *out = Quat{0.0f, 0.0f, 0.0f, 1.0f};
        return;
    }
    const float s = std::sin(length * 0.5f) / length;
    const Quat q{v->x * s, v->y * s, v->z * s, std::cos(length * 0.5f)};
    QuatNormalize(out, &q);
}

// The product a * b, which turns by b first and then by a; note the parameter order. Building it
// in r lets out be a or b.
void QuatMultiply(Quat* out, const Quat* b, const Quat* a) {
    const Quat r{
        a->w * b->x + b->w * a->x + a->y * b->z - a->z * b->y,
        a->w * b->y + b->w * a->y + a->z * b->x - a->x * b->z,
        a->w * b->z + b->w * a->z + a->x * b->y - a->y * b->x,
        a->w * b->w - (a->x * b->x + a->y * b->y + a->z * b->z),
    };
    *out = r;
}

void QuatSlerp(Quat* out, const Quat* a, const Quat* b, float t) {
    Quat to = *b;
    float d = a->x * to.x + a->y * to.y + a->z * to.z + a->w * to.w;
    // A quaternion and its negative are the same rotation, so flipping one end makes the blend
    // take the shorter way round.
    if (d < 0.0f) {
        to = Quat{-to.x, -to.y, -to.z, -to.w};
        d = -d;
    }
    float wa = 1.0f - t;
    float wb = t;
    // For nearly equal ends sin(theta) nears 0 and the divisions lose precision, so the linear
    // weights set above stay in use.
    if (d < 0.999f) {
        const float theta = std::acos(std::clamp(d, -0.99999f, 0.99999f));
        const float s = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    *out = Quat{wa * a->x + wb * to.x, wa * a->y + wb * to.y, wa * a->z + wb * to.z,
                wa * a->w + wb * to.w};
}

void QuatFromMatrix(Quat* out, const RwMatrix* matrix) {
    // Columns of the rotation are the right, up and at rows.
    const float m00 = matrix->right.x, m10 = matrix->right.y, m20 = matrix->right.z;
    const float m01 = matrix->up.x, m11 = matrix->up.y, m21 = matrix->up.z;
    const float m02 = matrix->at.x, m12 = matrix->at.y, m22 = matrix->at.z;
    const float trace = m00 + m11 + m22;
    Quat q{};
    // Each branch solves first for a component that is well away from 0 in a rotation, then
    // divides by it to get the others. A positive trace picks w: the identity has trace 3, so s is
    // 0.25 and w is 1. Otherwise the largest diagonal entry picks x, y or z.
    if (trace > 0.0f) {
        const float s = 0.5f / std::sqrt(trace + 1.0f);
        q = Quat{(m21 - m12) * s, (m02 - m20) * s, (m10 - m01) * s, 0.25f / s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = 2.0f * std::sqrt(std::max(0.0f, 1.0f + m00 - m11 - m22));
        q = Quat{0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = 2.0f * std::sqrt(std::max(0.0f, 1.0f + m11 - m00 - m22));
        q = Quat{(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = 2.0f * std::sqrt(std::max(0.0f, 1.0f + m22 - m00 - m11));
        q = Quat{(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    QuatNormalize(out, &q);
}

// Needs a unit quaternion, or the rows will not be orthonormal as the flags then claim. The
// position is left alone.
void MatrixFromQuat(RwMatrix* out, const Quat* q) {
    const float x = q->x, y = q->y, z = q->z, w = q->w;
    out->right = {1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y)};
    out->up = {2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x)};
    out->at = {2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y)};
    // The old type and identity bits described the earlier contents and must not outlive them.
    out->flags = (out->flags & ~(rwMATRIXTYPEMASK | rwMATRIXINTERNALIDENTITY)) |
                 rwMATRIXTYPEORTHONORMAL;
}

// Rodrigues' rotation formula, which needs a unit axis: (1, 0, 0) turned by pi/2 about (0, 0, 1)
// becomes (0, 1, 0).
void RotateVectorAboutAxis(RwV3d* v, const RwV3d* axis, float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const RwV3d& k = *axis;
    const RwV3d r = Add(Add(Scale(*v, c), Scale(Cross(k, *v), s)), Scale(k, Dot(k, *v) * (1.0f - c)));
    *v = r;
}

// Turns the three rows only, so the matrix spins in place: its position and flags stay.
void RotateMatrixAboutAxis(RwMatrix* matrix, const RwV3d* axis, float radians) {
    RotateVectorAboutAxis(&matrix->up, axis, radians);
    RotateVectorAboutAxis(&matrix->at, axis, radians);
    RotateVectorAboutAxis(&matrix->right, axis, radians);
}

void RotateSegmentAboutZ(RwLine* segment, float degrees) {
    static const RwV3d kZ{0.0f, 0.0f, 1.0f};
    RwMatrix rotation{};
    RwMatrixRotate(&rotation, &kZ, degrees, rwCOMBINEREPLACE);
    // Rotating the offset from start, not the end point itself, keeps start fixed and the length
    // unchanged.
    const RwV3d d = Sub(segment->end, segment->start);
    const RwV3d r{d.x * rotation.right.x + d.y * rotation.up.x + d.z * rotation.at.x,
                  d.x * rotation.right.y + d.y * rotation.up.y + d.z * rotation.at.y,
                  d.x * rotation.right.z + d.y * rotation.up.z + d.z * rotation.at.z};
    segment->end = Add(segment->start, r);
}

// The end's z is kept. If both points share x and y there is no direction to follow, and the end
// stays at the start's x and y whatever the length.
void SetSegmentLength2D(RwLine* segment, float length) {
    RwV3d d{segment->end.x - segment->start.x, segment->end.y - segment->start.y, 0.0f};
    Vec3Normalize(&d);
    segment->end.x = segment->start.x + d.x * length;
    segment->end.y = segment->start.y + d.y * length;
}

// A null position means the origin. The flags are not written.
void MatrixIdentity(RwMatrix* matrix, const RwV3d* position) {
    matrix->right = {1.0f, 0.0f, 0.0f};
    matrix->up = {0.0f, 1.0f, 0.0f};
    matrix->at = {0.0f, 0.0f, 1.0f};
    matrix->pos = position ? *position : RwV3d{0.0f, 0.0f, 0.0f};
}

// Rotates about x, then y, then z, with the translation in the last row. A turn of pi/2 about z
// alone makes the first row (0, 1, 0, 0).
void MatrixFromEuler(Matrix44* out, const RwV3d* radians, const RwV3d* position) {
    const float sx = std::sin(radians->x), cx = std::cos(radians->x);
    const float sy = std::sin(radians->y), cy = std::cos(radians->y);
    const float sz = std::sin(radians->z), cz = std::cos(radians->z);
    const RwV3d p = position ? *position : RwV3d{0.0f, 0.0f, 0.0f};
    const float rows[4][4] = {
        {cz * cy, sz * cy, -sy, 0.0f},
        {cz * sy * sx - sz * cx, sz * sy * sx + cz * cx, cy * sx, 0.0f},
        {cz * sy * cx + sz * sx, sz * sy * cx - cz * sx, cy * cx, 0.0f},
        {p.x, p.y, p.z, 1.0f},
    };
    std::copy(&rows[0][0], &rows[0][0] + 16, &out->m[0][0]);
}

void MatrixLookAt(RwMatrix* matrix, const RwV3d* position, const RwV3d* direction) {
    const RwV3d at = Normalised(*direction);
    const RwV3d worldY{0.0f, 1.0f, 0.0f};
    const RwV3d worldZ{0.0f, 0.0f, 1.0f};
    // Crossing at with a parallel axis would give a zero right row, so directions close to
    // straight up or down use z instead.
    const RwV3d reference = std::fabs(Dot(at, worldY)) > 0.999f ? worldZ : worldY;
    const RwV3d right = Normalised(Cross(reference, at));
    matrix->right = right;
    matrix->up = Normalised(Cross(at, right));
    matrix->at = at;
    matrix->pos = *position;
    matrix->flags |= rwMATRIXTYPEORTHONORMAL | rwMATRIXINTERNALIDENTITY;
    RwMatrixOptimize(matrix, nullptr);
}

// The direction becomes the up row as given, so it must have unit length; the parallel test on its
// z relies on that too.
void MatrixFromUpVector(RwMatrix* matrix, const RwV3d* position, const RwV3d* direction) {
    const RwV3d up = *direction;
    const RwV3d reference =
        std::fabs(direction->z) > 0.999f ? RwV3d{0.0f, 1.0f, 0.0f} : RwV3d{0.0f, 0.0f, 1.0f};
    const RwV3d right = Normalised(Cross(up, reference));
    matrix->right = right;
    matrix->up = up;
    matrix->at = Normalised(Cross(up, right));
    matrix->pos = *position;
}

void MatrixFromAtVector(RwMatrix* matrix, const RwV3d* position, const RwV3d* direction) {
    const float length2 = Dot(*direction, *direction);
    // The negated comparison also sends NaN to the identity.
    if (!(length2 > 0.0f)) {
        MatrixIdentity(matrix, position);
        return;
    }
    const RwV3d at = Normalised(*direction);
    const RwV3d reference = std::fabs(at.z) > 0.999f ? RwV3d{0.0f, 1.0f, 0.0f} : RwV3d{0.0f, 0.0f, 1.0f};
    const RwV3d right = Normalised(Cross(reference, at));
    matrix->right = right;
    matrix->up = Normalised(Cross(at, right));
    matrix->at = at;
    matrix->pos = *position;
}

void MatrixLookAlong(RwMatrix* matrix, const RwV3d* direction) {
    const RwV3d pos = matrix->pos;
    // Directions shorter than 0.1, whose squared length is below 0.01, reset the rotation; the
    // matrix keeps its position either way.
    if (!(Dot(*direction, *direction) >= 0.01f)) {
        MatrixIdentity(matrix, &pos);
        return;
    }
    const RwV3d at = Normalised(*direction);
    // The reference changes already at about 26 degrees from the vertical, much earlier than in
    // the other builders.
    const RwV3d reference = std::fabs(at.y) >= 0.9f ? RwV3d{1.0f, 0.0f, 0.0f} : RwV3d{0.0f, 1.0f, 0.0f};
    const RwV3d right = Normalised(Cross(reference, at));
    matrix->right = right;
    matrix->up = Normalised(Cross(at, right));
    matrix->at = at;
    matrix->pos = pos;
}

// Transposing inverts the rotation only while the rows are orthonormal. The position is negated
// but not turned by the new rows, and the flags are not written. The copy lets out and in be the
// same matrix.
void MatrixTransposeNegatePos(RwMatrix* out, const RwMatrix* in) {
    const RwMatrix src = *in;
    out->right = {src.right.x, src.up.x, src.at.x};
    out->up = {src.right.y, src.up.y, src.at.y};
    out->at = {src.right.z, src.up.z, src.at.z};
    out->pos = {-src.pos.x, -src.pos.y, -src.pos.z};
}

// Leaves out the position, so it suits directions and offsets. The input is copied first, so out
// may be in.
RwV3d* TransformVector(RwV3d* out, const RwV3d* in, const RwMatrix* matrix) {
    ++g_transformVectorCount;
    const RwV3d v = *in;
    *out = Add(Add(Scale(matrix->right, v.x), Scale(matrix->up, v.y)), Scale(matrix->at, v.z));
    return out;
}

void TransformVectors(RwV3d* out, const RwV3d* in, std::size_t count, const RwMatrix* matrix) {
    for (std::size_t i = 0; i < count; ++i) TransformVector(&out[i], &in[i], matrix);
}

// Adds the position to what TransformVector computes, and does not raise its count.
RwV3d* TransformPoint(RwV3d* out, const RwV3d* in, const RwMatrix* matrix) {
    const RwV3d v = *in;
    *out = Add(Add(Add(Scale(matrix->right, v.x), Scale(matrix->up, v.y)), Scale(matrix->at, v.z)),
               matrix->pos);
    return out;
}

void TransformPoints(RwV3d* out, const RwV3d* in, std::size_t count, const RwMatrix* matrix) {
    for (std::size_t i = 0; i < count; ++i) TransformPoint(&out[i], &in[i], matrix);
}

std::uint32_t TransformVectorCount() { return g_transformVectorCount; }

void ResetTransformVectorCount() { g_transformVectorCount = 0; }

// Gives the weights of a, b and c at p, each from the area of the triangle that p forms with the
// opposite side. A triangle without area gives false and zero weights.
bool TriangleBarycentric(const RwV3d* a, const RwV3d* b, const RwV3d* c, const RwV3d* p,
                         float out[3]) {
    out[0] = out[1] = out[2] = 0.0f;
    const RwV3d normal = Cross(Sub(*b, *a), Sub(*c, *a));
    if (normal.x == 0.0f && normal.y == 0.0f && normal.z == 0.0f) return false;

    const RwV3d pa = Sub(*a, *p);
    const RwV3d pb = Sub(*b, *p);
    const RwV3d pc = Sub(*c, *p);
    // Sub-triangle areas are measured along the normal of the plane through
    // p, a and b; with p on the line ab that plane is undefined and the
    // triangle's own normal gives the same weights.
    RwV3d n = Cross(pa, pb);
    float denom = Dot(normal, n);
    if (std::fabs(denom) <= 1e-6f * std::sqrt(Dot(normal, normal) * Dot(n, n))) {
        n = normal;
        denom = Dot(normal, normal);
    }
    float w[3] = {Dot(Cross(pb, pc), n) / denom, Dot(Cross(pc, pa), n) / denom,
                  Dot(Cross(pa, pb), n) / denom};
    float sum = 0.0f;
    for (float& weight : w) {
        // Outside the triangle a weight turns negative; cutting it to 0 and dividing by the new
        // sum moves the result onto the border. For a (0, 0, 0), b (1, 0, 0), c (0, 1, 0) and p
        // (2, 0, 0), the weights -1, 2, 0 become 0, 1, 0.
        if (weight < 0.0f) weight = 0.0f;
        sum += weight;
    }
    if (sum == 0.0f) return false;
    float total = 0.0f;
    for (int i = 0; i < 3; ++i) {
        out[i] = w[i] / sum;
        total += out[i];
    }
    return std::fabs(total - 1.0f) <= 0.001f;
}

// Projects the offset onto the right-at and up-at planes and compares each projection's cosine
// with at against its own limit. The matrix rows must be unit vectors.
bool PointInViewCone(const RwV3d* point, const RwMatrix* matrix, float cosH, float cosV) {
    const RwV3d d = Sub(*point, matrix->pos);
    const float alongAt = Dot(d, matrix->at);
    RwV3d h = Add(Scale(matrix->right, Dot(d, matrix->right)), Scale(matrix->at, alongAt));
    RwV3d v = Add(Scale(matrix->up, Dot(d, matrix->up)), Scale(matrix->at, alongAt));
    Vec3Normalize(&h);
    Vec3Normalize(&v);
    const float cosineH = Dot(h, matrix->at);
    // The absolute value lets points behind pass the vertical test; the horizontal one turns them
    // away whenever cosH is above 0.
    const float cosineV = std::fabs(Dot(v, matrix->at));
    return cosineH >= cosH && cosineV >= cosV;
}

// Plans the whole move from the current speed, then plays timeStep of it, updating *speed and
// returning the distance covered. From rest over 10 with maximum 2 and both rates 1, it speeds up
// over 2, cruises over 6 and brakes over 2. A step of 1 then returns 0.5, with a speed of 1 and
// *timeToGo at 5.
float TrapezoidMove(float* speed, float* timeToGo, float distance, float /*unused*/,
                    float maximum, float acceleration, float deceleration, float timeStep) {
    // Without rates there is nothing to plan: the speed holds and *timeToGo is not written.
    if (acceleration == 0.0f && deceleration == 0.0f) return *speed * timeStep;

    // A negative distance is solved as its mirror image, so the code below can take the target as
    // lying ahead.
    const bool mirrored = distance < 0.0f;
    float v = mirrored ? -*speed : *speed;
    const float target = mirrored ? -distance : distance;

    // Phase 0: stop moving away, or slow down to the maximum.
    TrapezoidPhase phase0{0.0f, 0.0f, v};
    float s = v;
    if (v < 0.0f) {
        phase0.time = TimeAtRate(-v, deceleration);
        phase0.distance = phase0.time * v * 0.5f;
        phase0.target = 0.0f;
        s = 0.0f;
    } else if (v > maximum) {
        phase0.time = TimeAtRate(v - maximum, deceleration);
        phase0.distance = phase0.time * (maximum + v) * 0.5f;
        phase0.target = maximum;
        s = maximum;
    }

    TrapezoidPhase accel{std::max(0.0f, TimeAtRate(maximum - s, acceleration)), 0.0f, maximum};
    accel.distance = accel.time * (maximum + s) * 0.5f;
    TrapezoidPhase decel{TimeAtRate(maximum, deceleration), 0.0f, 0.0f};
    decel.distance = decel.time * maximum * 0.5f;
    TrapezoidPhase cruise{0.0f, 0.0f, maximum};
    const float remaining = target - phase0.distance;

    // Too short to reach the maximum, so the move needs a lower peak, from which braking ends at
    // the target.
    if (remaining < accel.distance + decel.distance) {
        const float stopFromS = TimeAtRate(s, deceleration) * s * 0.5f;
        float peak = s;
        // When braking from s already needs all that remains, the peak stays at s and braking
        // starts at once.
        if (remaining > stopFromS) {
            // A zero rate is an instant change: the limit of the general form.
            if (acceleration == 0.0f) {
                peak = std::sqrt(2.0f * remaining * deceleration);
            } else if (deceleration == 0.0f) {
                peak = std::sqrt(2.0f * remaining * acceleration + s * s);
            } else {
                // Solves (peak^2 - s^2) / (2 * acceleration) + peak^2 / (2 * deceleration) =
                // remaining. With s 0, both rates 1 and 1 remaining, the peak is 1: half the way
                // up, half down.
                peak = std::sqrt((4.0f * remaining * acceleration * deceleration +
                                  2.0f * s * s * deceleration) /
                                 (2.0f * deceleration + 2.0f * acceleration));
            }
        }
        accel = TrapezoidPhase{TimeAtRate(peak - s, acceleration), 0.0f, peak};
        cruise.target = peak;
        decel = TrapezoidPhase{TimeAtRate(peak, deceleration), 0.0f, 0.0f};
    } else {
        // A maximum of 0 allows no cruise at all (rather than covering the
        // rest of the distance in no time).
        if (maximum != 0.0f) {
            cruise.distance = remaining - accel.distance - decel.distance;
            cruise.time = cruise.distance / maximum;
        }
    }

    // The time until braking begins; the braking time is not included.
    if (timeToGo) *timeToGo = phase0.time + accel.time + cruise.time;

    float timeLeft = timeStep;
    // The phases must run in this order, as each starts from the speed and time the one before
    // left. Time still left after braking covers nothing.
    float covered = TrapezoidMoveStep(&v, &timeLeft, phase0);
    covered += TrapezoidMoveStep(&v, &timeLeft, accel);
    covered += TrapezoidMoveStep(&v, &timeLeft, cruise);
    covered += TrapezoidMoveStep(&v, &timeLeft, decel);

    *speed = mirrored ? -v : v;
    return mirrored ? -covered : covered;
}
