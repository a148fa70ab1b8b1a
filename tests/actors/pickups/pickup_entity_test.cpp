// The pickup entity: how its raise decides whether it stays or falls, the
// orientation a type gives it, its bounds and spheres, what it answers,
// the set-ups that fail without touching anything, its landing and its
// release.

#include "actors/pickup_fixture.h"

#include "levelobjects/spawning/pickup_trigger.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rw_frame.h"
#include "world/banks/model_helpers.h"
#include "world/collision/entity_move_collision.h"
#include "framework/rw_object_plugins.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Any index from 0 to 109 would do. The tests that need a type without a usable model take 81 and
// 82, so this one stays free for the box.
constexpr int kType = 80;

// The raise is added to the spawn height in each case, even the negative one: 100 - 1 = 99 and 100
// + 20 = 120. The sign picks the behaviour: -1 gives state 4, a pickup that stays, while 0 and
// above give 60, one that falls.
TEST_F(PickupTest, TheRaiseDecidesWhetherAPickupStaysOrFalls) {
    UseBox(kType);
    struct Case {
        float raise;
        std::uint32_t flags;
        float y;
    };
    for (const Case c : {Case{-1.0f, 4u, 99.0f}, Case{0.0f, 60u, 100.0f}, Case{1.0f, 60u, 101.0f},
                         Case{20.0f, 60u, 120.0f}}) {
        PickupEntity* p = SpawnAt(kType, 2, 5.0f, 100.0f, 7.0f, c.raise);
        ASSERT_NE(p, nullptr) << c.raise;
        // The zone lighting bit is masked out here because it does not depend on the raise; it has
        // its own check below.
        EXPECT_EQ(p->StateFlags() & ~0x20000u, c.flags) << c.raise;
        EXPECT_FLOAT_EQ(p->GetPosition()->y, c.y) << c.raise;
        EXPECT_FLOAT_EQ(p->GetPosition()->x, 5.0f);
        EXPECT_EQ(p->KindWord(), 0x4000u);
        EXPECT_EQ(p->m_queryMask, 83u);
        EXPECT_TRUE(p->Flag2(53));
        EXPECT_EQ(p->m_info.valid, 1u);
        EXPECT_EQ(p->m_info.amount, 2);
        EXPECT_EQ(p->GetType(), kType);
        EXPECT_EQ(p->m_triggerRef.Get(), nullptr);
        EXPECT_TRUE(p->HasState(0x20000)) << "a pickup without a trigger takes zone lighting";
        EXPECT_FLOAT_EQ(p->m_move.m_maxSpeed.x, 1000.0f);
        EXPECT_FLOAT_EQ(p->m_move.m_damping.y, -1.0f);
        GameEntity::DestroyNow(p);
    }
}

TEST_F(PickupTest, ATypesRotationReplacesTheGivenOrientationAndKeepsItsPosition) {
    UseBox(kType);
    RwMatrix turned = At(30.0f, 40.0f, 50.0f);
    const RwV3d y{0.0f, 1.0f, 0.0f};
    // Pre-concatenation applies the rotation ahead of the existing translation, so the position
    // stays at 30, 40, 50. Post-concatenation would swing the position about the origin too.
    RwMatrixRotate(&turned, &y, 90.0f, rwCOMBINEPRECONCAT);

    // Upright for a rotation of nothing.
    PickupEntity* upright = PickupEntity::Spawn(kType, 1, turned, 1, nullptr, 0.0f);
    ASSERT_NE(upright, nullptr);
    const RwMatrix* m = RwFrameGetMatrix(upright->GetRootFrame());
    // The given matrix has its right and at axes turned a quarter about y, so right.x and at.z of
    // 1 show that its rotation was dropped, while the position checks show that its place was
    // kept.
    EXPECT_NEAR(m->right.x, 1.0f, 1e-5f);
    EXPECT_NEAR(m->at.z, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(m->pos.x, 30.0f);
    EXPECT_FLOAT_EQ(m->pos.z, 50.0f);

    // 90 degrees about z turns right into up.
    GetPickupType(kType)->rotation[2] = 90.0f;
    PickupEntity* rolled = PickupEntity::Spawn(kType, 1, turned, 1, nullptr, 0.0f);
    ASSERT_NE(rolled, nullptr);
    RwMatrix expected;
    // The sign of right.y depends on the rotation's direction, so it is taken from the same
    // helper. The absolute value checked next proves a full quarter turn without relying on that
    // helper.
    PickupTypeOrientation(GetPickupType(kType)->rotation, &expected);
    m = RwFrameGetMatrix(rolled->GetRootFrame());
    EXPECT_NEAR(m->right.y, expected.right.y, 1e-5f);
    EXPECT_NEAR(std::fabs(m->right.y), 1.0f, 1e-5f);
    EXPECT_NEAR(m->at.z, 1.0f, 1e-5f);

    // Without orientFromType the given matrix stands.
    PickupEntity* given = PickupEntity::Spawn(kType, 1, turned, 0, nullptr, 0.0f);
    ASSERT_NE(given, nullptr);
    // The type still asks for 90 degrees about z, which would leave at.x at 0. The turned matrix
    // has an at.x of 1 or -1, so the two outcomes cannot be confused.
    EXPECT_NEAR(RwFrameGetMatrix(given->GetRootFrame())->at.x, turned.at.x, 1e-5f);
}

TEST_F(PickupTest, BoundsFollowTheTypesSizeAndTheSpheresTheModels) {
    UseBox(kType);
    PickupEntity* p = SpawnAt(kType, 1, 0.0f, 0.0f, 0.0f);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->m_halfHeight, 15.0f);
    EXPECT_FLOAT_EQ(p->m_radius, 15.0f);
    // The step height is half the type's size: the size of 40 set further down gives 20, so 7.5
    // here goes with a size of 15.
    EXPECT_FLOAT_EQ(p->m_stepHeight, 7.5f);

    // The spheres are measured against the asset's clump after the spawn. The ratios of 1.5 and 2
    // hold only if the pickup widened its own copies and left the shared model as it was.
    RpClump* source = ClumpOf(box);
    ASSERT_NE(source, nullptr);
    RwSphere sphere;
    // The clone's sphere before the pickup widened it: the source's.
    ClumpGetBoundingSphere(source, &sphere);
    RpAtomic* first = ClumpFirstAtomic(p->m_renderClump.Get());
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(RpAtomicGetBoundingSphere(first)->radius, 1.5f * sphere.radius, 1e-3f);
    RpAtomic* pick = p->m_collisionAtomic.Get();
    ASSERT_NE(pick, nullptr);
    EXPECT_NEAR(RpAtomicGetBoundingSphere(pick)->radius, 2.0f * sphere.radius, 1e-3f);
    // An exact comparison, so a render bit on the picking atomic would fail it; otherwise the
    // model would be drawn twice.
    EXPECT_EQ(RpAtomicGetFlags(pick), static_cast<RwUInt32>(rpATOMICCOLLISIONTEST)) << "tested, never drawn";
    EXPECT_EQ(AtomicGetCollisionFlags(pick), 4);
    EXPECT_EQ(RwFrameGetParent(RpAtomicGetFrame(pick)), p->GetRootFrame()) << "it moves with the model";
    EXPECT_EQ(RpAtomicGetFlags(first) & (rpATOMICCOLLISIONTEST | rpATOMICRENDER),
              static_cast<RwUInt32>(rpATOMICCOLLISIONTEST | rpATOMICRENDER));

    // The size must be changed before the spawn, since the new pickup takes its bounds from the
    // type as it is set up.
    GetPickupType(kType)->size = 40.0f;
    PickupEntity* big = SpawnAt(kType, 1, 0.0f, 0.0f, 0.0f);
    ASSERT_NE(big, nullptr);
    EXPECT_FLOAT_EQ(big->m_stepHeight, 20.0f);
}

TEST_F(PickupTest, ItsAnswers) {
    UseBox(kType);
    PickupEntity* p = SpawnAt(kType, 1, 0.0f, 0.0f, 0.0f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->UsesAsset(box), 1);
    // An asset id is a pair of words; each is altered in turn to show that both have to match.
    EXPECT_EQ(p->UsesAsset(GodID{box.first, box.second + 1}), 0) << "one word is not enough";
    EXPECT_EQ(p->UsesAsset(GodID{box.first + 1, box.second}), 0);
    MoveContext context;
    // Cleared first, so the 1 found afterwards can only have been written by the call.
    context.entityContact = 0;
    EXPECT_EQ(p->IntersectGeometry(nullptr, nullptr, &context), 1);
    EXPECT_EQ(context.entityContact, 1);
    EXPECT_EQ(p->Render(nullptr), 0);
    // The info gives the asset's shared clump, not the clone the pickup draws.
    EXPECT_EQ(p->m_info.GetModelClump(), ClumpOf(box));

    EXPECT_EQ(GetPickupType(110), nullptr);
    EXPECT_EQ(GetPickupType(-1), nullptr);
    ASSERT_NE(GetPickupType(109), nullptr);
    // The entries lie in one contiguous array, so the last valid index is 109 places from the
    // first.
    EXPECT_EQ(GetPickupType(109) - GetPickupType(0), 109);
}

// Each case fails for its own reason: 110 and -1 lie outside the table, 81 names a model that was
// never loaded, 82 has no box assigned, and the last passes a clump with no atomics for a type
// that is otherwise good.
TEST_F(PickupTest, ASetUpWithoutATypeOrAModelTouchesNothingAndGivesNone) {
    UseBox(kType);
    GetPickupType(81)->model = GodID{0x1234, 0x5678};  // never loaded
    RpClump* bare = RpClumpCreate();
    ASSERT_NE(bare, nullptr);
    RpClumpSetFrame(bare, RwFrameCreate());
    const RwMatrix m = At(0.0f, 0.0f, 0.0f);
    struct Case {
        int type;
        RpClump* clump;
    };
    for (const Case c : {Case{110, nullptr}, Case{-1, nullptr}, Case{81, nullptr}, Case{82, nullptr}, Case{kType, bare}}) {
        EXPECT_EQ(PickupEntity::Spawn(c.type, 1, m, 0, c.clump, 0.0f), nullptr) << c.type;
        EXPECT_EQ(LivePickups(), 0) << c.type;
    }
    // The pickup was built in place and the set-up refused: nothing moved.
    void* memory = GameEntity::Allocate(PickupEntity::kConsoleSize, 0, PickupEntity::kTriggerType);
    ASSERT_NE(memory, nullptr);
    auto* direct = new (memory) PickupEntity();
    // The whole flag word is saved before the set-up, so a change to any bit shows.
    const std::uint64_t flags = direct->m_flags;
    EXPECT_FALSE(direct->SetUp(110, 3, m, 0, nullptr, 0.0f));
    EXPECT_EQ(direct->m_flags, flags);
    EXPECT_EQ(direct->m_info.type, -1);
    EXPECT_EQ(direct->m_modelLive, 0);
    EXPECT_EQ(direct->m_renderClump.Get(), nullptr);
    GameEntity::DestroyNow(direct);
    // A refused clump still belongs to the caller, which is why the test destroys it itself.
    RpClumpDestroy(bare);
    GameEntity::ProcessDeferredDeletes(1);

    // The entity pools take every pickup back: one more can be made.
    EXPECT_NE(SpawnAt(kType, 1, 0.0f, 0.0f, 0.0f), nullptr);
}

TEST_F(PickupTest, ATriggersPickupStandsAtItsPlaceOrFallsFromIt) {
    UseBox(kType);
    auto* pickupTrigger = new (std::nothrow) PickupTrigger();
    pickupTrigger->m_pickupType = kType;
    pickupTrigger->m_amount = 4;
    // Without the drop the trigger's pickup acts like the raise of -1 above: state 4, one unit
    // below the trigger. With it the state is 60, as for a raise of 0 or more.
    pickupTrigger->m_dropped = 0;
    PickupEntity* put = PickupEntity::CreateFromTrigger(pickupTrigger);
    ASSERT_NE(put, nullptr);
    EXPECT_EQ(put->CreatingTrigger(), pickupTrigger);
    // Only the low byte is compared, which leaves the zone lighting bit to its own check.
    EXPECT_EQ(put->StateFlags() & 0xFFu, 4u) << "it never moves";
    EXPECT_FLOAT_EQ(put->GetPosition()->y, pickupTrigger->Position().y - 1.0f);
    EXPECT_TRUE(put->HasState(0x20000));
    GameEntity::DestroyNow(put);

    pickupTrigger->m_dropped = 1;
    pickupTrigger->SetFlag(Trigger::eFlagNoZoneLighting, true);
    PickupEntity* dropped = PickupEntity::CreateFromTrigger(pickupTrigger);
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(dropped->StateFlags() & 0xFFu, 60u) << "it falls";
    EXPECT_FALSE(dropped->HasState(0x20000)) << "the pickupTrigger's flag 0x200 keeps zone lighting off";
    GameEntity::DestroyNow(dropped);

    // A type out of range fails the creation: destroyed at once.
    pickupTrigger->m_pickupType = 110;
    EXPECT_EQ(PickupEntity::CreateFromTrigger(pickupTrigger), nullptr);
    // Pending deletions are run before the count, so a failed creation must leave nothing in the
    // pickup list.
    GameEntity::ProcessDeferredDeletes(1);
    EXPECT_EQ(LivePickups(), 0);
    // The test owns the trigger and deletes it last, after the pickups that refer to it are gone.
    delete pickupTrigger;
}

TEST_F(PickupTest, ALandingStopsItForGood) {
    UseBox(kType);
    // A raise of 0 makes the pickup fall; one that stays put would have no motion for the landing
    // to stop.
    PickupEntity* p = SpawnAt(kType, 1, 0.0f, 50.0f, 0.0f, 0.0f);
    ASSERT_NE(p, nullptr);
    // The argument tells whether there was a contact. With 0 gravity goes but the pickup keeps
    // moving; with 1 it is put on the ground, and movement and world collision end.
    p->OnHitGroundOrWall(0);
    EXPECT_FALSE(p->HasState(eEntityGravity)) << "physics off";
    EXPECT_TRUE(p->HasState(eEntityMoving)) << "still moving without a contact";
    p->OnHitGroundOrWall(1);
    EXPECT_TRUE(p->HasState(eEntityOnGround));
    EXPECT_FALSE(p->HasState(eEntityMoving | eEntityWorldCollision));
    EXPECT_FALSE(p->HasState(eEntityWorldCollision));
    // The spawn already sets a damping of -1, so it is zeroed here to prove that the landing
    // writes it again.
    p->m_move.m_damping = RwV3d{0.0f, 0.0f, 0.0f};
    p->OnHitGroundOrWall(1);
    EXPECT_FLOAT_EQ(p->m_move.m_damping.x, -1.0f);
}

TEST_F(PickupTest, ShutdownTwiceReleasesOnce) {
    UseBox(kType);
    PickupEntity* p = SpawnAt(kType, 1, 0.0f, 0.0f, 0.0f);
    ASSERT_NE(p, nullptr);
    // Shutdown lets go of the model but leaves the entity's memory in place, so its fields can
    // still be read. The second call meets references that are already null, and DestroyNow then
    // ends the entity itself.
    p->Shutdown();
    EXPECT_EQ(p->m_modelLive, 0);
    EXPECT_EQ(p->m_renderClump.Get(), nullptr);
    EXPECT_EQ(p->m_collisionAtomic.Get(), nullptr);
    p->Shutdown();
    GameEntity::DestroyNow(p);
}

}  // namespace
