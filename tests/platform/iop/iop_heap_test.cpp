/*
 * Checks the IOP heap by the addresses it hands out, where 0 means refused, and by its counts of
 * blocks and bytes in use. The fixture resets the heap before and after each test, so no block or
 * pending refusal carries over.
 */
#include "platform/iop/iop.h"

#include <gtest/gtest.h>

namespace {

class IopHeapTest : public ::testing::Test {
protected:
    void SetUp() override { IopHeapReset(); }
    void TearDown() override { IopHeapReset(); }
};

TEST_F(IopHeapTest, BlocksAreDistinctAndComeBack) {
    const std::uint32_t a = sceSifAllocIopHeap(8192);
    const std::uint32_t b = sceSifAllocIopHeap(100);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    // Either block may come first, but the 100 bytes asked for must take up at least 256 when b
    // lies below a.
    EXPECT_TRUE(b >= a + 8192 || a >= b + 256);
    EXPECT_EQ(IopHeapBlocksInUse(), 2);
    EXPECT_EQ(sceSifFreeIopHeap(a), 0);
    EXPECT_EQ(sceSifFreeIopHeap(a), -1);  // not twice
    EXPECT_EQ(sceSifFreeIopHeap(b), 0);
    EXPECT_EQ(IopHeapBytesInUse(), 0u);
    // Freed space is used again.
    EXPECT_EQ(sceSifAllocIopHeap(8192), a);
}

TEST_F(IopHeapTest, RefusesWhatItCannotGive) {
    EXPECT_EQ(sceSifAllocIopHeap(0), 0u);
    EXPECT_EQ(sceSifAllocIopHeap(0x7FFFFFFF), 0u);
    IopRefuseNextHeapAllocs(2);
    EXPECT_EQ(sceSifAllocIopHeap(64), 0u);
    EXPECT_EQ(sceSifAllocIopHeap(64), 0u);
    EXPECT_NE(sceSifAllocIopHeap(64), 0u);
    EXPECT_EQ(sceSifFreeIopHeap(0x12345678), -1);
}

TEST_F(IopHeapTest, FullHeapRefusesUntilABlockIsFreed) {
    std::uint32_t last = 0;
    int blocks = 0;
    // Ends at the first refusal, address 0.
    while (std::uint32_t a = sceSifAllocIopHeap(0x10000)) {
        last = a;
        ++blocks;
    }
    EXPECT_GT(blocks, 10);
    EXPECT_EQ(sceSifFreeIopHeap(last), 0);
    // The block just freed is the only gap large enough, so its address must return.
    EXPECT_EQ(sceSifAllocIopHeap(0x10000), last);
}

}  // namespace
