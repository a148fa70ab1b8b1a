/*
 * Exercises how entities are named, linked and scanned, against an entity system that the fixture
 * starts for each test. A handle holds a serial in its upper 16 bits and a table slot in its lower
 * 16, and a lookup succeeds only while both match the entity in that slot. Creation hands out the
 * handle, and destruction frees the slot for reuse. The expected numbers are absolute, so they
 * depend on a fresh start and on the exact order of creations.
 */
#include <gtest/gtest.h>

#include <vector>

#include "entity_fixture.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_list.h"
#include "world/entity/entity_pools.h"
#include "world/entity/entity_update.h"
#include "world/entity/game_entity_pool.h"

namespace {

class EntityHandleTest : public EntityTest {};

}  // namespace

TEST_F(EntityHandleTest, HandlesCarrySlotAndSerialAndGoStale) {
    TestEntity* a = TestEntity::Create();
    TestEntity* b = TestEntity::Create();
    EXPECT_EQ(a->GetHandle(), 0x00010001u);
    EXPECT_EQ(b->GetHandle(), 0x00020002u);
    const EntityHandle old = a->GetHandle();
    EXPECT_EQ(EntityFromHandleValue(old), a);

    GameEntity::DestroyNow(a);
    EXPECT_EQ(EntityFromHandleValue(old), nullptr);
    TestEntity* c = TestEntity::Create();
    // The serial counts creations across the whole table, not per slot: a took 1 and b took 2, so
    // c gets 3 even though it reuses slot 1.
    EXPECT_EQ(c->GetHandle(), 0x00030001u);  // slot 1 again, the next serial
    EXPECT_EQ(EntityFromHandleValue(old), nullptr);
    EXPECT_EQ(EntityFromHandle(&c->m_handle), c);

    EntityHandle variable = 0x1234;
    EXPECT_EQ(StoreEntityHandle(&variable, nullptr), 0u);
    EXPECT_EQ(variable, 0u);
    EXPECT_EQ(EntityFromHandle(&variable), nullptr);
    EXPECT_EQ(StoreEntityHandle(&variable, b), b->GetHandle());

    // Slots 0, 768 and above, and those that read negative, name nothing.
    for (EntityHandle bad : {0x00010000u, 0x00010300u, 0x0001FFFFu, 0x00018001u, 0x00020001u}) {
        // The last value has a usable slot but pairs slot 1 with serial 2, while c holds that slot
        // with serial 3, so the serial alone must reject it.
        EXPECT_EQ(EntityFromHandleValue(bad), nullptr) << std::hex << bad;
    }

    // A restart starts the serial again.
    EntitySystemRestart();
    EXPECT_EQ(TestEntity::Create()->GetHandle(), 0x00010001u);
}

TEST_F(EntityHandleTest, AFullTableLeavesTheEntityWithoutHandle) {
    // The first pool gets 800 places, more than the 767 usable slots, so handles run out before
    // entities do.
    RestartWithCounts({800, 0, 0, 0, 0, 0, 0, 0, 0});
    std::vector<TestEntity*> all;
    for (int i = 0; i < kEntityHandleSlots - 1; ++i) all.push_back(TestEntity::Create());
    EXPECT_EQ(all.back()->GetHandle(), (767u << 16) | 767u);
    TestEntity* unnamed = TestEntity::Create();
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->GetHandle(), 0u);
    // Still listed and updated.
    UpdateEntities();
    EXPECT_EQ(unnamed->m_updates, 1);
    // A freed slot is given out at the next creation.
    GameEntity::DestroyNow(all[10]);
    TestEntity* next = TestEntity::Create();
    // Slot 0 is never given out, so all[10], the eleventh entity created, held slot 11.
    EXPECT_EQ(next->GetHandle() & 0xFFFFu, 11u);
    // Releasing the entity without handle frees no other entity's slot.
    GameEntity::DestroyNow(unnamed);
    EXPECT_EQ(EntityFromHandleValue(all[0]->GetHandle()), all[0]);
    // 767 named plus one unnamed makes 768; two destructions and one creation leave 767.
    EXPECT_EQ(GetGameEntityPool(0).m_liveCount, kEntityHandleSlots - 1);
}

TEST_F(EntityHandleTest, ListsLinkAtTheHead) {
    TestEntity::Options o;
    // With -1 the entities start in no list, so the calls below do the first linking.
    o.list = -1;
    TestEntity* a = TestEntity::Create(o);
    TestEntity* b = TestEntity::Create(o);
    EntityList& list = GetEntityList(eListPickups);
    EXPECT_EQ(list.active, 1u);
    EXPECT_EQ(list.index, static_cast<std::uint32_t>(eListPickups));
    GameEntity::AddToList(a, eListPickups);
    GameEntity::AddToList(b, eListPickups);
    EXPECT_EQ(list.head, b);
    EXPECT_EQ(list.tail, a);
    EXPECT_EQ(b->m_next, a);
    EXPECT_EQ(a->m_prev, b);
    GameEntity::RemoveFromList(b);
    EXPECT_EQ(list.head, a);
    EXPECT_EQ(list.tail, a);
    EXPECT_EQ(a->m_prev, nullptr);
    // 17 is the index that stands for no list, which a list itself also carries after shutdown.
    EXPECT_EQ(b->m_listIndex, 17);
    GameEntity::RemoveFromList(b);  // in no list: nothing
    EXPECT_EQ(list.head, a);
    // Linking a listed entity elsewhere takes it out of its list first.
    GameEntity::AddToList(a, eListCameras);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(GetEntityList(eListCameras).head, a);
    // Leaves the list filled, so the null head after shutdown shows that it was emptied.
    GameEntity::AddToList(b, eListPickups);

    EntitySystemShutdown();
    EXPECT_EQ(list.active, 0u);
    EXPECT_EQ(list.index, 17u);
    EXPECT_EQ(list.head, nullptr);
}

TEST_F(EntityHandleTest, TheScanMarksEveryListButThePlayers) {
    TestEntity* player = MakePlayer({0, 0, 0});
    std::vector<TestEntity*> others;
    for (int list : {0, 4, 9, 13, 15}) {
        TestEntity::Options o;
        o.list = list;
        others.push_back(TestEntity::Create(o));
    }
    GameEntity::ScanLists(nullptr);
    for (TestEntity* e : others) EXPECT_TRUE(e->HasState(eEntityScanned));
    EXPECT_FALSE(player->HasState(eEntityScanned));
    // Created after the first scan, so it stays unmarked until the next one.
    TestEntity* late = TestEntity::Create();
    EXPECT_FALSE(late->HasState(eEntityScanned));
    GameEntity::ScanLists(nullptr);
    EXPECT_TRUE(late->HasState(eEntityScanned));
}
