/*
 * Checks the default allocator's count of live blocks and the arena allocator, which serves blocks
 * out of one region taken from a parent allocator. Arenas rest on the private heap, whose
 * functions work on a current arena: an arena's Alloc makes its own arena current, and
 * HeapSelectArena does so by hand before direct calls to HeapMalloc, HeapRealloc and HeapFree. The
 * tests fill, mix, reset and destroy arenas, then compare addresses, contents, byte counts and
 * errno.
 */
#include "core/allocator.h"
#include "core/arena_allocator.h"
#include "core/private_heap.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Tests only where the block starts, in the region from behind the arena's header to the end of
// its backing block.
bool Inside(const void* p, const cArenaAllocator& a) {
    auto* base = reinterpret_cast<const char*>(a.Arena());
    auto* q = static_cast<const char*>(p);
    return q >= base + kHeapArenaHeaderBytes && q < base + a.BlockSize();
}

}  // namespace

TEST(Allocator, DefaultAllocatorCountsLiveBlocks) {
    cAllocator* d = DefaultAllocator();
    EXPECT_EQ(d, DefaultAllocator());
    // Later counts are compared with this one, since other code may hold blocks of the same
    // allocator.
    std::uint32_t before = d->LiveBlocks();
    void* p = d->Alloc(100);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(d->LiveBlocks(), before + 1);
    d->Free(nullptr);
    EXPECT_EQ(d->LiveBlocks(), before + 1) << "freeing none changes nothing";
    d->Free(p);
    EXPECT_EQ(d->LiveBlocks(), before);
}

TEST(ArenaAllocator, ServesUntilTheRegionIsUsedUpThenFailsWithENOMEM) {
    cArenaAllocator arena(DefaultAllocator(), 0x10000);
    ASSERT_NE(arena.Arena(), nullptr);
    std::vector<void*> blocks;
    for (;;) {
        // A call that succeeds need not reset errno, so it is cleared before each one for the
        // check on the last.
        errno = 0;
        void* p = arena.Alloc(64);
        if (!p) {
            EXPECT_EQ(errno, ENOMEM);
            break;
        }
        ASSERT_TRUE(Inside(p, arena));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
        // Fills the whole block: if chunks overlapped, this would damage a neighbour that is still
        // in use.
        std::memset(p, 0x77, 64);
        blocks.push_back(p);
    }
    // 80-byte chunks: all of the region but less than one chunk.
    std::size_t region = 0x10000 - kHeapArenaHeaderBytes;
    EXPECT_GT(blocks.size() * 80, region - 2 * 80);
    EXPECT_LE(blocks.size() * 80, region);
    EXPECT_EQ(arena.ArenaBlocks(), blocks.size());
    EXPECT_EQ(arena.LiveBlocks(), blocks.size());

    arena.Free(blocks[7]);
    // The arena is full, so the hole left by block 7 is the one place that fits. Getting the same
    // address back also keeps the list right for the loop that frees each entry once.
    void* again = arena.Alloc(64);
    EXPECT_EQ(again, blocks[7]) << "freeing a block makes room";
    EXPECT_EQ(arena.Alloc(64), nullptr);
    errno = 0;
    // 32 bytes short of 4 GB: chunk overhead and rounding added in 32 bits could wrap round to a
    // small size, which must not be served.
    EXPECT_EQ(arena.Alloc(0xFFFFFFE0u), nullptr);
    EXPECT_EQ(errno, ENOMEM);
    for (void* p : blocks) arena.Free(p);
    EXPECT_EQ(arena.ArenaBlocks(), 0u);
    EXPECT_NE(arena.Alloc(0x10000 - kHeapArenaHeaderBytes - 64), nullptr) << "freed blocks coalesce";
}

TEST(ArenaAllocator, ResetDiscardsEveryBlock) {
    cArenaAllocator arena(DefaultAllocator(), 0x4000);
    void* first = arena.Alloc(1000);
    for (int i = 0; i < 10; ++i) arena.Alloc(1000);
    // Eleven blocks of 1000 take at least 11000 of the 16384 bytes, so 8000 more do not fit until
    // the reset.
    EXPECT_EQ(arena.Alloc(8000), nullptr);
    arena.Reset();
    EXPECT_EQ(arena.ArenaBlocks(), 0u);
    void* big = arena.Alloc(8000);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big, first) << "the arena starts over";
}

TEST(ArenaAllocator, InterleavedArenasNeverMix) {
    cArenaAllocator a(DefaultAllocator(), 0x8000);
    cArenaAllocator b(DefaultAllocator(), 0x8000);
    std::vector<void*> fromA, fromB;
    for (int i = 0; i < 50; ++i) {
        fromA.push_back(a.Alloc(24 + i));
        fromB.push_back(b.Alloc(100 - i));
        if (i % 3 == 0) {
            // i / 2 is never above i, so the entry exists. It is replaced at once, and the list
            // keeps only live blocks.
            a.Free(fromA[i / 2]);
            fromA[i / 2] = a.Alloc(10);
        }
    }
    for (void* p : fromA) EXPECT_TRUE(Inside(p, a));
    for (void* p : fromB) EXPECT_TRUE(Inside(p, b));
    // A block of the other arena is refused, not taken in.
    HeapSelectArena(a.Arena());
    std::size_t used = HeapArenaBytesInUse();
    HeapFree(fromB[0]);
    EXPECT_EQ(HeapArenaBytesInUse(), used);
    HeapFree(fromA[0]);
    HeapFree(fromA[0]);  // the second release is refused
    EXPECT_LT(HeapArenaBytesInUse(), used);
}

TEST(ArenaAllocator, DestructionReturnsTheBlockAndLeavesNoCurrentArena) {
    cAllocator* d = DefaultAllocator();
    std::uint32_t live = d->LiveBlocks();
    {
        cArenaAllocator arena(d, 0x2000);
        EXPECT_EQ(d->LiveBlocks(), live + 1);
        // Makes this arena the current one, so its destruction also has to clear that pointer;
        // otherwise the HeapMalloc below would work in a region already given back.
        arena.Alloc(10);
        EXPECT_EQ(*HeapCurrentArena(), arena.Arena());
    }
    EXPECT_EQ(d->LiveBlocks(), live);
    EXPECT_EQ(*HeapCurrentArena(), nullptr);
    errno = 0;
    EXPECT_EQ(HeapMalloc(16), nullptr);
    EXPECT_EQ(errno, ENOMEM);

    cArenaAllocator tiny(d, 100);
    EXPECT_EQ(tiny.Arena(), nullptr) << "too small for the heap's state";
    EXPECT_EQ(tiny.Alloc(8), nullptr);
}

TEST(PrivateHeap, ReallocKeepsTheContents) {
    cArenaAllocator arena(DefaultAllocator(), 0x8000);
    HeapSelectArena(arena.Arena());
    auto* p = static_cast<char*>(HeapMalloc(40));
    std::memcpy(p, "0123456789012345678901234567890123456789", 40);
    auto* q = static_cast<char*>(HeapRealloc(p, 400));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(std::memcmp(q, "0123456789012345678901234567890123456789", 40), 0);
    // Takes the space behind q, so the next resize has to move the block and copy it.
    void* blocker = HeapMalloc(16);
    auto* r = static_cast<char*>(HeapRealloc(q, 4000));  // cannot grow in place
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::memcmp(r, "0123456789", 10), 0);
    auto* s = static_cast<char*>(HeapRealloc(r, 8));
    EXPECT_EQ(s, r);
    EXPECT_EQ(std::memcmp(s, "01234567", 8), 0);
    // Twice the size of the arena, so it cannot succeed. The caller still owns s and has to free
    // it.
    EXPECT_EQ(HeapRealloc(s, 0x10000), nullptr);
    EXPECT_EQ(std::memcmp(s, "01234567", 8), 0) << "a failed resize keeps the block";
    HeapFree(s);
    // Two frees bring the count to zero because the resizes gave back the earlier places of the
    // block themselves.
    HeapFree(blocker);
    EXPECT_EQ(HeapArenaBytesInUse(), 0u);
    EXPECT_NE(HeapRealloc(nullptr, 100), nullptr);
}

TEST(PrivateHeap, RandomWorkKeepsBlocksApartAndIntact) {
    cArenaAllocator arena(DefaultAllocator(), 102400);
    std::mt19937 rng(1234);
    struct Live {
        std::uint8_t* p;
        std::size_t n;
        std::uint8_t tag;
    };
    std::vector<Live> live;
    for (int step = 0; step < 20000; ++step) {
        // 55 allocations to 45 frees let the live set grow until the arena runs full, so refused
        // requests are part of the run and are passed over. The fixed seed repeats the same
        // sequence each time.
        bool grow = live.empty() || rng() % 100 < 55;
        if (grow) {
            // About one request in eight may reach 5999 bytes, the others stay below 200, and a
            // size of 0 can come up.
            std::size_t n = rng() % 8 == 0 ? rng() % 6000 : rng() % 200;
            auto* p = static_cast<std::uint8_t*>(arena.Alloc(n));
            if (!p) continue;
            auto tag = static_cast<std::uint8_t>(rng());
            std::memset(p, tag, n);
            live.push_back({p, n, tag});
        } else {
            std::size_t i = rng() % live.size();
            // A block holds its tag in each byte, so a write by another block shows here, before
            // the block is freed.
            for (std::size_t k = 0; k < live[i].n; ++k) ASSERT_EQ(live[i].p[k], live[i].tag) << "step " << step;
            arena.Free(live[i].p);
            live[i] = live.back();
            live.pop_back();
        }
    }
    for (const Live& l : live) {
        for (std::size_t k = 0; k < l.n; ++k) ASSERT_EQ(l.p[k], l.tag);
        arena.Free(l.p);
    }
    EXPECT_EQ(HeapArenaBytesInUse(), 0u);
    EXPECT_NE(arena.Alloc(102400 - kHeapArenaHeaderBytes - 64), nullptr) << "everything came back together";
}
