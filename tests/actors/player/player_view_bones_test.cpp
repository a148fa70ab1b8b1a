// The head and weapon bones of the player's body, posed in the post-update
// over the body's animation: the camera rides the head bone at the eye with
// the look-up angle and follows the player when no animation plays; the
// weapon bone takes the view weapon's offset and angles and carries the
// nodes below it; a playing animation moves the skeleton's root and the
// posed bones stay on it, frame after frame, without piling up.

#include "actors/player_fixture.h"

#include "actors/player/camera_entity.h"
#include "animwriter/anim_bank_writer.h"
#include "core/name_hash.h"
#include "framework/game_clock.h"
#include "framework/level_camera.h"
#include "god/god_memory_stream.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rw_camera.h"
#include "world/animation/anim_banks.h"
#include "world/animation/anim_clump_hierarchy.h"
#include "world/animation/anim_object.h"
#include "world/animation/anim_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr float kEye = 120.0f;
constexpr float kHead = 24.0f;
constexpr float kPiPlayerViewBones = 3.14159265f;

// The body's skeleton: the root, the head (with a sibling after its
// branch), the weapon bone under the head, a hand under the weapon bone,
// and the legs under the root.
enum Node { eRoot = 0, eHeadNode = 1, eWeaponNode = 2, eHand = 3, eLegs = 4, eNodes = 5 };

class PlayerViewBonesTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        ClockReset();
        AnimSystemStart();
        AnimBanksInit();
        ASSERT_TRUE(AnimBanksSetup(1, 16384, nullptr));
        animwriter::Bank bank;
        // A second of the root turning a quarter about the vertical and
        // moving 64 forward.
        bank.entries.push_back(animwriter::Entry{animwriter::TurningClip("BODY_TURN", 1.0f), 0});
        const std::vector<std::uint8_t> bytes = animwriter::WriteBank(bank);
        GodMemoryStream in(bytes.data(), bytes.size());
        ASSERT_TRUE(AnimBankParseIntoSlot(&in, AnimBankRequest{0, GodID{1, 1}, "body"}));
        AnimBankSlotAt(0)->flags = kAnimBankSlotActive;
        trigger->m_headBoneHeight = kHead;
        ASSERT_NE(MakePlayer(RwV3d{0.0f, kEye, 0.0f}), nullptr);
        player->m_keptHeight = kEye;

        // The body under the player's frame, its skeleton as the model
        // leaves it: the root a head's height below the eye.
        RpClump* body = RpClumpCreate();
        ASSERT_NE(body, nullptr);
        RpClumpSetFrame(body, RwFrameCreate());
        RwFrameAddChild(player->GetRootFrame(), RpClumpGetFrame(body));
        const RwUInt32 flags[eNodes] = {0, rpHANIMPUSHPARENTMATRIX, 0, rpHANIMPOPPARENTMATRIX, rpHANIMPOPPARENTMATRIX};
        const RwInt32 ids[eNodes] = {10, 11, 12, 13, 14};
        hierarchy = RpHAnimHierarchyCreate(eNodes, flags, ids, 0, 0);
        ASSERT_NE(hierarchy, nullptr);
        const RwV3d at[eNodes] = {{0, kEye - kHead, 0}, {0, kEye, 0}, {5, kEye - 10, 20}, {5, kEye - 10, 30}, {0, kEye - 74, 0}};
        for (int i = 0; i < eNodes; ++i) {
            RwMatrixSetIdentity(&Node(i));
            Node(i).pos = at[i];
        }
        RpHAnimFrameSetHierarchy(RpClumpGetFrame(body), hierarchy);
        AnimBindClumpHierarchy(body, nullptr);
        player->m_anim->AttachHierarchy(hierarchy);
        player->m_body.Set(body);

        m_before = GetLevelCamera();
        m_camera = RwCameraCreate();
        RwCameraSetFrame(m_camera, RwFrameCreate());
        SetLevelCamera(m_camera);
        camera = CameraEntity::Create(RwV3d{0.0f, 10000.0f, 0.0f}, player, 60.0f);
        ASSERT_NE(camera, nullptr);
        player->m_cameraEntity = camera;
        weapon = player->CurrentWeapon();
        ASSERT_NE(weapon, nullptr);
        ASSERT_NE(weapon->def, nullptr);
    }
    void TearDown() override {
        if (camera) GameEntity::DestroyNow(camera);
        camera = nullptr;
        // The body, its skeleton and the skeleton's interpolator go with the
        // player, before the animation pools.
        if (player) GameEntity::DestroyNow(player);
        player = nullptr;
        AnimBanksShutdown();
        AnimSystemStop();
        ClockReset();
        SetLevelCamera(m_before);
        RwFrame* frame = RwCameraGetFrame(m_camera);
        RwCameraSetFrame(m_camera, nullptr);
        RwFrameDestroy(frame);
        RwCameraDestroy(m_camera);
        PlayerTest::TearDown();
    }
    RwMatrix& Node(int index) { return hierarchy->pMatrixArray[index]; }
    const RwMatrix& View() { return *RwFrameGetLTM(RwCameraGetFrame(m_camera)); }
    // The update's head pose, then the post-update's posing, then the
    // camera entity placing the camera.
    void Frame() {
        player->UpdateHeadPose(1.0f);
        player->PostUpdate(1.0f);
        ASSERT_EQ(player->PlaceCamera(), 1);
    }
    static void ExpectAt(const RwV3d& v, float x, float y, float z) {
        EXPECT_NEAR(v.x, x, 1e-3f);
        EXPECT_NEAR(v.y, y, 1e-3f);
        EXPECT_NEAR(v.z, z, 1e-3f);
    }

    RpHAnimHierarchy* hierarchy = nullptr;
    CameraEntity* camera = nullptr;
    PlayerWeapon* weapon = nullptr;
    RwCamera* m_camera = nullptr;
    RwCamera* m_before = nullptr;
};

TEST_F(PlayerViewBonesTest, TheCameraRidesTheHeadBoneAtTheEyeAndFollowsThePlayer) {
    player->m_pitch = 30.0f;
    Frame();
    RwMatrix head;
    ASSERT_TRUE(player->BoneWorldMatrix(PlayerEntity::kHeadBone, &head));
    ExpectAt(head.pos, 0.0f, kEye, 0.0f);
    ExpectAt(View().pos, 0.0f, kEye, 0.0f);
    ExpectAt(View().at, 0.0f, std::sin(30.0f * kPiPlayerViewBones / 180.0f), std::cos(30.0f * kPiPlayerViewBones / 180.0f));
    ExpectAt(View().at, head.at.x, head.at.y, head.at.z);

    // The hit kick lowers the head bone, and the camera with it.
    player->m_lookState.hitKick = 6.0f;
    player->m_lookState.hitKickVelocity = 0.0f;
    Frame();
    EXPECT_LT(View().pos.y, kEye - 1.0f);
    EXPECT_NEAR(View().pos.y, Node(eHeadNode).pos.y, 1e-3f);
    player->m_lookState = PlayerEntity::LookState{};
    Frame();
    Frame();

    // No animation plays: the skeleton still goes where the player goes,
    // and the look-up angle is not turned in twice.
    MoveTo(RwV3d{100.0f, kEye, -50.0f});
    player->m_keptHeight = kEye;
    Frame();
    Frame();
    EXPECT_NEAR(View().pos.x, 100.0f, 1e-2f);
    EXPECT_NEAR(View().pos.y, kEye, 1e-2f);
    EXPECT_NEAR(View().pos.z, -50.0f, 1e-2f);
    EXPECT_NEAR(View().at.y, std::sin(30.0f * kPiPlayerViewBones / 180.0f), 1e-4f);
    ExpectAt(Node(eRoot).pos, 100.0f, kEye - kHead, -50.0f);
    ExpectAt(Node(eLegs).pos, 100.0f, kEye - 74.0f, -50.0f);

    // A body without its skeleton: the camera at the eye.
    RpHAnimHierarchy* kept = hierarchy;
    RpHAnimFrameSetHierarchy(RpClumpGetFrame(player->m_body.Get()), nullptr);
    player->m_pitch = 0.0f;
    Frame();
    EXPECT_EQ(player->m_viewBonesPosed, 0);
    RwMatrix eye;
    player->EyeMatrix(&eye);
    ExpectAt(View().pos, eye.pos.x, eye.pos.y, eye.pos.z);
    RpHAnimFrameSetHierarchy(RpClumpGetFrame(player->m_body.Get()), kept);
}

TEST_F(PlayerViewBonesTest, TheWeaponBoneTakesTheViewOffsetAndItsAnglesAndCarriesTheHand) {
    // The angle the weapon bone is turned by about the vertical, from its
    // right axis in the head's frame (the head looks straight ahead).
    auto yaw = [&] { return std::atan2(-Node(eWeaponNode).right.z, Node(eWeaponNode).right.x) * 180.0f / kPiPlayerViewBones; };
    struct Case {
        const char* what;
        int zoomed, stanceChanging;
        float expectedYaw;
    };
    const Case cases[] = {
        {"the stance's angles", 0, 0, 40.0f},
        {"zoomed: the zoom's angles on them", 1, 0, 10.0f},
        {"halfway through a stance change: the definition's, blended", 0, 1, 25.0f},
    };
    weapon->viewOffsets[0] = RwV3d{0.0f, 40.0f, 0.0f};
    weapon->zoomViewOffsets[0] = RwV3d{0.0f, -30.0f, 0.0f};
    weapon->def->viewOffsetB[1] = RwV3d{0.0f, 0.0f, 0.0f};
    weapon->def->viewOffsetB[0] = RwV3d{0.0f, 50.0f, 0.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->m_zoomed = c.zoomed;
        player->m_zoomChanging = 0;
        player->m_stanceChanging = c.stanceChanging;
        player->m_previousStance = c.stanceChanging ? 1 : 0;
        player->m_stanceBlend = 0.5f;
        player->m_viewWeaponOffset = RwV3d{1.0f, 2.0f, 3.0f};
        player->PostUpdate(1.0f);
        player->m_zoomed = 0;
        // Where the model put it under the head, moved by the offset.
        ExpectAt(Node(eWeaponNode).pos, 6.0f, kEye - 8.0f, 23.0f);
        EXPECT_NEAR(yaw(), c.expectedYaw, 1e-2f);
        // The hand stays 10 ahead of the weapon bone along its axis.
        const RwMatrix& w = Node(eWeaponNode);
        ExpectAt(Node(eHand).pos, w.pos.x + 10.0f * w.at.x, w.pos.y + 10.0f * w.at.y, w.pos.z + 10.0f * w.at.z);
    }
    player->m_stanceChanging = 0;
    player->m_previousStance = 0;
}

TEST_F(PlayerViewBonesTest, TheBonesArePosedOverThePlayingAnimationWithoutPilingUp) {
    ASSERT_TRUE(player->PlayViewAnim(Fnv1Hash32("BODY_TURN"), 0.0f));
    player->m_pitch = 20.0f;
    player->SetFlag2(eFlag2Animate, true);
    for (int frame = 0; frame < 15; ++frame) {
        player->Update(1.0f);
        player->PostUpdate(1.0f);
        ASSERT_EQ(player->PlaceCamera(), 1);
    }
    // The animation has placed the root (this model has no default
    // translations: at the body's origin); the head sits its height above
    // that root, not where the animation left the head (on the root).
    const RwMatrix& root = Node(eRoot);
    EXPECT_GT(std::fabs(root.pos.y - (kEye - kHead)) + std::fabs(root.pos.z), 1.0f) << "the animation wrote the root";
    const RwMatrix& head = Node(eHeadNode);
    ExpectAt(head.pos, root.pos.x + kHead * root.up.x, root.pos.y + kHead * root.up.y, root.pos.z + kHead * root.up.z);
    // The camera looks as the turned root faces, raised by the look-up
    // angle, and the angle is the same however many frames are posed.
    EXPECT_NEAR(View().at.y, std::sin(20.0f * kPiPlayerViewBones / 180.0f), 1e-3f);
    const float flat = std::cos(20.0f * kPiPlayerViewBones / 180.0f);
    EXPECT_NEAR(View().at.x, root.at.x * flat, 1e-3f);
    EXPECT_NEAR(View().at.z, root.at.z * flat, 1e-3f);
    ExpectAt(View().pos, head.pos.x, head.pos.y, head.pos.z);

    // With the animation held, the pose stays where it was.
    player->SetFlag2(eFlag2Animate, false);
    const RwV3d was = View().pos;
    for (int frame = 0; frame < 3; ++frame) {
        player->Update(1.0f);
        player->PostUpdate(1.0f);
        ASSERT_EQ(player->PlaceCamera(), 1);
    }
    ExpectAt(View().pos, was.x, was.y, was.z);
    EXPECT_NEAR(View().at.y, std::sin(20.0f * kPiPlayerViewBones / 180.0f), 1e-3f);
}

}  // namespace
