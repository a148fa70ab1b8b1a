/*
 * Checks the table that hands out 32-bit handles for script objects, with a generation in the high
 * 16 bits and a slot in the low 16. The fixture restarts the table around each test and records
 * the objects passed to the task release function. The tests then follow slots through allocation,
 * freeing, reuse by way of the ring, a full table and generation wrap. Many expected handles are
 * absolute values, so they hold only because each test begins at generation 1 with an empty ring.
 */
#include "script/objects/handle_table.h"

#include "script/vm/script_debug.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class HandleTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        HandleTableStart();
        released.clear();
        // The lambda captures nothing and can reach `released` only because that vector is static.
        // It also makes the vector shared between tests, hence the clear above.
        SetHandleRelease(eHandleTask, [](void* object) { released.push_back(object); });
    }
    void TearDown() override {
        SetHandleRelease(eHandleTask, nullptr);
        HandleTableStart();
    }
    static std::vector<void*> released;
};

std::vector<void*> HandleTableTest::released;

// Only the addresses matter here: they serve as distinct objects to store and compare.
int a, b, c, d, e;

TEST_F(HandleTableTest, HandlesCarryGenerationAndSlot) {
    ObjectHandle first = AllocHandle(&a, eHandleTask);
    ObjectHandle second = AllocHandle(&b, eHandleAIObject);
    EXPECT_EQ(first, 0x00010001u) << "generation 1, slot 1: slot 0 is never given";
    EXPECT_EQ(second, 0x00020002u);
    EXPECT_EQ(ResolveHandle(first), &a);
    EXPECT_EQ(ResolveHandle(0), nullptr);
    EXPECT_EQ(HandleKindOf(second), eHandleAIObject);

    FreeHandle(first);
    EXPECT_EQ(released, std::vector<void*>{&a}) << "a task is destroyed with its handle";
    EXPECT_EQ(ResolveHandle(first), nullptr);
    // The generation counts allocations over the whole table, not per slot. `second` took
    // generation 2, so slot 1 comes back with 3.
    ObjectHandle reused = AllocHandle(&c, eHandleMessage);
    EXPECT_EQ(reused, 0x00030001u) << "the ring gives the freed slot back, one generation on";
    EXPECT_EQ(ResolveHandle(first), nullptr) << "the stale handle stays stale";
    EXPECT_EQ(ResolveHandle(reused), &c);

    FreeHandle(reused);  // kind 6: the slot only
    EXPECT_EQ(released.size(), 1u);
    FreeHandle(0);
    EXPECT_EQ(released.size(), 1u);
    EXPECT_EQ(HandlesInUse(), 1);
}

TEST_F(HandleTableTest, ScriptHandlesResolveOnlyAsTheirKind) {
    ObjectHandle task = AllocHandle(&a, eHandleTask);
    EXPECT_EQ(ResolveHandleAs(task, eHandleTask), &a);
    EXPECT_EQ(ResolveHandleAs(task, eHandleAIObject), nullptr) << "a wrong kind counts as none";
    // Adding 0x10000 gives 0x00020001: the same slot 1, but a generation that it was not given.
    EXPECT_EQ(ResolveHandleAs(task + 0x10000, eHandleTask), nullptr);
    EXPECT_EQ(ResolveHandleAs(0xFFFF, eHandleTask), nullptr) << "a slot past the table";
}

TEST_F(HandleTableTest, TheRingKeepsTheLastFourFreedSlots) {
    ObjectHandle h[6];
    int objects[6];
    for (int i = 0; i < 6; ++i) h[i] = AllocHandle(&objects[i], eHandleSchedEntry);
    // Freed slots 1-4 fill positions 0-3, then slot 5 wraps round and overwrites slot 1 at
    // position 0.
    for (int i = 0; i < 5; ++i) FreeHandle(h[i]);  // slots 1-5; slot 1 falls out of the ring
    // The ring holds slots 5, 2, 3, 4 at positions 0-3: the walk goes by position.
    EXPECT_EQ(AllocHandle(&a, eHandleTask) & 0xFFFF, 5u);
    EXPECT_EQ(AllocHandle(&b, eHandleTask) & 0xFFFF, 2u);
    EXPECT_EQ(AllocHandle(&c, eHandleTask) & 0xFFFF, 3u);
    EXPECT_EQ(AllocHandle(&d, eHandleTask) & 0xFFFF, 4u);
    EXPECT_EQ(AllocHandle(&e, eHandleTask) & 0xFFFF, 1u) << "slot 1 is found by the scan";


    // A ring entry whose slot was taken meanwhile is passed over.
    HandleTableStart();
    ObjectHandle one = AllocHandle(&a, eHandleTask);
    AllocHandle(&b, eHandleTask);
    FreeHandle(one);
    SetHandleSlot(0x00090001, &c, eHandleMessage);  // slot 1 taken behind the ring's back
    // The ring offers only slot 1, now taken, and slot 2 is still held, so the scan arrives at 3.
    EXPECT_EQ(AllocHandle(&d, eHandleTask) & 0xFFFF, 3u);
    EXPECT_EQ(ResolveHandle(0x00090001), &c);
}

TEST_F(HandleTableTest, StaleFreesTouchNothing) {
    ObjectHandle old = AllocHandle(&a, eHandleTask);
    FreeHandle(old);
    ObjectHandle now = AllocHandle(&b, eHandleTask);
    // Both handles must share a slot, or the stale free below would prove nothing.
    ASSERT_EQ(now & 0xFFFF, old & 0xFFFF);
    released.clear();
    FreeHandle(old);
    EXPECT_EQ(ResolveHandle(now), &b) << "another object's slot is not taken by a stale handle";
    EXPECT_TRUE(released.empty());
}

TEST_F(HandleTableTest, AFullTableGivesNoneAndWritesNothing) {
    for (int i = 1; i < kHandleSlots; ++i) ASSERT_NE(AllocHandle(&a, eHandleMessage), 0u);
    std::uint32_t generation = HandleGeneration();
    EXPECT_EQ(AllocHandle(&b, eHandleMessage), 0u);
    EXPECT_STREQ(ScriptDebugLastReport(), "Out of Handles!");
    EXPECT_EQ(HandleGeneration(), generation);
    EXPECT_EQ(HandlesInUse(), kHandleSlots - 1);

    HandleTableClear();
    EXPECT_STREQ(ScriptDebugLastReport(), "Restart");
    EXPECT_EQ(HandlesInUse(), 0);
    EXPECT_EQ(AllocHandle(&b, eHandleMessage), 0x00010001u) << "restart begins at generation 1 again";
}

TEST_F(HandleTableTest, GenerationsWrapAfter65536Allocations) {
    ObjectHandle first = AllocHandle(&a, eHandleMessage);
    FreeHandle(first);
    ObjectHandle h = 0;
    // `first` had generation 1. These 65535 allocations use 2 to 65535 and then 0, so the next one
    // is 1 again.
    for (int i = 0; i < 65535; ++i) {
        h = AllocHandle(&a, eHandleMessage);
        FreeHandle(h);
    }
    EXPECT_EQ(AllocHandle(&b, eHandleMessage), first) << "the 16-bit generation comes round again";
}

}  // namespace
