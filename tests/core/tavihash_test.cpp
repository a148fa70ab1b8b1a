/*
 * Checks a fixed-capacity hash table that stores pointers to the caller's items and finds them
 * through hash and equality callbacks. Create sets the number of nodes and then of buckets, and
 * the other calls depend on it. Lookups use a separate probe item, which matches a stored one by
 * key while its tag is ignored.
 */
#include "core/tavihash.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

struct Item {
    std::uint32_t key;
    int tag;
};

std::uint32_t Hash(const void* p) { return static_cast<const Item*>(p)->key; }
bool Equal(const void* a, const void* b) { return static_cast<const Item*>(a)->key == static_cast<const Item*>(b)->key; }

TEST(Tavihash, InsertFindRemove) {
    tavihash table;
    table.Create(8, 3, Hash, Equal);
    Item a{1, 0}, b{4, 1}, c{1, 2};  // a and b share a bucket; c equals a
    EXPECT_TRUE(table.Insert(&a));
    EXPECT_TRUE(table.Insert(&b));
    EXPECT_FALSE(table.Insert(&c)) << "an equal item is already there";
    Item key{1, -1};
    EXPECT_EQ(table.Find(&key), &a);
    key.key = 4;
    EXPECT_EQ(table.Find(&key), &b);
    table.Remove(&key);
    EXPECT_EQ(table.Find(&key), nullptr);
    table.Remove(&key);  // nothing left to remove
    key.key = 0xFFFFFFFF;  // the hash is taken unsigned
    // 4294967295 modulo 3 buckets is bucket 0; as a signed -1 it would give -1, an index before
    // the first bucket.
    EXPECT_EQ(table.Find(&key), nullptr);
    EXPECT_EQ(table.Count(), 1);
}

TEST(Tavihash, FullNodePoolRefusesAndForEachMayRemove) {
    tavihash table;
    table.Create(4, 2, Hash, Equal);
    std::vector<Item> items{{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(table.Insert(&items[i]));
    EXPECT_FALSE(table.Insert(&items[4])) << "no node is free";

    struct Walk {
        tavihash* table;
        std::set<std::uint32_t> seen;
    } walk{&table, {}};
    table.ForEach(
        [](void* item, void* context) {
            auto* w = static_cast<Walk*>(context);
            w->seen.insert(static_cast<Item*>(item)->key);
            // Items 1 and 3 share one of the two buckets, 2 and 4 the other, so the walk must hold
            // the next node before the visitor frees the current one.
            w->table->Remove(item);
            return 1;
        },
        &walk);
    EXPECT_EQ(walk.seen, (std::set<std::uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(table.Count(), 0);

    // The pool was full before, so these inserts work only if removal gave the nodes back.
    for (int i = 0; i < 3; ++i) table.Insert(&items[i]);
    int visits = 0;
    table.ForEach(
        [](void*, void* context) {
            ++*static_cast<int*>(context);
            return 0;
        },
        &visits);
    EXPECT_EQ(visits, 1) << "a 0 from the visitor stops the walk";
}

TEST(Tavihash, RemoveAnswersTheItemAndChainsPutTheNewestFirst) {
    tavihash table;
    // One bucket puts the three items in one chain, which makes their order visible and item 2 the
    // middle link to remove.
    table.Create(8, 1, Hash, Equal);
    Item a{1, 0}, b{2, 1}, c{3, 2};
    table.Insert(&a);
    table.Insert(&b);
    table.Insert(&c);
    std::vector<std::uint32_t> order;
    table.ForEach(
        [](void* item, void* context) {
            static_cast<std::vector<std::uint32_t>*>(context)->push_back(static_cast<Item*>(item)->key);
            return 1;
        },
        &order);
    EXPECT_EQ(order, (std::vector<std::uint32_t>{3, 2, 1})) << "a new item goes to the head of its chain";
    Item key{2, -1};
    EXPECT_EQ(table.Remove(&key), &b);
    EXPECT_EQ(table.Remove(&key), nullptr) << "removing an absent key answers none";
    EXPECT_EQ(table.Count(), 2);
}

TEST(Tavihash, UncreatedTableHoldsNothing) {
    tavihash table;
    Item a{1, 0};
    EXPECT_FALSE(table.Insert(&a));
    EXPECT_EQ(table.Find(&a), nullptr);
    table.Remove(&a);
}

}  // namespace
