/*
 * Tests a pool that divides one block into entries of equal stride and chains the free ones
 * through a link word inside each entry. Create fixes the layout, Alloc takes the head of the
 * chain and Free puts an entry back there. With the marker option, that same word is stamped while
 * the entry is in use. The tests work through layout, order of reuse, address checks, re-creation
 * and, in debug builds, refused frees.
 */
#include "core/fixed_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>

namespace {

// In every row the link is the last four bytes of the stride. With a marker that word lies outside
// the object: size 6 at alignment 4 rounds to 8, and the word makes the stride 12, with Size() 8.
// Without one the object may cover the link, so the same request fits a stride of 8 and Size() is
// the full stride.
struct Layout {
    int size;
    int alignment;
    bool marker;
    int stride;
    int sizeField;
    int linkOffset;
};

}  // namespace

TEST(FixedPool, EntryLayoutFollowsSizeAlignmentAndMarker) {
    const Layout cases[] = {
        {24, 16, true, 32, 28, 28},   // 24 + 4 + 4 padding
        {24, 16, false, 32, 32, 28},  // base 20, padding 8
        {24, 12, true, 28, 24, 24},   // 12 is no alignment: 4
        {6, 4, true, 12, 8, 8},
        {6, 4, false, 8, 8, 4},
        {1, 8, false, 8, 8, 4},
        {100, 32, true, 128, 124, 124},
    };
    for (const Layout& c : cases) {
        FixedPool pool;
        pool.Create(10, c.size, "layout", c.alignment, c.marker);
        SCOPED_TRACE(testing::Message() << "size " << c.size << " align " << c.alignment << " marker " << c.marker);
        EXPECT_EQ(pool.Stride(), c.stride);
        EXPECT_EQ(pool.Size(), c.sizeField);
        EXPECT_EQ(pool.LinkOffset(), c.linkOffset);
        EXPECT_EQ(pool.Capacity(), 10);
        EXPECT_EQ(pool.FreeCount(), 10);
        int a = c.alignment == 12 ? 4 : c.alignment;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pool.Block()) % static_cast<std::uintptr_t>(a), 0u);
    }
}

TEST(FixedPool, MarkerWordStampedWhileInUse) {
    FixedPool pool;
    pool.Create(4, 24, "marked", 16, true);
    auto* e = static_cast<unsigned char*>(pool.Alloc());
    std::uint32_t word;
    // Size 24 at alignment 16 gives a stride of 32, so the marker is at offset 28, where the link
    // sits while the entry is free.
    std::memcpy(&word, e + 28, 4);
    EXPECT_EQ(word, FixedPool::kInUseMarker);
    // The object's own 24 bytes (and its padding) are the caller's.
    std::memset(e, 0xAB, 28);
    pool.Free(e);
    EXPECT_EQ(pool.Alloc(), e);
}

TEST(FixedPool, HandsOutEveryEntryOnceThenNoneAndReusesTheLastFreed) {
    FixedPool pool;
    pool.Create(5, 40, "exhaust", 8, false);
    std::set<void*> seen;
    for (int i = 0; i < 5; ++i) {
        void* e = pool.Alloc();
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(seen.insert(e).second);
        EXPECT_EQ(pool.IndexOf(e), static_cast<std::uint32_t>(i)) << "first use goes in address order";
        // Fill the whole object, link word included: a pool without marker lets it.
        std::memset(e, 0x5A, 40);
    }
    EXPECT_TRUE(pool.IsExhausted());
    EXPECT_EQ(pool.Alloc(), nullptr);
    EXPECT_EQ(pool.HighWaterMark(), 5);

    void* third = pool.At(2);
    void* first = pool.At(0);
    // Frees go to the head of the chain, so the entry freed last, the third, comes out first.
    pool.Free(first);
    pool.Free(third);
    EXPECT_EQ(pool.Alloc(), third);
    EXPECT_EQ(pool.Alloc(), first);
    EXPECT_EQ(pool.Alloc(), nullptr);
    // The mark records the peak: use fell from 5 to 3 and rose to 5 again, which is no new
    // maximum.
    EXPECT_EQ(pool.HighWaterMark(), 5);
    EXPECT_EQ(pool.InUseCount(), 5);
}

TEST(FixedPool, IndexOfAndContains) {
    FixedPool pool;
    pool.Create(10, 24, "index", 16, true);
    auto* block = static_cast<const unsigned char*>(pool.Block());
    EXPECT_EQ(pool.IndexOf(pool.At(2)), 2u);
    // The stride is 32, so entry 2 starts at byte 64 and ten entries span 320 bytes, offset 319
    // being the last inside.
    EXPECT_EQ(pool.At(2), block + 64);
    EXPECT_TRUE(pool.Contains(block));
    EXPECT_TRUE(pool.Contains(block + 319));
    EXPECT_FALSE(pool.Contains(block + 320)) << "one past the block";
    EXPECT_FALSE(pool.Contains(block - 1));
}

TEST(FixedPool, DestroyedPoolIsEmptyAndCanBeCreatedAgain) {
    FixedPool pool;
    pool.Create(3, 16, "again", 4, true);
    pool.Alloc();
    // One entry is still out at this point; Destroy does not wait for it to be freed.
    pool.Destroy(true);
    EXPECT_EQ(pool.Block(), nullptr);
    EXPECT_EQ(pool.Capacity(), 0);
    EXPECT_EQ(pool.Alloc(), nullptr);
    pool.Create(2, 16, "again", 4, true);
    EXPECT_NE(pool.Alloc(), nullptr);
    EXPECT_NE(pool.Alloc(), nullptr);
    EXPECT_EQ(pool.Alloc(), nullptr);
}

TEST(FixedPool, UnusableRequestsGiveAPoolThatHandsOutNothing) {
    for (int count : {0, -3}) {
        FixedPool pool;
        pool.Create(count, 16, "none", 4, true);
        EXPECT_TRUE(pool.IsExhausted());
        EXPECT_EQ(pool.Alloc(), nullptr);
    }
    FixedPool zeroSize;
    zeroSize.Create(4, 0, "zero", 4, false);
    EXPECT_EQ(zeroSize.Alloc(), nullptr);
}

#ifndef NDEBUG
TEST(FixedPool, DebugBuildsRefuseForeignAndRepeatedFrees) {
    FixedPool pool;
    pool.Create(3, 24, "checked", 16, true);
    FixedPool other;
    other.Create(3, 24, "other", 16, true);
    void* a = pool.Alloc();
    void* b = pool.Alloc();
    pool.Free(a);
    pool.Free(a);  // second release: refused
    pool.Free(other.Alloc());
    pool.Free(static_cast<unsigned char*>(b) + 4);  // inside an entry, not its start
    // Two of three entries went out and only the first Free(a) counted, so 1 + 1 are free. A
    // repeated free that was accepted would link the entry twice and hand it out to two owners.
    EXPECT_EQ(pool.FreeCount(), 2);
    EXPECT_EQ(pool.Alloc(), a);
    EXPECT_NE(pool.Alloc(), nullptr);
    EXPECT_EQ(pool.Alloc(), nullptr) << "the chain is intact";
}
#endif
