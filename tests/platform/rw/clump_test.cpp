/*
 * Builds one small clump description in memory, has the writer turn it into chunk bytes and reads
 * those back through the engine. The tests then check the loaded objects, a clone of them, reads
 * of descriptions with one value spoiled, and reads of bytes cut short. The expected numbers all
 * come from SampleClump, so a change there must be carried into the tests. The tests finish by
 * asking the object registries for zero live objects, which means a clump that loaded must be
 * destroyed before that check.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rp_light.h"
#include "platform/rw/rp_material.h"
#include "platform/rw/rp_skin.h"
#include "platform/rw/rp_user_data.h"
#include "platform/rw/rw_frame.h"
#include "rwwriter/clump_writer.h"
#include "support/rw_engine_fixture.h"

namespace {

using rwwriter::ClumpDesc;

// Root frame owning a two-node hierarchy; frame 1 (node 1) 10 up, frame 2
// (node 2) 5 above it. A box named "Door" on frame 1, a skinned box on frame 2,
// an ambient light on the root.
ClumpDesc SampleClump() {
    ClumpDesc c;
    c.frames.resize(3);
    // Each pair is a node id and its flags. The ids match the nodeId values given to frames 1 and
    // 2 below, which is how a hierarchy node finds its frame.
    c.frames[0].hierarchy = {{1, 2}, {2, 1}};
    c.frames[1].parent = 0;
    c.frames[1].pos = RwV3d{0, 10, 0};
    c.frames[1].nodeId = 1;
    c.frames[2].parent = 1;
    c.frames[2].pos = RwV3d{0, 5, 0};
    c.frames[2].nodeId = 2;
    rwwriter::MaterialDesc red;
    red.colour[1] = red.colour[2] = 0;
    red.surface = 0x00020005u;
    rwwriter::GeometryDesc door = rwwriter::BoxGeometry(1.0f, red);
    door.userData.push_back(rwwriter::UserDataDesc{"name", 3, {}, {}, {"Door"}});
    rwwriter::GeometryDesc skinned = rwwriter::BoxGeometry(2.0f);
    // Two bones for the box's 8 vertices: one packed index word per vertex and four weights each,
    // so 8 * 4 = 32 floats. In 0x0100 the lowest byte names bone 0 and the next byte bone 1. The
    // bone matrices stay empty, and the load test expects identity for them.
    skinned.skin = rwwriter::SkinDesc{2, std::vector<std::uint32_t>(8, 0x0100), std::vector<float>(32, 0.5f), {}};
    c.geometries = {door, skinned};
    // Each entry is frame, geometry, flags. The second therefore puts geometry 1, the skinned box,
    // on frame 2.
    c.atomics = {{1, 0, 5}, {2, 1, 5}};
    c.lights.push_back(rwwriter::LightDesc{0, 2, 0, {0.5f, 0.5f, 0.5f}, 0, 3});
    return c;
}

// Returns null when the clump cannot be read; the tests with spoiled or shortened input rely on
// that.
RpClump* Read(const std::vector<std::uint8_t>& bytes) {
    return ReadChunk(bytes, rwID_CLUMP, [](RwStream* s, RwUInt32 length) { return RpClumpStreamRead(s, length); });
}

// Follows the clump's linked list, with n counting from 0. A list shorter than that gives null.
// The tests expect file order, so 0 is the door and 1 the skinned box.
RpAtomic* Nth(RpClump* clump, int n) {
    RpAtomic* a = clump->atomicFirst;
    while (a != nullptr && n-- > 0) {
        a = a->clumpNext;
    }
    return a;
}

class ClumpTest : public RwEngineTest {
protected:
    // Looks at each kind of object separately, so a failure tells which kind was left over.
    // Geometries are shared by reference count, and one reference not given back shows up here
    // even after its clump is gone.
    void ExpectNothingAlive() {
        EXPECT_EQ(RwFrameGetRegistry().LiveObjects(), 0);
        EXPECT_EQ(RpAtomicGetRegistry().LiveObjects(), 0);
        EXPECT_EQ(RpGeometryGetRegistry().LiveObjects(), 0);
        EXPECT_EQ(RpMaterialGetRegistry().LiveObjects(), 0);
        EXPECT_EQ(RpLightGetRegistry().LiveObjects(), 0);
        EXPECT_EQ(RpClumpGetRegistry().LiveObjects(), 0);
    }
};

}  // namespace

TEST_F(ClumpTest, ReadsFramesAtomicsGeometryLightsAndPlugins) {
    RpClump* clump = Read(rwwriter::WriteClump(SampleClump()));
    ASSERT_NE(clump, nullptr);
    EXPECT_EQ(RpClumpGetNumAtomics(clump), 2);
    EXPECT_EQ(RpClumpGetNumLights(clump), 1);
    RwFrame* root = RpClumpGetFrame(clump);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(RwFrameCount(root), 3);

    RpAtomic* door = Nth(clump, 0);
    RpAtomic* skinned = Nth(clump, 1);
    // Frame 2 sits 5 above frame 1, which is 10 above the root: 10 + 5 = 15.
    EXPECT_NEAR(RwFrameGetLTM(RpAtomicGetFrame(skinned))->pos.y, 15.0f, 1e-5f);
    EXPECT_NEAR(RpAtomicGetWorldBoundingSphere(door)->center.y, 10.0f, 1e-5f);
    EXPECT_EQ(RpAtomicGetFlags(door), 5u);

    RpGeometry* g = RpAtomicGetGeometry(door);
    EXPECT_EQ(RpGeometryGetNumTriangles(g), 12);
    EXPECT_EQ(RpGeometryGetNumVertices(g), 8);
    ASSERT_EQ(RpGeometryGetNumMaterials(g), 1);
    EXPECT_EQ(RpMaterialGetColor(RpGeometryGetMaterial(g, 0))->green, 0);
    ASSERT_NE(RpGeometryGetMeshHeader(g), nullptr);
    EXPECT_EQ(RpGeometryGetMeshHeader(g)->numMeshes, 1u);
    // The box has a single material, so its 12 triangles form one mesh of 12 * 3 = 36 indices.
    EXPECT_EQ(RpGeometryGetMeshHeader(g)->meshes[0].numIndices, 36u);
    ASSERT_EQ(RpGeometryGetUserDataArrayCount(g), 1);
    EXPECT_STREQ(RpUserDataArrayGetString(RpGeometryGetUserDataArray(g, 0), 0), "Door");
    EXPECT_EQ(RpSkinGeometryGetSkin(g), nullptr);

    RpSkin* skin = RpSkinGeometryGetSkin(RpAtomicGetGeometry(skinned));
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(RpSkinGetNumBones(skin), 2);
    EXPECT_TRUE(RwMatrixIsIdentity(&RpSkinGetSkinToBoneMatrices(skin)[1]));

    RpHAnimHierarchy* h = RpHAnimFrameGetHierarchy(root);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->numNodes, 2);
    // The index is the place in the node list, not the id: id 2 is the second entry and gives 1.
    // An id the hierarchy does not hold gives -1.
    EXPECT_EQ(RpHAnimIDGetIndex(h, 2), 1);
    EXPECT_EQ(RpHAnimIDGetIndex(h, 9), -1);
    // This is the 2 from the pair {1, 2} in SampleClump.
    EXPECT_EQ(h->pNodeInfo[0].flags, rpHANIMPUSHPARENTMATRIX);
    EXPECT_EQ(RpHAnimHierarchyGetFrameForID(h, 2), RpAtomicGetFrame(skinned));
    EXPECT_EQ(RpHAnimFrameGetID(RpAtomicGetFrame(door)), 1);

    RpLight* light = clump->lightFirst;
    EXPECT_EQ(RpLightGetType(light), rpLIGHTAMBIENT);
    EXPECT_EQ(RpLightGetFrame(light), root);
    EXPECT_FLOAT_EQ(RpLightGetColor(light)->red, 0.5f);

    RpClumpDestroy(clump);
    ExpectNothingAlive();
}

TEST_F(ClumpTest, CloneIsADeepCopyThatOutlivesItsSource) {
    RpClump* clump = Read(rwwriter::WriteClump(SampleClump()));
    ASSERT_NE(clump, nullptr);
    RpHAnimHierarchy* h = RpHAnimFrameGetHierarchy(RpClumpGetFrame(clump));
    // Tied before cloning so that the clone has a hierarchy pointer to translate. Had it been
    // copied as it is, the copy's skin would follow the source's bones.
    RpSkinAtomicSetHAnimHierarchy(Nth(clump, 1), h);

    RpClump* copy = RpClumpClone(clump);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(RpClumpGetNumAtomics(copy), 2);
    EXPECT_EQ(RpClumpGetNumLights(copy), 1);
    EXPECT_NE(RpClumpGetFrame(copy), RpClumpGetFrame(clump));
    EXPECT_EQ(RpAtomicGetGeometry(Nth(copy, 0)), RpAtomicGetGeometry(Nth(clump, 0)));
    // Geometry is shared, not copied: one reference from the source's atomic and one from the
    // copy's. Destroying the source later brings it back to 1.
    EXPECT_EQ(RpAtomicGetGeometry(Nth(copy, 0))->refCount, 2);
    EXPECT_EQ(RpAtomicGetClump(Nth(copy, 0)), copy);
    EXPECT_TRUE(RwFrameIsInHierarchy(RpClumpGetFrame(copy), RpAtomicGetFrame(Nth(copy, 1))));

    // The copy's hierarchy is its own and drives its own frames.
    RpHAnimHierarchy* copyH = RpHAnimFrameGetHierarchy(RpClumpGetFrame(copy));
    ASSERT_NE(copyH, nullptr);
    EXPECT_NE(copyH, h);
    EXPECT_EQ(RpHAnimHierarchyGetFrameForID(copyH, 2), RpAtomicGetFrame(Nth(copy, 1)));
    EXPECT_EQ(RpSkinAtomicGetHAnimHierarchy(Nth(copy, 1)), copyH);

    // Moving one does not move the other.
    const RwV3d shift{100, 0, 0};
    RwFrameTranslate(RpClumpGetFrame(copy), &shift, rwCOMBINEREPLACE);
    EXPECT_NEAR(RwFrameGetLTM(RpAtomicGetFrame(Nth(copy, 1)))->pos.x, 100.0f, 1e-5f);
    EXPECT_NEAR(RwFrameGetLTM(RpAtomicGetFrame(Nth(clump, 1)))->pos.x, 0.0f, 1e-5f);

    // The source goes first on purpose, as the copy must keep the shared geometry and its user
    // data alive alone.
    RpClumpDestroy(clump);
    EXPECT_EQ(RpAtomicGetGeometry(Nth(copy, 0))->refCount, 1);
    // With a std::string on one side the text is compared, not the two pointers.
    EXPECT_EQ(RpUserDataArrayGetString(RpGeometryGetUserDataArray(RpAtomicGetGeometry(Nth(copy, 0)), 0), 0),
              std::string("Door"));
    RpClumpDestroy(copy);
    ExpectNothingAlive();
}

TEST_F(ClumpTest, MalformedClumpsFailWithALogLineAndLeaveNothingBehind) {
    struct Case {
        const char* what;
        // Changes one value in a fresh sample, so the cases do not build on each other.
        std::function<void(ClumpDesc&)> spoil;
        const char* logged;
    };
    // Each value lies just outside or well outside what the sample allows. A parent must come
    // before its child, and only frame 0 may have none. There are two geometries, so 7 names
    // nothing; the box has vertices 0 to 7, so 8 is one too many; the skin has bones 0 and 1, so 2
    // is refused.
    const Case cases[] = {
        {"frame parent after it", [](ClumpDesc& c) { c.frames[1].parent = 2; }, "frame parent"},
        {"second root", [](ClumpDesc& c) { c.frames[2].parent = -1; }, "frame parent"},
        {"atomic geometry out of range", [](ClumpDesc& c) { c.atomics[1].geometry = 7; }, "out of range"},
        {"triangle vertex out of range", [](ClumpDesc& c) { c.geometries[0].triangles[5] = 8; }, "names vertex"},
        {"skin bone out of range",
         [](ClumpDesc& c) { c.geometries[1].skin->indices[3] = 0x02; }, "names bone"},
        {"light type unknown", [](ClumpDesc& c) { c.lights[0].type = 9; }, "unknown light type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClumpDesc desc = SampleClump();
        c.spoil(desc);
        EXPECT_EQ(Read(rwwriter::WriteClump(desc)), nullptr);
        EXPECT_TRUE(LogContains(c.logged));
        // Parts built before the bad value was met must have been released by the failed read.
        ExpectNothingAlive();
    }
}

TEST_F(ClumpTest, TruncatedOrInflatedChunksFailAtEveryCut) {
    const std::vector<std::uint8_t> bytes = rwwriter::WriteClump(SampleClump());
    // Every cut point stops the read somewhere inside: none may succeed or leak.
    for (std::size_t cut = 12; cut < bytes.size(); cut += 7) {
        // The first cut keeps just the 12-byte chunk header. Steps of 7 share no factor with 4, so
        // cuts also fall inside 32-bit words and not only between fields.
        std::vector<std::uint8_t> shorter(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        EXPECT_EQ(Read(shorter), nullptr) << "cut at " << cut;
    }
    // A frame count far beyond the chunk.
    std::vector<std::uint8_t> inflated = bytes;
    // Over 16 million frames. The headers before the count add up to 12 + 24 + 12 + 12 = 60, so it
    // is written at byte 60.
    const std::uint32_t huge = 0x00FFFFFF;
    // clump header 12, clump struct header 12 + 12, frame list header 12, its struct header 12.
    std::memcpy(&inflated[12 + 24 + 12 + 12], &huge, 4);
    EXPECT_EQ(Read(inflated), nullptr);
    EXPECT_TRUE(LogContains("frame count does not fit"));
    // Live objects add up over the whole loop, so this one check covers the cuts as well as the
    // inflated count.
    ExpectNothingAlive();
}
