/*
 * Tests the global allocation functions and the general heap beneath them. The entry points have
 * different names but produce interchangeable blocks, and a kernel semaphore serves as their lock.
 * A long random run then checks alignment, contents and the final count of bytes in use, and
 * builds with the address sanitizer also check that stray accesses are caught.
 */
#include "core/heap_layer.h"

#include "core/general_heap.h"
#include "platform/kernel/kernel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

TEST(HeapLayer, EntriesShareOneBlockFormat) {
    void* a = MemAlloc(40);
    void* b = MemAllocRaw(40);
    void* c = MemAllocTagged(40, 7);
    void* d = MemAllocArray(40);
    ASSERT_TRUE(a && b && c && d);
    // Each block is released on purpose through a function of another family than the one that
    // made it.
    MemFreeRaw(a);
    MemFree(b);
    MemFreeArray(c);
    MemFreeUntagged(d);
    MemFree(nullptr);
    MemFreeArray(nullptr);
    MemFreeRaw(nullptr);
    MemFreeUntagged(nullptr);
}

TEST(HeapLayer, CallocReallocAndTheSemaphore) {
    auto* z = static_cast<unsigned char*>(MemCallocRaw(4, 16));
    ASSERT_NE(z, nullptr);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(z[i], 0);
    std::memset(z, 0xAB, 64);
    auto* bigger = static_cast<unsigned char*>(MemReallocRaw(z, 4096));
    // Growing may move the block, so z must not be used from here on; its 64 bytes have to arrive
    // at the new address.
    ASSERT_NE(bigger, nullptr);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(bigger[i], 0xAB);
    EXPECT_EQ(MemReallocRaw(bigger, 0), nullptr) << "a size of 0 frees";
    int sema = HeapSemaphoreId();
    ASSERT_GE(sema, 0);
    SemaParam info{};
    ReferSemaStatus(sema, &info);
    // A call that kept the lock would leave 0 here, and one that released it twice would leave 2,
    // since the maximum lies far higher.
    EXPECT_EQ(info.count, 1) << "no allocation holds the lock afterwards";
    EXPECT_EQ(info.maxCount, 256);
}

TEST(HeapLayer, ExhaustionGivesNone) {
    EXPECT_EQ(MemAlloc(GeneralHeapRegionBytes() + 1), nullptr);
    // The product of count and size does not fit in size_t, and the call must fail rather than use
    // a wrapped value.
    EXPECT_EQ(MemCallocRaw(SIZE_MAX / 2, 4), nullptr);
}

TEST(GeneralHeap, RandomAllocationsKeepTheirContents) {
    // The fixed seed gives the same numbers on each run, so a failure can be repeated.
    std::mt19937 rng(1234);
    struct Live {
        unsigned char* p;
        std::size_t n;
        unsigned char fill;
    };
    std::vector<Live> live;
    std::size_t before = GeneralHeapBytesInUse();
    for (int i = 0; i < 20000; ++i) {
        // About two rounds in three allocate, so thousands of blocks are live by the end.
        if (live.empty() || rng() % 3 != 0) {
            // One size in eight ranges up to 70000 and the others up to 300, which mixes large and
            // small holes.
            std::size_t n = 1 + rng() % (rng() % 8 == 0 ? 70000 : 300);
            auto* p = static_cast<unsigned char*>(MemAlloc(n));
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
            unsigned char fill = static_cast<unsigned char>(rng());
            std::memset(p, fill, n);
            live.push_back({p, n, fill});
        } else {
            std::size_t k = rng() % live.size();
            Live l = live[k];
            // A block overlapping another would usually show up here as a foreign fill byte.
            for (std::size_t j = 0; j < l.n; ++j) ASSERT_EQ(l.p[j], l.fill);
            MemFree(l.p);
            // The last element fills the gap; the order of live does not matter.
            live[k] = live.back();
            live.pop_back();
        }
    }
    for (auto& l : live) MemFree(l.p);
    EXPECT_EQ(GeneralHeapBytesInUse(), before) << "every block returned and merged";
}

#if defined(__SANITIZE_ADDRESS__)
// The general heap tells the address sanitizer which bytes are not handed out.
TEST(GeneralHeapDeathTest, UseAfterFreeAndOverrunAreCaught) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto* p = static_cast<volatile char*>(MemAlloc(64));
            MemFree(const_cast<char*>(p));
            (void)p[40];
        },
        "use-after-poison");
    // Byte 24 is the first past the request, so poisoning has to follow the requested length and
    // not a rounded block size.
    EXPECT_DEATH(
        {
            auto* p = static_cast<volatile char*>(MemAlloc(24));
            p[24] = 1;
        },
        "use-after-poison");
}
#endif
