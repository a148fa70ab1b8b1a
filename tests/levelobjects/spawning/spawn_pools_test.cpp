// The spawn pools: enrolled triggers drawn on by ten timed slots, the pool
// trigger's settings, special creation and the slots' live counts as the
// entities go.

#include "levelobjects/level_object_fixture.h"

#include "levelobjects/spawning/ccess_pool_manager.h"
#include "levelobjects/spawning/ccess_pool_trigger.h"
#include "levelobjects/trigger/trigger.h"
#include "world/entity/crt_random.h"

#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace {

// A plain entity with room for its host object.
class PoolEntity : public GameEntity {
public:
    static PoolEntity* Create(std::uint32_t kind) {
        void* memory = GameEntity::Allocate(static_cast<int>(sizeof(PoolEntity)), 0, 0);
        if (!memory) return nullptr;
        auto* e = new (memory) PoolEntity();
        e->SetKindWord(kind);
        return e;
    }
    int UsesAsset(GodID) override { return 0; }
};

// A trigger of a chosen side, slot and limit that makes plain entities.
class PoolSource : public Trigger {
public:
    PoolSource(int side, int poolSlot, int most, int triggerType)
        : bank(side), slot(poolSlot), maxCount(most), type(triggerType) {}
    int GetTriggerType() const override { return type; }
    int GetPoolBank() const override { return bank; }
    int GetPoolSlot() const override { return slot; }
    int GetMaxPoolCount() const override { return maxCount; }
    GameEntity* CreateEntity() override {
        if (fail) return nullptr;
        PoolEntity* e = PoolEntity::Create(0x20 | static_cast<std::uint32_t>(bank == 2 ? 2 : bank == 1 ? 1 : 4));
        if (!e) return nullptr;
        e->BindToTrigger(this);
        made.push_back(e);
        return e;
    }
    int bank, slot, maxCount, type;
    bool fail = false;
    std::vector<GameEntity*> made;
};

class SpawnPoolsTest : public LevelObjectTest {
protected:
    void SetUp() override {
        LevelObjectTest::SetUp();
        CrtSrand(7);
        CCESSPoolManager::LevelStart();
    }
    void TearDown() override {
        sources.clear();
        CCESSPoolManager::LevelStop();
        LevelObjectTest::TearDown();
    }
    // A pool trigger made the manager, with maxLive, delay (seconds) and
    // spawn count for bank 0 slot 0 (attributes 0, 9, 11) and any more.
    CCESSPoolTrigger* Manager(std::int32_t maxLive, float delaySeconds, std::int32_t spawnCount,
                              LevelObjectWriter w = LevelObjectWriter("CCESSPoolTrigger", Id(90))) {
        w.OwnU32(0, static_cast<std::uint32_t>(maxLive)).OwnFloat(9, delaySeconds).OwnU32(11, static_cast<std::uint32_t>(spawnCount));
        auto* pool = CreateAs<CCESSPoolTrigger>(w);
        EXPECT_NE(pool, nullptr);
        CCESSPoolManager::SetManager(pool, 1);
        CCESSPoolManager::SetEnabled(1);
        return pool;
    }
    PoolSource* Source(int bank, int slot, int maxCount = 0x7FFFFFFF, int type = 5) {
        sources.emplace_back(new (std::nothrow) PoolSource(bank, slot, maxCount, type));
        return sources.back().get();
    }
    void Kill(GameEntity* e) {
        CCESSPoolManager::OnEntityReleased(e);
        GameEntity::Destroy(e, 0);
    }
    std::vector<std::unique_ptr<PoolSource>> sources;
};

TEST_F(SpawnPoolsTest, NothingIsMadeWhileOffOrWithoutAManager) {
    PoolSource* a = Source(1, 0);
    CCESSPoolManager::Toggle(a);
    CCESSPoolTrigger* pool = Manager(3, 0.0f, 3);
    CCESSPoolManager::SetEnabled(0);
    for (int i = 0; i < 5; ++i) CCESSPoolManager::Tick(1.0f);
    EXPECT_TRUE(a->made.empty());
    CCESSPoolManager::SetEnabled(1);
    CCESSPoolManager::SetManager(pool, 0);
    CCESSPoolManager::Tick(1.0f);
    EXPECT_TRUE(a->made.empty());
    EXPECT_EQ(CCESSPoolManager::SpecialCreation(a), nullptr);
}

TEST_F(SpawnPoolsTest, ASlotWithoutDelayRefillsEachTickUpToItsMaximum) {
    PoolSource* a = Source(1, 0);
    CCESSPoolManager::Toggle(a);
    CCESSPoolManager::Toggle(a);  // enrolled once
    EXPECT_EQ(CCESSPoolManager::TrackerCount(1), 1);
    Manager(3, 0.0f, 1);
    for (int tick = 1; tick <= 5; ++tick) {
        CCESSPoolManager::Tick(1.0f);
        EXPECT_EQ(a->made.size(), static_cast<std::size_t>(std::min(tick, 3))) << "tick " << tick;
    }
    EXPECT_EQ(CCESSPoolManager::Live(0, 0), 3);
    // A death frees its place, which the next tick fills again.
    Kill(a->made[0]);
    EXPECT_EQ(CCESSPoolManager::Live(0, 0), 2);
    CCESSPoolManager::Tick(1.0f);
    EXPECT_EQ(a->made.size(), 4u);
    EXPECT_TRUE(a->made[3]->Flag2(eFlag2PoolSpawned));
}

TEST_F(SpawnPoolsTest, ADelayWaitsItsFramesAndAFailedCreationStopsTheRefill) {
    PoolSource* a = Source(1, 0);
    CCESSPoolManager::Toggle(a);
    Manager(5, 1.0f, 5);  // 60 frames between refills, five at once
    a->fail = true;
    CCESSPoolManager::Tick(1.0f);
    EXPECT_TRUE(a->made.empty());
    EXPECT_FLOAT_EQ(CCESSPoolManager::Countdown(0, 0), 60.0f);
    a->fail = false;
    for (int i = 0; i < 60; ++i) CCESSPoolManager::Tick(1.0f);
    EXPECT_TRUE(a->made.empty());
    CCESSPoolManager::Tick(1.0f);
    // One trigger gives one entity per tick: it was used this tick.
    EXPECT_EQ(a->made.size(), 1u);
}

TEST_F(SpawnPoolsTest, TheOtherTriggerOfASlotIsPreferredOverTheLastUsed) {
    PoolSource* a = Source(2, 1);
    PoolSource* b = Source(2, 1);
    CCESSPoolManager::Toggle(a);
    CCESSPoolManager::Toggle(b);
    LevelObjectWriter w("CCESSPoolTrigger", Id(91));
    w.OwnU32(3, 10).OwnU32(16, 1);  // bank 1 slot 1: maxLive 10, one per refill
    Manager(0, 0.0f, 0, w);
    Trigger* last = nullptr;
    for (int i = 0; i < 6; ++i) {
        CCESSPoolManager::Tick(1.0f);
        Trigger* now = CCESSPoolManager::Current(1, 1);
        ASSERT_NE(now, nullptr);
        if (last) {
            EXPECT_NE(now, last) << "tick " << i;
        }
        last = now;
    }
    EXPECT_EQ(a->made.size(), 3u);
    EXPECT_EQ(b->made.size(), 3u);
    // Only the last-used one left with room: it is taken again.
    b->maxCount = 3;
    const std::size_t before = a->made.size() + b->made.size();
    CCESSPoolManager::Tick(1.0f);
    CCESSPoolManager::Tick(1.0f);
    EXPECT_EQ(a->made.size() + b->made.size(), before + 2);
    EXPECT_EQ(b->made.size(), 3u);
}

TEST_F(SpawnPoolsTest, ATriggerGivesNoMoreThanItsMaximumEvenAfterDeaths) {
    PoolSource* a = Source(1, 0, 3);
    CCESSPoolManager::Toggle(a);
    Manager(5, 0.0f, 5);
    CCESSPoolManager::Tick(1.0f);
    CCESSPoolManager::Tick(1.0f);
    CCESSPoolManager::Tick(1.0f);
    ASSERT_EQ(a->made.size(), 3u);
    for (GameEntity* e : a->made) Kill(e);
    EXPECT_EQ(CCESSPoolManager::Live(0, 0), 0);
    for (int i = 0; i < 5; ++i) CCESSPoolManager::Tick(1.0f);
    EXPECT_EQ(a->made.size(), 3u);
    EXPECT_EQ(CCESSPoolManager::Spawned(a), 3);
    // Withdrawing and enrolling again starts its count afresh.
    CCESSPoolManager::RemoveTracker(a);
    EXPECT_EQ(CCESSPoolManager::Current(0, 0), nullptr);
    CCESSPoolManager::Toggle(a);
    CCESSPoolManager::Tick(1.0f);
    EXPECT_EQ(a->made.size(), 4u);
}

TEST_F(SpawnPoolsTest, SpecialCreationCountsAgainstItsSlotAndReleasesFromIt) {
    LevelObjectWriter w("CCESSPoolTrigger", Id(92));
    w.OwnU32(4, 1).OwnU32(5, 1);  // slot 2 of both banks: one live
    Manager(0, 0.0f, 0, w);
    PoolSource* puppet = Source(1, -1, 0x7FFFFFFF, 31);
    GameEntity* first = CCESSPoolManager::SpecialCreation(puppet);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CCESSPoolManager::Live(0, 2), 1);
    EXPECT_EQ(CCESSPoolManager::SpecialCreation(puppet), nullptr);  // its slot is full
    EXPECT_EQ(CCESSPoolManager::SpecialCount(), 1);
    Kill(first);
    EXPECT_EQ(CCESSPoolManager::Live(0, 2), 0);
    EXPECT_EQ(CCESSPoolManager::SpecialCount(), 0);
    // A soldier trigger's specials count against slot 0; a failed one
    // gives its place back.
    PoolSource* soldier = Source(2, 3);
    soldier->fail = true;
    LevelObjectWriter v("CCESSPoolTrigger", Id(93));
    CCESSPoolManager::SetManager(CreateAs<CCESSPoolTrigger>(v.OwnU32(1, 2)), 1);
    EXPECT_EQ(CCESSPoolManager::SpecialCreation(soldier), nullptr);
    EXPECT_EQ(CCESSPoolManager::Live(1, 0), 0);
    EXPECT_EQ(CCESSPoolManager::SpecialCount(), 0);
}

TEST_F(SpawnPoolsTest, TheSlotFourAttributesClearBankOne) {
    LevelObjectWriter w("CCESSPoolTrigger", Id(94));
    w.OwnU32(8, 4).OwnFloat(25, 2.0f).OwnU32(26, 1).OwnU32(27, 3).OwnU32(7, 9).OwnFloat(22, 0.5f).OwnU32(24, 6);
    auto* pool = CreateAs<CCESSPoolTrigger>(w);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->GetTriggerType(), 25);
    EXPECT_EQ(pool->MaxLive(0, 4), 4);
    EXPECT_EQ(pool->MaxLive(1, 4), 0);
    EXPECT_FLOAT_EQ(pool->Delay(0, 4), 120.0f);
    EXPECT_EQ(pool->RandomDelay(0, 4), 1);
    EXPECT_EQ(pool->SpawnCount(0, 4), 3);
    EXPECT_EQ(pool->SpawnCount(1, 4), 0);
    EXPECT_EQ(pool->MaxLive(1, 3), 9);
    EXPECT_FLOAT_EQ(pool->Delay(1, 3), 30.0f);
    EXPECT_EQ(pool->SpawnCount(1, 3), 6);
    EXPECT_EQ(pool->RandomDelay(0, 0), 0);  // slots 0-3 have no random attribute
}

// Sound behaviour: out-of-range sizes and slots, waits that are negative or
// not numbers, exhausted special records and records of neither side.
TEST_F(SpawnPoolsTest, OutOfRangeValuesAreIgnoredAndCountsStayAtOrAboveZero) {
    CCESSPoolTrigger* pool = Manager(2, 0.0f, 1);
    for (auto [slot, bank] : {std::pair{5, 0}, std::pair{-1, 0}, std::pair{0, 2}, std::pair{0, -1}})
        CCESSPoolManager::ChangePoolSize(slot, bank, 77);
    for (int b = 0; b < 2; ++b)
        for (int s = 0; s < 5; ++s) EXPECT_NE(pool->MaxLive(b, s), 77);
    CCESSPoolManager::ChangePoolSize(4, 1, 5);
    EXPECT_EQ(pool->MaxLive(1, 4), 5);

    // Released entities of a slot outside 0..4 or with nothing live.
    PoolSource* wide = Source(1, 7);
    GameEntity* stray = wide->CreateEntity();
    stray->SetFlag2(eFlag2PoolSpawned, true);
    PoolSource* a = Source(1, 0);
    GameEntity* unknown = a->CreateEntity();
    unknown->SetFlag2(eFlag2PoolSpawned, true);
    Kill(stray);
    Kill(unknown);
    EXPECT_EQ(CCESSPoolManager::Live(0, 0), 0);

    // A negative or NaN wait counts as none, with a random delay too.
    for (float seconds : {-3.0f, std::numeric_limits<float>::quiet_NaN()}) {
        LevelObjectWriter w("CCESSPoolTrigger", Id(95));
        w.OwnU32(8, 9).OwnFloat(25, seconds).OwnU32(26, 1).OwnU32(27, 1);
        auto* p = CreateAs<CCESSPoolTrigger>(w);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Delay(0, 4), 0.0f);
        CCESSPoolManager::SetManager(p, 1);
        PoolSource* s4 = Source(1, 4);
        CCESSPoolManager::Toggle(s4);
        CCESSPoolManager::Tick(1.0f);
        CCESSPoolManager::Tick(1.0f);
        EXPECT_EQ(s4->made.size(), 2u) << seconds;
        for (GameEntity* e : s4->made) Kill(e);
        CCESSPoolManager::RemoveTracker(s4);
    }

    // Specials beyond the 25 records answer none; a neither-side record
    // counts against no slot.
    PoolSource* neutral = Source(4, 0);
    for (int i = 0; i < CCESSPoolManager::kSpecialCount; ++i) ASSERT_NE(CCESSPoolManager::SpecialCreation(neutral), nullptr);
    EXPECT_EQ(CCESSPoolManager::SpecialCreation(neutral), nullptr);
    for (int b = 0; b < 2; ++b)
        for (int s = 0; s < 5; ++s) EXPECT_EQ(CCESSPoolManager::Live(b, s), 0);
    for (GameEntity* e : neutral->made) Kill(e);
    EXPECT_EQ(CCESSPoolManager::SpecialCount(), 0);
}

TEST_F(SpawnPoolsTest, ClearingAndDestroyingTriggersWithdrawsThem) {
    PoolSource* a = Source(1, 0);
    PoolSource* b = Source(1, 1);
    PoolSource* c = Source(2, 1);
    for (Trigger* t : {static_cast<Trigger*>(a), static_cast<Trigger*>(b), static_cast<Trigger*>(c)})
        CCESSPoolManager::Toggle(t);
    CCESSPoolManager::Toggle(Source(4, 0));  // neither side: not enrolled
    EXPECT_EQ(CCESSPoolManager::TrackerCount(1) + CCESSPoolManager::TrackerCount(2), 3);
    CCESSPoolManager::ClearPools(1);
    EXPECT_EQ(CCESSPoolManager::Spawned(b), -1);
    EXPECT_EQ(CCESSPoolManager::Spawned(c), -1);
    EXPECT_EQ(CCESSPoolManager::Spawned(a), 0);
    CCESSPoolManager::ClearPools(-1);
    EXPECT_EQ(CCESSPoolManager::TrackerCount(1), 0);
    // A manager that goes away is forgotten.
    CCESSPoolTrigger* pool = Manager(1, 0.0f, 1);
    CCESSPoolManager::RemoveTracker(pool);
    EXPECT_EQ(CCESSPoolManager::Manager(), nullptr);
}

}  // namespace
