/*
 * Exercises a list of fixed-size values that keeps popped nodes for reuse, running it on an
 * allocator that counts its traffic. A push returns the address of the new value, which the tests
 * fill in and later read back by walking from the head. Comparing allocation and free counts shows
 * when a node is recycled and when memory really goes back. The cursor test follows what happens
 * when the cursor's own node is removed.
 */
#include "core/allocator.h"
#include "core/clist.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Counts what the list takes; can be told to run dry.
class CountingAllocator : public cAllocator {
public:
    int allocations = 0;
    int frees = 0;
    bool dry = false;
    void Reset() override {}

protected:
    void* DoAlloc(std::size_t size) override {
        // A refusal returns before the counter moves, so allocations holds only the requests
        // passed on to the default allocator.
        if (dry) return nullptr;
        ++allocations;
        return DefaultAllocator()->Alloc(size);
    }
    void DoFree(void* p) override {
        ++frees;
        DefaultAllocator()->Free(p);
    }
};

std::vector<int> Values(const cList& list) {
    std::vector<int> out;
    for (cList::Node* n = list.Head(); n; n = n->next) out.push_back(*static_cast<int*>(n->Value()));
    return out;
}

// The result of PushBack is dereferenced unchecked, so use this only while the allocator is not
// dry.
void Push(cList& list, int v) { *static_cast<int*>(list.PushBack()) = v; }

}  // namespace

TEST(ValueList, PoppedNodesAreReused) {
    CountingAllocator alloc;
    {
        // The inner scope destroys the list before the frees are counted, while alloc is still
        // alive to receive the nodes.
        cList list(&alloc, sizeof(int));
        Push(list, 1);
        Push(list, 2);
        Push(list, 3);
        list.PopFront();
        Push(list, 4);
        EXPECT_EQ(alloc.allocations, 3) << "the fourth push takes the popped node";
        EXPECT_EQ(Values(list), (std::vector<int>{2, 3, 4}));
        list.PopBack();
        EXPECT_EQ(Values(list), (std::vector<int>{2, 3}));
        EXPECT_EQ(list.Count(), 2u);
        EXPECT_EQ(list.SpareCount(), 1u);
        list.Clear();
        EXPECT_EQ(list.Count(), 0u);
        EXPECT_EQ(list.Head(), nullptr);
        // Two live nodes join the one spare left by PopBack. Clear frees nothing.
        EXPECT_EQ(list.SpareCount(), 3u);
        list.PopFront();
        list.PopBack();
        EXPECT_EQ(list.Count(), 0u) << "pops on an empty list do nothing";
    }
    EXPECT_EQ(alloc.frees, 3) << "the destructor gives every node back";
    EXPECT_EQ(alloc.LiveBlocks(), 0u);
}

TEST(ValueList, RemoveAtCursor) {
    CountingAllocator alloc;
    cList list(&alloc, sizeof(int));
    EXPECT_EQ(list.RemoveAtCursor(), nullptr) << "no cursor";
    Push(list, 1);
    Push(list, 2);
    list.SetCursor(list.Head());
    // Removal returns the successor's value and moves the cursor onto it, so the second call below
    // removes the 2.
    void* next = list.RemoveAtCursor();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(*static_cast<int*>(next), 2);
    EXPECT_TRUE(list.HasCursor());
    EXPECT_EQ(list.RemoveAtCursor(), nullptr) << "the tail has no successor";
    EXPECT_FALSE(list.HasCursor());
    EXPECT_EQ(list.Count(), 0u);

    Push(list, 5);
    Push(list, 6);
    list.SetCursor(list.Tail());
    list.PopBack();
    EXPECT_FALSE(list.HasCursor()) << "popping the cursor's node clears it";
    // The nodes removed through the cursor became spares and served the pushes of 5 and 6.
    EXPECT_EQ(alloc.allocations, 2);
}

TEST(ValueList, AnEmptyAllocatorGivesNone) {
    CountingAllocator alloc;
    alloc.dry = true;
    cList list(&alloc, 64);
    EXPECT_EQ(list.PushBack(), nullptr);
    EXPECT_EQ(list.Count(), 0u);
    alloc.dry = false;
    void* v = list.PushBack();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(v) % 16, 0u);
    // Unlike Clear, Reset returns the nodes at once: no block is live although the list still
    // exists.
    list.Reset();
    EXPECT_EQ(alloc.LiveBlocks(), 0u);
}
