/*
 * Checks the life of entity records: which pool a size goes to, who gives way when pools are full,
 * and when a destroyed entity is really released. Create takes a record from a pool, Destroy
 * releases it at once or puts it in the deferred list with a delay, and ProcessDeferredDeletes
 * counts the delays down or, when forced, ignores them. The pools, entity lists and deferred list
 * are shared global state, so tests rebuild them with chosen counts to make a pool run full at a
 * known point. Survival is mostly judged by handle, because a record can be given to a new entity
 * at the same address.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "entity_fixture.h"
#include "support/framework_fixture.h"
#include "world/entity/entity_class_sizes.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_list.h"
#include "world/entity/entity_pools.h"
#include "world/entity/entity_services.h"
#include "world/entity/entity_update.h"
#include "world/entity/game_entity_pool.h"
#include "world/entity/level_globals.h"
#include "world/entity/topple_records.h"

namespace {

class EntityPoolsTest : public EntityTest {
protected:
    // The pool an entity of this size lands in, -1 when refused.
    static int PoolFor(int size) {
        // The entity is destroyed at once, so its record is free again and the answer for one size
        // does not depend on the sizes asked for before.
        TestEntity::Options o;
        o.size = size;
        TestEntity* e = TestEntity::Create(o);
        if (!e) return -1;
        const int pool = e->m_poolIndex;
        GameEntity::DestroyNow(e);
        return pool;
    }

    // Looks the handle up instead of touching the entity, so it can be asked after the record was
    // released or reused.
    static bool Alive(EntityHandle handle) { return EntityFromHandleValue(handle) != nullptr; }

    static bool InDeferredList(const GameEntity* e) {
        for (GameEntity* d = DeferredDestroyHead(); d; d = d->m_destroyNext) {
            if (d == e) return true;
        }
        return false;
    }
};

// An evictable candidate of trigger type 3 at a distance along x.
struct Candidate {
    FakeTrigger* trigger = nullptr;
    TestEntity* entity = nullptr;
};

}  // namespace

TEST_F(EntityPoolsTest, SizesPickTheSmallestSuitablePool) {
    struct Case {
        int size;
        int pool;
    };
    // The sizes sit on both sides of each limit. Pool 0 takes exactly 976, so 975 goes to pool 1.
    // A size whose own pools are empty is refused rather than passed far up: 1489 gets nothing,
    // although pool 6 has records that could hold it.
    const Case cases[] = {
        {975, 1},   {976, 0},  {977, 1},  {1040, 1}, {1041, 2}, {1152, 2},  {1153, 3},   {1488, 3},
        {1489, -1},  // pools 4 and 5 hold no records by default
        {2464, -1}, {2465, 6}, {6560, 6},  // a dog
        {8000, 6},  {8655, 6}, {8656, 6},  {8768, 6}, {8769, 7}, {8928, 7}, {8929, -1}, {10672, -1}, {10673, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(PoolFor(c.size), c.pool) << c.size;

    // With one record in each pool, 4, 5 and 8 come into use, and 1489 and 8929 now succeed. 10673
    // is still refused, so it is over the largest record and not merely out of free ones.
    RestartWithCounts({1, 1, 1, 1, 1, 1, 1, 1, 1});
    for (const Case& c : {Case{1489, 4}, Case{1921, 5}, Case{2464, 5}, Case{8929, 8}, Case{10673, -1}}) {
        EXPECT_EQ(PoolFor(c.size), c.pool) << c.size;
    }
}

TEST_F(EntityPoolsTest, PoolZeroServesOnly976ByteEntitiesThenTheyMoveOn) {
    // An entity created without options has 976 bytes. Once pool 0 is used up the next one falls
    // through to pool 1 instead of failing.
    for (int i = 0; i < kEntityPoolDefaultCounts[0]; ++i) ASSERT_EQ(TestEntity::Create()->m_poolIndex, 0);
    EXPECT_EQ(TestEntity::Create()->m_poolIndex, 1);
    TestEntity::Options o;
    o.size = 1040;
    RestartWithCounts({32, 1, 1, 0, 0, 0, 0, 0, 0});
    // Pools 1 and 2 have one record each, so two entities of 1040 bytes use them up and the third
    // fails, even with all 32 records of pool 0 free.
    EXPECT_EQ(TestEntity::Create(o)->m_poolIndex, 1);
    EXPECT_EQ(TestEntity::Create(o)->m_poolIndex, 2);
    EXPECT_EQ(TestEntity::Create(o), nullptr);  // pool 0 stays out of reach
    EXPECT_EQ(GetGameEntityPool(0).m_liveCount, 0);
}

TEST_F(EntityPoolsTest, RecordsHoldTheHostObjects) {
    for (int i = 0; i < kEntityPoolCount; ++i) {
        EXPECT_GE(EntityPoolStride(i), kEntityPoolRecordSizes[i]);
        EXPECT_GE(EntityPoolStride(i), static_cast<int>(sizeof(TestEntity)));
        // Records lie one stride apart, so a stride that is a multiple of 16 keeps each record
        // aligned once the first one is.
        EXPECT_EQ(EntityPoolStride(i) % 16, 0);
    }
    TestEntity* e = TestEntity::Create();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(e) % 16, 0u);
}

TEST_F(EntityPoolsTest, AClassThatNoPoolTakesStopsTheLevelStart) {
    // The statement runs in a child process, so the oversized class is not left registered for the
    // tests that follow. The shutdown comes first because a second init on live pools changes
    // nothing, as the next test shows.
    EXPECT_DEATH(
        {
            static EntityClassSizeRegistrar huge("HugeEntity", 20000, 64);
            EntitySystemShutdown();
            GameEntityPoolsInit();
        },
        "no entity pool takes HugeEntity of 20000 bytes");
}

TEST_F(EntityPoolsTest, TheFirstPoolCountsOfALevelHold) {
    // A negative count gives an empty pool that is still marked active, not an error.
    const std::int32_t counts[kEntityPoolCount] = {2, 0, 0, 0, 0, 0, 0, 0, -5};
    EntitySystemShutdown();
    GameEntityPoolsInit(counts);
    GameEntityPoolsInit();  // the level's pool sizes came first
    EXPECT_EQ(GetGameEntityPool(0).m_recordCount, 2u);
    EXPECT_EQ(GetGameEntityPool(1).m_recordCount, 0u);
    EXPECT_EQ(GetGameEntityPool(8).m_recordCount, 0u);
    EXPECT_EQ(GetGameEntityPool(8).m_active, 1u);
}

TEST_F(EntityPoolsTest, EvictionTakesTheLeastValuableCandidate) {
    struct Case {
        const char* what;
        float nearX, farX;
        bool nearPending, farSameSide, farPenalty, farOtherType;
        int evicted;  // 0 near, 1 far, -1 none
    };
    // The score behaves like a plain distance with bonuses, and the highest one goes. Pending
    // lifts the near one to 1000 + 10000, above 3000; the player's side lowers the far one to 3000
    // - 2500 = 500, below 1000; the penalty lowers it to -7000. Squared distances, a million
    // against nine million, would not be turned by such amounts.
    const Case cases[] = {
        {"farther first", 1000, 3000, false, false, false, false, 1},
        {"pending gains 10000", 1000, 3000, true, false, false, false, 0},
        {"player's side loses 2500", 1000, 3000, false, true, false, false, 0},
        {"trigger bit 18 loses 10000", 1000, 3000, false, false, true, false, 0},
        {"other trigger type is no candidate", 1000, 3000, false, false, false, true, 0},
        {"equal scores: the first found", 2000, 2000, false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The two candidates take both records of pool 1, and pool 2, where 1040 bytes could go
        // next, is empty. The next creation therefore has to evict or fail.
        RestartWithCounts({1, 2, 0, 0, 0, 0, 0, 0, 0});
        MakePlayer({0, 0, 0}, 1);
        Candidate cand[2];
        const float x[2] = {c.nearX, c.farX};
        for (int i = 0; i < 2; ++i) {
            cand[i].trigger = NewTrigger();
            cand[i].trigger->type = 3;
            cand[i].trigger->flags = kTriggerFlagEvictable;
            TestEntity::Options o;
            o.size = 1040;
            o.trigger = cand[i].trigger->AsTrigger();
            o.withFrame = true;
            o.position = {x[i], 0, 0};
            o.kind = 0x20 | 2;
            cand[i].entity = TestEntity::Create(o);
            ASSERT_NE(cand[i].entity, nullptr);
        }
        // A delay of 50 keeps the entity alive but waiting, which is the state the bonus is for.
        if (c.nearPending) GameEntity::Destroy(cand[0].entity, 50);
        // The low bits now match the player's side, 1; both candidates were created with 2.
        if (c.farSameSide) cand[1].entity->SetKindWord(0x20 | 1);
        if (c.farPenalty) cand[1].trigger->flags |= kTriggerFlagEvictionPenalty;
        if (c.farOtherType) cand[1].trigger->type = 4;
        const EntityHandle handles[2] = {cand[0].entity->GetHandle(), cand[1].entity->GetHandle()};

        TestEntity::Options o;
        o.size = 1040;
        o.triggerType = 3;
        // Tried before the evicting call, so that both candidates are still there for it; if this
        // one evicted something, the handle checks below would fail.
        EXPECT_EQ(TestEntity::Create(o), nullptr) << "may-evict 0 evicts nothing";
        o.mayEvict = 1;
        TestEntity* fresh = TestEntity::Create(o);
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->m_poolIndex, 1);
        for (int i = 0; i < 2; ++i) EXPECT_EQ(Alive(handles[i]), i != c.evicted) << i;
        EntitySystemShutdown();
    }
}

TEST_F(EntityPoolsTest, NoCandidateMeansNoRecord) {
    RestartWithCounts({0, 1, 0, 0, 0, 0, 0, 0, 0});
    FakeTrigger& trigger = *NewTrigger();
    // The type matches what the new entity asks for, so the missing flag alone protects the
    // record.
    trigger.type = 3;  // not marked evictable
    TestEntity::Options o;
    o.size = 1040;
    o.trigger = trigger.AsTrigger();
    TestEntity* kept = TestEntity::Create(o);
    o.trigger = nullptr;
    o.mayEvict = 1;
    o.triggerType = 3;
    EXPECT_EQ(TestEntity::Create(o), nullptr);
    EXPECT_EQ(EntityFromHandleValue(kept->GetHandle()), kept);
    // No local player: distances count as 0 and eviction still works.
    trigger.flags = kTriggerFlagEvictable;
    EXPECT_NE(TestEntity::Create(o), nullptr);
}

TEST_F(EntityPoolsTest, DestroyWaitsItsDelay) {
    TestEntity* now = TestEntity::Create();
    const EntityHandle nowHandle = now->GetHandle();
    GameEntity::Destroy(now, 0);
    EXPECT_FALSE(Alive(nowHandle));

    TestEntity* later = TestEntity::Create();
    const EntityHandle h = later->GetHandle();
    GameEntity::Destroy(later, 2);
    GameEntity::Destroy(later, 0);  // a second call changes nothing
    EXPECT_TRUE(later->HasState(eEntityDestroyPending));
    // A delay of n needs n + 1 passes: the first takes 2 to 1, the second 1 to 0, and only the
    // third, which finds it at 0, releases the entity.
    GameEntity::ProcessDeferredDeletes(0);
    EXPECT_EQ(later->m_destroyDelay, 1);
    GameEntity::ProcessDeferredDeletes(0);
    EXPECT_TRUE(Alive(h));
    GameEntity::ProcessDeferredDeletes(0);
    EXPECT_FALSE(Alive(h));
    EXPECT_EQ(DeferredDestroyHead(), nullptr);
    EXPECT_EQ(GetGameEntityPool(0).m_liveCount, 0);

    TestEntity* forced = TestEntity::Create();
    GameEntity::Destroy(forced, 100);
    const EntityHandle fh = forced->GetHandle();
    // The argument 1 forces the pass, which releases the entity without counting down its 100.
    GameEntity::ProcessDeferredDeletes(1);
    EXPECT_FALSE(Alive(fh));
}

TEST_F(EntityPoolsTest, AVisibleEntityWaitsWhileItsPoolHasRoom) {
    auto framesUntilReleased = [&](bool fillPool) {
        RestartWithCounts({4, 0, 0, 0, 0, 0, 0, 0, 0});
        TestEntity* e = TestEntity::Create();
        e->SetState(eEntityHoldWhileVisible);
        if (fillPool) {
            // Three more entities fill the four records, and with the pool full a visible entity
            // is no longer held back.
            for (int i = 0; i < 3; ++i) TestEntity::Create();
        }
        const EntityHandle h = e->GetHandle();
        GameEntity::Destroy(e, 1);
        int frames = 0;
        while (Alive(h) && frames < 1000) {
            // Set again before each pass, so that each one finds the entity drawn. The limit of
            // 1000 frames ends the loop if it is never released.
            EntityFromHandleValue(h)->SetState(eEntityDrawn);  // the renderer drew it
            GameEntity::ProcessDeferredDeletes(0);
            ++frames;
        }
        return frames;
    };
    EXPECT_EQ(framesUntilReleased(false), 1 + 240 + 1);  // its delay, then at most 240 frames
    EXPECT_EQ(framesUntilReleased(true), 1 + 1);
}

TEST_F(EntityPoolsTest, DestroyAllAndTheAssetUnloadReleaseEverything) {
    TestEntity* a = TestEntity::Create();
    TestEntity* b = TestEntity::Create();
    TestEntity* waiting = TestEntity::Create();
    a->m_asset = GodID{1, 2};
    GameEntity::Destroy(waiting, 30);
    const EntityHandle ha = a->GetHandle(), hb = b->GetHandle(), hw = waiting->GetHandle();
    // Matches on the asset, so a goes at once and b, which has another one, stays.
    DestroyEntitiesUsingAsset(GodID{1, 2});
    EXPECT_FALSE(Alive(ha));
    EXPECT_TRUE(Alive(hb));
    EXPECT_FALSE(Alive(hw));  // already waiting: released too
    DestroyAllEntities();
    EXPECT_FALSE(Alive(hb));
    // A released entity has to leave its list as well; a head still set would point into a free
    // record.
    for (int i = 0; i < kEntityListCount; ++i) EXPECT_EQ(GetEntityList(i).head, nullptr);
    EXPECT_EQ(GetGameEntityPool(0).m_liveCount, 0);
}

TEST_F(EntityPoolsTest, TheAssetUnloadFindsEntitiesWithoutHandle) {
    RestartWithCounts({800, 0, 0, 0, 0, 0, 0, 0, 0});
    // Uses up the handles. The next creation still succeeds, but its entity has handle 0 and
    // cannot be found by one, so the unload has to go through the lists. The 800 records make the
    // handles run out before the pool does.
    for (int i = 0; i < kEntityHandleSlots - 1; ++i) TestEntity::Create();
    TestEntity* unnamed = TestEntity::Create();
    ASSERT_EQ(unnamed->GetHandle(), 0u);
    unnamed->m_asset = GodID{7, 7};
    DestroyEntitiesUsingAsset(GodID{7, 7});
    // Alive cannot be asked without a handle, so the release is shown by the pool's count and by
    // the entity's absence from its list.
    EXPECT_EQ(GetGameEntityPool(0).m_liveCount, kEntityHandleSlots - 1);
    for (GameEntity* e = GetEntityList(eListAnimatedBG).head; e; e = e->m_next) EXPECT_NE(e, unnamed);
}

TEST_F(EntityPoolsTest, EvictingAWaitingEntityTakesItOutOfTheDeferredList) {
    RestartWithCounts({0, 1, 0, 0, 0, 0, 0, 0, 0});
    FakeTrigger& trigger = *NewTrigger();
    trigger.type = 3;
    trigger.flags = kTriggerFlagEvictable;
    TestEntity::Options o;
    o.size = 1040;
    o.trigger = trigger.AsTrigger();
    TestEntity* waiting = TestEntity::Create(o);
    GameEntity::Destroy(waiting, 10);
    ASSERT_TRUE(InDeferredList(waiting));
    o.trigger = nullptr;
    o.mayEvict = 1;
    o.triggerType = 3;
    TestEntity* fresh = TestEntity::Create(o);
    ASSERT_EQ(static_cast<void*>(fresh), static_cast<void*>(waiting));  // the same record
    EXPECT_EQ(DeferredDestroyHead(), nullptr);
    // The old delay of 10 would have run out after 11 passes. If the deferred list still held this
    // record, the new entity in it would be destroyed by now.
    for (int i = 0; i < 12; ++i) GameEntity::ProcessDeferredDeletes(0);
    EXPECT_EQ(EntityFromHandleValue(fresh->GetHandle()), fresh);
    EXPECT_FALSE(fresh->HasState(eEntityDestroyPending));
}

TEST_F(EntityPoolsTest, DestroysAskedForInTheDeferredPassAreKept) {
    for (int delay : {0, 1, 5}) {
        SCOPED_TRACE(delay);
        RestartWithCounts({8, 0, 0, 0, 0, 0, 0, 0, 0});
        TestEntity* first = TestEntity::Create();
        TestEntity* other = TestEntity::Create();
        TestEntity* third = TestEntity::Create();
        const EntityHandle ho = other->GetHandle(), ht = third->GetHandle();
        // The request arrives while the pass is walking the deferred list. A delay of 0 destroys
        // the other at once, a longer one adds to the list being walked, and neither may lose the
        // third entity, which is still counting down.
        first->m_onDestroy = [other, delay] { GameEntity::Destroy(other, delay); };
        GameEntity::Destroy(third, 3);
        GameEntity::Destroy(first, 1);
        GameEntity::ProcessDeferredDeletes(0);
        GameEntity::ProcessDeferredDeletes(0);  // first goes; its destructor asks for other
        EXPECT_EQ(Alive(ho), delay >= 1);
        // Ten passes are enough for the longest delay asked for, 5, and for what is left of the
        // third entity's 3.
        for (int i = 0; i < 10; ++i) GameEntity::ProcessDeferredDeletes(0);
        EXPECT_FALSE(Alive(ho));
        EXPECT_FALSE(Alive(ht));
        EXPECT_EQ(GetGameEntityPool(0).m_liveCount, 0);
    }
    // The level-end pass releases what destructors ask for meanwhile.
    TestEntity* first = TestEntity::Create();
    TestEntity* other = TestEntity::Create();
    GameEntity::RemoveFromList(other);  // only the destructor knows it
    first->m_onDestroy = [other] { GameEntity::Destroy(other, 4); };
    DestroyAllEntities();
    EXPECT_EQ(GetGameEntityPool(0).m_liveCount, 0);
    EXPECT_EQ(DeferredDestroyHead(), nullptr);
}

TEST_F(EntityPoolsTest, AForcedPassRunsUntilNoDestroyIsAskedForOrAtMost64Rounds) {
    // Each entity's destructor makes the next of a chain and asks for its
    // destroy, so every release pass finds one more.
    int released = 0;
    int chainLength = 0;
    // Counts the release first, then stops or makes the next link, so a chain of 10 ends with
    // released at exactly 10. Each new entity gets this same function as its destroy callback,
    // which keeps the chain going.
    std::function<void()> next = [&] {
        ++released;
        if (released >= chainLength) return;
        TestEntity* e = TestEntity::Create();
        ASSERT_NE(e, nullptr);
        e->m_onDestroy = next;
        GameEntity::Destroy(e, 2);
    };
    auto startChain = [&](int length) {
        released = 0;
        chainLength = length;
        TestEntity* first = TestEntity::Create();
        first->m_onDestroy = next;
        GameEntity::Destroy(first, 2);
    };

    startChain(10);
    {
        LogCapture log;
        GameEntity::ProcessDeferredDeletes(1);
        EXPECT_EQ(released, 10) << "one pass for each link of the chain";
        EXPECT_FALSE(log.Contains("release passes"));
    }
    EXPECT_EQ(DeferredDestroyHead(), nullptr);
    EXPECT_EQ(GetGameEntityPool(0).m_liveCount, 0);

    startChain(1000);
    {
        LogCapture log;
        GameEntity::ProcessDeferredDeletes(1);
        // Each round releases one link, whose destructor asks for the next. After 64 rounds the
        // 65th entity exists but still waits, which is why one record remains in use.
        EXPECT_EQ(released, 64) << "the pass gives up after 64 rounds";
        EXPECT_TRUE(log.Contains("destroys still asked for after 64 release passes; the rest waits"));
    }
    GameEntity* waiting = DeferredDestroyHead();
    ASSERT_NE(waiting, nullptr) << "the one asked for last waits in the list, not lost";
    EXPECT_EQ(waiting->m_destroyNext, nullptr);
    EXPECT_TRUE(waiting->HasState(eEntityDestroyPending));
    EXPECT_EQ(GetGameEntityPool(0).m_liveCount, 1);
    // released still stands at 64. Releasing the waiting entity makes it 65, which reaches the new
    // length, so no further link is made.
    chainLength = 65;  // the next pass releases it and the chain ends
    GameEntity::ProcessDeferredDeletes(1);
    EXPECT_EQ(released, 65);
    EXPECT_EQ(DeferredDestroyHead(), nullptr);
    EXPECT_EQ(GetGameEntityPool(0).m_liveCount, 0);
}

TEST_F(EntityPoolsTest, EvictionSparesTheEntityBeingUpdatedAndTheWalkGoesOn) {
    RestartWithCounts({0, 2, 0, 0, 0, 0, 0, 0, 0});
    FakeTrigger& trigger = *NewTrigger();
    trigger.type = 3;
    trigger.flags = kTriggerFlagEvictable;
    TestEntity::Options o;
    o.size = 1040;
    o.trigger = trigger.AsTrigger();
    TestEntity* next = TestEntity::Create(o);
    // New entities go to the front of the list, so the one created last is updated first and the
    // walk's next stop is the other one.
    TestEntity* updating = TestEntity::Create(o);  // the head: updated first, next after it
    ASSERT_EQ(updating->m_next, next);
    const EntityHandle hu = updating->GetHandle(), hn = next->GetHandle();
    TestEntity* spawned = nullptr;
    bool done = false;
    // Asks for a third record while both are taken by evictable entities. The one being updated is
    // spared, so the one the walk would visit next is evicted under it. The done flag keeps the
    // second UpdateEntities from spawning again.
    updating->m_onUpdate = [&](TestEntity*) {
        if (done) return;
        done = true;
        TestEntity::Options spawn;
        spawn.size = 1040;
        spawn.mayEvict = 1;
        spawn.triggerType = 3;
        spawn.list = eListPickups;
        spawned = TestEntity::Create(spawn);
    };
    UpdateEntities();
    EXPECT_TRUE(Alive(hu));
    EXPECT_FALSE(Alive(hn));
    ASSERT_NE(spawned, nullptr);
    // The update count of 1 also shows that the walk did not stop at the evicted entity: it went
    // on to the lists after it.
    EXPECT_EQ(spawned->m_updates, 1);  // its list comes later in this frame
    EXPECT_EQ(updating->m_updates, 1);

    // An entity that destroys itself at once is released after its own steps.
    const EntityHandle hs = spawned->GetHandle();
    // A delay of 0 would normally release the entity inside the call. During its own update the
    // release has to wait, because the rest of its steps still use the record.
    spawned->m_onUpdate = [](TestEntity* self) { GameEntity::Destroy(self, 0); };
    UpdateEntities();
    EXPECT_FALSE(Alive(hs));
    EXPECT_EQ(GetGameEntityPool(1).m_liveCount, 1);
}

TEST_F(EntityPoolsTest, ToppleRecordsAreHandedOutUntilNoneIsLeft) {
    ToppleRecord* records = ToppleRecords();
    EXPECT_EQ(records[7].index, 7);
    // Records are handed out in array order, and when none is left the answer is null rather than
    // one that is in use.
    for (int i = 0; i < kToppleRecordCount; ++i) EXPECT_EQ(ToppleRecordAcquire(records, kToppleRecordCount), &records[i]);
    EXPECT_EQ(ToppleRecordAcquire(records, kToppleRecordCount), nullptr);
    EntitySystemRestart();
    // Read through the pointer taken before the restart: the records stay where they are and only
    // their use is cleared.
    EXPECT_EQ(records[0].inUse, 0);
}
