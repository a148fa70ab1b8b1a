/*
 * Exercises the campaign's own versions of several entity decisions: whether an entity joins the
 * frame's scan, what a prop event attaches, how far an animation steps and which memory pool a new
 * entity gets. The first fixture supplies a hand-built view and positioned entities. The second
 * builds on it, restarts the pools with known record counts and installs ChoosePools as a hook, so
 * that plain entity creation runs through it. Culling switch, clock, meter, hook and soldier
 * budget are shared state, and whatever changes them here has to put them back.
 */
#include "singleplayer/entities/entity_forms.h"

#include "entity_fixture.h"
#include "framework/game_clock.h"
#include "god/god_database.h"
#include "god/god_memory_stream.h"
#include "god/god_record_header.h"
#include "god/god_set.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "platform/rw/rw_camera.h"
#include "singleplayer/campaign/cpu_time_meter.h"
#include "world/animation/anim_object.h"
#include "world/entity/entity_services.h"
#include "world/entity/entity_variants.h"

#include <gtest/gtest.h>

namespace {

// A camera at the origin looking along +z: its near plane has every point
// with z < 0 outside; the other planes lie far off.
class EntityFormsTest : public EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        camera = RwCameraCreate();
        // A point is outside a plane when its dot product with the normal exceeds the distance.
        // These planes are passed only beyond x = 1000000, whereas plane 0 below turns the test
        // into -z > 0.
        for (int i = 0; i < rwCAMERAPLANES; ++i) camera->frustumPlanes[i].plane = RwPlane{{1.0f, 0.0f, 0.0f}, 1e6f};
        camera->frustumPlanes[0].plane = RwPlane{{0.0f, 0.0f, -1.0f}, 0.0f};
    }
    void TearDown() override {
        RwCameraDestroy(camera);
        EntityTest::TearDown();
    }

    TestEntity* At(RwV3d position, std::uint32_t kind = 0x100) {
        TestEntity::Options o;
        o.withFrame = true;
        o.position = position;
        o.kind = kind;
        return TestEntity::Create(o);
    }

    RwCamera* camera = nullptr;
};

TEST_F(EntityFormsTest, AnEntityBehindTheCameraLeavesTheScan) {
    TestEntity* ahead = At({0.0f, 0.0f, 1000.0f});
    TestEntity* behind = At({0.0f, 0.0f, -1000.0f});
    // The radius reaches across the plane: 499 behind is less than 500 and still touches the view,
    // while 1000 behind does not.
    TestEntity* near = At({0.0f, 0.0f, -499.0f});
    ASSERT_TRUE(ahead && behind && near);
    // Set beforehand, so that the check below proves the scan clears the state and does not merely
    // leave it unset.
    behind->SetState(eEntityScanned);
    EXPECT_EQ(SinglePlayer::FrameScanAtView(ahead, camera), 1);
    EXPECT_TRUE(ahead->HasState(eEntityScanned));
    EXPECT_EQ(SinglePlayer::FrameScanAtView(behind, camera), 0);
    EXPECT_FALSE(behind->HasState(eEntityScanned));
    EXPECT_EQ(SinglePlayer::FrameScanAtView(near, camera), 1) << "without a clump the radius is 500";
}

TEST_F(EntityFormsTest, AttachedPropsAndTheAlwaysScannedClassStay) {
    // Both stand where a plain entity leaves the scan, so only the attached mark or the kind bit
    // 0x100000 can keep them in.
    TestEntity* prop = At({0.0f, 0.0f, -1000.0f});
    TestEntity* always = At({0.0f, 0.0f, -1000.0f}, 0x100000);
    ASSERT_TRUE(prop && always);
    prop->m_isAttachedProp = 1;
    EXPECT_EQ(SinglePlayer::FrameScanAtView(prop, camera), 1);
    EXPECT_EQ(SinglePlayer::FrameScanAtView(always, camera), 1);
}

// The program's form only culls with a local player to look through.
TEST_F(EntityFormsTest, WithoutALocalPlayerEveryEntityJoins) {
    TestEntity* behind = At({0.0f, 0.0f, -1000.0f});
    ASSERT_NE(behind, nullptr);
    EXPECT_EQ(SinglePlayer::FrameScan(behind, camera), 1);
    // The switch is global and must be turned on again at the end, or later culling tests would
    // fail.
    SinglePlayer::SetViewCulling(false);
    EXPECT_EQ(SinglePlayer::FrameScanAtView(behind, camera), 0) << "the view test itself does not ask";
    SinglePlayer::SetViewCulling(true);
}

TEST_F(EntityFormsTest, APropEventNamingAMissingPropDoesNothing) {
    TestEntity* holder = At({0.0f, 0.0f, 0.0f});
    TestEntity* prop = At({0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(holder && prop);
    // The event carries the two halves of the prop's id in words 0 and 1 and the slot in word 3.
    const std::uint32_t data[4] = {0x1234u, 0x5678u, 0u, 1u};
    // The result is 1 whether or not something gets attached, so the slots themselves have to be
    // checked.
    EXPECT_EQ(SinglePlayer::PropPickUpEvent(holder, data), 1);
    const std::uint32_t badSlot[4] = {0x1234u, 0x5678u, 0u, 7u};
    EXPECT_EQ(SinglePlayer::PropPickUpEvent(holder, badSlot), 1);
    EXPECT_EQ(holder->GetAttachedProp(1), nullptr);
    EXPECT_EQ(holder->GetAttachedProp(0), nullptr);
}

// A named set (type 46) standing for an entity attaches that entity as the
// prop of the event's slot; a set of another type, or one standing for no
// entity, is ignored.
TEST_F(EntityFormsTest, APropEventNamingANamedSetAttachesItsEntity) {
    GodAssetPoolsInit();
    TestEntity* holder = At({0.0f, 0.0f, 0.0f});
    TestEntity* prop = At({50.0f, 0.0f, 0.0f});
    ASSERT_TRUE(holder && prop);
    const GodID setId{0x4601, 1}, placeId{0x4601, 2};
    // Both objects are requested by id and type, then given a record without references that is
    // written to memory and read back, so that GodAssetFind can return them below.
    for (auto [id, type] : {std::pair{setId, GodSet::kType}, std::pair{placeId, GodNamedObject::kType}}) {
        GodAssetRequest(id, type, nullptr, nullptr, nullptr);
        std::vector<std::uint8_t> bytes;
        GodWriteRecord(GodRecordTree(id, GodBodies::Refs({})), bytes);
        GodMemoryStream stream(bytes.data(), bytes.size());
        GodRecordHeader header;
        while (GodReadRecordHeader(stream, &header))
            if (!GodAssetReadRecords(stream, header)) break;
    }
    auto* set = static_cast<GodNamedObject*>(GodAssetFind(setId));
    auto* place = static_cast<GodNamedObject*>(GodAssetFind(placeId));
    ASSERT_TRUE(set && place);
    ASSERT_EQ(set->GetType(), GodSet::kType);
    const std::uint32_t slot1[4] = {setId.first, setId.second, 0u, 1u};
    EXPECT_EQ(SinglePlayer::PropPickUpEvent(holder, slot1), 1);
    EXPECT_EQ(holder->GetAttachedProp(1), nullptr) << "the set stands for no entity yet";
    // The flag marks the target as an entity handle, so the two are set together. The event that
    // did nothing a moment ago now finds the prop.
    set->flags = GodNamedObject::kEntity;
    set->target = prop->GetHandle();
    EXPECT_EQ(SinglePlayer::PropPickUpEvent(holder, slot1), 1);
    EXPECT_EQ(holder->GetAttachedProp(1), prop);
    EXPECT_EQ(holder->GetAttachedProp(0), nullptr);
    // A named object of type 44 for the same entity is not a prop.
    place->flags = GodNamedObject::kEntity;
    place->target = prop->GetHandle();
    // Slot 0 is still empty, so a wrongly accepted type 44 object would show there, which slot 1
    // with its prop could not reveal.
    const std::uint32_t slot0[4] = {placeId.first, placeId.second, 0u, 0u};
    EXPECT_EQ(SinglePlayer::PropPickUpEvent(holder, slot0), 1);
    EXPECT_EQ(holder->GetAttachedProp(0), nullptr);
    // Empties the slot while holder and prop both still exist.
    holder->SetAttachedProp(nullptr, 1);
    GodAssetPoolsShutdown();
}

// The animation steps by the measured frame while the meter runs (scaled in
// slow motion), else by the clock's frame time.
TEST_F(EntityFormsTest, TheAnimationStepsByTheMeterWhileItRuns) {
    TestEntity* e = At({0, 0, 0});
    ASSERT_NE(e, nullptr);
    SinglePlayer::CpuTimeMeter& meter = SinglePlayer::GetCpuTimeMeter();
    // The meter is a reference to shared state, hence the copy. Use no ASSERT between here and the
    // restoring lines, since its early return would skip them.
    const SinglePlayer::CpuTimeMeter keptMeter = meter;
    const float keptFrame = FrameTime, keptScale = ClockTimeScale;
    const std::int32_t keptMode = GameClockMode;
    FrameTime = 2.0f;
    meter.enabled = 0;
    EXPECT_FLOAT_EQ(SinglePlayer::AnimationSeconds(e, 2.0f), 2.0f * kAnimSecondsPerFrame);
    meter.enabled = 1;
    // With the meter on, neither FrameTime nor the argument 2.0 enters the result: it is 0.025 as
    // measured, and 0.025 * 0.5 = 0.0125 on the scaled clock.
    meter.seconds = 0.025f;
    GameClockMode = eClockNormal;
    EXPECT_FLOAT_EQ(SinglePlayer::AnimationSeconds(e, 2.0f), 0.025f);
    GameClockMode = eClockScaled;
    ClockTimeScale = 0.5f;
    EXPECT_FLOAT_EQ(SinglePlayer::AnimationSeconds(e, 2.0f), 0.0125f);
    meter = keptMeter;
    FrameTime = keptFrame;
    ClockTimeScale = keptScale;
    GameClockMode = keptMode;
}

// The campaign's pool choice by console sizes, with its soldier budget.
class EntityPoolChoiceTest : public EntityFormsTest {
protected:
    void SetUp() override {
        EntityFormsTest::SetUp();
        // Records per pool, from pool 0 to pool 8. Pool 6, where soldiers go, has four and pool 7
        // has one; the eviction test depends on that four.
        RestartWithCounts({4, 25, 10, 5, 0, 0, 4, 1, 0});
        GetEntityVariants().choosePools = SinglePlayer::ChoosePools;
    }
    void TearDown() override {
        GetEntityVariants().choosePools = nullptr;
        // A budget of -1 lets a soldier take a free record again, where 0 forces an eviction.
        SinglePlayer::SetSoldierBudget(-1);
        EntityFormsTest::TearDown();
    }

    static constexpr int kSoldierSize = 8712;
    static constexpr int kSoldierTriggerType = 3;

    TestEntity* Soldier(RwV3d at, int side, FakeTrigger* trigger) {
        TestEntity::Options o;
        o.size = kSoldierSize;
        o.mayEvict = 1;
        o.triggerType = kSoldierTriggerType;
        o.trigger = trigger ? trigger->AsTrigger() : nullptr;
        // The side shares the word with the 0x20 bit: side 1 gives 0x21, side 2 gives 0x22.
        o.kind = 0x20 | static_cast<std::uint32_t>(side);
        o.withFrame = true;
        o.position = at;
        return TestEntity::Create(o);
    }
    // Flags passed in replace the default, so a caller who adds one must repeat
    // kTriggerFlagEvictable.
    FakeTrigger* SoldierTrigger(std::uint64_t flags = kTriggerFlagEvictable) {
        FakeTrigger* t = NewTrigger();
        t->type = kSoldierTriggerType;
        t->flags = flags;
        return t;
    }
};

TEST_F(EntityPoolChoiceTest, PickupsSoldiersAndTheRestTakeTheirPools) {
    TestEntity::Options pickup;
    pickup.triggerType = 24;
    TestEntity* p = TestEntity::Create(pickup);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_poolIndex, 0);
    TestEntity* other = TestEntity::Create();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->m_poolIndex, 1) << "976 bytes of another trigger type leave pool 0 to pickups";
    TestEntity* soldier = Soldier({0, 0, 0}, 2, SoldierTrigger());
    ASSERT_NE(soldier, nullptr);
    EXPECT_EQ(soldier->m_poolIndex, 6);
    TestEntity::Options player;
    player.size = 8768;
    TestEntity* large = TestEntity::Create(player);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->m_poolIndex, 6) << "larger than a soldier: pools 1 to 8, the first wide enough";
    // Pool 6 has room left but its records are too small for 8900 bytes, though they hold 8712 and
    // 8768.
    player.size = 8900;
    TestEntity* larger = TestEntity::Create(player);
    ASSERT_NE(larger, nullptr);
    EXPECT_EQ(larger->m_poolIndex, 7);
}

TEST_F(EntityPoolChoiceTest, WithNoSoldierLeftTheFarEnemyIsEvicted) {
    MakePlayer({0, 0, 0}, 1);
    bool farGone = false, nearGone = false, friendGone = false, flaggedGone = false;
    // The highest score is evicted: distance from the player, less 2500 for the trigger and
    // another 2500 for his own side. Near scores 100 - 2500 = -2400, far 2500 and the friend 1000.
    TestEntity* near = Soldier({100, 0, 0}, 2, SoldierTrigger());
    TestEntity* far = Soldier({5000, 0, 0}, 2, SoldierTrigger());
    TestEntity* friendly = Soldier({6000, 0, 0}, 1, SoldierTrigger());
    ASSERT_TRUE(near && far && friendly);
    near->m_onDestroy = [&] { nearGone = true; };
    far->m_onDestroy = [&] { farGone = true; };
    friendly->m_onDestroy = [&] { friendGone = true; };
    SinglePlayer::SetSoldierBudget(0);
    // The far soldier is destroyed inside this call, so its pointer is dead afterwards and only
    // the flag set by its hook may be read.
    TestEntity* fresh = Soldier({0, 0, 10}, 2, SoldierTrigger());
    ASSERT_NE(fresh, nullptr) << "a record was free, yet eviction made the room";
    EXPECT_TRUE(farGone);
    EXPECT_FALSE(nearGone);
    EXPECT_FALSE(friendGone) << "6000 - 2500 (side) - 2500 (trigger) scores below 5000 - 2500";
    EXPECT_EQ(fresh->m_poolIndex, 6);
    // A trigger with flag 0x40000 costs its entities 10000 more.
    SinglePlayer::SetSoldierBudget(-1);
    TestEntity* flagged = Soldier({13000, 0, 0}, 2, SoldierTrigger(kTriggerFlagEvictable | kTriggerFlagEvictionPenalty));
    ASSERT_NE(flagged, nullptr);
    EXPECT_EQ(flagged->m_poolIndex, 6) << "with soldiers left the free record is taken";
    flagged->m_onDestroy = [&] { flaggedGone = true; };
    SinglePlayer::SetSoldierBudget(0);
    // Pool 6 is now full. Near scores -2400, the friend 1000, fresh 10 - 2500 = -2490 and flagged
    // 500, so the friend goes although flagged stands more than twice as far away.
    ASSERT_NE(Soldier({0, 0, 20}, 2, SoldierTrigger()), nullptr);
    EXPECT_FALSE(flaggedGone) << "13000 - 2500 - 10000 scores below the friend's 1000";
    EXPECT_TRUE(friendGone);
}

}  // namespace
