#include "core/more_core.h"

#include <gtest/gtest.h>

// Its own program: the first call of the process is what is tested.
TEST(MoreCore, GivesTheRegionOnceAndNeverGrows) {
    MoreCoreSetRegionSize(1 << 20);
    void* limit = MoreCore(0);
    void* start = MoreCore(4096);
    ASSERT_NE(start, kMoreCoreFailed);
    EXPECT_EQ(static_cast<char*>(limit) - static_cast<char*>(start), 1 << 20);
    EXPECT_EQ(MoreCore(4096), kMoreCoreFailed);
    EXPECT_EQ(MoreCore(0), limit);
    MoreCoreSetRegionSize(1 << 30);
    EXPECT_EQ(MoreCoreRegionSize(), std::size_t{1} << 20) << "the size is fixed once the region exists";
}
