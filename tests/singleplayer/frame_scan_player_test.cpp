// The campaign's scan culling with a real local player: through its camera
// in mode 0 what lies behind leaves the scan; with the camera in another
// mode, or the culling switched off, everything joins; a vehicle behind
// the player stays in.

#include "actors/player_fixture.h"
#include "actors/vehicle_drive_fixture.h"
#include "local_player_camera.h"

#include "actors/player/camera_entity.h"
#include "actors/player/player_entity.h"
#include "platform/rw/rw_camera.h"
#include "singleplayer/entities/entity_forms.h"
#include "world/entity/level_globals.h"

#include <gtest/gtest.h>

namespace {

class FrameScanPlayerTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        camera = CameraLookingAlongZ();
    }
    void TearDown() override {
        SinglePlayer::SetViewCulling(true);
        if (m_camera) GameEntity::DestroyNow(m_camera);
        m_camera = nullptr;
        RwCameraDestroy(camera);
        PlayerTest::TearDown();
    }
    TestEntity* At(RwV3d position) {
        TestEntity::Options o;
        o.withFrame = true;
        o.position = position;
        return TestEntity::Create(o);
    }
    RwCamera* camera = nullptr;
    CameraEntity* m_camera = nullptr;
};

TEST_F(FrameScanPlayerTest, ThePlayersCameraModeDecidesTheCulling) {
    m_camera = MakeLocalPlayersCamera(MakePlayer());
    ASSERT_NE(m_camera, nullptr);
    TestEntity* behind = At({0.0f, 0.0f, -1000.0f});
    TestEntity* ahead = At({0.0f, 0.0f, 1000.0f});
    ASSERT_TRUE(behind && ahead);
    ASSERT_EQ(m_camera->Mode(), CameraEntity::eFollowOwner);
    EXPECT_EQ(SinglePlayer::FrameScan(behind, camera), 0) << "seen through the player's own eye";
    EXPECT_FALSE(behind->HasState(eEntityScanned));
    EXPECT_EQ(SinglePlayer::FrameScan(ahead, camera), 1);
    // Another camera mode: the view is no longer the player's.
    m_camera->SetMode(CameraEntity::eGlide);
    EXPECT_EQ(SinglePlayer::FrameScan(behind, camera), 1);
    EXPECT_TRUE(behind->HasState(eEntityScanned));
    m_camera->SetMode(CameraEntity::eFollowOwner);
    EXPECT_EQ(SinglePlayer::FrameScan(behind, camera), 0);
    SinglePlayer::SetViewCulling(false);
    EXPECT_EQ(SinglePlayer::FrameScan(behind, camera), 1) << "culling off";
}

// A vehicle behind the player's eye stays in the scan (its crew and guns
// are seen from it), where a plain entity at its place leaves.
class FrameScanVehicleTest : public VehicleDriveTest {
protected:
    void TearDown() override {
        if (m_camera) GameEntity::DestroyNow(m_camera);
        m_camera = nullptr;
        RwCameraDestroy(camera);
        VehicleDriveTest::TearDown();
    }
    RwCamera* camera = nullptr;
    CameraEntity* m_camera = nullptr;
};

TEST_F(FrameScanVehicleTest, AVehicleBehindTheCameraStaysInTheScan) {
    camera = CameraLookingAlongZ();
    m_camera = MakeLocalPlayersCamera(MakePlayer());
    ASSERT_NE(m_camera, nullptr);
    VehicleEntity* vehicle = MakeVehicle({0.0f, 0.0f, -1000.0f});
    ASSERT_NE(vehicle, nullptr);
    TestEntity::Options o;
    o.withFrame = true;
    o.position = RwV3d{0.0f, 0.0f, -1000.0f};
    TestEntity* crate = TestEntity::Create(o);
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(SinglePlayer::FrameScan(crate, camera), 0) << "behind the eye";
    EXPECT_EQ(SinglePlayer::FrameScan(vehicle, camera), 1);
    EXPECT_TRUE(vehicle->HasState(eEntityScanned));
}

}  // namespace
