// The test programs' shards: every test in exactly one, dealt by measured
// times so that the shards end together.

#include "support/test_shard_plan.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

std::vector<double> Loads(const std::vector<std::string>& names, const TestTimes& times, const std::vector<int>& owner,
                          int shards, double guess) {
    std::vector<double> load(shards, 0.0);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto it = times.find(names[i]);
        load[owner[i]] += it != times.end() ? it->second : guess;
    }
    return load;
}

}  // namespace

TEST(TestShardPlan, EachTestRunsInOneShardAndTheLongOnesSpreadFirst) {
    const std::vector<std::string> names{"A.a", "A.b", "B.a", "B.b", "C.a", "C.b", "C.c"};
    const TestTimes times{{"A.a", 80}, {"A.b", 50}, {"B.a", 40}, {"B.b", 30}, {"C.a", 10}, {"C.b", 10}, {"C.c", 10}};
    const std::vector<int> owner = DealTests(names, times, 3);
    ASSERT_EQ(owner.size(), names.size());
    for (int shard : owner) {
        EXPECT_GE(shard, 0);
        EXPECT_LT(shard, 3);
    }
    // The longest first, each to the shard with the least so far:
    // 80 | 50+10+10+10 | 40+30.
    EXPECT_EQ(owner, (std::vector<int>{0, 1, 2, 2, 1, 1, 1}));
    EXPECT_EQ(Loads(names, times, owner, 3, 0), (std::vector<double>{80, 80, 70}));
    EXPECT_EQ(DealTests(names, times, 3), owner) << "every shard deals alike";
}

TEST(TestShardPlan, ATestWithoutATimeCountsAsTheMedianAndNoShardIsLeftOut) {
    const TestTimes times{{"A.a", 9}, {"A.b", 1}, {"A.c", 3}};
    const std::vector<std::string> names{"A.a", "A.b", "A.c", "New.one", "New.two", "New.three"};
    const std::vector<int> owner = DealTests(names, times, 2);
    // The new ones at the median, 3: 9+3 | 3+3+3+1.
    EXPECT_EQ(Loads(names, times, owner, 2, 3), (std::vector<double>{12, 10}));
    // With no times at all each test counts alike: as many in each shard.
    const std::vector<int> even = DealTests({"A", "B", "C", "D"}, {}, 4);
    EXPECT_EQ(even, (std::vector<int>{0, 1, 2, 3}));
    // More shards than tests: the last ones run nothing.
    EXPECT_EQ(DealTests({"A"}, {}, 3), std::vector<int>{0});
}

TEST(TestShardPlan, TheTimesFileTakesCommentsAndRefusesAMalformedLine) {
    struct Case {
        const char* text;
        bool ok;
        std::size_t count;
    };
    const Case cases[] = {
        {"# measured\nA.a 1.5\n\nB.b 2  # slow\n", true, 2},
        {"Cases/P.T/0 0.25\n", true, 1},
        {"A.a\n", false, 0},
        {"A.a one\n", false, 0},
        {"A.a -1\n", false, 0},
        {"A.a 1 2\n", false, 0},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        TestTimes times;
        std::string error;
        EXPECT_EQ(ReadTestTimes(in, times, error), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(times.size(), c.count) << c.text;
        } else {
            EXPECT_NE(error.find("line 1"), std::string::npos) << error;
        }
    }
}
