/*
 * Tests vector, quaternion and matrix routines, and a motion profile that speeds up, cruises and
 * slows down. The expected values come from cases that can be worked out by hand, such as quarter
 * turns and 3-4-5 triangles. A matrix holds its axes as the rows right, up and at, so transforming
 * a vector sums those rows weighted by x, y and z, and points add pos as well. Some routines take
 * radians and others degrees, so check the unit before copying a call.
 */
#include "core/math_routines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float Dot(const RwV3d& a, const RwV3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Checks unit length and right angles only; a mirrored set of axes would pass too.
void ExpectOrthonormal(const RwMatrix& m) {
    EXPECT_NEAR(Dot(m.right, m.right), 1.0f, 1e-5f);
    EXPECT_NEAR(Dot(m.up, m.up), 1.0f, 1e-5f);
    EXPECT_NEAR(Dot(m.at, m.at), 1.0f, 1e-5f);
    EXPECT_NEAR(Dot(m.right, m.up), 0.0f, 1e-5f);
    EXPECT_NEAR(Dot(m.up, m.at), 0.0f, 1e-5f);
    EXPECT_NEAR(Dot(m.at, m.right), 0.0f, 1e-5f);
}

// A tolerance of 0 demands exact equality, used where values must be copied or negated without
// rounding.
void ExpectVec(const RwV3d& v, float x, float y, float z, float tolerance = 1e-5f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

TEST(MathRoutines, WrapAngle180) {
    // Whole turns are added or removed until the angle is within -180 to 180, both ends included:
    // 725 - 720 is 5, while 180 and -180 stay as they are.
    const struct {
        float in, out;
    } cases[] = {{540, 180}, {-190, 170}, {725, 5}, {180, 180}, {-180, -180}, {181, -179}, {-540, -180},
                 {0, 0},     {359, -1}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(WrapAngle180(c.in), c.out) << c.in;
}

TEST(MathRoutines, NormaliseKeepsZeroAndReturnsLength) {
    RwV3d v{3, 0, 4};
    EXPECT_FLOAT_EQ(Vec3Normalize(&v), 5.0f);
    ExpectVec(v, 0.6f, 0, 0.8f);
    RwV3d zero{0, 0, 0};
    EXPECT_EQ(Vec3Normalize(&zero), 0.0f);
    ExpectVec(zero, 0, 0, 0, 0);
}

TEST(MathRoutines, SignedAngleXZ) {
    const RwV3d x{1, 0, 0}, z{0, 0, 1};
    // The result is in degrees, positive in the sense of a right-handed turn about Y, which
    // carries Z onto X.
    EXPECT_NEAR(SignedAngleXZ(&x, &z), -90.0f, 1e-3f);
    EXPECT_NEAR(SignedAngleXZ(&z, &x), 90.0f, 1e-3f);
    // Parallel vectors are clamped just short of 1, never NaN.
    EXPECT_NEAR(SignedAngleXZ(&x, &x), 0.0f, 0.3f);
}

TEST(MathRoutines, QuatFromAxisAngle) {
    Quat q{};
    // The vector's direction is the axis and its length the angle in radians. A zero vector has no
    // axis and has to give the identity.
    const RwV3d none{0, 0, 0};
    QuatFromAxisAngle(&none, &q);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(q.z, 0.0f);
    EXPECT_EQ(q.w, 1.0f);

    // The quaternion stores half the angle: for pi, the sine of pi/2 puts 1 in y and the cosine
    // leaves 0 in w.
    const RwV3d halfTurnY{0, kPi, 0};
    QuatFromAxisAngle(&halfTurnY, &q);
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);
    EXPECT_NEAR(q.y, 1.0f, 1e-6f);
    EXPECT_NEAR(q.z, 0.0f, 1e-6f);
    EXPECT_NEAR(q.w, 0.0f, 1e-6f);

    // A quarter turn about Z takes the right row onto Y.
    const RwV3d quarterZ{0, 0, kPi / 2};
    QuatFromAxisAngle(&quarterZ, &q);
    RwMatrix m{};
    MatrixFromQuat(&m, &q);
    ExpectVec(m.right, 0, 1, 0);
    ExpectVec(m.up, -1, 0, 0);
}

TEST(MathRoutines, QuatMultiplyTakesTheThirdArgumentAsLeftFactor) {
    Quat qx{}, qy{};
    const RwV3d ax{kPi / 2, 0, 0}, ay{0, kPi / 2, 0};
    QuatFromAxisAngle(&ax, &qx);
    QuatFromAxisAngle(&ay, &qy);
    Quat product{};
    QuatMultiply(&product, &qx, &qy);  // qy·qx: X first, then Y
    RwMatrix m{};
    MatrixFromQuat(&m, &product);
    // Z goes to -Y under X, which stays -Y under Y.
    ExpectVec(m.at, 0, -1, 0);
}

TEST(MathRoutines, QuatMatrixRoundTrip) {
    const RwV3d v{0.3f, -1.1f, 0.7f};
    Quat q{};
    QuatFromAxisAngle(&v, &q);
    RwMatrix m{};
    MatrixFromQuat(&m, &q);
    ExpectOrthonormal(m);
    Quat back{};
    QuatFromMatrix(&back, &m);
    // q and -q describe the same rotation, so the signs are matched before the components are
    // compared.
    const float sign = back.w * q.w < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(back.x * sign, q.x, 1e-5f);
    EXPECT_NEAR(back.y * sign, q.y, 1e-5f);
    EXPECT_NEAR(back.z * sign, q.z, 1e-5f);
    EXPECT_NEAR(back.w * sign, q.w, 1e-5f);
}

TEST(MathRoutines, QuatSlerp) {
    const Quat a{0, 0, 0, 1};
    Quat b{};
    const RwV3d quarterZ{0, 0, kPi / 2};
    QuatFromAxisAngle(&quarterZ, &b);

    Quat mid{};
    QuatSlerp(&mid, &a, &b, 0.5f);
    Quat expected{};
    // Half way through a quarter turn is an eighth turn about the same axis.
    const RwV3d eighthZ{0, 0, kPi / 4};
    QuatFromAxisAngle(&eighthZ, &expected);
    EXPECT_NEAR(mid.z, expected.z, 1e-5f);
    EXPECT_NEAR(mid.w, expected.w, 1e-5f);

    // A negative dot product goes the short way, toward -b.
    const Quat negB{-b.x, -b.y, -b.z, -b.w};
    Quat viaNeg{};
    QuatSlerp(&viaNeg, &a, &negB, 0.5f);
    EXPECT_NEAR(viaNeg.z, expected.z, 1e-5f);
    EXPECT_NEAR(viaNeg.w, expected.w, 1e-5f);

    // Nearly equal quaternions blend linearly.
    const Quat c{0.0316f, 0, 0, 0.9995f};
    Quat lin{};
    QuatSlerp(&lin, &a, &c, 0.25f);
    // The blend is not normalised afterwards: w is exactly 0.75 + 0.25 * 0.9995, or 0.999875.
    EXPECT_FLOAT_EQ(lin.x, 0.25f * c.x);
    EXPECT_FLOAT_EQ(lin.w, 0.75f + 0.25f * c.w);
}

TEST(MathRoutines, RotationsAboutAxes) {
    RwV3d v{1, 0, 0};
    const RwV3d z{0, 0, 1};
    RotateVectorAboutAxis(&v, &z, kPi / 2);
    ExpectVec(v, 0, 1, 0);

    RwMatrix m{};
    MatrixIdentity(&m, nullptr);
    m.pos = {5, 6, 7};
    // A half turn about Z reverses right and up, while the position must stay exactly as it was.
    RotateMatrixAboutAxis(&m, &z, kPi);
    ExpectVec(m.right, -1, 0, 0);
    ExpectVec(m.up, 0, -1, 0);
    ExpectVec(m.pos, 5, 6, 7, 0);

    RwLine segment{{1, 1, 3}, {3, 1, 3}};
    // This angle is in degrees and the pivot is the segment's start: the offset (2, 0) becomes (0,
    // 2), moving the end from (3, 1) to (1, 3).
    RotateSegmentAboutZ(&segment, 90.0f);
    ExpectVec(segment.start, 1, 1, 3);
    ExpectVec(segment.end, 1, 3, 3);
}

TEST(MathRoutines, SetSegmentLength2DKeepsHeight) {
    RwLine segment{{1, 1, 0}, {4, 5, 9}};
    // In the plane the segment runs (3, 4), length 5. Scaling to 10 gives (6, 8) and the end (7,
    // 9); the end's height of 9 is neither measured nor changed.
    SetSegmentLength2D(&segment, 10.0f);
    ExpectVec(segment.end, 7, 9, 9);
}

TEST(MathRoutines, MatrixFromEuler) {
    Matrix44 m{};
    const RwV3d angles{0, 0, kPi / 2};
    const RwV3d pos{1, 2, 3};
    MatrixFromEuler(&m, &angles, &pos);
    // Rows 0 to 2 hold the rotated axes, so X has become Y in row 0. Row 3 holds the position, and
    // the last column reads 0, 0, 0, 1.
    EXPECT_NEAR(m.m[0][0], 0, 1e-6f);
    EXPECT_NEAR(m.m[0][1], 1, 1e-6f);
    EXPECT_NEAR(m.m[1][0], -1, 1e-6f);
    EXPECT_NEAR(m.m[2][2], 1, 1e-6f);
    EXPECT_EQ(m.m[0][3], 0.0f);
    EXPECT_EQ(m.m[3][0], 1.0f);
    EXPECT_EQ(m.m[3][3], 1.0f);
}

TEST(MathRoutines, MatrixLookAt) {
    RwMatrix m{};
    const RwV3d pos{1, 2, 3};
    const RwV3d forward{0, 0, 5};
    MatrixLookAt(&m, &pos, &forward);
    ExpectOrthonormal(m);
    ExpectVec(m.right, 1, 0, 0);
    ExpectVec(m.at, 0, 0, 1);
    // The type bits tell RenderWare that the axes are orthonormal, so they have to agree with the
    // rows just built.
    EXPECT_EQ(m.flags & rwMATRIXTYPEMASK, rwMATRIXTYPEORTHONORMAL);

    // Straight up: world Z takes over as the reference.
    const RwV3d up{0, 1, 0};
    MatrixLookAt(&m, &pos, &up);
    ExpectOrthonormal(m);
    ExpectVec(m.at, 0, 1, 0);
    ExpectVec(m.pos, 1, 2, 3, 0);
}

TEST(MathRoutines, MatrixFromAtVectorAndLookAlong) {
    RwMatrix m{};
    const RwV3d pos{4, 5, 6};
    const RwV3d along{3, 0, 4};
    MatrixFromAtVector(&m, &pos, &along);
    ExpectOrthonormal(m);
    ExpectVec(m.at, 0.6f, 0, 0.8f);
    ExpectVec(m.pos, 4, 5, 6);
    // Along Z the reference turns to Y; no direction gives the identity.
    const RwV3d z{0, 0, -2};
    MatrixFromAtVector(&m, &pos, &z);
    ExpectOrthonormal(m);
    ExpectVec(m.at, 0, 0, -1);
    const RwV3d none{0, 0, 0};
    MatrixFromAtVector(&m, &pos, &none);
    ExpectVec(m.at, 0, 0, 1);

    // Looking along keeps the position; below a squared length of 0.01 the
    // identity; near vertical the reference is X.
    m.pos = RwV3d{7, 8, 9};
    MatrixLookAlong(&m, &along);
    ExpectOrthonormal(m);
    ExpectVec(m.at, 0.6f, 0, 0.8f);
    ExpectVec(m.pos, 7, 8, 9);
    // The squared length is 0.0025 + 0.0025 = 0.005, under the limit of 0.01.
    const RwV3d tiny{0.05f, 0, 0.05f};
    MatrixLookAlong(&m, &tiny);
    ExpectVec(m.at, 0, 0, 1);
    ExpectVec(m.right, 1, 0, 0);
    const RwV3d steep{0.1f, 1, 0};
    MatrixLookAlong(&m, &steep);
    ExpectOrthonormal(m);
    // The direction (0.1, 1, 0) has a squared length of 1.01, so its normalised y is 1 /
    // sqrt(1.01).
    EXPECT_NEAR(m.at.y, 1.0f / std::sqrt(1.01f), 1e-5f);
}

TEST(MathRoutines, MatrixFromUpVector) {
    RwMatrix m{};
    const RwV3d pos{0, 0, 0};
    const RwV3d up{0, 1, 0};
    MatrixFromUpVector(&m, &pos, &up);
    ExpectOrthonormal(m);
    ExpectVec(m.up, 0, 1, 0);
    // Y and Z are both tried because a fixed reference axis parallel to the given up vector would
    // make the cross product vanish.
    const RwV3d zUp{0, 0, 1};
    MatrixFromUpVector(&m, &pos, &zUp);
    ExpectOrthonormal(m);
}

TEST(MathRoutines, TransposeNegatePosAndTransforms) {
    RwMatrix m{};
    const RwV3d axis{0, 0, 1};
    // Degrees again: right becomes (0, 1, 0) and up (-1, 0, 0).
    RwMatrixRotate(&m, &axis, 90.0f, rwCOMBINEREPLACE);
    m.pos = {10, 0, 0};
    RwMatrix t{};
    MatrixTransposeNegatePos(&t, &m);
    ExpectVec(t.right, m.right.x, m.up.x, m.at.x);
    // The position is negated but not rotated, so the result is not the inverse of m, whose
    // position would be (0, 10, 0).
    ExpectVec(t.pos, -10, 0, 0, 0);

    // The counter is shared by all callers, so it is cleared before measuring. It counts vectors,
    // not calls: one call with two vectors adds 2.
    ResetTransformVectorCount();
    const RwV3d in[2] = {{1, 0, 0}, {0, 2, 0}};
    RwV3d out[2];
    TransformVectors(out, in, 2, &m);
    ExpectVec(out[0], 0, 1, 0);
    // (0, 2, 0) is twice the up row, (-2, 0, 0). Vectors ignore pos; the points below add its 10
    // in x.
    ExpectVec(out[1], -2, 0, 0);
    EXPECT_EQ(TransformVectorCount(), 2u);
    TransformPoints(out, in, 2, &m);
    ExpectVec(out[0], 10, 1, 0);
}

TEST(MathRoutines, TriangleBarycentric) {
    const RwV3d a{0, 0, 0}, b{3, 0, 0}, c{0, 3, 0};
    float w[3];

    const RwV3d centroid{1, 1, 0};
    EXPECT_TRUE(TriangleBarycentric(&a, &b, &c, &centroid, w));
    for (float weight : w) EXPECT_NEAR(weight, 1.0f / 3.0f, 1e-6f);

    // Beyond the edge bc: a's weight is clamped and the others rescaled.
    const RwV3d outside{2, 2, 0};
    // The raw weights are -1/3, 2/3 and 2/3. Setting the first to 0 leaves a sum of 4/3, and
    // dividing by it gives 0.5 each.
    EXPECT_TRUE(TriangleBarycentric(&a, &b, &c, &outside, w));
    EXPECT_EQ(w[0], 0.0f);
    EXPECT_NEAR(w[1], 0.5f, 1e-6f);
    EXPECT_NEAR(w[2], 0.5f, 1e-6f);

    // On the line through a and b: the triangle's normal measures instead.
    const RwV3d onAB{1, 0, 0};
    EXPECT_TRUE(TriangleBarycentric(&a, &b, &c, &onAB, w));
    EXPECT_NEAR(w[0], 2.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(w[1], 1.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(w[2], 0.0f, 1e-6f);
    // Past b the raw weights are -1/3 and 4/3; clamping and rescaling leave everything on b.
    const RwV3d pastB{4, 0, 0};
    EXPECT_TRUE(TriangleBarycentric(&a, &b, &c, &pastB, w));
    EXPECT_NEAR(w[1], 1.0f, 1e-6f);

    // With d on the line through a and b the triangle has no area, so there are no weights to give
    // and the call fails.
    const RwV3d d{6, 0, 0};
    EXPECT_FALSE(TriangleBarycentric(&a, &b, &d, &centroid, w));
    EXPECT_EQ(w[0] + w[1] + w[2], 0.0f);
}

TEST(MathRoutines, PointInViewCone) {
    RwMatrix m{};
    MatrixIdentity(&m, nullptr);
    // The limits are cosines, so a larger value means a narrower cone.
    const float cos30 = std::cos(kPi / 6);
    // wide and high lie 45 degrees to the side and above, outside the 30 allowed; slight is about
    // 6 degrees off in each direction.
    const RwV3d ahead{0, 0, 10}, behind{0, 0, -10}, wide{10, 0, 10}, high{0, 10, 10}, slight{1, 1, 10};
    EXPECT_TRUE(PointInViewCone(&ahead, &m, cos30, cos30));
    EXPECT_FALSE(PointInViewCone(&behind, &m, cos30, cos30));
    EXPECT_FALSE(PointInViewCone(&wide, &m, cos30, cos30));
    EXPECT_FALSE(PointInViewCone(&high, &m, cos30, cos30));
    EXPECT_TRUE(PointInViewCone(&slight, &m, cos30, cos30));
}

// One call's inputs, then what it must report: the distance covered within step, the speed at its
// end, and a time for the whole move.
struct TrapezoidCase {
    const char* what;
    float speed, distance, maximum, acceleration, deceleration, step;
    // timeToGo runs from the start of the step to the moment the final slowing begins, so the
    // length of the step does not alter it. For distance 10 with maximum and rates of 5, speeding
    // up takes 1 and covers 2.5, slowing needs another 2.5, and the 5 between take 1 at full
    // speed: 2 in all.
    float covered, endSpeed, timeToGo;
};

TEST(MathRoutines, TrapezoidMove) {
    // The peak speed of the short move: speeding up over half of the distance 1 at rate 5 gives a
    // square of 2 * 5 * 0.5 = 5, reached after r5 / 5.
    const float r5 = std::sqrt(5.0f);
    // In the case that moves away, stopping from -5 takes 1 and covers -2.5. The remaining 12.5
    // need 1 to speed up and 7.5 / 5 = 1.5 at full speed, hence 3.5.
    const TrapezoidCase cases[] = {
        {"full profile", 0, 10, 5, 5, 5, 10, 10, 0, 2},
        {"first unit accelerates", 0, 10, 5, 5, 5, 1, 2.5f, 5, 2},
        {"half way through acceleration", 0, 10, 5, 5, 5, 0.5f, 0.625f, 2.5f, 2},
        {"short distance never reaches the maximum", 0, 1, 5, 5, 5, 10, 1, 0, r5 / 5},
        {"mirrored distance", 0, -10, 5, 5, 5, 10, -10, 0, 2},
        {"moving away stops first", -5, 10, 5, 5, 5, 1, -2.5f, 0, 3.5f},
        {"over the maximum slows to it", 10, 100, 5, 5, 5, 1, 7.5f, 5, 1 + 0 + (100 - 7.5f - 2.5f) / 5},
        {"no rates keep the speed", 3, 10, 5, 0, 0, 2, 6, 3, -1},
        {"instant acceleration", 0, 10, 5, 0, 5, 1, 5, 5, 1.5f},
        {"instant deceleration", 0, 10, 5, 5, 0, 10, 10, 0, 2.5f},
        {"instant acceleration, short distance", 0, 1, 5, 0, 5, 10, 1, 0, 0},
        {"instant deceleration, short distance", 0, 1, 5, 5, 0, 10, 1, 0, std::sqrt(10.0f) / 5},
        {"a zero maximum goes nowhere", 0, 10, 0, 5, 5, 10, 0, 0, 0},
    };
    for (const TrapezoidCase& c : cases) {
        float speed = c.speed;
        // The case without rates expects this same -1 back.
        float toGo = -1;
        const float covered = TrapezoidMove(&speed, &toGo, c.distance, 0, c.maximum, c.acceleration,
                                            c.deceleration, c.step);
        EXPECT_NEAR(covered, c.covered, 1e-4f) << c.what;
        EXPECT_NEAR(speed, c.endSpeed, 1e-4f) << c.what;
        EXPECT_NEAR(toGo, c.timeToGo, 1e-4f) << c.what;
        EXPECT_FALSE(std::isnan(covered) || std::isnan(speed)) << c.what;
    }
}

TEST(MathRoutines, TrapezoidMoveFrameByFrameArrives) {
    float speed = 0;
    float position = 0;
    for (int frame = 0; frame < 400; ++frame) {
        // Speed carries over between frames and the distance is measured anew each time, so
        // rounding errors are corrected on the way. Speeding up takes 6, cruising about 3.3 and
        // slowing 12, some 214 frames of 0.1; the rest check that it stays put. The null shows
        // that the time is optional.
        position += TrapezoidMove(&speed, nullptr, 37.0f - position, 0, 3, 0.5f, 0.25f, 0.1f);
    }
    EXPECT_NEAR(position, 37.0f, 0.05f);
    EXPECT_NEAR(speed, 0.0f, 0.05f);
}

}  // namespace
