/*
 * Checks how the current difficulty picks a damage factor out of a global table of scales. The
 * fixture fills the rows for 195 and 203, each test selects a difficulty, and the factor functions
 * then read the matching column. A missing record, a difficulty outside 0 to 2 or a non-finite
 * value must all come out as 1.0, which leaves damage unchanged.
 */
#include "singleplayer/difficulty/difficulty_scaling.h"

#include "core/profile_block.h"
#include "levelobjects/level/shell_gameplay_tables.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

class DifficultyScalingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetDifficultyScales();
        // The test level's triples: 195 (0.5, 1.0, 2.0) and 203 (0.75, 1.0, 1.5).
        const float bullet[] = {0.5f, 1.0f, 2.0f};
        const float npc[] = {0.75f, 1.0f, 1.5f};
        for (int d = 0; d < 3; ++d) {
            // The first argument is a row, and the two numbers use different offsets: 195 lands in
            // row 1, 203 in row 8.
            SetDifficultyScale(195 - 194, d, bullet[d]);
            SetDifficultyScale(203 - 195, d, npc[d]);
        }
    }
    void TearDown() override {
        // Scales and difficulty are global and would leak into later tests.
        ResetDifficultyScales();
        SetGameDifficulty(-1);
    }
};

TEST_F(DifficultyScalingTest, EachDifficultyReadsItsOwnFactor) {
    const float bullet[] = {0.5f, 1.0f, 2.0f};
    const float npc[] = {0.75f, 1.0f, 1.5f};
    for (int d = 0; d < 3; ++d) {
        SetGameDifficulty(d);
        EXPECT_FLOAT_EQ(SinglePlayer::PlayerBulletDamageFactor(), bullet[d]) << d;
        EXPECT_FLOAT_EQ(SinglePlayer::NpcDamageFactor(), npc[d]) << d;
        EXPECT_FLOAT_EQ(SinglePlayer::AimDriftFactor(), 1.0f) << d;
    }
}

TEST_F(DifficultyScalingTest, OutsideTheThreeDifficultiesEveryFactorIsOne) {
    for (int d : {-1, 3, 100}) {
        SetGameDifficulty(d);
        EXPECT_FLOAT_EQ(SinglePlayer::PlayerBulletDamageFactor(), 1.0f) << d;
        EXPECT_FLOAT_EQ(SinglePlayer::NpcDamageFactor(), 1.0f) << d;
    }
    SetGameDifficulty(2);
    // Difficulty 2 is valid, so the 1.0 comes from the fixture having stored nothing under these
    // numbers.
    EXPECT_FLOAT_EQ(SinglePlayer::DifficultyFactor(199), 1.0f);
    EXPECT_FLOAT_EQ(SinglePlayer::DifficultyFactor(206), 1.0f);
}

// The soldier's 20 scaled by 203 when the hit is made, then by 195 when the
// player takes it: 92.5, 80 and 40 of 100 remain.
TEST_F(DifficultyScalingTest, SoldierDamageIsScaledTwice) {
    const float left[] = {92.5f, 80.0f, 40.0f};
    for (int d = 0; d < 3; ++d) {
        SetGameDifficulty(d);
        // Difficulty 0 gives 20 * 0.75 * 0.5 = 7.5, difficulty 2 gives 20 * 1.5 * 2.0 = 60.
        const float damage = 20.0f * SinglePlayer::NpcDamageFactor() * SinglePlayer::PlayerBulletDamageFactor();
        EXPECT_FLOAT_EQ(100.0f - damage, left[d]) << d;
    }
    // Without a 195 record the player's side stays 1.0: 70 at difficulty 2.
    ResetDifficultyScales();
    SetDifficultyScale(203 - 195, 2, 1.5f);
    SetGameDifficulty(2);
    EXPECT_FLOAT_EQ(100.0f - 20.0f * SinglePlayer::NpcDamageFactor() * SinglePlayer::PlayerBulletDamageFactor(), 70.0f);
}

// A factor that is not a number would poison every hit after it.
TEST_F(DifficultyScalingTest, ANonFiniteFactorCountsAsOne) {
    // NaN fails every ordered comparison, so a plain range test can miss it.
    SetGameDifficulty(1);
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        SetDifficultyScale(195 - 194, 1, bad);
        EXPECT_FLOAT_EQ(SinglePlayer::PlayerBulletDamageFactor(), 1.0f);
    }
}

}  // namespace
