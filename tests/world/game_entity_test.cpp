/*
 * These tests pin down the basic contract of an entity: the values it starts with, its flag
 * setters, its root frame and its links to triggers and props. Entities are made through the
 * fixture's factory, changed through one setter and read back directly from their fields. Many
 * cases plant recognisable values first, so that a setter which touches too much or too little
 * shows up. Entities without a frame are used on purpose where only flags or links matter.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "entity_fixture.h"
#include "platform/rw/rw_frame.h"
#include "world/entity/entity_pools.h"
#include "world/entity/level_globals.h"

namespace {

// Position and orientation live in the root frame, which the factory adds only on request;
// WithFrame is the short way to an entity that has a place in the world.
class GameEntityTest : public EntityTest {
protected:
    TestEntity* WithFrame(const RwV3d& position) {
        TestEntity::Options o;
        o.withFrame = true;
        o.position = position;
        return TestEntity::Create(o);
    }
};

}  // namespace

// Other code relies on these defaults, -1 marking an unused value and 0 an empty handle. The flag
// bits are checked in both directions, so a bit set by mistake fails as well as a missing one.
TEST_F(GameEntityTest, FreshEntityHasItsResetValues) {
    TestEntity::Options o;
    o.list = -1;  // not linked
    TestEntity* e = TestEntity::Create(o);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_listIndex, 17);
    EXPECT_EQ(e->m_queryStamp, -1);
    EXPECT_EQ(e->m_hitTestMode, 3);
    EXPECT_EQ(e->m_halfHeight, 100.0f);
    EXPECT_EQ(e->m_radius, 50.0f);
    EXPECT_EQ(e->m_stepHeight, 20.0f);
    EXPECT_EQ(e->m_move.m_gravity, -5.0f);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(e->m_propValues[i], -1);
        EXPECT_EQ(e->m_propAttachPoints[i], -1);
        EXPECT_EQ(e->m_propHandles[i], 0u);
    }
    EXPECT_EQ(e->m_surfaceId, -1);
    EXPECT_EQ(e->m_surfaceIndex, -1);
    for (int bit : {42, 49, 51, 54}) EXPECT_TRUE(e->Flag2(bit)) << bit;
    for (int bit : {40, 43, 47, 50, 52, 53}) EXPECT_FALSE(e->Flag2(bit)) << bit;
    EXPECT_EQ(e->GetScale(), 1.0f);
    EXPECT_EQ(e->m_poolIndex, 0);
    // The static is back to "none" once creation is over, while the entity keeps its own index 0.
    // A leftover value would be taken for the next entity's.
    EXPECT_EQ(GameEntity::sm_lastPoolIndex, kEntityPoolNone);
    EXPECT_EQ(e->StateFlags(), 0u);
    GameEntity::DestroyNow(e);
}

// A restart begins the count again, so the next serial is 1 and not 3.
TEST_F(GameEntityTest, SerialsCountFromOneAtLevelStart) {
    TestEntity* a = TestEntity::Create();
    TestEntity* b = TestEntity::Create();
    EXPECT_EQ(a->m_creationSerial, 1);
    EXPECT_EQ(b->m_creationSerial, 2);
    EntitySystemRestart();
    EXPECT_EQ(TestEntity::Create()->m_creationSerial, 1);
}

// Of the three kinds tried, only 0 yields an override; -1 and 5 leave the entity with its normal
// update. Each round takes a new trigger, so its count of ended entities must be exactly 1.
TEST_F(GameEntityTest, TriggerUpdateKindPicksTheOverride) {
    struct Case {
        int kind;
        bool overridden;
    };
    for (const Case& c : {Case{-1, false}, Case{0, true}, Case{5, false}}) {
        FakeTrigger& trigger = *NewTrigger();
        trigger.updateKind = c.kind;
        TestEntity::Options o;
        o.trigger = trigger.AsTrigger();
        TestEntity* e = TestEntity::Create(o);
        EXPECT_EQ(e->m_triggerRef.Get(), trigger.AsTrigger());
        EXPECT_EQ(e->m_updateOverride != nullptr, c.overridden) << c.kind;
        GameEntity::DestroyNow(e);
        // Its end reaches the trigger.
        EXPECT_EQ(trigger.entitiesEnded, 1);
    }
    EXPECT_EQ(EntityCallbackForClass(-1), nullptr);
}

// Switching gravity off clears y in all four motion vectors, so no stored fall carries on, and
// leaves the horizontal parts alone. Switching it on changes the flag and keeps the vertical speed
// of 2.
TEST_F(GameEntityTest, GravityOffZeroesTheVerticalParts) {
    TestEntity* e = TestEntity::Create();
    auto fill = [&] {
        e->m_move.m_acceleration = {1, 2, 3};
        e->m_move.m_prevAcceleration = {1, 2, 3};
        e->m_move.m_velocity = {1, 2, 3};
        e->m_move.m_extraDisplacement = {1, 2, 3};
    };
    fill();
    e->SetGravity(1);
    EXPECT_TRUE(e->HasState(eEntityGravity));
    EXPECT_EQ(e->m_move.m_velocity.y, 2.0f);
    e->SetGravity(0);
    EXPECT_FALSE(e->HasState(eEntityGravity));
    for (const RwV3d* v : {&e->m_move.m_acceleration, &e->m_move.m_prevAcceleration, &e->m_move.m_velocity,
                           &e->m_move.m_extraDisplacement}) {
        EXPECT_EQ(v->y, 0.0f);
        EXPECT_EQ(v->x, 1.0f);
    }
}

TEST_F(GameEntityTest, WorldCollisionOnStoresThePositionOnce) {
    TestEntity* e = WithFrame({10, 20, 30});
    // Both fields are set opposite to what the call should leave, so the checks below cannot pass
    // on values that were there already.
    e->m_move.m_hasContactPosition = 1;
    e->SetFlag2(eFlag2PositionChanged, false);
    e->SetWorldCollision(1);
    EXPECT_EQ(e->m_prevPosition.x, 10.0f);
    EXPECT_EQ(e->m_prevPosition.z, 30.0f);
    EXPECT_EQ(e->m_move.m_hasContactPosition, 0);
    EXPECT_TRUE(e->Flag2(eFlag2PositionChanged));
    // Already on: nothing is stored again.
    e->m_prevPosition = {1, 1, 1};
    // The planted 1 survives because the position is stored only on the change from off to on; a
    // repeated call must not overwrite the previous position.
    e->SetWorldCollision(1);
    EXPECT_EQ(e->m_prevPosition.x, 1.0f);
    e->SetCollidable(0);
    EXPECT_FALSE(e->HasState(eEntityWorldCollision));
    EXPECT_FALSE(e->HasState(eEntityCollision));
}

// The argument is masked, not tested for being non-zero: 3 has its lowest bit set and turns the
// flag on, while 2 does not.
TEST_F(GameEntityTest, FlagSettersTakeTheLowestBit) {
    TestEntity* e = TestEntity::Create();
    e->SetNoRender(3);
    e->SetThrobbing(2);
    e->EnableProximityTest(1);
    e->SetSecondaryFlag21(1);
    EXPECT_TRUE(e->HasState(eEntityNoRender));
    EXPECT_FALSE(e->HasState(eEntityThrobbing));
    EXPECT_TRUE(e->HasState(eEntityTriggerCollision));
    EXPECT_TRUE(e->Flag2(eFlag2Secondary21));
    e->SetKindWord(0x22);
    EXPECT_EQ(e->Side(), 2);
    EXPECT_TRUE(e->HasState(eEntityNoRender));  // the kind word leaves the state flags
}

TEST_F(GameEntityTest, PositionAndOrientationOfTheRootFrame) {
    TestEntity* e = WithFrame({0, 0, 0});
    const RwV3d p{100, 5, -7};
    e->SetPosition(&p);
    EXPECT_EQ(e->GetPosition()->x, 100.0f);
    EXPECT_EQ(e->GetLocalPosition()->z, -7.0f);
    EXPECT_EQ(e->m_prevPosition.y, 5.0f);

    // Turned a quarter about y: the at row points along x.
    const float s = std::sqrt(0.5f);
    // The order is x, y, z, w. Both parts are the sine and cosine of the half angle, 45 degrees,
    // which makes a full turn of 90 about y.
    const float q[4] = {0.0f, s, 0.0f, s};
    e->SetRotation(q);
    EXPECT_NEAR(e->GetForward()->x, 1.0f, 1e-5f);
    EXPECT_NEAR(e->GetForward()->z, 0.0f, 1e-5f);
    EXPECT_EQ(e->GetPosition()->x, 100.0f);

    const RwMatrix before = *e->GetRootLTM();
    // The direction to its own position has zero length and cannot be normalised, so the
    // orientation must be kept.
    e->LookAt(&p);  // its own position: nothing changes
    EXPECT_EQ(e->GetForward()->x, before.at.x);
    // Same x and y as the entity, so the direction is purely along z and the up row stays
    // vertical.
    const RwV3d target{100, 5, 100};
    e->LookAt(&target);
    EXPECT_NEAR(e->GetForward()->z, 1.0f, 1e-5f);
    EXPECT_NEAR(e->GetUp()->y, 1.0f, 1e-5f);

    RwV3d head;
    e->GetHeadPosition(&head);
    EXPECT_EQ(head.y, 5.0f + 50.0f);
    TestEntity* bare = TestEntity::Create();
    // The variable still holds 55 from the call above, so the 0 shows that an entity without a
    // frame writes a zero position and does not leave the output untouched.
    bare->GetHeadPosition(&head);
    EXPECT_EQ(head.y, 0.0f);
    EXPECT_EQ(bare->GetPosition(), nullptr);
}

// The owner stores a handle for each prop, not a pointer, so a destroyed prop reads as none
// instead of dangling. Emptying one slot leaves the other slot and its value alone, and an index
// past the two slots gives none.
TEST_F(GameEntityTest, PropsByHandle) {
    TestEntity* owner = TestEntity::Create();
    TestEntity* prop = TestEntity::Create();
    owner->SetAttachedProp(nullptr, 1);  // empty slot: nothing else is touched
    EXPECT_EQ(owner->m_propHandles[1], 0u);
    owner->SetAttachedProp(prop, 0);
    EXPECT_EQ(prop->m_isAttachedProp, 1);
    EXPECT_EQ(owner->GetAttachedProp(0), prop);
    owner->SetAttachedProp(prop, 1);
    owner->m_propValues[1] = 4;
    EXPECT_EQ(owner->ClearFirstProp(), -1);
    EXPECT_EQ(owner->GetAttachedProp(0), nullptr);
    EXPECT_EQ(owner->GetAttachedProp(1), prop);
    EXPECT_EQ(owner->m_propValues[1], 4);
    // Clearing an occupied slot also resets the mark on the prop itself, unlike the call on an
    // empty slot at the start.
    owner->SetAttachedProp(nullptr, 1);
    EXPECT_EQ(prop->m_isAttachedProp, 0);
    EXPECT_EQ(owner->GetAttachedProp(2), nullptr);
    // A released prop resolves to none.
    owner->SetAttachedProp(prop, 0);
    GameEntity::DestroyNow(prop);
    EXPECT_EQ(owner->GetAttachedProp(0), nullptr);
}
