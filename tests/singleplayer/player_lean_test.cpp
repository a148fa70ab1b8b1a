// The single-player player's lean with the view and its nearest-target
// cone: the aim input held with 29 or 30 leans one way or the other (29
// wins), the view steps sideways and rolls on its spring, letting go stands
// it upright where it was; a wall beside the head blocks every try and the
// lean takes no offset; inputs 29 and 30 get their enable words back; the
// camera the player places rolls by the lean angle. The
// cone finds the nearest hurt character of list 0 ahead within the radius.

#include "player_fixture.h"

#include "actors/player/player_variants.h"
#include "rwwriter/world_shapes.h"
#include "rwwriter/world_writer.h"
#include "singleplayer/player/player_lean.h"
#include "singleplayer/player/player_rules.h"
#include "world/entity/entity_list.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class PlayerLeanTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        AddFloorWorld(-200.0f);
        ASSERT_NE(MakePlayer(RwV3d{0.0f, 120.0f, 0.0f}), nullptr);
    }
    RwV3d Position() const { return RwFrameGetMatrix(player->GetRootFrame())->pos; }
    // Frames of the lean with the inputs held.
    void Lean(int frames, bool aim, bool left, bool right) {
        for (int i = 0; i < frames; ++i) {
            SetInput(SinglePlayer::kLeanHoldInput, aim ? 1.0f : 0.0f);
            SetInput(29, left ? 1.0f : 0.0f);
            SetInput(30, right ? 1.0f : 0.0f);
            SinglePlayer::LeanWithView(player, 1.0f);
        }
    }
};

TEST_F(PlayerLeanTest, TheAimInputWithTwentyNineOrThirtyLeansEachWayAndLettingGoStandsUpright) {
    const RwV3d start = Position();
    const float quarter = 0.25f * SinglePlayer::kLeanAngle;
    struct Case {
        bool left, right;
        float angle, side;  // the target and the sideways step along the right axis
        const char* what;
    };
    const Case cases[] = {
        {true, false, SinglePlayer::kLeanAngle, -quarter, "29 leans left"},
        {false, true, -SinglePlayer::kLeanAngle, quarter, "30 the other way"},
        {true, true, SinglePlayer::kLeanAngle, -quarter, "29 wins"},
    };
    g_controllerInput.SetInputFlags(0, 29, kInputMasked);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lean(120, true, c.left, c.right);
        EXPECT_EQ(player->m_lean.active, 1);
        EXPECT_FLOAT_EQ(player->m_lean.offset, c.angle);
        EXPECT_NEAR(player->m_lean.angle, c.angle, 0.05f) << "the spring has settled";
        EXPECT_NEAR(Position().x - start.x, c.side, 1e-4f);
        EXPECT_EQ(g_controllerInput.Port(0).inputs[29].flags, 0) << "enabled while leaning";
        // Letting the aim input go: upright, back where it was, 29 masked again.
        Lean(120, false, c.left, c.right);
        EXPECT_EQ(player->m_lean.active, 0);
        EXPECT_FLOAT_EQ(player->m_lean.offset, 0.0f);
        EXPECT_NEAR(player->m_lean.angle, 0.0f, 0.05f);
        EXPECT_NEAR(Position().x, start.x, 1e-4f);
        EXPECT_EQ(g_controllerInput.Port(0).inputs[29].flags, kInputMasked);
    }
    // Aiming without 29 or 30, or in the air, leans nowhere.
    Lean(30, true, false, false);
    EXPECT_FLOAT_EQ(player->m_lean.offset, 0.0f);
    player->m_state = PlayerEntity::eJumping;
    Lean(30, true, true, false);
    EXPECT_FLOAT_EQ(player->m_lean.offset, 0.0f);
    player->m_state = PlayerEntity::eOnFoot;
    // Zoomed, the lean is off.
    Lean(10, true, true, false);
    ASSERT_NE(player->m_lean.offset, 0.0f);
    player->m_zoomed = 1;
    Lean(1, true, true, false);
    EXPECT_EQ(player->m_lean.active, 0);
    EXPECT_NEAR(Position().x, start.x, 1e-4f);
    player->m_zoomed = 0;
}

TEST_F(PlayerLeanTest, AWallBesideTheHeadBlocksEveryTryAndTheLeanTakesNoOffset) {
    // A wall just left of the head (the view's left is -x): a step of a
    // quarter, an eighth or a sixteenth of the angle all meet it.
    rwwriter::WorldDesc w = rwwriter::SurfaceWorld({0});
    rwwriter::AddBox(w, RwV3d{-25.0f, 0.0f, -200.0f}, RwV3d{-20.5f, 300.0f, 200.0f});
    w.box = RwBBox{{2000, 2000, 2000}, {-2000, -300, -2000}};
    AddWorld(w, 1);
    const RwV3d start = Position();
    Lean(30, true, true, false);
    EXPECT_FLOAT_EQ(player->m_lean.offset, 0.0f) << "blocked on all three tries";
    EXPECT_FLOAT_EQ(player->m_lean.step, 0.0f);
    EXPECT_FLOAT_EQ(Position().x, start.x);
    // The other way is free.
    Lean(30, true, false, true);
    EXPECT_FLOAT_EQ(player->m_lean.offset, -SinglePlayer::kLeanAngle);
    EXPECT_GT(Position().x, start.x);
}

TEST_F(PlayerLeanTest, TheConeFindsTheNearestHurtCharacterOfTheScanListAhead) {
    // The player at the origin's eye looks along +z; its centre is half its
    // height below.
    const float centre = 120.0f - 0.5f * player->m_halfHeight;
    const float deg = 3.14159265f / 180.0f;
    auto at = [&](float degrees, float distance, int list) {
        TestEntity::Options o;
        o.list = list;
        o.withFrame = true;
        o.position = RwV3d{distance * std::sin(degrees * deg), centre, distance * std::cos(degrees * deg)};
        return TestEntity::Create(o);
    };
    struct Case {
        float degrees;
        bool found;
    };
    for (const Case c : {Case{0.0f, true}, Case{30.0f, true}, Case{35.0f, false}}) {
        TestEntity* e = at(c.degrees, 500.0f, 0);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(SinglePlayer::FindNearestInCone(player, 1000.0f), c.found ? e : nullptr) << c.degrees;
        GameEntity::DestroyNow(e);
    }
    // Not in list 0, or beyond the radius: none; of two, the nearer.
    TestEntity* other = at(0.0f, 500.0f, 1);
    TestEntity* far = at(0.0f, 1200.0f, 0);
    EXPECT_EQ(SinglePlayer::FindNearestInCone(player, 1000.0f), nullptr);
    TestEntity* near = at(5.0f, 300.0f, 0);
    TestEntity* middle = at(0.0f, 600.0f, 0);
    EXPECT_EQ(SinglePlayer::FindNearestInCone(player, 1000.0f), near);
    // The player's heal search is the cone in this program.
    GetPlayerVariants().findNearestInCone = SinglePlayer::FindNearestInCone;
    EXPECT_EQ(player->FindHealTarget(1000.0f), near);
    GetPlayerVariants() = PlayerVariants{};
    for (TestEntity* e : {other, far, near, middle}) GameEntity::DestroyNow(e);
}

// The camera as the player places it.
class RecordingCamera : public PlayerCamera {
public:
    void Shake(float, float, float) override {}
    bool HeadBone(RwMatrix*) override { return false; }
    int Mode() const override { return 0; }
    void SetFieldOfView(float) override {}
    void ClearContact() override {}
    void AlignToPoint(const RwMatrix& m) override { placed = m; }
    RwMatrix placed{};
};

TEST_F(PlayerLeanTest, TheLeanRollsTheViewThePlayerGivesItsCamera) {
    RecordingCamera camera;
    player->m_cameraEntity = &camera;
    GetPlayerVariants().leanWithView = SinglePlayer::LeanWithView;
    auto frames = [&](int n, bool left) {
        for (int i = 0; i < n; ++i) {
            SetInput(SinglePlayer::kLeanHoldInput, 1.0f);
            SetInput(29, left ? 1.0f : 0.0f);
            player->UpdateHeadPose(1.0f);
            ASSERT_EQ(player->PlaceCamera(), 1);
        }
    };
    frames(2, false);
    EXPECT_NEAR(camera.placed.right.y, 0.0f, 1e-4f) << "upright";
    frames(120, true);
    const float roll = std::asin(std::fabs(camera.placed.right.y)) * 180.0f / 3.14159265f;
    EXPECT_NEAR(roll, SinglePlayer::kLeanAngle, 0.1f) << "rolled by the lean angle";
    frames(120, false);
    EXPECT_NEAR(camera.placed.right.y, 0.0f, 1e-3f) << "upright again";
    GetPlayerVariants() = PlayerVariants{};
    player->m_cameraEntity = nullptr;
}

}  // namespace
