// The camera entity and the player's view: shakes (a shorter one ignored,
// a zoomed one cut to 3 and halved), glides that arrive and say so, spline
// rides that wrap and say so; the head bob that decays when standing, no
// walk dip backward, the burst kick of a type-2 weapon from its second
// shot with the pitch given back at the burst's end, and the zoomed scope
// drawn without the arms; with a body hierarchy, the camera's own bone
// mode, the hit ellipsoid hung from the head bone, and the view weapon
// drawn once a frame in the player's light with its drum turned.

#include "actors/player_fixture.h"

#include "actors/defs/damage_variants.h"
#include "actors/player/camera_entity.h"
#include "actors/player/weapons/player_weapon.h"
#include "framework/level_camera.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_engine.h"
#include "render/entity_lighting.h"
#include "world/animation/anim_system.h"
#include "world/collision/entity_move_collision.h"
#include "world/entity/entity_services.h"
#include "world/entity/level_globals.h"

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

// A camera made for the local player finds his view as on foot: the
// trigger's field of view, no zoom, the look level and at rest.
TEST_F(CameraViewTest, ANewCameraStartsFromTheLocalPlayersViewOnFoot) {
    LevelGlobalSet(player, 0);  // the fixture's end clears it
    player->m_zoomed = 1;
    player->m_zoomChanging = 1;
    player->m_zoomFactor = 4.0f;
    player->m_fov = 0.25f;
    player->m_pitch = 30.0f;
    player->m_pitchRate = player->m_turnRate = 2.0f;
    CameraEntity* second = CameraEntity::Create(RwV3d{0.0f, 10000.0f, 0.0f}, player, 60.0f);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(player->m_zoomed, 0);
    EXPECT_EQ(player->m_zoomChanging, 0);
    EXPECT_FLOAT_EQ(player->m_zoomFactor, 1.0f);
    EXPECT_FLOAT_EQ(player->m_fov, trigger->m_fovTan);
    EXPECT_FLOAT_EQ(camera->m_fov, trigger->m_fovTan) << "and on the camera he has";
    EXPECT_FLOAT_EQ(player->m_pitch, 0.0f);
    EXPECT_FLOAT_EQ(player->m_pitchRate, 0.0f);
    EXPECT_FLOAT_EQ(player->m_turnRate, 0.0f);
    GameEntity::DestroyNow(second);
    EXPECT_EQ(player->m_cameraEntity, camera) << "the second camera was never his";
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

// The program's difficulty factor of the aim drift (the single-player
// program's kind 201) multiplies every increment; its cap stays.
TEST_F(CameraViewTest, TheProgramsDriftFactorScalesEachIncrement) {
    player->m_currentWeapon = 2;
    PlayerWeapon* w = player->CurrentWeapon();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->def, nullptr);
    float* P = w->def->viewKick;
    P[12] = 2.0f;
    P[13] = 1.0f;
    P[14] = 5.0f;  // the vertical cap
    P[15] = 100.0f;
    P[16] = P[18] = 0.1f;
    P[17] = P[19] = 0.6f;
    GetDamageVariants().aimDriftFactor = [] { return 1.5f; };
    RwMatrix q;
    auto shot = [&] {
        player->m_shotThisFrame = 1;
        player->m_shotCount = 3;
        RwMatrixSetIdentity(&q);
        player->ApplyViewKick(1.0f, &q);
    };
    shot();  // the burst's first shot does not kick
    shot();
    EXPECT_FLOAT_EQ(player->m_recoilState.targetV, 3.0f);
    EXPECT_FLOAT_EQ(player->m_recoilState.targetH, 1.5f);
    shot();
    EXPECT_FLOAT_EQ(player->m_recoilState.targetV, 5.0f) << "capped";
    EXPECT_FLOAT_EQ(player->m_recoilState.targetH, 3.0f);
    GetDamageVariants() = DamageVariants{};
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

TEST_F(CameraViewTest, ATouchOfTheCamerasSphereIsAHit) {
    MoveContext context;
    context.entityContact = 0;
    EXPECT_EQ(camera->IntersectGeometry(nullptr, &context.sphere, &context), 1);
    EXPECT_EQ(context.entityContact, 1) << "the query's hit word";
    EXPECT_EQ(camera->IntersectGeometry(nullptr, nullptr, nullptr), 1);
}

// The player's body with a hierarchy of three nodes: the root, the head
// (node 1) and the camera's own bone (id 151).
class PlayerBonesTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        AnimSystemStart();
        ASSERT_NE(MakePlayer(), nullptr);
        RpClump* body = RpClumpCreate();
        ASSERT_NE(body, nullptr);
        RpClumpSetFrame(body, RwFrameCreate());
        const RwInt32 ids[3] = {0, 1, 151};
        m_hierarchy = RpHAnimHierarchyCreate(3, nullptr, ids, 0, 0);
        for (int i = 0; i < 3; ++i) {
            RwMatrixSetIdentity(&m_hierarchy->pMatrixArray[i]);
            m_hierarchy->pMatrixArray[i].pos = RwV3d{0.0f, 120.0f, 0.0f};
        }
        RpHAnimFrameSetHierarchy(RpClumpGetFrame(body), m_hierarchy);
        player->m_body.Set(body);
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
        camera = nullptr;
        if (RpClump* body = player ? player->m_body.Get() : nullptr) RpHAnimFrameSetHierarchy(RpClumpGetFrame(body), nullptr);
        if (m_hierarchy) RpHAnimHierarchyDestroy(m_hierarchy);
        if (player) GameEntity::DestroyNow(player);
        player = nullptr;
        AnimSystemStop();
        SetLevelCamera(m_before);
        RwFrame* frame = RwCameraGetFrame(m_camera);
        RwCameraSetFrame(m_camera, nullptr);
        RwFrameDestroy(frame);
        RwCameraDestroy(m_camera);
        PlayerTest::TearDown();
    }
    RwMatrix& Node(int index) { return m_hierarchy->pMatrixArray[index]; }

    CameraEntity* camera = nullptr;
    RpHAnimHierarchy* m_hierarchy = nullptr;
    RwCamera* m_camera = nullptr;
    RwCamera* m_before = nullptr;
};

TEST_F(PlayerBonesTest, InItsBoneModeTheCameraRidesItsOwnBoneOfTheOwnersHierarchy) {
    Node(2).pos = RwV3d{10.0f, 200.0f, 30.0f};
    RwMatrix bone;
    EXPECT_FALSE(camera->HeadBone(&bone)) << "following the head, it has no bone of its own";
    camera->SetMode(CameraEntity::eOwnBone);
    camera->PostUpdate(1.0f);
    EXPECT_TRUE(camera->Flag2(49));
    const RwMatrix* view = RwFrameGetLTM(RwCameraGetFrame(m_camera));
    EXPECT_NEAR(view->pos.x, 10.0f, 1e-3f);
    EXPECT_NEAR(view->pos.y, 200.0f, 1e-3f);
    EXPECT_NEAR(view->pos.z, 30.0f, 1e-3f);
    ASSERT_TRUE(camera->HeadBone(&bone));
    EXPECT_NEAR(bone.pos.y, 200.0f, 1e-3f);
    // The bone moves with the animation, and the camera with it.
    Node(2).pos.y = 260.0f;
    camera->PostUpdate(1.0f);
    EXPECT_NEAR(RwFrameGetLTM(RwCameraGetFrame(m_camera))->pos.y, 260.0f, 1e-3f);
}

TEST_F(PlayerBonesTest, TheHitEllipsoidHangsFromTheHeadBone) {
    // A shot across at a height; the head bone at 500 puts the standing
    // ellipsoid's centre at 455, 75 up and down.
    auto across = [&](float y) {
        const RwLine line{RwV3d{-500.0f, y, 0.0f}, RwV3d{500.0f, y, 0.0f}};
        float t = -1.0f;
        return player->TraceRay(1, &line, &t, 1.0f) != 0;
    };
    Node(1).pos.y = 500.0f;
    EXPECT_TRUE(across(455.0f));
    EXPECT_TRUE(across(400.0f));
    EXPECT_FALSE(across(370.0f));
    EXPECT_FALSE(across(120.0f)) << "not at the body's own height";
    player->m_stance = 2;  // prone: 20 above the head, 25 up and down
    EXPECT_TRUE(across(520.0f));
    EXPECT_FALSE(across(490.0f));
    player->m_stance = 0;
    // A hierarchy without the head: the head at the eye above the feet.
    m_hierarchy->numNodes = 1;
    EXPECT_FALSE(across(455.0f));
    m_hierarchy->numNodes = 3;
}

int g_draws = 0;
RpAtomic* CountDraw(RpAtomic* atomic) {
    ++g_draws;
    return atomic;
}

TEST_F(PlayerBonesTest, TheViewWeaponDrawsEachAtomicOnceAFrameInThePlayersLightAndTurnsItsDrum) {
    // The arms: one atomic on the body.
    RpClump* body = player->m_body.Get();
    RpAtomic* arm = RpAtomicCreate();
    RwFrame* armFrame = RwFrameCreate();
    RpAtomicSetFrame(arm, armFrame);
    RwFrameAddChild(RpClumpGetFrame(body), armFrame);
    RpClumpAddAtomic(body, arm);
    RpAtomicSetRenderCallBack(arm, CountDraw);
    // A type-4 weapon whose view model has the drum (11551) on its node
    // (11556), 5 ahead of it.
    RpClump* model = RpClumpCreate();
    RpClumpSetFrame(model, RwFrameCreate());
    const RwInt32 ids[2] = {11556, 11551};
    RpHAnimHierarchy* drum = RpHAnimHierarchyCreate(2, nullptr, ids, 0, 0);
    for (int i = 0; i < 2; ++i) RwMatrixSetIdentity(&drum->pMatrixArray[i]);
    drum->pMatrixArray[1].pos = RwV3d{0.0f, 0.0f, 5.0f};
    RpHAnimFrameSetHierarchy(RpClumpGetFrame(model), drum);
    PlayerWeapon* w = player->Weapon(4);
    ASSERT_NE(w, nullptr);
    w->viewModel.Set(model);
    player->m_currentWeapon = 4;
    w->Equip(0, 0);
    EXPECT_EQ(w->drumBones[0], 1);
    EXPECT_EQ(w->drumBones[1], 0);
    w->drumAngle = 90.0f;

    g_draws = 0;
    GetEntityLightState() = EntityLightState{3, nullptr};
    RwEngineAdvanceRenderFrame();
    player->RenderViewWeapon(nullptr);
    EXPECT_EQ(g_draws, 1);
    EXPECT_EQ(GetEntityLightState().entity, player) << "lit as the player, from a fresh light set-up";
    player->RenderViewWeapon(nullptr);
    EXPECT_EQ(g_draws, 1) << "once a rendered frame";
    RwEngineAdvanceRenderFrame();
    player->RenderViewWeapon(nullptr);
    EXPECT_EQ(g_draws, 2);

    // The drum turned a quarter about its node's up axis, where it was.
    const RwMatrix& turned = drum->pMatrixArray[1];
    EXPECT_NEAR(std::fabs(turned.right.z), 1.0f, 1e-4f);
    EXPECT_NEAR(turned.right.x, 0.0f, 1e-4f);
    EXPECT_NEAR(turned.up.y, 1.0f, 1e-4f);
    EXPECT_NEAR(turned.pos.z, 5.0f, 1e-4f);

    w->Unequip();
    RpHAnimFrameSetHierarchy(RpClumpGetFrame(model), nullptr);
    RpHAnimHierarchyDestroy(drum);
    w->viewModel.Release(true);
}

}  // namespace
