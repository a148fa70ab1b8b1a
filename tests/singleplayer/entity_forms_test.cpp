#include "singleplayer/entities/entity_forms.h"

#include "entity_fixture.h"
#include "platform/rw/rw_camera.h"

#include <gtest/gtest.h>

namespace {

// A camera at the origin looking along +z: its near plane has every point
// with z < 0 outside; the other planes lie far off.
class EntityFormsTest : public EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        camera = RwCameraCreate();
        for (int i = 0; i < rwCAMERAPLANES; ++i) camera->frustumPlanes[i].plane = RwPlane{{1.0f, 0.0f, 0.0f}, 1e6f};
        camera->frustumPlanes[0].plane = RwPlane{{0.0f, 0.0f, -1.0f}, 0.0f};
    }
    void TearDown() override {
        RwCameraDestroy(camera);
        EntityTest::TearDown();
    }

    TestEntity* At(RwV3d position, std::uint32_t kind = 0x100) {
        TestEntity::Options o;
        o.withFrame = true;
        o.position = position;
        o.kind = kind;
        return TestEntity::Create(o);
    }

    RwCamera* camera = nullptr;
};

TEST_F(EntityFormsTest, AnEntityBehindTheCameraLeavesTheScan) {
    TestEntity* ahead = At({0.0f, 0.0f, 1000.0f});
    TestEntity* behind = At({0.0f, 0.0f, -1000.0f});
    TestEntity* near = At({0.0f, 0.0f, -499.0f});
    ASSERT_TRUE(ahead && behind && near);
    behind->SetState(eEntityScanned);
    EXPECT_EQ(SinglePlayer::FrameScanAtView(ahead, camera), 1);
    EXPECT_TRUE(ahead->HasState(eEntityScanned));
    EXPECT_EQ(SinglePlayer::FrameScanAtView(behind, camera), 0);
    EXPECT_FALSE(behind->HasState(eEntityScanned));
    EXPECT_EQ(SinglePlayer::FrameScanAtView(near, camera), 1) << "without a clump the radius is 500";
}

TEST_F(EntityFormsTest, AttachedPropsAndTheAlwaysScannedClassStay) {
    TestEntity* prop = At({0.0f, 0.0f, -1000.0f});
    TestEntity* always = At({0.0f, 0.0f, -1000.0f}, 0x100000);
    ASSERT_TRUE(prop && always);
    prop->m_isAttachedProp = 1;
    EXPECT_EQ(SinglePlayer::FrameScanAtView(prop, camera), 1);
    EXPECT_EQ(SinglePlayer::FrameScanAtView(always, camera), 1);
}

// The program's form only culls with a local player to look through.
TEST_F(EntityFormsTest, WithoutALocalPlayerEveryEntityJoins) {
    TestEntity* behind = At({0.0f, 0.0f, -1000.0f});
    ASSERT_NE(behind, nullptr);
    EXPECT_EQ(SinglePlayer::FrameScan(behind, camera), 1);
    SinglePlayer::SetViewCulling(false);
    EXPECT_EQ(SinglePlayer::FrameScanAtView(behind, camera), 0) << "the view test itself does not ask";
    SinglePlayer::SetViewCulling(true);
}

TEST_F(EntityFormsTest, APropEventNamingAMissingPropDoesNothing) {
    TestEntity* holder = At({0.0f, 0.0f, 0.0f});
    TestEntity* prop = At({0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(holder && prop);
    const std::uint32_t data[4] = {0x1234u, 0x5678u, 0u, 1u};
    EXPECT_EQ(SinglePlayer::PropPickUpEvent(holder, data), 1);
    const std::uint32_t badSlot[4] = {0x1234u, 0x5678u, 0u, 7u};
    EXPECT_EQ(SinglePlayer::PropPickUpEvent(holder, badSlot), 1);
    EXPECT_EQ(holder->GetAttachedProp(1), nullptr);
    EXPECT_EQ(holder->GetAttachedProp(0), nullptr);
}

}  // namespace
