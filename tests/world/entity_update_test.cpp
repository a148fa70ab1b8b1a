/*
 * These tests drive one entity at a time through movement, collision and the per-frame walk, then
 * read back its position, velocity, flags and the collision counters. Entities come from the
 * fixture's factories, and most cases call a single step directly so that its effect can be seen
 * alone; UpdateEntities is used where the choice of steps is itself under test. Frame time and
 * frame count are globals the steps read, so each test starts from a frame time of 1, which makes
 * a velocity equal to the distance moved in one frame. Expected values are worked out by hand from
 * small round inputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "collision_fixture.h"
#include "framework/game_clock.h"
#include "platform/rw/rw_frame.h"
#include "world/animation/anim_object.h"
#include "world/collision/collision_stats.h"
#include "world/entity/entity_update.h"

namespace {

// The tests overwrite FrameTime and FrameCount, which outlive a single test. The fixture saves
// both after the base set-up and puts them back before the base tear-down, so a frame time of 6 in
// one test cannot leak into the next.
class EntityUpdateTest : public CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        m_savedFrameTime = FrameTime;
        m_savedFrameCount = FrameCount;
        FrameTime = 1.0f;
    }
    void TearDown() override {
        FrameTime = m_savedFrameTime;
        FrameCount = m_savedFrameCount;
        CollisionTest::TearDown();
    }

private:
    float m_savedFrameTime = 0.0f;
    std::uint32_t m_savedFrameCount = 0;
};

}  // namespace

// Velocity is stepped before position, so the second frame already moves by the new speed: 100 - 5
// = 95, then 95 - 10 = 85. Stepping the position first would give 100 and then 95.
TEST_F(EntityUpdateTest, GravityPullsOnlyWithWorldCollisionAndSupport) {
    TestEntity* e = Mover({0, 100, 0});
    e->SetState(eEntityGravity | eEntityWorldCollision);
    e->Move(1.0f);
    EXPECT_EQ(e->m_move.m_velocity.y, -5.0f);
    EXPECT_EQ(At(e).y, 95.0f);
    EXPECT_EQ(e->m_move.m_prevAcceleration.y, -5.0f);
    EXPECT_EQ(e->m_move.m_acceleration.y, 0.0f);  // cleared for the next frame
    e->Move(1.0f);
    EXPECT_EQ(At(e).y, 85.0f);

    // No support: gravity rests, the entity keeps its speed.
    e->SetState(eEntityNoSupport);
    e->Move(1.0f);
    EXPECT_EQ(e->m_move.m_velocity.y, -10.0f);
    // Support is back here but world collision is off, so this move shows that losing either
    // condition is enough to suspend gravity.
    e->ClearState(eEntityNoSupport | eEntityWorldCollision);
    e->Move(1.0f);
    EXPECT_EQ(e->m_move.m_velocity.y, -10.0f);

    // A frame on its side gets gravity in its own axes.
    TestEntity* tilted = Mover({0, 0, 0});
    const RwV3d z{0, 0, 1};
    RwFrameRotate(tilted->GetRootFrame(), &z, 90.0f, rwCOMBINEREPLACE);
    tilted->SetState(eEntityGravity | eEntityWorldCollision);
    // Called directly because a whole Move clears the acceleration at its end. After a quarter
    // turn about z the frame's right axis points along world y, so the world pull of -5 in y reads
    // as -5 along the local x axis.
    tilted->ApplyGravity(&tilted->m_move);
    ExpectNear(tilted->m_move.m_acceleration, {-5.0f, 0.0f, 0.0f});
}

// Damping is a negative factor on the current speed, applied before the step: 10 + 10 x -0.5 = 5,
// and the entity moves by the 5, not the 10. Rotation works the same way in degrees, 20 becoming
// 10, which is why the forward row leans by the sine of 10 degrees.
TEST_F(EntityUpdateTest, DampingActsOnOrdinaryMovesOnly) {
    TestEntity* e = Mover({0, 0, 0});
    e->m_move.m_velocity = {10, 0, 0};
    e->m_move.m_damping = {-0.5f, 0, 0};
    e->m_move.m_angularVelocity = {0, 20, 0};
    e->m_move.m_angularDamping = {0, -0.5f, 0};
    e->Move(1.0f);
    EXPECT_EQ(e->m_move.m_velocity.x, 5.0f);
    EXPECT_EQ(At(e).x, 5.0f);
    EXPECT_EQ(e->m_move.m_angularVelocity.y, 10.0f);
    EXPECT_EQ(e->m_move.m_lastRotation.y, 10.0f);
    EXPECT_NEAR(e->GetForward()->x, std::sin(10.0f * 3.14159265f / 180.0f), 1e-4f);

    e->m_move.m_limited = 1;
    e->m_move.m_maxSpeed = {100, 100, 100};
    // In limited mode the linear damping is skipped although the factor is still -0.5, while the
    // angular one still acts: 10 x -0.5 = -5. PrepareMove is called alone so the accelerations can
    // be read before a move consumes them.
    e->PrepareMove(&e->m_move, &e->m_move.m_damping, &e->m_move.m_angularDamping);
    EXPECT_EQ(e->m_move.m_acceleration.x, 0.0f);
    EXPECT_EQ(e->m_move.m_angularAcceleration.y, -5.0f);
}

// With gravity -5, frame time 1 and friction 0.1, f is 1 x -5 x 1 x 0.1 = -0.5. The first case
// ends at speed 4 - 0.5 = 3.5 but travels 4 - 0.25 = 3.75, because the displacement takes only
// half of the friction step.
TEST_F(EntityUpdateTest, LimitedModeFriction) {
    struct Case {
        const char* what;
        float velocity, acceleration, limit;
        float velocityAfter, moved;
    };
    // Friction f = direction x gravity x dt x friction = -0.5 along the move,
    // and the displacement gains f x dt x 0.5.
    const Case cases[] = {
        {"below the limit friction slows", 4, 0, 10, 3.5f, 3.75f},
        {"at the limit friction does not act", 10, 2, 10, 10, 10.0f},
        {"friction beyond the move stops it", 0.2f, 0, 10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEntity* e = Mover({0, 0, 0});
        e->m_move.m_limited = 1;
        e->m_move.m_friction = {0.1f, 0.1f, 0.1f};
        e->m_move.m_maxSpeed = {c.limit, c.limit, c.limit};
        e->m_move.m_velocity = {c.velocity, 0, 0};
        e->m_move.m_acceleration = {c.acceleration, 0, 0};
        // ResolveMove is handed the acceleration set above as it stands, without the gravity and
        // damping steps of a whole Move, so only the limit and friction shape the result.
        e->ResolveMove(&e->m_move, e->GetRootFrame(), 1.0f);
        EXPECT_NEAR(e->m_move.m_velocity.x, c.velocityAfter, 1e-5f);
        EXPECT_NEAR(At(e).x, c.moved, 1e-5f);
        GameEntity::DestroyNow(e);
    }
}

// The height that triggers the clamp is not the height clamped to: 20000000 is brought back to
// 1000000, yet 9000000 is left alone. The vertical speed is judged separately, so 2000000 is
// zeroed even in the case whose height stays.
TEST_F(EntityUpdateTest, PostUpdateClampsRunawayHeights) {
    struct Case {
        float y, expected;
    };
    for (const Case& c : {Case{20000000, 1000000}, Case{-20000000, -1000000}, Case{9000000, 9000000}}) {
        TestEntity* e = Mover({5, c.y, 6});
        e->m_move.m_velocity.y = 2000000;
        e->PostUpdate(1.0f);
        EXPECT_EQ(At(e).y, c.expected);
        EXPECT_EQ(At(e).x, 5.0f);
        EXPECT_EQ(e->m_move.m_velocity.y, 0.0f);
        GameEntity::DestroyNow(e);
    }
}

// The player stands 60 from an entity with a clearance of 100 and is pushed out along the same
// line to exactly 100. The push runs the player's world collision once, so that counter tells
// whether a push happened; standing exactly on the boundary no longer causes one.
TEST_F(EntityUpdateTest, ThePlayerIsKeptOutOfTheClearance) {
    TestEntity* player = MakePlayer({60, 0, 0});
    TestEntity* e = Mover({0, 0, 0});
    e->m_clearance = 100.0f;
    e->KeepClearOfPlayer(1.0f);
    ExpectNear(At(player), {100, 0, 0});
    EXPECT_EQ(player->m_worldCollisions, 1);
    e->KeepClearOfPlayer(1.0f);  // now outside
    EXPECT_EQ(player->m_worldCollisions, 1);
    player->KeepClearOfPlayer(1.0f);  // never from itself
    EXPECT_EQ(player->m_worldCollisions, 1);
}

// Each entity isolates one rule of the walk. An update override replaces the entity's own update,
// move and world collision even when the flags ask for them, but the proximity test and the entity
// pass still run. An entity waiting for delayed destruction is not updated, and the drawn flag is
// cleared by the walk.
TEST_F(EntityUpdateTest, TheFrameWalkRunsTheStepsTheFlagsAskFor) {
    FakeTrigger& quiet = *NewTrigger();
    quiet.updateKind = 0;
    TestEntity::Options o;
    o.withFrame = true;
    o.trigger = quiet.AsTrigger();
    TestEntity* overridden = TestEntity::Create(o);
    overridden->SetState(eEntityMoving | eEntityWorldCollision | eEntityTriggerCollision | eEntityEntityPass);
    TestEntity* soldier = Mover({0, 0, 0}, 0x20 | 2);
    soldier->SetState(eEntityMoving);
    soldier->m_move.m_velocity = {1, 0, 0};
    TestEntity* pending = Mover({0, 0, 0});
    GameEntity::Destroy(pending, 5);
    TestEntity* drawn = Mover({0, 0, 0});
    drawn->SetState(eEntityDrawn);

    // Longer than the walk accepts: with a speed of 1 the soldier covers 4, not 6, so a slow frame
    // cannot carry an entity arbitrarily far.
    FrameTime = 6.0f;
    UpdateEntities();
    EXPECT_EQ(overridden->m_updates, 0);
    EXPECT_EQ(overridden->m_moves, 0);
    EXPECT_EQ(overridden->m_worldCollisions, 0);
    EXPECT_EQ(overridden->m_proximityTests, 1);
    EXPECT_EQ(GetCollisionStats().entityPasses, 1);  // only the overridden one asks for it
    EXPECT_EQ(soldier->m_moves, 1);
    EXPECT_EQ(At(soldier).x, 4.0f);  // moved as with a frame time of 4
    EXPECT_EQ(soldier->m_worldCollisions, 0);  // moving without world collision
    EXPECT_EQ(pending->m_updates, 0);
    EXPECT_EQ(drawn->m_updates, 1);
    EXPECT_FALSE(drawn->HasState(eEntityDrawn));
}

// The moves counter shows whether a step was really computed or the previous result reused. The
// volume reaches 100 below the centre, so from 0 it dips 10 under the floor at -90 and is raised
// to 10.
TEST_F(EntityUpdateTest, TheWorldSweepRunsOnlyWhenSomethingChanged) {
    AddFloorWorld(-90.0f);
    // Held by reference, so the counts read below follow the later calls.
    const CollisionStats& stats = GetCollisionStats();
    TestEntity* e = Mover({0, 0, 0});
    e->SetState(eEntityMoving | eEntityWorldCollision);
    e->HandleWorldCollision(1.0f);  // the position was just set: a full step
    EXPECT_EQ(stats.moves, 1);
    EXPECT_TRUE(e->Flag2(eFlag2SweepStep));  // the floor 90 below the centre is stood on
    EXPECT_FALSE(e->Flag2(eFlag2PositionChanged));
    EXPECT_TRUE(e->HasState(eEntityOnGround));
    EXPECT_NEAR(At(e).y, 10.0f, 1e-3f);             // pushed up until the floor touches the volume
    // The floor below plus the half height, as exact as a probe 1000000 long allows.
    EXPECT_NEAR(e->m_groundHeight, 10.0f, 0.1f);

    e->HandleWorldCollision(1.0f);  // the push moved it: swept again
    EXPECT_EQ(stats.moves, 2);
    e->HandleWorldCollision(1.0f);  // nothing moved: the last result holds
    EXPECT_EQ(stats.moves, 2);
    // Nothing has moved since the last call, so only this flag can cause the sweep. It serves for
    // one sweep and is cleared by it.
    e->SetState(eEntityForceSweep);
    e->HandleWorldCollision(1.0f);
    EXPECT_EQ(stats.moves, 3);
    EXPECT_FALSE(e->HasState(eEntityForceSweep));
    const RwV3d step{0.02f, 0, 0};
    // The frame is moved behind the entity's back, without SetPosition, so the change has to be
    // found by comparing positions. A shift of 0.02 is already enough.
    RwFrameTranslate(e->GetRootFrame(), &step, rwCOMBINEPOSTCONCAT);
    e->HandleWorldCollision(1.0f);
    EXPECT_EQ(stats.moves, 4);

    // Characters sweep.
    TestEntity* soldier = Mover({500, 0, 0}, 0x20 | 2);
    // The kind word decides the path: this entity raises the sweeps counter and leaves moves at 4.
    soldier->HandleWorldCollision(1.0f);
    EXPECT_EQ(stats.sweeps, 1);
    EXPECT_EQ(stats.moves, 4);
}

// Each notification is a one-shot switch: posting turns it off, so two frames of identical contact
// give three messages, not six. Switching one back on yields just that one, the fourth.
TEST_F(EntityUpdateTest, NotificationsFireOnceUntilSwitchedOnAgain) {
    // A floor below and a wall beside: contact, ground, step and wall at once.
    rwwriter::WorldDesc w = rwwriter::SurfaceWorld({0});
    rwwriter::AddFloor(w, -500, -500, 500, 500, -90);
    rwwriter::AddQuad(w, {40, -200, -500}, {40, -200, 500}, {40, 200, 500}, {40, 200, -500});
    AddWorld(w);
    TestEntity* e = Mover({0, 0, 0});
    e->SetCollisionNotification(1);
    e->SetGroundCollisionNotification(1);
    e->SetWallCollisionNotification(1);
    const RwV3d origin{0, 0, 0};
    for (int frame = 0; frame < 2; ++frame) {
        // Puts the entity back into contact and marks its position as changed. Without it the
        // second frame would start from the pushed-out position and prove little about the
        // switches.
        e->SetPosition(&origin);
        e->HandleWorldCollision(1.0f);
    }
    ASSERT_EQ(Posted().size(), 3u);
    EXPECT_EQ(Posted()[0].name, "CollisionNotification");
    EXPECT_EQ(Posted()[0].args, (std::vector<std::uint32_t>{1, 1}));
    EXPECT_EQ(Posted()[0].target, e->GetAIObject());
    EXPECT_EQ(Posted()[1].name, "GroundCollisionNotification");
    EXPECT_EQ(Posted()[2].name, "WallCollisionNotification");
    e->SetCollisionNotification(1);
    e->SetPosition(&origin);
    e->HandleWorldCollision(1.0f);
    EXPECT_EQ(Posted().size(), 4u);
}

// Two answers to missing ground: an ordinary entity loses its vertical speed, while one with the
// hold flag is returned to the last place where it had ground and loses its horizontal speed too.
// The first entity runs before any floor is added, so its probe finds nothing.
TEST_F(EntityUpdateTest, WithoutSupportTheEntityHoldsOrStopsFalling) {
    TestEntity* e = Mover({0, 50, 0});
    e->SetState(eEntityMoving | eEntityWorldCollision | eEntityGravity);
    e->m_move.m_velocity = {0, -5, 0};
    e->HandleWorldCollision(1.0f);  // nothing below: the vertical move is cancelled
    EXPECT_TRUE(e->HasState(eEntityNoSupport));
    EXPECT_EQ(e->m_move.m_velocity.y, 0.0f);

    // A small floor well below: found by the probe, out of reach of the volume.
    rwwriter::WorldDesc w = rwwriter::SurfaceWorld({0});
    rwwriter::AddFloor(w, -20, -20, 20, 20, -150);
    AddWorld(w);
    TestEntity* held = Mover({0, 0, 0});
    held->SetState(eEntityHoldPosition | eEntityMoving | eEntityWorldCollision);
    // This call must come first, because it records the supported position that the later one
    // returns to. The floor at -150 is 50 below the volume's underside, so support here comes from
    // the probe and not from contact.
    held->HandleWorldCollision(1.0f);  // stood here last
    EXPECT_FALSE(held->HasState(eEntityNoSupport));
    held->m_move.m_velocity = {3, 0, 0};
    // The floor ends at x = 20, so a shift of 40 leaves nothing under the centre.
    const RwV3d away{40, 0, 0};
    RwFrameTranslate(held->GetRootFrame(), &away, rwCOMBINEPOSTCONCAT);
    held->HandleWorldCollision(1.0f);  // nothing below now: moved back where it stood
    ExpectNear(At(held), {0, 0, 0});
    EXPECT_EQ(held->m_move.m_velocity.x, 0.0f);
    EXPECT_TRUE(held->HasState(eEntityNoSupport));
}

// The check takes turns by creation serial, which spreads the work over frames: serial 5 is due at
// frame 69 but not at 68. The entity is 200 from the player with a range of 100, so it posts once
// and drops its flag; without a trigger there is no range, and the flag stays set.
TEST_F(EntityUpdateTest, TheRangeCheckNeedsATrigger) {
    MakePlayer({0, 0, 0});
    FakeTrigger& trigger = *NewTrigger();
    trigger.range = 100.0f;
    TestEntity::Options o;
    o.withFrame = true;
    o.position = {200, 0, 0};
    o.trigger = trigger.AsTrigger();
    TestEntity* far = TestEntity::Create(o);
    o.trigger = nullptr;
    TestEntity* orphan = TestEntity::Create(o);
    for (TestEntity* e : {far, orphan}) {
        e->SetFlag2(eFlag2RangeCheck, true);
        // The same serial puts both entities on the same frame, so the missing trigger is the only
        // difference between them.
        e->m_creationSerial = 5;
    }
    FrameCount = 64 + 4;
    UpdateEntities();
    EXPECT_TRUE(Posted().empty());  // not their frame yet
    FrameCount = 64 + 5;
    UpdateEntities();
    ASSERT_EQ(Posted().size(), 1u);
    EXPECT_EQ(Posted()[0].name, "HitByBulletAssassination");
    EXPECT_EQ(Posted()[0].args, (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(Posted()[0].target, far->GetAIObject());
    EXPECT_FALSE(far->Flag2(eFlag2RangeCheck));
    EXPECT_TRUE(orphan->Flag2(eFlag2RangeCheck));
}

// The extra rotation, in degrees, also turns the animation's root offset: 90 about y takes (0, 0,
// 10) to (10, 0, 0). In the second case the turn about x would put the 200000000 into the height,
// which is out of range, so the old offset is kept.
TEST_F(EntityUpdateTest, TheAnimationRootTurnsWithTheEntityOrStays) {
    struct Case {
        const char* what;
        RwV3d rotation;
        RwV3d firstAfter;
    };
    const Case cases[] = {
        {"a quarter turn about y", {0, 90, 0}, {10, 0, 0}},
        {"a turn that sends the root out of range keeps it", {90, 0, 0}, {0, 0, 200000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnimPlaySlot slots[4];
        AnimObject anim(0, 4, slots);
        TestEntity* e = Mover({0, 0, 0});
        e->m_anim = &anim;
        const float offset = c.firstAfter.z == 200000000 ? 200000000.0f : 10.0f;
        anim.m_reference[0].pos = {0, 0, offset};
        e->m_move.m_extraRotation = c.rotation;
        e->ResolveMove(&e->m_move, e->GetRootFrame(), 1.0f);
        // The tolerance scales with the offset, since floats near 200000000 are 16 apart and a
        // fixed small tolerance would mean nothing there.
        ExpectNear(anim.m_reference[0].pos, c.firstAfter, 1e-3f * offset);
        ExpectNear(anim.m_reference[1].pos, {0, 0, 0});
        // The animation object lives on this iteration's stack, so the entity must let go of it
        // before it is destroyed.
        e->m_anim = nullptr;
        GameEntity::DestroyNow(e);
    }
}

// Every ordered comparison with a NaN is false, so a check of the form "too high or too low" lets
// it through. The x and z values show that the turn was abandoned as a whole, while the entity's
// own frame still rotates.
TEST_F(EntityUpdateTest, AnAnimationRootWhoseHeightIsNotANumberKeepsItsMatrices) {
    // No range test catches a NaN; the turn must still leave the root as it was.
    AnimPlaySlot slots[4];
    AnimObject anim(0, 4, slots);
    TestEntity* e = Mover({0, 0, 0});
    e->m_anim = &anim;
    anim.m_reference[0].pos = {0, std::numeric_limits<float>::quiet_NaN(), 10};
    e->m_move.m_extraRotation = {0, 90, 0};
    e->ResolveMove(&e->m_move, e->GetRootFrame(), 1.0f);
    EXPECT_TRUE(std::isnan(anim.m_reference[0].pos.y));
    EXPECT_EQ(anim.m_reference[0].pos.x, 0.0f) << "not turned";
    EXPECT_EQ(anim.m_reference[0].pos.z, 10.0f);
    ExpectNear(anim.m_reference[1].right, {1, 0, 0});
    ExpectNear(anim.m_reference[1].at, {0, 0, 1});
    EXPECT_NEAR(e->GetForward()->x, 1.0f, 1e-4f) << "the entity itself turns";
    e->m_anim = nullptr;
    GameEntity::DestroyNow(e);
}

// The stored point moves only once the entity is more than 500 away from it. After 400 it still
// reads 0; after 800 it jumps to the current position, and the direction becomes the one from the
// old point to the new. Before any travel the direction is simply the entity's forward row.
TEST_F(EntityUpdateTest, TheFollowPointTrailsBy500Units) {
    TestEntity* e = Mover({0, 0, 0});
    e->UpdateFollowPoint();
    EXPECT_EQ(e->m_followCount, 1);
    ExpectNear(*e->GetFollowDirection(), *e->GetForward());
    const RwV3d step{400, 0, 0};
    RwFrameTranslate(e->GetRootFrame(), &step, rwCOMBINEPOSTCONCAT);
    e->UpdateFollowTimer();
    EXPECT_EQ(e->GetFollowPosition()->x, 0.0f);
    RwFrameTranslate(e->GetRootFrame(), &step, rwCOMBINEPOSTCONCAT);
    e->UpdateFollowTimer();
    EXPECT_EQ(e->GetFollowPosition()->x, 800.0f);
    ExpectNear(*e->GetFollowDirection(), {1, 0, 0});
}

// When the probe finds nothing the point's own height comes back, not an error value: from 5000
// the probe ends at 1000, short of the floor at 0. A caller cannot tell this from ground exactly
// at the point.
TEST_F(EntityUpdateTest, GroundBelowAPoint) {
    AddFloorWorld(0.0f);
    const RwV3d near{0, 100, 0}, high{0, 5000, 0};
    EXPECT_EQ(GroundHeightBelow(&near), 0.0f);
    EXPECT_EQ(GroundHeightBelow(&high), 5000.0f);  // the probe ends 4000 below
}

// The correction from start to end is divided by the frame time and added to the speed: 2 + 10 / 2
// = 7. The tiny 0.05 along x is flattened to zero. At a frame time of 0.05 the same correction
// would add 200, so such short frames leave the velocity alone.
TEST_F(EntityUpdateTest, TheWorldContactResponseTurnsTheCorrectionIntoSpeed) {
    TestEntity* e = Mover({0, 0, 0});
    e->m_move.m_velocity = {0.05f, 2, 0};
    const RwV3d start{0, 0, 0}, end{0, 10, 0};
    WorldContactResponse(e, &start, &end, 2.0f);
    EXPECT_EQ(e->m_move.m_velocity.x, 0.0f);
    EXPECT_EQ(e->m_move.m_velocity.y, 7.0f);
    WorldContactResponse(e, &start, &end, 0.05f);  // too short a frame
    EXPECT_EQ(e->m_move.m_velocity.y, 7.0f);
}
