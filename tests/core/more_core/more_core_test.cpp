#include "core/more_core.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The region is given once per process, so the calls run in a child of
// their own: each run of the test (repeated too) sees a first call.
void FirstCallsOfAProcess() {
    int faults = 0;
    auto check = [&](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "fault: %s\n", what);
            ++faults;
        }
    };
    MoreCoreSetRegionSize(1 << 20);
    void* limit = MoreCore(0);
    void* start = MoreCore(4096);
    check(start != kMoreCoreFailed, "the first call gives the region");
    check(static_cast<char*>(limit) - static_cast<char*>(start) == 1 << 20, "the region has the size set");
    check(MoreCore(4096) == kMoreCoreFailed, "a second call gives nothing");
    check(MoreCore(0) == limit, "the limit stays");
    MoreCoreSetRegionSize(1 << 30);
    check(MoreCoreRegionSize() == std::size_t{1} << 20, "the size is fixed once the region exists");
    std::exit(faults == 0 ? 0 : 1);
}

}  // namespace

TEST(MoreCore, GivesTheRegionOnceAndNeverGrows) {
    EXPECT_EXIT(FirstCallsOfAProcess(), ::testing::ExitedWithCode(0), "");
}
