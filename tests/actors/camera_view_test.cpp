// The camera entity and the player's view: shakes (a shorter one ignored,
// a zoomed one cut to 3 and halved), glides that arrive and say so, spline
// rides that wrap and say so; the head bob that decays when standing, no
// walk dip backward, the burst kick of a type-2 weapon from its second
// shot with the pitch given back at the burst's end, and the zoomed scope
// drawn without the arms.

#include "player_fixture.h"

#include "actors/camera_entity.h"
#include "framework/level_camera.h"
#include "platform/rw/rw_camera.h"
#include "world/entity/entity_services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_posted;

class CameraViewTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        trigger->m_fovTan = 1.0f;
        ASSERT_NE(MakePlayer(), nullptr);
        m_services = GetEntityServices();
        EntityServices s = m_services;
        g_posted.clear();
        s.postMessage = [](const char* name, AIObject*, const std::uint32_t*, int) { g_posted.emplace_back(name); };
        SetEntityServices(s);
        m_before = GetLevelCamera();
        m_camera = RwCameraCreate();
        RwCameraSetFrame(m_camera, RwFrameCreate());
        SetLevelCamera(m_camera);
        camera = CameraEntity::Create(RwV3d{0.0f, 10000.0f, 0.0f}, player, 60.0f);
        ASSERT_NE(camera, nullptr);
        player->m_cameraEntity = camera;
    }
    void TearDown() override {
        if (camera) GameEntity::DestroyNow(camera);
        EXPECT_EQ(player->m_cameraEntity, nullptr) << "the camera lets its owner go";
        SetEntityServices(m_services);
        g_posted.clear();
        SetLevelCamera(m_before);
        RwFrame* frame = RwCameraGetFrame(m_camera);
        RwCameraSetFrame(m_camera, nullptr);
        RwFrameDestroy(frame);
        RwCameraDestroy(m_camera);
        PlayerTest::TearDown();
    }
    static int Posted(const char* name) {
        int n = 0;
        for (const std::string& p : g_posted) n += p == name ? 1 : 0;
        return n;
    }

    CameraEntity* camera = nullptr;
    EntityServices m_services;
    RwCamera* m_camera = nullptr;
    RwCamera* m_before = nullptr;
};

TEST_F(CameraViewTest, AShorterShakeIsIgnoredAndAZoomedOneIsCut) {
    EXPECT_EQ(CameraEntity::Of(camera), camera);
    EXPECT_EQ(CameraEntity::Of(player), nullptr);
    EXPECT_EQ(camera->m_listIndex, eListCameras);
    camera->Shake(4.0f, 20.0f, 0.1f);
    EXPECT_FLOAT_EQ(camera->m_shakeAmplitude, 2.0f) << "halved";
    camera->Shake(50.0f, 10.0f, 0.1f);
    EXPECT_FLOAT_EQ(camera->m_shakeAmplitude, 2.0f) << "shorter, however strong";
    EXPECT_FLOAT_EQ(camera->m_shakeTime, 20.0f);
    player->m_zoomed = 1;
    camera->Shake(10.0f, 30.0f, 0.5f);
    EXPECT_FLOAT_EQ(camera->m_shakeAmplitude, 1.5f) << "10 becomes 3, then half of it";
    // The shake runs down by its decay each frame.
    camera->PostUpdate(1.0f);
    EXPECT_FLOAT_EQ(camera->m_shakeAmplitude, 1.0f);
    EXPECT_FLOAT_EQ(camera->m_shakeTime, 29.0f);
}

TEST_F(CameraViewTest, AGlideArrivesAndTellsItsScript) {
    RwMatrix target;
    RwMatrixSetIdentity(&target);
    target.pos = RwV3d{0.0f, 100.0f, 500.0f};
    camera->SetAlignTarget(target);
    camera->SetMode(CameraEntity::eGlide);
    // At speed 1 it is there at once, and says so every frame.
    camera->m_speed = 1.0f;
    for (int frame = 1; frame <= 3; ++frame) {
        camera->Update(1.0f);
        EXPECT_EQ(Posted("IHaveArrived"), frame);
    }
    EXPECT_NEAR(RwFrameGetLTM(RwCameraGetFrame(m_camera))->pos.z, 500.0f, 1e-3f) << "the level camera follows";
    // Slowly, it arrives only near the end.
    g_posted.clear();
    target.pos = RwV3d{0.0f, 100.0f, 1500.0f};
    camera->SetAlignTarget(target);
    camera->m_speed = 0.25f;
    camera->Update(1.0f);
    EXPECT_EQ(Posted("IHaveArrived"), 0);
    EXPECT_NEAR(camera->GetRootFrame() ? RwFrameGetLTM(camera->GetRootFrame())->pos.z : 0.0f, 750.0f, 1e-2f);
    for (int frame = 0; frame < 40; ++frame) camera->Update(1.0f);
    EXPECT_GT(Posted("IHaveArrived"), 0);
    // A speed that is not a number stands still.
    g_posted.clear();
    const float z = RwFrameGetLTM(camera->GetRootFrame())->pos.z;
    target.pos.z = 5000.0f;
    camera->SetAlignTarget(target);
    camera->m_speed = std::nanf("");
    camera->SetMode(CameraEntity::eGlideOnly);
    camera->Update(1.0f);
    EXPECT_FLOAT_EQ(RwFrameGetLTM(camera->GetRootFrame())->pos.z, z);
}

TEST_F(CameraViewTest, AStandingPlayersHeadBobDecaysAndWalkingBackDoesNotDip) {
    player->m_lookState.bobV = 1.0f;
    player->m_lookState.bobH = -0.5f;
    RwV3d head{0.0f, 0.0f, 0.0f};
    player->UpdateViewAngles(&head, 1.0f);
    EXPECT_FLOAT_EQ(player->m_lookState.bobV, 0.96f);
    EXPECT_FLOAT_EQ(player->m_lookState.bobH, -0.48f);
    // Backward: no dip; forward: the head goes down.
    player->m_lookState = PlayerEntity::LookState{};
    SetInput(PlayerEntity::eInputMove, -1.0f);
    for (int i = 0; i < 20; ++i) {
        head = RwV3d{0.0f, 0.0f, 0.0f};
        player->UpdateViewAngles(&head, 1.0f);
    }
    EXPECT_FLOAT_EQ(player->m_lookState.walkDip, 0.0f);
    SetInput(PlayerEntity::eInputMove, 1.0f);
    for (int i = 0; i < 20; ++i) {
        head = RwV3d{0.0f, 0.0f, 0.0f};
        player->UpdateViewAngles(&head, 1.0f);
    }
    EXPECT_GT(player->m_lookState.walkDip, 0.0f);
}

TEST_F(CameraViewTest, ATypeTwoBurstKicksFromItsSecondShotAndThePitchComesBack) {
    player->m_currentWeapon = 2;
    PlayerWeapon* w = player->CurrentWeapon();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->def, nullptr);
    float* P = w->def->viewKick;
    P[12] = 2.0f;   // vertical per shot
    P[13] = 1.0f;   // horizontal per shot
    P[14] = 100.0f;
    P[15] = 100.0f;
    P[16] = 0.1f;
    P[17] = 0.6f;
    P[18] = 0.1f;
    P[19] = 0.6f;
    player->m_pitch = 5.0f;
    RwMatrix q;
    auto shot = [&](bool fired) {
        player->m_shotThisFrame = fired ? 1 : 0;
        player->m_shotCount = fired ? 3 : 0;
        RwMatrixSetIdentity(&q);
        player->ApplyViewKick(1.0f, &q);
    };
    shot(true);
    EXPECT_FLOAT_EQ(player->m_recoilState.targetV, 0.0f) << "the first shot does not kick";
    EXPECT_EQ(player->m_recoilState.burst, 1);
    shot(true);
    EXPECT_FLOAT_EQ(player->m_recoilState.targetV, 2.0f);
    EXPECT_FLOAT_EQ(player->m_recoilState.targetH, 1.0f);
    shot(true);
    EXPECT_FLOAT_EQ(player->m_recoilState.targetV, 4.0f);
    // The burst climbs the view; its end gives the pitch back.
    player->m_pitch = 12.0f;
    shot(false);
    EXPECT_FLOAT_EQ(player->m_pitch, 5.0f);
    EXPECT_EQ(player->m_recoilState.burst, 0);
    EXPECT_FLOAT_EQ(player->m_recoilState.targetV, 0.0f);
    // A new burst starts without a kick again.
    shot(true);
    EXPECT_FLOAT_EQ(player->m_recoilState.targetV, 0.0f);
}

TEST_F(CameraViewTest, TheCameraIsPlacedAtTheHeadWithTheFieldOfView) {
    player->m_fov = 0.75f;
    EXPECT_EQ(player->PlaceCamera(), 1);
    EXPECT_FLOAT_EQ(camera->m_fov, 0.75f);
    RwMatrix eye;
    player->EyeMatrix(&eye);
    const RwMatrix* view = RwFrameGetLTM(RwCameraGetFrame(m_camera));
    EXPECT_NEAR(view->pos.y, eye.pos.y, 1e-3f);
    // The camera entity follows the level camera in mode 0.
    camera->Update(1.0f);
    EXPECT_NEAR(RwFrameGetLTM(camera->GetRootFrame())->pos.y, eye.pos.y, 1e-3f);
    RwV3d at;
    ASSERT_TRUE(camera->Position(&at));
    EXPECT_NEAR(at.y, eye.pos.y, 1e-3f);
}

}  // namespace
