// The player's world collision: the capsule stops at walls and entities and
// rolls over low steps, a soldier placed into him pushes him aside on the
// floor, the sweep keeps a fast fall from passing a thin
// floor, long frames search the ground twice, the eye's height follows the
// body through its spring, the room test is a sphere against the world and
// entities, and the local player's eye carries the level camera.

#include "actors/player_fixture.h"

#include <gtest/gtest.h>

#include "actors/player/player_collision.h"
#include "framework/level_camera.h"
#include "actors/soldiers/soldier_entity.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_camera.h"
#include "world/collision/collision_stats.h"
#include "world/collision/entity_move_collision.h"
#include "world/entity/entity_list.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// The demo's body: radius 20, collision height 90, step height 20, eyes at
// 100, 50 and 15; a floor at height 0.
class PlayerCollisionTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        trigger->m_startWeapon = 8;
        trigger->m_collisionRadius = 20.0f;
        trigger->m_collisionHeight = 90.0f;
        trigger->m_stepHeight = 20.0f;
        trigger->m_eyeHeights[0] = 100.0f;
        trigger->m_eyeHeights[1] = 50.0f;
        trigger->m_eyeHeights[2] = 15.0f;
        trigger->m_jumpSpeed = 8.0f;
        AddFloorWorld(0.0f);
    }
    void Stand(const RwV3d& at = RwV3d{0.0f, 100.0f, 0.0f}) {
        ASSERT_NE(MakePlayer(at), nullptr);
        for (int i = 0; i < 3; ++i) Step();
        ASSERT_EQ(player->m_onGround, 1);
    }
    // A world of the box in slot 1, with the surface.
    void Box(const RwV3d& min, const RwV3d& max, std::uint32_t surface = 0) {
        rwwriter::WorldDesc w = rwwriter::SurfaceWorld({surface});
        rwwriter::AddBox(w, min, max);
        w.box = RwBBox{{2000, 2000, 2000}, {-2000, -100, -2000}};
        AddWorld(w, 1);
    }
    float Feet() const { return player->m_feetHeight; }
    // A listed soldier of radius 20 on the root frame, meeting every kind.
    static SoldierEntity* Soldier(RwFrame* root) {
        void* memory = GameEntity::Allocate(SoldierEntity::kConsoleSize, 0, 0);
        if (!memory) return nullptr;
        auto* soldier = new (memory) SoldierEntity();
        soldier->SetKindWord(0x22u);
        soldier->m_radius = 20.0f;
        soldier->m_queryMask = 0xFFFFFFFF;
        GameEntity::AddToList(soldier, eListSoldiers);
        soldier->m_rootFrameRef.Set(root);
        soldier->m_rootFrameRef.SetOwner(soldier);
        return soldier;
    }
    static constexpr RwV3d kSideways{6.0f, 0.0f, 0.0f};
    // A standing body (a box 40 wide and 180 tall) with its feet on the floor
    // at the point.
    RpClump* Body(float x, float z) {
        rwwriter::ClumpDesc desc;
        desc.geometries.push_back(rwwriter::BoxGeometry(20.0f));
        desc.atomics.push_back(rwwriter::AtomicDesc{0, 0, 0x05});
        RpClump* clump = ReadClump(desc);
        if (!clump) return nullptr;
        RwMatrix* m = RwFrameGetMatrix(RpClumpGetFrame(clump));
        m->up = RwV3d{0.0f, 4.5f, 0.0f};
        m->pos = RwV3d{x, 90.0f, z};
        RwFrameUpdateObjects(RpClumpGetFrame(clump));
        return clump;
    }
};

TEST_F(PlayerCollisionTest, WalkingStopsAtWallsAndEntitiesAndRollsOverLowSteps) {
    struct Case {
        const char* what;
        float height;            // of a box across the way from z 100 (0: an entity's box instead)
        std::uint32_t surface;   // of the box's triangles
        float zMin, zMax, feet;  // where the walk of 100 frames ends
    };
    const Case cases[] = {
        {"a wall stops the body at its radius", 200.0f, 0, 76.0f, 81.0f, 0.0f},
        {"a step above the step height stops the knee short", 30.0f, 0, 60.0f, 81.0f, 0.0f},
        {"a step below it is climbed", 15.0f, 0, 150.0f, 1000.0f, 15.0f},
        {"an entity's box stops the body", 0.0f, 0, 76.0f, 81.0f, 0.0f},
        {"triangles of the player's own pass-through surface", 200.0f, 0x10000u, 150.0f, 1000.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.height > 0.0f)
            Box({-500, 0, 100}, {500, c.height, 1000}, c.surface);
        else
            Box({1000, 0, 1000}, {1010, 10, 1010});  // the entity's world, out of the way
        TestEntity* obstacle = c.height > 0.0f ? nullptr : Obstacle({0, 50, 150}, 50.0f, 1);
        Stand();
        SetInput(PlayerEntity::eInputMove, 1.0f);
        for (int i = 0; i < 100; ++i) Step();
        SetInput(PlayerEntity::eInputMove, 0.0f);
        const RwV3d at = *player->GetPosition();
        EXPECT_GE(at.z, c.zMin);
        EXPECT_LE(at.z, c.zMax);
        EXPECT_NEAR(at.x, 0.0f, 0.5f);
        EXPECT_NEAR(Feet(), c.feet, 0.5f);
        EXPECT_EQ(player->m_state, PlayerEntity::eOnFoot);
        EXPECT_FLOAT_EQ(player->m_health, 1.0f);
        GameEntity::DestroyNow(player);
        player = nullptr;
        if (obstacle) GameEntity::DestroyNow(obstacle);
        UseWorld(nullptr, 1);
    }
}

// A soldier of radius 20 whose body (a box 40 wide and 180 tall) stands on
// the floor where the player stands, as a networked soldier is placed onto a
// spawn point the player holds: the player is pushed aside on the floor to
// the separation the two radii allow, (20 + 20) / 1.25, and stays there; he
// neither climbs the body nor is thrown.
TEST_F(PlayerCollisionTest, ASoldierPlacedIntoThePlayerPushesHimAsideOnTheFloor) {
    struct Case {
        const char* what;
        float dx, dz;  // the soldier from the player
    };
    const Case cases[] = {
        {"just ahead", 0.0f, 3.0f},
        {"to his right", 5.0f, 0.0f},
        {"half a body behind and to the left", -10.0f, -10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stand();
        RpClump* clump = Body(c.dx, c.dz);
        ASSERT_NE(clump, nullptr);
        SoldierEntity* soldier = Soldier(RpClumpGetFrame(clump));
        ASSERT_NE(soldier, nullptr);
        soldier->m_collisionClump.Set(clump);
        soldier->m_collisionClump.SetOwner(soldier);
        RpWorldAddClump(GetSectionSlotWorld(0), clump);
        soldier->SetState(eEntityCollision);

        float widest = 0.0f, highest = 0.0f;
        for (int i = 0; i < 120; ++i) {
            Step();
            const RwV3d at = *player->GetPosition();
            const float apart = std::hypot(at.x - c.dx, at.z - c.dz);
            widest = std::max(widest, apart);
            highest = std::max(highest, Feet());
            if (i == 10) {
                EXPECT_NEAR(apart, 32.0f, 0.5f) << "apart within ten frames";
            }
        }
        const RwV3d at = *player->GetPosition();
        EXPECT_NEAR(std::hypot(at.x - c.dx, at.z - c.dz), 32.0f, 0.5f);
        EXPECT_LE(widest, 32.5f) << "never thrown further";
        EXPECT_NEAR(highest, 0.0f, 0.5f) << "never onto the body";
        EXPECT_EQ(player->m_onGround, 1);
        GameEntity::DestroyNow(soldier);
        GameEntity::DestroyNow(player);
        player = nullptr;
    }
}

// The other way round: a soldier whose sweep meets the player's body (its
// model's atomic in the world) is pushed aside by the player as a whole, not
// by the body's triangles.
TEST_F(PlayerCollisionTest, ASoldiersSweepMeetsThePlayerAsAWhole) {
    Stand();
    RpClump* body = Body(0.0f, 0.0f);
    ASSERT_NE(body, nullptr);
    player->m_body.Set(body);
    player->m_body.SetOwner(player);
    RpWorldAddClump(GetSectionSlotWorld(0), body);
    player->m_radius = 20.0f;

    // Its feet 6 to the side of the player's, inside his body.
    RwFrame* root = RwFrameCreate();
    RwFrameTranslate(root, &kSideways, rwCOMBINEREPLACE);
    SoldierEntity* soldier = Soldier(root);
    ASSERT_NE(soldier, nullptr);
    const RwV3d offset{0.0f, 90.0f, 0.0f}, radii{20.0f, 90.0f, 20.0f};
    int step = 0, found = 0, contact = 0, ground = 0, wall = 0;
    float height = 0.0f;
    SweepEntityAgainstWorld(soldier, root, &offset, &step, &radii, &height, &found, &contact, 20.0f, &ground, &wall,
                            nullptr, 0);
    const RwV3d at = *soldier->GetPosition();
    EXPECT_NEAR(at.x, 32.0f, 0.5f);
    EXPECT_NEAR(at.z, 0.0f, 0.5f);
    EXPECT_NEAR(at.y, 0.0f, 0.5f) << "on the floor, not on the body";
    GameEntity::DestroyNow(soldier);
}

TEST_F(PlayerCollisionTest, WalkingOffALedgeCountsTheWholeDrop) {
    // A crate 60 high; safe falls to 30, lethal from 300.
    trigger->m_safeFallHeight = 30.0f;
    trigger->m_deadlyFallHeight = 300.0f;
    Box({-30, 0, -30}, {30, 60, 30});
    Stand(RwV3d{0.0f, 160.0f, 0.0f});
    ASSERT_NEAR(Feet(), 60.0f, 0.5f);
    player->m_landings = 1;  // the first landing behind it
    SetInput(PlayerEntity::eInputMove, 1.0f);
    float lowestOnTheCrate = Feet();
    for (int i = 0; i < 60; ++i) {
        Step();
        if (player->m_onGround && player->GetPosition()->z < 40.0f) lowestOnTheCrate = std::min(lowestOnTheCrate, Feet());
    }
    EXPECT_NEAR(Feet(), 0.0f, 0.5f);
    EXPECT_GT(player->GetPosition()->z, 60.0f);
    EXPECT_NEAR(lowestOnTheCrate, 60.0f, 0.5f) << "no slide down the crate's edge";
    EXPECT_NEAR(player->m_health, 1.0f - 30.0f / 270.0f, 0.005f);
}

TEST_F(PlayerCollisionTest, AFastFallLandsOnAThinFloorInsteadOfPassingIt) {
    // A plate 2 thick at height 500 over the floor; falling at the
    // terminal speed the feet pass 60 units a frame.
    Box({-500, 500, -500}, {500, 502, 500});
    ASSERT_NE(MakePlayer(RwV3d{0.0f, 700.0f, 0.0f}), nullptr);
    for (int i = 0; i < 50 && !player->m_onGround; ++i) Step();
    EXPECT_NEAR(Feet(), 502.0f, 0.5f) << "the first landing, harmless";
    MoveTo(RwV3d{0.0f, 2100.0f, 0.0f});
    player->m_onGround = 0;
    player->m_verticalSpeed = -PlayerEntity::kTerminalSpeed;
    for (int i = 0; i < 100 && !player->m_onGround; ++i) Step();
    ASSERT_EQ(player->m_onGround, 1);
    EXPECT_NEAR(Feet(), 502.0f, 0.5f) << "on the plate, not below it";
    EXPECT_LE(player->m_health, 0.0f) << "1600 units is a lethal drop";
}

TEST_F(PlayerCollisionTest, AFrameTimeAboveTwoSearchesTheGroundInTwoHalves) {
    Stand();
    struct Case {
        float dt;
        int searches;
    };
    for (const Case& c : {Case{1.0f, 1}, Case{2.0f, 1}, Case{2.5f, 2}, Case{8.0f, 2}}) {
        SCOPED_TRACE(c.dt);
        const int before = GetCollisionStats().playerMoves;
        Step(c.dt);
        EXPECT_EQ(GetCollisionStats().playerMoves - before, c.searches);
        EXPECT_EQ(player->m_onGround, 1);
        EXPECT_NEAR(Feet(), 0.0f, 0.5f);
    }
    // Walking off a ledge in long frames: the feet follow the ground down
    // and the landing counts the whole drop.
    Box({-500, 0, -500}, {500, 100, 30});
    MoveTo(RwV3d{0.0f, 200.0f, 0.0f});
    for (int i = 0; i < 3; ++i) Step(4.0f);
    ASSERT_NEAR(Feet(), 100.0f, 0.5f);
    SetInput(PlayerEntity::eInputMove, 1.0f);
    float highest = Feet();
    for (int i = 0; i < 40 && !(player->m_onGround && Feet() < 1.0f); ++i) {
        Step(4.0f);
        highest = std::max(highest, Feet());
    }
    EXPECT_NEAR(Feet(), 0.0f, 0.5f);
    EXPECT_LE(highest, 100.5f);
}

TEST_F(PlayerCollisionTest, TheEyeHeightFollowsTheBodyThroughItsSpring) {
    Stand();
    RwMatrix eye;
    player->EyeMatrix(&eye);
    EXPECT_NEAR(eye.pos.y, 100.0f, 0.01f) << "settled";
    // Dropped 100: the eye follows the falling body behind it, in steps no
    // longer than the spring's limit.
    MoveTo(RwV3d{0.0f, 200.0f, 0.0f});
    player->EyeMatrix(&eye);
    EXPECT_NEAR(eye.pos.y, 200.0f, 0.01f) << "a placement is no move to smooth";
    std::vector<float> eyes;
    for (int i = 0; i < 80; ++i) {
        Step();
        player->EyeMatrix(&eye);
        eyes.push_back(eye.pos.y);
    }
    ASSERT_NEAR(player->GetPosition()->y, 100.0f, 0.01f);
    EXPECT_GT(eyes[10], player->GetPosition()->y + 5.0f) << "the eye lags behind the fall";
    EXPECT_NEAR(eyes.back(), 100.0f, 1.0f) << "and catches up";
    for (std::size_t i = 1; i < eyes.size(); ++i) EXPECT_LE(std::fabs(eyes[i] - eyes[i - 1]), 50.0f);
}

TEST_F(PlayerCollisionTest, TheRoomTestIsASphereAgainstTheWorldAndEntities) {
    Stand();
    // A ceiling at 300 over x < 0, an entity's box about (300, 200, 0).
    Box({-1000, 300, -1000}, {0, 310, 1000});
    TestEntity* obstacle = Obstacle({300, 200, 0}, 30.0f, 1);
    rwwriter::WorldDesc glass = rwwriter::SurfaceWorld({0x10000u});
    rwwriter::AddBox(glass, {-1000, 300, 500}, {1000, 310, 1000});
    glass.box = RwBBox{{2000, 2000, 2000}, {-2000, -100, -2000}};
    AddWorld(glass, 2);
    struct Case {
        RwV3d centre;
        float radius;
        bool blocked;
    };
    const Case cases[] = {
        {{-100, 280, 0}, 15.0f, false},   // 5 short of the ceiling
        {{-100, 280, 0}, 25.0f, true},    // into it
        {{-100, 320, 0}, 5.0f, false},    // above the plate, clear
        {{100, 280, 0}, 25.0f, false},    // past the ceiling's edge
        {{100, 280, 600}, 25.0f, false},  // the player's pass-through surface
        {{300, 200, 45}, 20.0f, true},    // the entity's box
        {{300, 200, 80}, 20.0f, false},   // beside it
        {{0, 20, 0}, 25.0f, true},        // the floor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.centre.x << "," << c.centre.y << "," << c.centre.z << " r " << c.radius);
        EXPECT_EQ(player->IsSpaceBlocked(c.centre, c.radius), c.blocked);
    }
    EXPECT_FALSE(player->IsSpaceBlocked(RwV3d{0, 100, 0}, 30.0f)) << "not by the player itself";
    GameEntity::DestroyNow(obstacle);
}

TEST_F(PlayerCollisionTest, TheLocalPlayersEyeCarriesTheLevelCamera) {
    RwCamera* camera = RwCameraCreate();
    ASSERT_NE(camera, nullptr);
    RwCameraSetFrame(camera, RwFrameCreate());
    RwCamera* before = GetLevelCamera();
    SetLevelCamera(camera);
    Stand(RwV3d{50.0f, 100.0f, -20.0f});
    const RwMatrix* view = RwFrameGetLTM(RwCameraGetFrame(camera));
    EXPECT_NEAR(view->pos.y, 0.0f, 1e-3f) << "not the local player: the camera stays";
    LevelGlobalSet(player, 0);
    player->m_pitch = 30.0f;
    Step();
    view = RwFrameGetLTM(RwCameraGetFrame(camera));
    ExpectNear(view->pos, RwV3d{50.0f, 100.0f, -20.0f}, 0.01f);
    EXPECT_NEAR(view->at.y, 0.5f, 1e-3f) << "looking 30 degrees up";
    EXPECT_NEAR(view->at.z, std::cos(30.0f * 3.14159265f / 180.0f), 1e-3f);
    SetLevelCamera(before);
    RwFrame* frame = RwCameraGetFrame(camera);
    RwCameraSetFrame(camera, nullptr);
    RwFrameDestroy(frame);
    RwCameraDestroy(camera);
}

}  // namespace
