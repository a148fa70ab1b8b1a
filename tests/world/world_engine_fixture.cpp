/*
 * Brings up an engine with two entities that live in the fixture's own memory, and takes the
 * entities down before the engine beneath them. Clumps come from descriptions: BoxClump fills one
 * and hands it to ReadClump, which writes it as a chunk and has the stream reader build the
 * object. ExpectNothingAlive lets a test check that the object registries are back at zero.
 */
#include "world_engine_fixture.h"

#include "framework/atomic_flag_plugin.h"
#include "framework/rw_object_plugins.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_light.h"
#include "platform/rw/rp_material.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_frame.h"

#include <new>

void WorldEngineTest::AttachPlugins() {
    ASSERT_TRUE(RegisterAtomicSpareWordPlugin());
    ASSERT_TRUE(RegisterAtomicFlagPlugin());
    ASSERT_TRUE(AtomicLinkPluginAttach());
    ASSERT_TRUE(ClumpLinkPluginAttach());
    ASSERT_TRUE(WorldLinkPluginAttach());
    ASSERT_TRUE(LightLinkPluginAttach());
    ASSERT_TRUE(FrameLinkPluginAttach());
    ASSERT_TRUE(MaterialSurfacePluginAttach());
}

void WorldEngineTest::SetUp() {
    RwEngineTest::SetUp();
    EntityHandleTableClear();
    entityA = new (m_a) TestEntity();
    entityB = new (m_b) TestEntity();
    handleA = entityA->GetHandle();
    handleB = entityB->GetHandle();
}

void WorldEngineTest::TearDown() {
    // The entities sit in m_a and m_b, so only their destructors run and nothing is deleted. The
    // handles saved in SetUp free the slots without touching the dead entities.
    entityA->~GameEntity();
    entityB->~GameEntity();
    EntityHandleTableSlotFree(handleA);
    EntityHandleTableSlotFree(handleB);
    RwEngineTest::TearDown();
}

RpClump* WorldEngineTest::ReadClump(const rwwriter::ClumpDesc& desc) {
    return ReadChunk(rwwriter::WriteClump(desc), rwID_CLUMP,
                     [](RwStream* s, RwUInt32 length) { return RpClumpStreamRead(s, length); });
}

RpClump* WorldEngineTest::BoxClump(int n) {
    rwwriter::ClumpDesc desc;
    desc.geometries.push_back(rwwriter::BoxGeometry(1.0f));
    for (int i = 0; i < n; ++i) {
        rwwriter::FrameDesc frame;
        frame.parent = 0;
        frame.pos = RwV3d{static_cast<float>(i), 0, 0};
        desc.frames.push_back(frame);
        // Frame 0 is the root, so with n = 2 the boxes use frames 1 and 2, both drawing geometry
        // 0.
        desc.atomics.push_back(rwwriter::AtomicDesc{static_cast<std::uint32_t>(i + 1), 0, 5});
    }
    return ReadClump(desc);
}

void WorldEngineTest::ExpectNothingAlive() {
    EXPECT_EQ(RwFrameGetRegistry().LiveObjects(), 0);
    EXPECT_EQ(RpAtomicGetRegistry().LiveObjects(), 0);
    EXPECT_EQ(RpClumpGetRegistry().LiveObjects(), 0);
    EXPECT_EQ(RpLightGetRegistry().LiveObjects(), 0);
    EXPECT_EQ(RpGeometryGetRegistry().LiveObjects(), 0);
    EXPECT_EQ(RpMaterialGetRegistry().LiveObjects(), 0);
}
