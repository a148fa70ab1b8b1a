// The player's movement: the spring steps, falls and their damage at the
// edges, the longest fall, lethal ground, prone crawling with the fire
// input held, the stance schemes and the room they need, ladders, the dead
// zone, the jump and its cooldown.

#include "actors/player_fixture.h"

#include <gtest/gtest.h>

#include "levelobjects/paths/spline_path.h"
#include "platform/rw/rp_spline.h"

#include <cmath>
#include <new>

namespace {

// Steps a player through a small world and measures where it ends up, in which state and with what
// health. Most tests begin with Stand, which gets the first landing out of the way, since that one
// does no damage and would hide the effect of a later fall. They then write the fields that
// matter, such as the stance, the fall start or the cooldown, and call either one movement method
// or whole steps. The spring and dead zone tests need no player at all.
class PlayerMovementTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        trigger->m_startWeapon = 8;
        trigger->m_jumpSpeed = 20.0f;
    }
    // On the floor at height 0, settled (its first landing behind it).
    void Stand(float x = 0.0f) {
        AddFloorWorld(0.0f);
        ASSERT_NE(MakePlayer(RwV3d{x, 120.0f, 0.0f}), nullptr);
        for (int i = 0; i < 3; ++i) Step();
        ASSERT_EQ(player->m_onGround, 1);
        ASSERT_EQ(player->m_state, PlayerEntity::eOnFoot);
    }
};

class TestLadder : public PlayerLadder {
public:
    RwV3d Top() const override { return {0.0f, 1000.0f, 0.0f}; }
    RwV3d Bottom() const override { return {0.0f, 0.0f, 0.0f}; }
    int DirectionMode() const override { return mode; }
    // Looks at the height alone, so the player is on the ladder wherever it stands sideways. The
    // ladder is 1000 high, which keeps a few steps from the middle well away from both ends.
    bool Contains(const RwV3d& p) const override { return p.y > -10.0f && p.y < 1000.0f; }
    int mode = 0;
};

TEST(PlayerSprings, TimedStepsRunWholeStepsAndAFraction) {
    float p = 0.0f, v = 0.0f;
    SpringStepTimed(&p, &v, 10.0f, 0.5f, 0.0f, 100.0f, 0.1f);
    // A full step would change the speed by 10 x 0.5 = 5, and a time of 0.1 counts as half a step,
    // giving 2.5. The position then moves by the new speed, from 0 to 2.5.
    EXPECT_FLOAT_EQ(v, 2.5f) << "half of one step's change";
    EXPECT_FLOAT_EQ(p, 2.5f);
    float q = 0.0f, w = 0.0f, r = 0.0f, u = 0.0f;
    // A time of 9.0 is far more than four steps' worth, but the count stops there, so a long frame
    // cannot run the spring on without limit.
    SpringStepTimed(&q, &w, 10.0f, 0.5f, 0.0f, 100.0f, 9.0f);
    for (int i = 0; i < 4; ++i) SpringStep(&r, &u, 10.0f, 0.5f, 0.0f, 100.0f);
    EXPECT_FLOAT_EQ(q, r) << "four full steps, no more";
    EXPECT_FLOAT_EQ(SmoothStepLerp(0.0f, 10.0f, 0.5f), 5.0f);
}

TEST(PlayerSprings, DeadZone) {
    struct Case {
        float value, zone, out;
    };
    // What lies beyond the zone is stretched back to the full range: (0.55 - 0.1) / (1 - 0.1) =
    // 0.5. A zone of 1 or more gives 0, which also avoids dividing by zero, and a negative zone
    // acts as 0.
    for (const Case& c : {Case{-1.0f, 0.1f, -1.0f}, Case{1.0f, 0.1f, 1.0f}, Case{0.05f, 0.1f, 0.0f},
                          Case{0.55f, 0.1f, 0.5f}, Case{0.9f, 1.0f, 0.0f}, Case{0.9f, 2.0f, 0.0f},
                          Case{0.3f, -0.5f, 0.3f}}) {
        SCOPED_TRACE(testing::Message() << c.value << " in " << c.zone);
        EXPECT_NEAR(ApplyDeadZone(c.value, c.zone), c.out, 1e-6f);
    }
}

TEST_F(PlayerMovementTest, FallDamageAtTheEdges) {
    Stand();
    struct Case {
        float drop, health;
    };
    // Safe 300, lethal 1000: exactly safe is harmless, exactly lethal takes
    // the whole health.
    for (const Case& c : {Case{300.0f, 1.0f}, Case{650.0f, 0.5f}, Case{1000.0f, 0.0f}, Case{1200.0f, 0.0f}}) {
        player->m_health = 1.0f;
        // Landing at height 0 makes the fall start equal to the drop. Damage grows evenly between
        // the two limits: (650 - 300) / (1000 - 300) = 0.5, which leaves half the health.
        player->m_fallStart = c.drop;
        player->m_state = PlayerEntity::eFalling;
        player->Land(0.0f, 5.0f);
        SCOPED_TRACE(c.drop);
        EXPECT_NEAR(player->m_health, c.health, 1e-5f);
        EXPECT_EQ(player->m_state, PlayerEntity::eLanding);
        EXPECT_FLOAT_EQ(player->m_jumpCooldown, PlayerEntity::kJumpCooldown);
    }
}

TEST_F(PlayerMovementTest, TheFirstLandingIsHarmless) {
    AddFloorWorld(0.0f);
    ASSERT_NE(MakePlayer(RwV3d{0.0f, 120.0f + 5000.0f, 0.0f}), nullptr);
    // The bound of 200 steps ends the loop even if the player does not land, and the assertion
    // after it then reports the failure.
    for (int i = 0; i < 200 && !player->m_onGround; ++i) Step(2.0f);
    ASSERT_EQ(player->m_onGround, 1);
    EXPECT_FLOAT_EQ(player->m_health, 1.0f);
    // The second landing counts: a drop of 2000 kills.
    MoveTo(RwV3d{0.0f, 2120.0f, 0.0f});
    // Cleared by hand, because the flag is still set from the first landing and the loop would end
    // before the first step.
    player->m_onGround = 0;
    for (int i = 0; i < 200 && !player->m_onGround; ++i) Step(2.0f);
    EXPECT_LE(player->m_health, 0.0f);
}

TEST_F(PlayerMovementTest, AFallOfMoreThan120FramesKills) {
    ASSERT_NE(MakePlayer(RwV3d{0.0f, 0.0f, 0.0f}), nullptr);  // no world: nothing below
    int frames = 0;
    // Health runs out on the first frame past 120. The player has not landed yet, so the mercy
    // shown to a first landing does not extend to an endless fall.
    while (player->m_health > 0.0f && frames < 500) {
        Step(2.0f);
        ++frames;
    }
    EXPECT_EQ(frames, 121);
}

TEST_F(PlayerMovementTest, LethalGroundKillsOnTouch) {
    Stand();
    player->m_groundIsLethal = 1;
    Step();
    EXPECT_LE(player->m_health, 0.0f);
}

TEST_F(PlayerMovementTest, ProneWithTheFireInputHeldDoesNotCrawl) {
    Stand();
    player->m_stance = 2;
    // Both stance fields are set alike so that no change of stance is under way.
    player->m_previousStance = 2;
    SetInput(PlayerEntity::eInputMove, 1.0f);
    player->MoveForward(2.0f, 2.0f, 1.0f);
    EXPECT_FLOAT_EQ(player->m_localVelocity.z, 2.0f);
    EXPECT_EQ(player->m_crawlAnim, 3);
    SetInput(PlayerEntity::eInputFire, 1.0f);
    // The speed of 2 from the first call would otherwise remain and be mistaken for crawling.
    player->m_localVelocity = RwV3d{0, 0, 0};
    player->MoveForward(2.0f, 2.0f, 1.0f);
    EXPECT_FLOAT_EQ(player->m_localVelocity.z, 0.0f);
    EXPECT_EQ(player->m_crawlAnim, 0);
}

TEST_F(PlayerMovementTest, StanceSchemes) {
    Stand();
    struct Case {
        int mode, from;
        float up, down;
        int to;
    };
    // Stance 0 is standing, 1 crouching and 2 prone. Mode 0 moves one stance at a time and stops
    // at the ends. In mode 1 up leads to crouching and down from there to prone. Mode 2 changes
    // nothing in these cases. Mode 3 switches between standing and crouching, and either input
    // brings a prone player back to standing.
    const Case cases[] = {
        {0, 0, 0, 1, 1}, {0, 1, 0, 1, 2}, {0, 2, 0, 1, 2}, {0, 2, 1, 0, 1}, {0, 0, 1, 0, 0},
        {1, 0, 1, 0, 1}, {1, 1, 0, 1, 2}, {1, 1, 1, 0, 1}, {1, 2, 1, 0, 1},
        {2, 0, 0, 1, 0}, {2, 1, 1, 0, 1},
        {3, 0, 0, 1, 1}, {3, 1, 1, 0, 0}, {3, 2, 1, 0, 0}, {3, 2, 0, 1, 0},
    };
    for (const Case& c : cases) {
        player->m_stanceMode = c.mode;
        player->m_stance = player->m_previousStance = c.from;
        // A change left over from the previous case must not carry into this one.
        player->m_stanceChanging = 0;
        player->ChangeStance(c.up, c.down);
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " from " << c.from << " up " << c.up);
        EXPECT_EQ(player->m_stance, c.to);
        if (c.to != c.from) {
            EXPECT_FLOAT_EQ(player->m_stanceTimer, 45.0f);
        }
    }
    // Without a stance animation the change completes at once.
    player->m_stanceMode = 0;
    player->m_stance = player->m_previousStance = 0;
    player->m_stanceChanging = 0;
    player->ChangeStance(0, 1);
    // The previous stance catches up with the new one when the change completes, here in a single
    // call.
    player->UpdateStanceBlend(1.0f);
    EXPECT_EQ(player->m_stanceChanging, 0);
    EXPECT_EQ(player->m_previousStance, 1);
}

TEST_F(PlayerMovementTest, RisingNeedsRoomAt65And85) {
    // A ceiling 140 above the frame: prone may crouch, crouching may not stand.
    AddFloorWorld(0.0f, 0);
    // The ceiling is at 260 and the frame at 120. It leaves enough room for the rise probed at 65
    // but not for the one at 85, so a rise needs more clearance than the bare probe height.
    AddFloorWorld(120.0f + 140.0f, 1);
    ASSERT_NE(MakePlayer(RwV3d{0.0f, 120.0f, 0.0f}), nullptr);
    player->m_stance = player->m_previousStance = 2;
    player->ChangeStance(1, 0);
    EXPECT_EQ(player->m_stance, 1);
    player->m_stanceChanging = 0;
    player->ChangeStance(1, 0);
    EXPECT_EQ(player->m_stance, 1) << "blocked at 85";
    // A ceiling 100 above blocks even the prone rise.
    player->m_stance = player->m_previousStance = 2;
    // Raising the player by 40 instead of lowering the ceiling cuts the clearance to 260 - 160 =
    // 100.
    MoveTo(RwV3d{0.0f, 120.0f + 40.0f, 0.0f});
    player->m_stanceChanging = 0;
    player->ChangeStance(1, 0);
    EXPECT_EQ(player->m_stance, 2) << "blocked at 65";
}

TEST_F(PlayerMovementTest, LadderDirectionModes) {
    Stand();
    TestLadder ladder;
    struct Case {
        int mode;
        float input;
        int sign;
    };
    // Mode 1 lets the player climb but not descend, mode 2 the reverse, and mode 3 does not move
    // for upward input. A blocked direction holds the player still without taking it off the
    // ladder.
    for (const Case& c : {Case{0, 1.0f, 1}, Case{1, 1.0f, 1}, Case{1, -1.0f, 0}, Case{2, 1.0f, 0},
                          Case{2, -1.0f, -1}, Case{3, 1.0f, 0}}) {
        ladder.mode = c.mode;
        MoveTo(RwV3d{0.0f, 500.0f, 0.0f});
        // The previous case ended on the ladder, so the state is put back before mounting again.
        player->m_state = PlayerEntity::eOnFoot;
        player->m_pitch = 0.0f;
        player->MountLadder(&ladder);
        ASSERT_EQ(player->m_state, PlayerEntity::eOnLadder);
        SetInput(PlayerEntity::eInputMove, c.input);
        const float before = player->GetPosition()->y;
        for (int i = 0; i < 5; ++i) Step();
        const float moved = player->GetPosition()->y - before;
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " input " << c.input);
        if (c.sign > 0) {
            EXPECT_GT(moved, 1.0f);
        } else if (c.sign < 0) {
            EXPECT_LT(moved, -1.0f);
        } else {
            EXPECT_NEAR(moved, 0.0f, 1e-3f);
        }
        EXPECT_EQ(player->m_state, PlayerEntity::eOnLadder);
    }
}

TEST_F(PlayerMovementTest, JumpAndItsCooldown) {
    Stand();
    SetInput(PlayerEntity::eInputJump, 1.0f);
    // The landing in Stand started the cooldown, which would hold back this jump.
    player->m_jumpCooldown = 0.0f;
    Step();
    EXPECT_EQ(player->m_state, PlayerEntity::eJumping);
    int frames = 0;
    while (player->m_state != PlayerEntity::eOnFoot && frames < 200) {
        Step();
        ++frames;
    }
    ASSERT_EQ(player->m_state, PlayerEntity::eOnFoot);
    EXPECT_FLOAT_EQ(player->m_health, 1.0f);
    // Cooldown 10, counted down by half a frame each frame: no jump for 20.
    int waited = 0;
    // The jump input is still held, so the player leaves the ground again as soon as the cooldown
    // allows: 10 / 0.5 = 20 frames, give or take one.
    while (player->m_state == PlayerEntity::eOnFoot && waited < 100) {
        Step();
        ++waited;
    }
    EXPECT_GE(waited, 19);
    EXPECT_LE(waited, 21);
}

TEST_F(PlayerMovementTest, ASplineRideLastsAsManyUpdatesAsItsLength) {
    Stand();
    // Collinear control points: a straight path along z at the eye height.
    const RwV3d points[5] = {{0, 120, 0}, {0, 120, 100}, {0, 120, 200}, {0, 120, 300}, {0, 120, 400}};
    RpSpline* curve = RpSplineCreate(5, rpSPLINETYPEOPENLOOPBSPLINE, points);
    ASSERT_NE(curve, nullptr);
    SplinePath* path = new (std::nothrow) SplinePath();
    path->UseSpline(curve);
    RwV3d start, end;
    ASSERT_TRUE(path->GetPointAt(&start, nullptr, 0.2f));
    ASSERT_TRUE(path->GetPointAt(&end, nullptr, 0.8f));
    MoveTo(start);
    player->StartSplinePath(path, &end);
    ASSERT_EQ(player->m_state, PlayerEntity::eOnSpline);
    // The ride runs between the parameters nearest the two points.
    RwV3d from, to;
    // The length is measured between the ride's own parameters, because they are the nearest ones
    // found and need not hit the requested points exactly.
    ASSERT_TRUE(path->GetPointAt(&from, nullptr, player->m_splineParam));
    ASSERT_TRUE(path->GetPointAt(&to, nullptr, player->m_splineEndParam));
    int updates = 0;
    while (player->m_state == PlayerEntity::eOnSpline && updates < 2000) {
        Step();
        ++updates;
    }
    const float length = std::fabs(to.z - from.z);
    // The ride covers about one unit of length per update, so the number of updates matches the
    // distance.
    EXPECT_NEAR(static_cast<float>(updates), length, 0.02f * length + 2.0f);
    ExpectNear(*player->GetPosition(), end, 1e-3f);

    // A ride whose end lies behind it ends at once at its end point; a path
    // of no length moves on by the step itself and ends at its end.
    MoveTo(end);
    player->StartSplinePath(path, &start);
    Step();
    EXPECT_EQ(player->m_state, PlayerEntity::eOnFoot);
    const RwV3d dot[2] = {{5, 120, 5}, {5, 120, 5}};
    RpSpline* point = RpSplineCreate(2, rpSPLINETYPEOPENLOOPBSPLINE, dot);
    path->UseSpline(point);
    player->StartSplinePath(path, &dot[0]);
    player->m_splineParam = 0.0f;
    // An end parameter of 2 lies beyond the path, so the path's own end has to stop the ride.
    // Without any length to divide by, the parameter grows by 0.001 a step and needs about 1000
    // steps to get from 0 to 1.
    player->m_splineEndParam = 2.0f;
    updates = 0;
    while (player->m_state == PlayerEntity::eOnSpline && updates < 2000) {
        Step();
        ++updates;
    }
    EXPECT_NEAR(updates, 1000, 1) << "0.001 a step, ended at the path's end";
    // The path goes before the two splines it was given, which remain the test's to destroy.
    delete path;
    RpSplineDestroy(curve);
    RpSplineDestroy(point);
}

TEST_F(PlayerMovementTest, FreeFlightFliesThroughTheWorldWithoutFalling) {
    Stand();
    // Set after the player was built and still effective, so this trigger field is read during
    // updates and not just at setup.
    trigger->m_freeFlight = 1;
    SetInput(PlayerEntity::eInputFire, 1.0f);
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_GT(player->GetPosition()->y, 130.0f) << "the fire input climbs";
    EXPECT_EQ(player->HasState(eEntityGravity), false);
    SetInput(PlayerEntity::eInputFire, 0.0f);
    const float height = player->GetPosition()->y;
    SetInput(PlayerEntity::eInputMove, 1.0f);
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_NEAR(player->GetPosition()->y, height, 1e-3f) << "no gravity";
    // Ten steps at 2 units each, the same pace as walking.
    EXPECT_NEAR(player->GetPosition()->z, 20.0f, 0.5f);
    EXPECT_EQ(player->m_state, PlayerEntity::eOnFoot) << "no state handler runs";
}

TEST_F(PlayerMovementTest, WalkingMovesAlongTheFacing) {
    Stand();
    SetInput(PlayerEntity::eInputMove, 1.0f);
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_NEAR(player->GetPosition()->z, 20.0f, 0.5f);
    // The height stays at the eye height of 120 above the floor, so walking neither sinks nor
    // lifts the player.
    EXPECT_NEAR(player->GetPosition()->y, 120.0f, 1e-3f);
}

}  // namespace
