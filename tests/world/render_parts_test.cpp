/*
 * Checks the helpers that show, hide, name, measure and re-hang the parts of RenderWare clumps, on
 * small models described in code. NamedParts and Skeleton fill a ClumpDesc and ReadClump turns it
 * into a real clump, whose atomics the tests reach by their place through Part. The first tests
 * deal with visibility, the middle ones with spheres, normals, worlds and dictionaries, the last
 * ones with frames found and rearranged by node id. The tests destroy what they make, and the two
 * that rearrange frames end with ExpectNothingAlive, so that a frame left over shows.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "framework/atomic_flag_plugin.h"
#include "framework/rw_object_plugins.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rp_skin.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "world/banks/model_helpers.h"
#include "world/banks/render_parts.h"
#include "world_engine_fixture.h"

namespace {

class RenderPartsTest : public WorldEngineTest {
protected:
    // Parts in order with the given names ("" for none); a name starting with
    // '*' makes a special part (its material has a surface value).
    RpClump* NamedParts(const std::vector<std::string>& names) {
        rwwriter::ClumpDesc desc;
        for (std::size_t i = 0; i < names.size(); ++i) {
            rwwriter::MaterialDesc material;
            std::string name = names[i];
            if (!name.empty() && name[0] == '*') {
                material.surface = 3;
                name = name.substr(1);
            }
            rwwriter::GeometryDesc g = rwwriter::BoxGeometry(1.0f, material);
            if (!name.empty()) {
                // The name goes behind another user data array, so a lookup has to go through the
                // arrays by name and cannot take the first. A part with an empty name gets no user
                // data at all.
                g.userData.push_back(rwwriter::UserDataDesc{"ints", 1, {7}, {}, {}});
                g.userData.push_back(rwwriter::UserDataDesc{"name", 3, {}, {}, {name}});
            }
            desc.geometries.push_back(g);
            desc.atomics.push_back(rwwriter::AtomicDesc{0, static_cast<std::uint32_t>(i), 5});
        }
        return ReadClump(desc);
    }
    static RpAtomic* Part(RpClump* clump, int n) {
        RpAtomic* a = clump->atomicFirst;
        while (n-- > 0) a = a->clumpNext;
        return a;
    }
    static bool Visible(RpAtomic* a) {
        const bool render = (RpAtomicGetFlags(a) & rpATOMICRENDER) != 0;
        EXPECT_EQ(render, IsAtomicFlagSet(a)) << "render flag and visibility mark move together";
        return render;
    }
};

}  // namespace

TEST_F(RenderPartsTest, MasksShowAndHidePartsByTheirPlace) {
    RpClump* three = BoxClump(3);
    ClumpSetRenderPartState(three, 0b101);
    EXPECT_TRUE(Visible(Part(three, 0)));
    EXPECT_FALSE(Visible(Part(three, 1)));
    EXPECT_TRUE(Visible(Part(three, 2)));
    EXPECT_EQ(ClumpGetRenderPartState(three), 5u);
    RpClumpDestroy(three);

    RpClump* many = BoxClump(34);
    // Mask bits repeat every 32 parts: part 32 takes bit 0 like part 0, and part 33 takes bit 1.
    // Mask 1 therefore shows 0 and 32, and reading back gives 1 again, as both set the same bit.
    ClumpSetRenderPartState(many, 1);
    for (int i = 0; i < 34; ++i) {
        EXPECT_EQ(Visible(Part(many, i)), i == 0 || i == 32) << i;
    }
    EXPECT_EQ(ClumpGetRenderPartState(many), 1u);
    RpClumpDestroy(many);

    EXPECT_EQ(ClumpGetRenderPartState(nullptr), 0xFFFFFFFFu);
    ClumpSetRenderPartState(nullptr, 3);  // does nothing
}

TEST_F(RenderPartsTest, SpecialPartsStayVisibleAndCarryTheMask) {
    RpClump* clump = NamedParts({"", "*glass", ""});
    ASSERT_NE(clump, nullptr);
    ClumpSetRenderPartState(clump, 0b001);
    EXPECT_TRUE(Visible(Part(clump, 1)));
    // The special part is second and its own bit in 0b001 is 0, yet it stays visible. Its game
    // value is 1 because it is handed the whole mask and not its bit.
    EXPECT_EQ(AtomicGetGameValue(Part(clump, 1)), 1u);
    EXPECT_FALSE(Visible(Part(clump, 2)));
    EXPECT_EQ(ClumpGetRenderPartState(clump), 0b011u);  // reports its render flag
    ClumpSetRenderPartState(clump, 0);
    EXPECT_TRUE(Visible(Part(clump, 1)));
    EXPECT_EQ(AtomicGetGameValue(Part(clump, 1)), 0u);
    RpClumpDestroy(clump);
}

TEST_F(RenderPartsTest, NamesMatchWithoutCaseAndTheLastOneIsFound) {
    RpClump* clump = NamedParts({"DOOR", "wheel", "door", ""});
    ASSERT_NE(clump, nullptr);
    EXPECT_EQ(ClumpSetRenderPartStateByName(clump, "Door", 0), 1);
    EXPECT_FALSE(Visible(Part(clump, 0)));
    EXPECT_TRUE(Visible(Part(clump, 1)));
    EXPECT_FALSE(Visible(Part(clump, 2)));
    EXPECT_EQ(ClumpFindRenderPart(clump, "door"), Part(clump, 2));
    EXPECT_EQ(ClumpFindRenderPart(clump, "hatch"), nullptr);
    const std::uint32_t before = ClumpGetRenderPartState(clump);
    EXPECT_EQ(ClumpSetRenderPartStateByName(clump, "hatch", 1), 0);
    EXPECT_EQ(ClumpGetRenderPartState(clump), before);
    EXPECT_EQ(ClumpSetRenderPartStateByName(clump, "DOOR", 1), 1);
    EXPECT_TRUE(Visible(Part(clump, 2)));
    RpClumpDestroy(clump);
}

TEST_F(RenderPartsTest, BoundingSpheresMergeAndMoveIntoTheFirstFramesSpace) {
    RpClump* empty = RpClumpCreate();
    RwSphere sphere{};
    ClumpGetBoundingSphere(empty, &sphere);
    EXPECT_EQ(sphere.radius, -1.0f);
    EXPECT_EQ(sphere.center.x, 0.0f);
    RpClumpDestroy(empty);

    RpClump* clump = BoxClump(2);  // unit boxes at x = 0 and x = 1, radius sqrt(3)
    const RwV3d shift{10, 0, 0};
    RwFrameTranslate(RpClumpGetFrame(clump), &shift, rwCOMBINEREPLACE);
    ClumpGetBoundingSphere(clump, &sphere);
    const float r = std::sqrt(3.0f);
    // Two spheres of radius sqrt(3), about 1.732, with centres 1 apart span 1 + 2 * 1.732 = 4.464
    // in x, so the merged radius is half of that, 2.232. The centre is at 0.5 and not 10.5, since
    // the shift of the clump's frame is not part of that space.
    EXPECT_NEAR(sphere.radius, (1.0f + 2.0f * r) / 2.0f, 1e-4f);
    EXPECT_NEAR(sphere.center.x, 0.5f, 1e-4f);  // in the first atomic's frame: centred between

    ClumpSetAtomicBoundingSpheres(clump, &shift, 0.5f);
    EXPECT_EQ(RpAtomicGetBoundingSphere(clump->atomicFirst)->radius, 0.5f);
    ClumpSetCollisionFlags(clump, 0x18);
    EXPECT_EQ(ClumpGameData(clump)->m_flags, 0x18);
    EXPECT_EQ(AtomicGetCollisionFlags(Part(clump, 1)), 0x18);
    RpClumpDestroy(clump);
}

TEST_F(RenderPartsTest, TriangleNormalsFollowTheWinding) {
    const RwV3d p0{0, 0, 0};
    const RwV3d p1{0, 0, 1};
    const RwV3d p2{1, 0, 0};
    RwV3d n{};
    // (p1 - p0) x (p2 - p0) is (0,0,1) x (1,0,0) = (0,1,0), of length 1, so the normal points up
    // y. Swapping the first two points reverses the winding and with it the sign.
    EXPECT_FLOAT_EQ(TriangleNormalFromPoints(&p0, &p1, &p2, &n), 1.0f);
    EXPECT_FLOAT_EQ(n.y, 1.0f);
    EXPECT_FLOAT_EQ(TriangleNormalFromPoints(&p1, &p0, &p2, &n), 1.0f);
    EXPECT_FLOAT_EQ(n.y, -1.0f);
    const RwV3d line[3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    const std::uint16_t tri[3] = {0, 1, 2};
    // The points lie on one line, so the cross product is zero and has no direction. n still holds
    // y = -1 from the call above, so the zeros show that it is written even then.
    EXPECT_EQ(TriangleNormal(tri, line, &n), 0.0f);
    EXPECT_EQ(n.x, 0.0f);
    EXPECT_EQ(n.y, 0.0f);
}

TEST_F(RenderPartsTest, EmptinessOfWorldsAndSharingOfDictionaries) {
    EXPECT_EQ(WorldIsEmpty(nullptr), 1);
    const RwBBox box{RwV3d{10, 10, 10}, RwV3d{-10, -10, -10}};
    RpWorld* world = RpWorldCreate(&box);
    EXPECT_EQ(WorldIsEmpty(world), 1);
    RpAtomic* atomic = RpAtomicCreate();
    RpWorldAddAtomic(world, atomic);
    EXPECT_EQ(WorldIsEmpty(world), 0);
    RpAtomicDestroy(atomic);
    EXPECT_EQ(WorldIsEmpty(world), 1);
    RpWorldDestroy(world);

    RwTexDictionary* dict = RwTexDictionaryCreate();
    RwTexture* texture = RwTextureCreate(nullptr);
    RwTexDictionaryAddTexture(dict, texture);
    EXPECT_EQ(TexDictionaryIsUnshared(dict), 1);
    // The dictionary holds the single reference until this one is added; a second holder makes the
    // texture shared. The destroy below gives back the added reference, and the dictionary takes
    // the texture with it.
    RwTextureAddRef(texture);
    EXPECT_EQ(TexDictionaryIsUnshared(dict), 0);
    RwTextureDestroy(texture);
    RwTexDictionaryDestroy(dict);
}

namespace {

// Root (frame 0) with a rigid part; frame 1 owns a hierarchy of nodes 10 and
// 11 on frames 2 and 3; a skinned atomic on frame 1, a part on frame 3.
rwwriter::ClumpDesc Skeleton() {
    // The frames hang in a chain, 0 to 1 to 2 to 3, and each position is relative to the parent,
    // so node 11 lies at (0,3,0) + (1,0,0) + (0,1,0) = (1,4,0) from the root.
    rwwriter::ClumpDesc c;
    c.geometries.push_back(rwwriter::BoxGeometry(1.0f));
    c.frames.resize(4);
    c.frames[1].parent = 0;
    c.frames[1].pos = RwV3d{0, 3, 0};
    c.frames[1].hierarchy = {{10, 2}, {11, 1}};
    c.frames[2].parent = 1;
    c.frames[2].nodeId = 10;
    c.frames[2].pos = RwV3d{1, 0, 0};
    c.frames[3].parent = 2;
    c.frames[3].nodeId = 11;
    c.frames[3].pos = RwV3d{0, 1, 0};
    c.atomics = {{0, 0, 5}, {1, 0, 5}, {3, 0, 5}};
    return c;
}

}  // namespace

TEST_F(RenderPartsTest, HierarchiesAndFramesAreFoundByNodeId) {
    RpClump* clump = ReadClump(Skeleton());
    ASSERT_NE(clump, nullptr);
    RwFrame* root = RpClumpGetFrame(clump);
    RpHAnimHierarchy* h = ClumpGetAnimHierarchy(clump);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->parentFrame, RwFrameGetChild(root));
    RwFrame* node11 = FrameFindByHAnimID(root, 11);
    ASSERT_NE(node11, nullptr);
    EXPECT_EQ(node11, RpAtomicGetFrame(Part(clump, 2)));
    EXPECT_EQ(FrameFindByHAnimID(node11, 11), nullptr);  // the frame itself is not tested
    EXPECT_EQ(FrameFindByHAnimID(root, 99), nullptr);
    EXPECT_EQ(ClumpFirstAtomic(clump), Part(clump, 0));
    EXPECT_EQ(ClumpGetAnimHierarchy(nullptr), nullptr);
    RpClumpDestroy(clump);
}

TEST_F(RenderPartsTest, CollapsingLeavesARootAndOneHierarchyFrame) {
    RpClump* clump = ReadClump(Skeleton());
    ASSERT_NE(clump, nullptr);
    RpHAnimHierarchy* h = ClumpGetAnimHierarchy(clump);
    // Noted before the collapse, because the test has to show that this very frame survives while
    // frames 2 and 3 go. Its (0,3,0) offset goes too, which the identity check below confirms.
    RwFrame* hierarchyFrame = h->parentFrame;
    RpSkinAtomicSetHAnimHierarchy(Part(clump, 1), h);
    ClumpCollapseFrames(clump);
    RwFrame* root = RpClumpGetFrame(clump);
    EXPECT_EQ(RwFrameCount(root), 2);
    EXPECT_EQ(RwFrameGetChild(root), hierarchyFrame);
    EXPECT_TRUE(RwMatrixIsIdentity(RwFrameGetMatrix(hierarchyFrame)));
    EXPECT_EQ(RpAtomicGetFrame(Part(clump, 0)), root);
    EXPECT_EQ(RpAtomicGetFrame(Part(clump, 1)), hierarchyFrame);
    EXPECT_EQ(RpAtomicGetFrame(Part(clump, 2)), hierarchyFrame);
    // The hierarchy no longer names the frames that are gone.
    EXPECT_EQ(RpHAnimHierarchyGetFrameForID(h, 11), nullptr);

    ClumpDetachFrame(clump);
    EXPECT_EQ(RpSkinAtomicGetHAnimHierarchy(Part(clump, 1)), nullptr);
    RpClumpDestroy(clump);
    ExpectNothingAlive();
}

TEST_F(RenderPartsTest, AtomicsMoveOntoTheFramesOfTheirNodeIds) {
    RpClump* target = ReadClump(Skeleton());
    rwwriter::ClumpDesc sourceDesc = Skeleton();
    // The part on node 11 comes first and the one on node 10 second, so the parts run against the
    // order of the nodes and a match by place would fail.
    sourceDesc.atomics = {{3, 0, 5}, {2, 0, 5}};
    RpClump* source = ReadClump(sourceDesc);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(source, nullptr);
    ClumpMoveAtomicsToFrames(target, source);
    EXPECT_EQ(RpClumpGetFrame(source), nullptr);
    EXPECT_EQ(RpAtomicGetFrame(Part(source, 0)), FrameFindByHAnimID(RpClumpGetFrame(target), 11));
    EXPECT_EQ(RpAtomicGetFrame(Part(source, 1)), FrameFindByHAnimID(RpClumpGetFrame(target), 10));
    RpClumpDestroy(source);
    RpClumpDestroy(target);
    ExpectNothingAlive();
}
