/*
 * Loads models with attach points and checks where the points end up in the world. Container
 * describes a model with its optional chunks; each test changes that description as needed, loads
 * it through the fixture's Model, moves the root frame and asks for a point by its tag. Points on
 * the root follow the clump's frame, and points on other nodes go through the hierarchy's
 * matrices. Further tests cover bad node numbers, short or absent chunks and clones that share
 * tables.
 */
#include "anim_fixture.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rw_frame.h"
#include "world/animation/anim_clump_hierarchy.h"
#include "world/animation/attach_points.h"
#include "world/banks/model_ext_plugin.h"

#include <gtest/gtest.h>

namespace {

using namespace animwriter;

constexpr std::uint32_t kFire = FourCC("FIRE");
constexpr std::uint32_t kMount = FourCC("ATMT");
constexpr std::uint32_t kTop = 0x544F5000;  // "TOP" and a zero byte

class AttachPointsTest : public AnimTest {
protected:
    // Three chained nodes at heights 0, 10 and 20; FIRE on the root, ATMT on
    // node 2 offset along x, TOP on node 1 without a matrix.
    ModelContainer Container() {
        ModelContainer m = ChainModel(3);
        m.attachPoints = std::vector<AttachPointDesc>{
            {kFire, 0, Translation(0, 5, 0)}, {kMount, 2, Translation(1, 0, 0)}, {kTop, 1, std::nullopt}};
        m.defaultTranslations = std::vector<float>{0, 0, 0, 0, 10, 0, 0, 10, 0};
        m.values = std::vector<std::uint32_t>{7, 8};
        return m;
    }
    // Returns the position whether or not the tag was found. A missing tag is expected to give the
    // origin, so the call has to fill the matrix on failure too.
    static RwV3d At(RpClump* clump, std::uint32_t tag, bool* found = nullptr) {
        RwMatrix m;
        const bool ok = AttachPointGetMatrix(clump, &m, tag, 0);
        if (found) *found = ok;
        return m.pos;
    }
    static void MoveRoot(RpClump* clump, const RwV3d& to) {
        RwFrameTranslate(RpClumpGetFrame(clump), &to, rwCOMBINEPOSTCONCAT);
    }
};

void ExpectAt(const RwV3d& got, const RwV3d& want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

TEST_F(AttachPointsTest, PointsFollowTheRootFrameOrTheirNode) {
    bool ok = false;
    RpClump* clump = Model(Container(), &ok);
    ASSERT_NE(clump, nullptr);
    EXPECT_TRUE(ok) << "all four chunks were there";
    EXPECT_EQ(ClumpGetExtraListCount(clump), 2u);
    ASSERT_EQ(ClumpGetDefaultTranslationCount(clump), 3);
    // Three floats per node, so index 4 is the y of node 1.
    EXPECT_EQ(ClumpGetDefaultTranslations(clump)[4], 10.0f);
    MoveRoot(clump, RwV3d{100, 0, 0});

    ExpectAt(At(clump, kFire), RwV3d{100, 5, 0});
    // Node 2 is 10 + 10 = 20 high; its offset of 1 and the root's 100 add up to 101 in x.
    ExpectAt(At(clump, kMount), RwV3d{101, 20, 0});
    ExpectAt(At(clump, kTop), RwV3d{100, 10, 0});  // no matrix chunk: the identity
    bool found = true;
    const RwV3d none = At(clump, FourCC("AFIR"), &found);
    EXPECT_FALSE(found);
    ExpectAt(none, RwV3d{0, 0, 0});

    // A hierarchy of local-space matrices is taken into the model's frame.
    RpHAnimHierarchy* h = Hierarchy(clump);
    // The matrices are not rebuilt after the flag changes and already contain the root's 100. Read
    // as local ones, they get the root frame applied once more: 100 + 101 = 201.
    h->flags |= rpHANIMHIERARCHYLOCALSPACEMATRICES;
    ExpectAt(At(clump, kMount), RwV3d{201, 20, 0});
    h->flags &= ~rpHANIMHIERARCHYLOCALSPACEMATRICES;

    // A skinned model places them at its hierarchy's matrices, which start in the bind pose.
    ModelContainer skinned = Container();
    skinned.clump.geometries[0].skin = rwwriter::SkinDesc{};
    skinned.clump.geometries[0].skin->numBones = 3;
    RpClump* body = Model(skinned);
    ASSERT_NE(body, nullptr);
    MoveRoot(body, RwV3d{0, 0, 50});
    AnimBindClumpHierarchy(body, nullptr);
    // No animation has been applied, so the default heights do not show: only the offset of 1 and
    // the root's 50 remain, and y is 0, not 20.
    ExpectAt(At(body, kMount), RwV3d{1, 0, 50});
}

TEST_F(AttachPointsTest, NodesOutsideTheHierarchyAndCountsBeyondTheDataAreRefused) {
    ModelContainer m = Container();
    // The nodes are 0 to 2, so 3 is the first number out of range and 0xFFFFFFFF the largest
    // possible.
    m.attachPoints->push_back({FourCC("CR01"), 3, Translation(0, 0, 0)});
    m.attachPoints->push_back({FourCC("CR02"), 0xFFFFFFFF, Translation(0, 0, 0)});
    // Five entries are written, so reading has to stop 35 short of the count.
    m.attachPointCount = 40;  // more than the chunk holds
    RpClump* clump = Model(m);
    ASSERT_NE(clump, nullptr);
    bool found = true;
    At(clump, FourCC("CR01"), &found);
    EXPECT_FALSE(found) << "node 3 of a three-node hierarchy";
    At(clump, FourCC("CR02"), &found);
    EXPECT_FALSE(found);
    At(clump, kMount, &found);
    EXPECT_TRUE(found) << "the entries that were there are kept";

    RwMatrix out;
    EXPECT_FALSE(AttachPointGetMatrixEx(clump, nullptr, &out, kMount, 0)) << "a node needs a hierarchy";
    EXPECT_TRUE(AttachPointGetMatrixEx(clump, nullptr, &out, kFire, 0)) << "the root needs none";
}

TEST_F(AttachPointsTest, MissingOrShortChunksLoadWhatIsThere) {
    ModelContainer noExtras = Container();
    noExtras.defaultTranslations.reset();
    noExtras.values.reset();
    bool ok = true;
    RpClump* clump = Model(noExtras, &ok);
    ASSERT_NE(clump, nullptr);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ClumpGetDefaultTranslations(clump), nullptr);
    bool found = false;
    At(clump, kFire, &found);
    EXPECT_TRUE(found);

    // Too few translations for the nodes: none kept, and the list after them still read.
    ModelContainer shortList = Container();
    // Three floats cover one node of three. The loader must still step over the whole chunk, or
    // the list behind it would be read from the wrong place.
    shortList.defaultTranslations = std::vector<float>{1, 2, 3};
    clump = Model(shortList, &ok);
    ASSERT_NE(clump, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ClumpGetDefaultTranslations(clump), nullptr);
    EXPECT_EQ(ClumpGetExtraListCount(clump), 2u);

    // Without a hierarchy the translations are passed over whole.
    ModelContainer rigid = Container();
    // With no hierarchy there is no node count to check the translations against.
    rigid.clump.frames[0].hierarchy.clear();
    clump = Model(rigid, &ok);
    ASSERT_NE(clump, nullptr);
    EXPECT_EQ(ClumpGetExtraListCount(clump), 2u);
}

TEST_F(AttachPointsTest, ClonesShareTheTablesAndLeaveThemAlone) {
    RpClump* clump = Model(Container());
    ASSERT_NE(clump, nullptr);
    RpClump* clone = RpClumpClone(clump);
    ASSERT_NE(clone, nullptr);
    // The clone points at the original's tables without owning them, so destroying it must not
    // free them, and it must not be used once the original is gone.
    EXPECT_EQ(ClumpModelExtData(clone)->owns, 0u);
    EXPECT_EQ(ClumpModelExtData(clone)->attachPoints, ClumpModelExtData(clump)->attachPoints);
    MoveRoot(clone, RwV3d{0, 0, -7});
    ExpectAt(At(clone, kFire), RwV3d{0, 5, -7});
    RpClumpDestroy(clone);
    bool found = false;
    ExpectAt(At(clump, kFire, &found), RwV3d{0, 5, 0});
    EXPECT_TRUE(found) << "the clone's end left the tables intact";
}

}  // namespace
