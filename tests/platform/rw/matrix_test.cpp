/*
 * Pins down the conventions of the matrix, quaternion and slerp code: memory layout, direction of
 * rotation, order of combining, inversion, and the type bits kept in flags. Most tests build a
 * matrix through the library calls, push a point through it or read its axes, and compare the
 * result with one worked out by hand. The quaternion test takes a rotation to a quaternion and
 * back, then blends halfway between two matrices.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/rw/rt_quat.h"
#include "platform/rw/rt_slerp.h"
#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_v3d.h"
#include "platform/rw/rw_v3d_ops.h"

using namespace rwmath;

namespace {

// Compares each component on its own, so the tolerance bounds the error per axis, not the distance
// between the points.
void ExpectNear(const RwV3d& a, const RwV3d& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

RwMatrix Identity() {
    RwMatrix m{};
    RwMatrixSetIdentity(&m);
    return m;
}

// Transforms p as a point, so the matrix's pos is added as well as its axes being applied.
RwV3d Apply(const RwMatrix& m, RwV3d p) {
    RwV3d out{};
    RwV3dTransformPoint(&out, &p, &m);
    return out;
}

}  // namespace

TEST(RwMatrix, LayoutIsSixtyFourBytesWithFlagsAfterRight) {
    // Each of the four vectors takes 12 bytes and is followed by a 4-byte slot, giving 4 * 16 =
    // 64; flags fills the slot after right.
    EXPECT_EQ(sizeof(RwMatrix), 64u);
    EXPECT_EQ(offsetof(RwMatrix, flags), 12u);
    EXPECT_EQ(offsetof(RwMatrix, up), 16u);
    EXPECT_EQ(offsetof(RwMatrix, at), 32u);
    EXPECT_EQ(offsetof(RwMatrix, pos), 48u);
}

TEST(RwMatrix, RotationIsCounterClockwiseAboutTheAxis) {
    RwMatrix m = Identity();
    const RwV3d y{0, 1, 0};
    RwMatrixRotate(&m, &y, 90.0f, rwCOMBINEREPLACE);
    // A quarter turn about +y takes +z to +x.
    ExpectNear(Apply(m, RwV3d{0, 0, 1}), RwV3d{1, 0, 0});
    // The mask is needed because flags also carries bits outside the type, such as the internal
    // identity bit.
    EXPECT_EQ(m.flags & rwMATRIXTYPEMASK, rwMATRIXTYPEORTHONORMAL);
}

TEST(RwMatrix, CombineModesOrderTheTransforms) {
    const RwV3d y{0, 1, 0};
    const RwV3d shift{10, 0, 0};
    struct Case {
        RwOpCombineType combine;
        RwV3d expected;  // where the origin ends after translate-then-rotate
    };
    // Start: translation by 10 along x. Then rotate 90 about y with each mode.
    const Case cases[] = {
        {rwCOMBINEREPLACE, RwV3d{0, 0, 0}},     // the rotation alone
        {rwCOMBINEPRECONCAT, RwV3d{10, 0, 0}},  // rotate first, then translate
        {rwCOMBINEPOSTCONCAT, RwV3d{0, 0, -10}},  // translate first, then rotate
    };
    for (const Case& c : cases) {
        RwMatrix m = Identity();
        RwMatrixTranslate(&m, &shift, rwCOMBINEREPLACE);
        RwMatrixRotate(&m, &y, 90.0f, c.combine);
        // Using the origin tells the orders apart: rotating first leaves it in place, while
        // translating first moves it to (10, 0, 0), which the quarter turn carries to -z.
        ExpectNear(Apply(m, RwV3d{0, 0, 0}), c.expected);
    }
}

TEST(RwMatrix, TranslatePreconcatMovesAlongTheMatrixAxes) {
    RwMatrix m = Identity();
    const RwV3d y{0, 1, 0};
    RwMatrixRotate(&m, &y, 90.0f, rwCOMBINEREPLACE);
    const RwV3d forward{0, 0, 5};
    RwMatrixTranslate(&m, &forward, rwCOMBINEPRECONCAT);
    // The matrix's own z axis points along world x after the turn, so 5 forward lands at x = 5;
    // the post-concatenated move below follows world z instead.
    ExpectNear(m.pos, RwV3d{5, 0, 0});
    RwMatrixTranslate(&m, &forward, rwCOMBINEPOSTCONCAT);
    ExpectNear(m.pos, RwV3d{5, 0, 5});
}

TEST(RwMatrix, InverseUndoesGeneralAndOrthonormalMatrices) {
    RwMatrix m = Identity();
    // Its length is the square root of 14, so the rotation call has to normalise it for the result
    // to be orthonormal.
    const RwV3d axis{1, 2, 3};
    const RwV3d shift{4, -5, 6};
    const RwV3d scale{2, 3, 0.5f};
    RwMatrixRotate(&m, &axis, 37.0f, rwCOMBINEREPLACE);
    RwMatrixTranslate(&m, &shift, rwCOMBINEPOSTCONCAT);
    // Copied before the scale goes in, so the loop inverts one matrix with unit axes and one with
    // stretched axes.
    RwMatrix orthonormal = m;
    RwMatrixScale(&m, &scale, rwCOMBINEPRECONCAT);
    for (const RwMatrix& source : {m, orthonormal}) {
        RwMatrix inverse{};
        RwMatrixInvert(&inverse, &source);
        const RwV3d p{7, 8, -9};
        ExpectNear(Apply(inverse, Apply(source, p)), p, 1e-4f);
    }
}

TEST(RwMatrix, SingularInverseIsTheIdentity) {
    RwMatrix m{};
    RwMatrix inverse{};
    // An all-zero matrix has determinant 0 and no inverse; the result must be a usable identity,
    // not infinities or NaNs.
    RwMatrixInvert(&inverse, &m);
    EXPECT_TRUE(RwMatrixIsIdentity(&inverse));
}

TEST(RwMatrix, OrthoNormalizeKeepsAtAndMakesAFrame) {
    RwMatrix m{};
    m.right = RwV3d{2, 0.1f, 0};
    m.up = RwV3d{0.3f, 3, 0};
    m.at = RwV3d{0, 0, 4};
    m.pos = RwV3d{1, 2, 3};
    // Source and destination are the same matrix, so the function must work in place. right and up
    // start out skewed, with a dot product of 0.9, while at is only too long.
    RwMatrixOrthoNormalize(&m, &m);
    ExpectNear(m.at, RwV3d{0, 0, 1});
    EXPECT_NEAR(Dot(m.up, m.at), 0.0f, 1e-6f);
    EXPECT_NEAR(Dot(m.right, m.up), 0.0f, 1e-6f);
    // Checks the handedness: right cross up must give at, not its opposite.
    ExpectNear(Cross(m.right, m.up), m.at);
    ExpectNear(m.pos, RwV3d{1, 2, 3});
    EXPECT_EQ(m.flags & rwMATRIXTYPEMASK, rwMATRIXTYPEORTHONORMAL);
}

TEST(RwMatrix, OptimizeClassifiesWithTheTolerances) {
    const RwMatrixTolerance tolerance{0.0015f, 0.001f, 0.01f};
    RwMatrix m = Identity();
    m.pos = RwV3d{0.001f, 0, 0};
    RwMatrixOptimize(&m, &tolerance);
    EXPECT_EQ(m.flags & rwMATRIXTYPEMASK, rwMATRIXTYPEORTHONORMAL);
    // pos is 0.001 off zero and the bit is still set, so it means identity within tolerance, not
    // exact identity.
    EXPECT_NE(m.flags & rwMATRIXINTERNALIDENTITY, 0u);

    m.right = RwV3d{1.1f, 0, 0};
    RwMatrixOptimize(&m, &tolerance);
    // right now has length 1.1 but is still perpendicular to the other axes, so the type drops one
    // step; the earlier identity bit must be cleared too.
    EXPECT_EQ(m.flags & rwMATRIXTYPEMASK, rwMATRIXTYPEORTHOGONAL);
    EXPECT_EQ(m.flags & rwMATRIXINTERNALIDENTITY, 0u);
}

TEST(RtQuat, MatrixRoundTripAndSlerpHalfway) {
    RwMatrix m = Identity();
    const RwV3d axis{0, 1, 0};
    RwMatrixRotate(&m, &axis, 90.0f, rwCOMBINEREPLACE);
    RtQuat q{};
    RtQuatConvertFromMatrix(&q, &m);
    // A quaternion holds the half angle: for 90 degrees both the real part and the y part are
    // 0.7071, the cosine and sine of 45 degrees.
    EXPECT_NEAR(q.real, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(q.imag.y, std::sqrt(0.5f), 1e-5f);
    RwMatrix back = Identity();
    RtQuatUnitConvertToMatrix(&q, &back);
    ExpectNear(back.at, m.at);
    ExpectNear(back.right, m.right);

    RwMatrix end = m;
    end.pos = RwV3d{10, 0, 0};
    // start and end are local variables, so the slerp must not be given ownership of them.
    RtSlerp* slerp = RtSlerpCreate(rtSLERPREFNONE);
    const RwMatrix start = Identity();
    RtSlerpInitialize(slerp, &start, &end);
    RwMatrix half = Identity();
    RtSlerpGetMatrix(slerp, &half, 0.5f);
    const float c = std::cos(3.14159265f / 4);
    // Halfway between no turn and 90 degrees is 45 degrees about y, which takes z to (sin 45, 0,
    // cos 45); the position is blended in a straight line from 0 to 10.
    ExpectNear(half.at, RwV3d{c, 0, c});
    ExpectNear(half.pos, RwV3d{5, 0, 0});
    RtSlerpDestroy(slerp);
}
