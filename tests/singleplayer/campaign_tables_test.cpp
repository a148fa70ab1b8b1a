/*
 * Pins the campaign's level lookups to literal values, so a change in the table data shows up
 * here. The tests need no setup and call each lookup directly. An input without an entry is
 * answered differently by each: nullptr for a name or record, -1 for the next level, 0 for a
 * destination.
 */
#include "singleplayer/campaign/campaign_tables.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CampaignTables, LevelNames) {
    EXPECT_STREQ(CampaignLevelName(1), "L_1_1");
    EXPECT_STREQ(CampaignLevelName(7), "L_1_3_A");
    EXPECT_STREQ(CampaignLevelName(37), "L_3_5_B");
    EXPECT_STREQ(CampaignLevelName(38), "L_3_5_C");
    EXPECT_EQ(CampaignLevelName(39), nullptr);
    EXPECT_EQ(CampaignLevelName(-1), nullptr);
}

TEST(CampaignTables, EndActionFollowsTheOrderTable) {
    const int cases[][2] = {{1, 2},   {2, 4},   {8, 11},  {12, 14}, {18, 24}, {26, 30},
                            {30, 36}, {38, 39}, {3, -1},  {39, -1}, {0, -1}};
    for (const auto& c : cases) EXPECT_EQ(CampaignNextInOrder(c[0]), c[1]) << c[0];
}

TEST(CampaignTables, EndLevelDestinations) {
    // The argument is a destination number, not a level: 22 leads to level 38, while 23 already
    // gives 0.
    const int cases[][2] = {{1, 2}, {5, 8}, {7, 12}, {13, 25}, {21, 37}, {22, 38}, {0, 0}, {23, 0}, {-1, 0}};
    for (const auto& c : cases) EXPECT_EQ(CampaignDestinationLevel(c[0]), c[1]) << c[0];
}

TEST(CampaignTables, LevelInfoCarryOverAndMissions) {
    const int carry[] = {2, 3, 5, 6, 8, 9, 13, 15, 16, 18, 19, 25, 26, 28, 29, 31, 32, 34, 35, 37, 38};
    int carried = 0;
    for (int l = 0; l < kLevelInfoRecords; ++l) {
        const LevelInfoRecord* r = CampaignLevelInfo(l);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->level, l);
        carried += r->carryOver;
    }
    // With each listed level at 1, a total of 21 leaves nothing over for the unlisted ones.
    EXPECT_EQ(carried, static_cast<int>(std::size(carry)));
    for (int l : carry) EXPECT_EQ(CampaignLevelInfo(l)->carryOver, 1) << l;
    const int missions[][2] = {{0, 0},   {1, 1},   {3, 1},   {4, 2},   {10, 4},  {11, 5},  {20, 8},
                               {23, 11}, {24, 12}, {36, 16}, {38, 16}, {39, 0}};
    for (const auto& m : missions) EXPECT_EQ(CampaignLevelInfo(m[0])->mission, m[1]) << m[0];
    EXPECT_EQ(CampaignLevelInfo(40), nullptr);
}

}  // namespace
