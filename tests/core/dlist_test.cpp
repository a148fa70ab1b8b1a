/*
 * Checks an intrusive doubly linked list, where the links are part of the items, and the iterator
 * that walks it. The tests own the items and the list merely connects them, so an item has to stay
 * at its address while it is linked. Covered are insertion order, removal at every position, and
 * stepping past both ends.
 */
#include "core/dlist.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Item : DListNode {
    explicit Item(int v) : value(v) {}
    int value;
};

std::vector<int> Values(DList& list) {
    std::vector<int> out;
    for (DListIterator it(list); it.IsValid(); ++it) out.push_back(static_cast<Item*>(it.Current()->Object())->value);
    return out;
}

}  // namespace

TEST(DList, AddTailInsertAfterAndRemove) {
    DList list;
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_FALSE(DListIterator(list).IsValid()) << "an empty list starts on its after-last pseudo-node";
    Item a(1), b(2), c(3), d(4);
    list.AddTail(&a);
    list.AddTail(&c);
    list.InsertAfter(&a, &b);
    list.AddTail(&d);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(list.Head(), &a);
    EXPECT_EQ(list.Tail(), &d);
    // Remove is static: the node's own links are enough to take it out, without naming the list.
    DList::Remove(&c);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 4}));
    DList::Remove(&a);
    DList::Remove(&d);
    EXPECT_EQ(Values(list), (std::vector<int>{2}));
    DList::Remove(&b);
    EXPECT_TRUE(list.IsEmpty());
}

TEST(DList, IteratorWalksBothWaysAndStopsOnThePseudoNodes) {
    DList list;
    Item a(1), b(2);
    list.AddTail(&a);
    list.AddTail(&b);
    DListIterator it(list);
    it.Next();
    EXPECT_EQ(it.Current(), &b);
    it.Next();
    EXPECT_FALSE(it.IsValid());
    // From the after-last pseudo-node the first step back lands on b and the second on a.
    it.Prev();
    it.Prev();
    EXPECT_EQ(it.Current(), &a);
    it.Prev();
    EXPECT_FALSE(it.IsValid());
}

TEST(DList, RemovingEveryNodeWhileIteratingVisitsEachOnce) {
    DList list;
    std::vector<Item> items;
    // All items are built before any is linked, because a growing vector moves its elements and
    // would leave the links pointing at old storage.
    for (int i = 0; i < 5; ++i) items.emplace_back(i);
    for (Item& i : items) list.AddTail(&i);
    std::vector<int> visited;
    for (DListIterator it(list); it.IsValid(); ++it) {
        // Removal must leave the iterator placed so that the loop's ++ reaches the successor and
        // neither skips nor repeats a node.
        DListNode* removed = it.RemoveCurrent();
        ASSERT_NE(removed, nullptr);
        visited.push_back(static_cast<Item*>(removed)->value);
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(list.IsEmpty());
    DListIterator after(list);
    EXPECT_EQ(after.RemoveCurrent(), nullptr);
}
