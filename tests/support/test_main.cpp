// The test programs' entry: GoogleTest's own, and for a program that CTest
// runs in shards (GAME_TEST_SHARDS=N, GAME_TEST_SHARD=0..N-1), this shard's
// share of the tests, dealt by their measured times (GAME_TEST_TIMES: lines
// "Suite.Name seconds") so that the shards end together. A test the file
// does not know yet counts as the median of those it knows. Every shard
// deals alike from the same list and file, so each test runs in exactly one.

#include "support/test_shard_plan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool ReadCount(const char* name, int& out) {
    const char* text = std::getenv(name);
    if (!text || !*text) return false;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end || value < 0 || value > 10000) {
        std::fprintf(stderr, "%s must be a whole number from 0 to 10000, not \"%s\"\n", name, text);
        std::exit(2);
    }
    out = static_cast<int>(value);
    return true;
}

std::vector<std::string> TestNames() {
    std::vector<std::string> names;
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t)
            names.push_back(std::string(suite.name()) + "." + suite.GetTestInfo(t)->name());
    }
    return names;
}

// Picks this shard's tests through the filter; false for a bad setting.
bool ApplyShardPlan() {
    int shards = 0;
    int shard = 0;
    if (!ReadCount("GAME_TEST_SHARDS", shards)) return true;
    if (!ReadCount("GAME_TEST_SHARD", shard) || shards < 1 || shard >= shards) {
        std::fprintf(stderr, "GAME_TEST_SHARD must be set below GAME_TEST_SHARDS (%d)\n", shards);
        return false;
    }
    TestTimes times;
    if (const char* path = std::getenv("GAME_TEST_TIMES"); path && *path) {
        std::ifstream in(path);
        if (!in) {
            std::fprintf(stderr, "cannot read the test times in %s\n", path);
            return false;
        }
        std::string error;
        if (!ReadTestTimes(in, times, error)) {
            std::fprintf(stderr, "%s: %s\n", path, error.c_str());
            return false;
        }
    }
    const std::vector<std::string> names = TestNames();
    const std::vector<int> owner = DealTests(names, times, shards);
    std::string filter;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (owner[i] != shard) continue;
        if (!filter.empty()) filter += ':';
        filter += names[i];
    }
    // A shard dealt nothing runs nothing.
    GTEST_FLAG_SET(filter, filter.empty() ? std::string("-*") : filter);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!ApplyShardPlan()) return 2;
    return RUN_ALL_TESTS();
}
